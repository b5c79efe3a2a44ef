// Tessellation records in the entity store, shared by the tessellation functions and the items
// whose tessellation the library computes.
#pragma once

#include <vector>

#include "large_pages.h"

#include "Store.h"

namespace qmx {

template <>
struct RecordTraits<QMXTessBaseData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;  // set on a tessellation made elsewhere
  template <class V>
  static void fields(V& v, QMXTessBaseData& r) {
    v.array(r.m_coordinates, r.m_coordinateCount);
  }
};

template <>
struct RecordTraits<QMXTess3DData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_TESS_3D;
  static QMXStatus check(const QMXTess3DData& record);
  template <class V>
  static void fields(V& v, QMXTess3DData& r) {
    v.array(r.m_normals, r.m_normalCount);
    v.array(r.m_wireIndexes, r.m_wireIndexCount);
    v.array(r.m_triangulatedIndexes, r.m_triangulatedCount);
    v.array(r.m_textures, r.m_textureCount);
    v.records(r.m_faces, r.m_faceCount, [](auto& nested, QMXTessFaceData& face) {
      nested.array(face.m_wireSizes, face.m_wireCount);
      nested.array(face.m_sizes, face.m_sizeCount);
      nested.array(face.m_colors, face.m_colorByteCount);
    });
  }
};

template <>
struct RecordTraits<QMXTess3DWireData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_TESS_3D_WIRE;
  template <class V>
  static void fields(V& v, QMXTess3DWireData& r) {
    v.array(r.m_indexes, r.m_indexCount);
  }
};

// Arrays of a 3D tessellation being built; create() makes the entity with its coordinates,
// taking the arrays over (the builder is spent after it).
struct TessBuilder {
  LargeArray<double> m_coordinates;
  LargeArray<double> m_normals;
  std::vector<uint32_t> m_wireIndexes;
  LargeArray<uint32_t> m_triangulated;
  std::vector<QMXTessFaceData> m_faces;
  std::vector<std::vector<uint32_t>> m_faceSizes;  // per face, its sizes array
  std::vector<std::vector<uint32_t>> m_faceWires;  // per face, its wire size words

  QMXStatus create(QMXTess3D** tessellation);
};

// A new wire tessellation of a curve item's curve (CurveTessellation.cpp).
QMXStatus tessellateCurve(const QMXRiCurveData& curveItem, int32_t level, QMXTess3DWire** tessellation);
// Deletes a curve item with what it owns: its tessellation, its single-wire body and the
// body's wire edge (never the curve, which belongs to whoever made it).
void removeCurveItem(const void* item);

}  // namespace qmx
