// Topology records in the entity store: type codes and record traits, shared by the topology
// sources.
#pragma once

#include <array>
#include <vector>

#include "Store.h"

namespace qmx {

// The body and its B-rep data are one entity.
constexpr QMXTypeCode kTypeTopoContext = 131;
// Used by the traits of both QMXTopoBodyData and QMXTopoBrepDataData, so this code alone does not
// tell which of the two records is meant.
constexpr QMXTypeCode kTypeTopoBrepData = 132;
constexpr QMXTypeCode kTypeTopoConnex = 133;
constexpr QMXTypeCode kTypeTopoShell = 134;
constexpr QMXTypeCode kTypeTopoFace = 135;
constexpr QMXTypeCode kTypeTopoLoop = 136;
constexpr QMXTypeCode kTypeTopoCoEdge = 137;
constexpr QMXTypeCode kTypeTopoEdge = 138;
constexpr QMXTypeCode kTypeTopoWireEdge = 139;
constexpr QMXTypeCode kTypeTopoSingleWireBody = 140;

// The pattern for the traits below: references lists the non-null handles a record holds, while
// fields passes the handle members themselves, null or not, to a visitor by reference. A handle
// added to a record belongs in both.
template <>
struct RecordTraits<QMXRiBrepModelData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_RI_BREP_MODEL;
  static void references(const QMXRiBrepModelData& record, std::vector<const void*>& out) {
    if (record.m_brepData) out.push_back(record.m_brepData);
  }
  template <class V>
  static void fields(V& v, QMXRiBrepModelData& r) {
    v.entity(r.m_brepData);
  }
};

// Shares its type code with the B-rep data, because the body record is a second record on that
// entity. The context is its one handle, and may be null.
template <>
struct RecordTraits<QMXTopoBodyData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = kTypeTopoBrepData;
  static void references(const QMXTopoBodyData& record, std::vector<const void*>& out) {
    if (record.m_context) out.push_back(record.m_context);
  }
  template <class V>
  static void fields(V& v, QMXTopoBodyData& r) {
    v.entity(r.m_context);
  }
};

// Holds no handles, so it supplies a type code and leaves the rest to RecordTraitsBase.
template <>
struct RecordTraits<QMXTopoContextData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = kTypeTopoContext;
};

// Top of the chain of references: B-rep data to connexes, shells, faces, loops, co-edges, edges
// and finally vertices. Each level names just the one below it.
template <>
struct RecordTraits<QMXTopoBrepDataData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = kTypeTopoBrepData;
  // One entry for the box and one for each of its two corners, the records whose m_size
  // buildTopology fills in. The numbers fit as offset and size: 24 + 32 = 56, where the second
  // corner starts, and 56 + 32 = 16 + 72, where the box ends. They are written by hand, so a
  // change to the record's layout must be repeated here.
  static constexpr std::array<NestedSize, 3> kNested{{{16, 72}, {24, 32}, {56, 32}}};
  static void references(const QMXTopoBrepDataData& record, std::vector<const void*>& out) {
    // A null array lists nothing whatever the count says, and null entries are skipped, so the
    // output holds real handles only.
    for (uint32_t i = 0; record.m_connexes && i < record.m_connexCount; ++i)
      if (record.m_connexes[i]) out.push_back(record.m_connexes[i]);
  }
  template <class V>
  static void fields(V& v, QMXTopoBrepDataData& r) {
    v.entities(r.m_connexes, r.m_connexCount);
  }
};

template <>
struct RecordTraits<QMXTopoConnexData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = kTypeTopoConnex;
  static void references(const QMXTopoConnexData& record, std::vector<const void*>& out) {
    for (uint32_t i = 0; record.m_shells && i < record.m_shellCount; ++i)
      if (record.m_shells[i]) out.push_back(record.m_shells[i]);
  }
  template <class V>
  static void fields(V& v, QMXTopoConnexData& r) {
    v.entities(r.m_shells, r.m_shellCount);
  }
};

// The faces are the shell's only handles; m_closed is a plain value and takes no part in either
// function.
template <>
struct RecordTraits<QMXTopoShellData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = kTypeTopoShell;
  static void references(const QMXTopoShellData& record, std::vector<const void*>& out) {
    for (uint32_t i = 0; record.m_faces && i < record.m_faceCount; ++i)
      if (record.m_faces[i]) out.push_back(record.m_faces[i]);
  }
  template <class V>
  static void fields(V& v, QMXTopoShellData& r) {
    v.entities(r.m_faces, r.m_faceCount);
  }
};

// A face has two sorts of handle: one surface, which may be null as in the hand-built box, and an
// array of loops.
template <>
struct RecordTraits<QMXTopoFaceData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = kTypeTopoFace;
  // The domain, then its minimum and maximum: 32 + 24 = 56 leads from one to the other, and both
  // end with the domain at 80.
  static constexpr std::array<NestedSize, 3> kNested{{{24, 56}, {32, 24}, {56, 24}}};
  static void references(const QMXTopoFaceData& record, std::vector<const void*>& out) {
    if (record.m_surface) out.push_back(record.m_surface);
    for (uint32_t i = 0; record.m_loops && i < record.m_loopCount; ++i)
      if (record.m_loops[i]) out.push_back(record.m_loops[i]);
  }
  template <class V>
  static void fields(V& v, QMXTopoFaceData& r) {
    v.entity(r.m_surface);
    v.entities(r.m_loops, r.m_loopCount);
  }
};

// The co-edges are listed in array order, which for the box is the order of the face's outline.
template <>
struct RecordTraits<QMXTopoLoopData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = kTypeTopoLoop;
  static void references(const QMXTopoLoopData& record, std::vector<const void*>& out) {
    for (uint32_t i = 0; record.m_coEdges && i < record.m_coEdgeCount; ++i)
      if (record.m_coEdges[i]) out.push_back(record.m_coEdges[i]);
  }
  template <class V>
  static void fields(V& v, QMXTopoLoopData& r) {
    v.entities(r.m_coEdges, r.m_coEdgeCount);
  }
};

// Several co-edges may name one edge. In the box each edge is reached from two of them, so
// following references can meet the same entity twice.
template <>
struct RecordTraits<QMXTopoCoEdgeData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = kTypeTopoCoEdge;
  static void references(const QMXTopoCoEdgeData& record, std::vector<const void*>& out) {
    if (record.m_edge) out.push_back(record.m_edge);
  }
  template <class V>
  static void fields(V& v, QMXTopoCoEdgeData& r) {
    v.entity(r.m_edge);
  }
};

// Both ends are listed without comparing them, so an edge that starts and ends at one vertex lists
// that vertex twice.
template <>
struct RecordTraits<QMXTopoEdgeData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = kTypeTopoEdge;
  static constexpr std::array<NestedSize, 1> kNested{{{40, 24}}};
  static void references(const QMXTopoEdgeData& record, std::vector<const void*>& out) {
    if (record.m_startVertex) out.push_back(record.m_startVertex);
    if (record.m_endVertex) out.push_back(record.m_endVertex);
  }
  template <class V>
  static void fields(V& v, QMXTopoEdgeData& r) {
    v.entity(r.m_startVertex);
    v.entity(r.m_endVertex);
  }
};

// The point is stored inside the record, so there are no handles to list, only one nested size.
template <>
struct RecordTraits<QMXTopoUniqueVertexData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_TOPO_UNIQUE_VERTEX;
  static constexpr std::array<NestedSize, 1> kNested{{{16, 32}}};
};

// The points are plain records in an array, not entities. They are therefore visited with array
// rather than entities, and do not appear as references.
template <>
struct RecordTraits<QMXTopoMultipleVertexData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_TOPO_MULTIPLE_VERTEX;
  static QMXStatus check(const QMXTopoMultipleVertexData& record) {
    // Every point carries its own m_size; one wrong size rejects the whole record.
    for (uint32_t i = 0; record.m_points && i < record.m_pointCount; ++i)
      if (record.m_points[i].m_size != sizeof(QMXVector3dData)) return QMX_WRONG_SIZE;
    return QMX_SUCCESS;
  }
  template <class V>
  static void fields(V& v, QMXTopoMultipleVertexData& r) {
    v.array(r.m_points, r.m_pointCount);
  }
};

// The bottom of the wire branch: it refers to a curve directly and has no vertices of its own.
template <>
struct RecordTraits<QMXTopoWireEdgeData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = kTypeTopoWireEdge;
  static constexpr std::array<NestedSize, 1> kNested{{{24, 24}}};
  static void references(const QMXTopoWireEdgeData& record, std::vector<const void*>& out) {
    if (record.m_curve) out.push_back(record.m_curve);
  }
  template <class V>
  static void fields(V& v, QMXTopoWireEdgeData& r) {
    v.entity(r.m_curve);
  }
};

// Holds exactly one wire edge handle, not an array, so a body of this kind leads to at most one
// curve.
template <>
struct RecordTraits<QMXTopoSingleWireBodyData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = kTypeTopoSingleWireBody;
  static void references(const QMXTopoSingleWireBodyData& record, std::vector<const void*>& out) {
    if (record.m_wireEdge) out.push_back(record.m_wireEdge);
  }
  template <class V>
  static void fields(V& v, QMXTopoSingleWireBodyData& r) {
    v.entity(r.m_wireEdge);
  }
};

}  // namespace qmx
