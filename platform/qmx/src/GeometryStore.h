// Tessellation records in the entity store, shared by the tessellation functions and the items
// whose tessellation the library computes.
#pragma once

#include <vector>

#include "Store.h"

namespace qmx {

template <>
struct RecordTraits<QMXTessBaseData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;  // set on a tessellation made elsewhere
  static QMXStatus copy(QMXTessBaseData& target, const QMXTessBaseData& source, Buffers& buffers) {
    target = source;
    return buffers.copyArray(source.m_coordinates, source.m_coordinateCount, target.m_coordinates);
  }
};

template <>
struct RecordTraits<QMXTess3DData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_TESS_3D;
  static QMXStatus check(const QMXTess3DData& record);
  static QMXStatus copy(QMXTess3DData& target, const QMXTess3DData& source, Buffers& buffers);
};

template <>
struct RecordTraits<QMXTess3DWireData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_TESS_3D_WIRE;
  static QMXStatus copy(QMXTess3DWireData& target, const QMXTess3DWireData& source, Buffers& buffers) {
    target = source;
    return buffers.copyArray(source.m_indexes, source.m_indexCount, target.m_indexes);
  }
};

// Arrays of a 3D tessellation being built; create() makes the entity with its coordinates.
struct TessBuilder {
  std::vector<double> m_coordinates;
  std::vector<double> m_normals;
  std::vector<uint32_t> m_wireIndexes;
  std::vector<uint32_t> m_triangulated;
  std::vector<QMXTessFaceData> m_faces;
  std::vector<std::vector<uint32_t>> m_faceSizes;  // per face, its sizes array
  std::vector<std::vector<uint32_t>> m_faceWires;  // per face, its wire size words

  QMXStatus create(QMXTess3D** tessellation);
};

}  // namespace qmx
