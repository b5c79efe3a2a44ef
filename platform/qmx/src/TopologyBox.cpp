// A box body with an exact topology, for tests that need something to capture: the stand-in has
// no modeller, so the topology is laid out by hand in the order the tessellation shows it.
#include <map>
#include <utility>

#include "GeometryStore.h"
#include "QMXStandIn.h"
#include "TopologyStore.h"

namespace qmx {
namespace {

// Corners of a box by bits: x = bit 0, y = bit 1, z = bit 2. Faces in the order of the box
// tessellation, each with its corners in the order of that face's outline.
constexpr int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
// Unit normals in the same face order as kFaces, pointing out of the box. Face 0 uses corners 0,
// 2, 3, 1, which all have bit 2 clear, so it lies at low z and its normal is (0, 0, -1). The
// outlines turn the same way: (corner 2 - corner 0) x (corner 3 - corner 0) also points to -z.
constexpr double kNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};

// Takes the record by value so that it can stamp the outer m_size before creating the entity.
// Sizes of records nested inside are left to the caller.
template <class R, class Handle>
QMXStatus make(R record, Handle** handle) {
  record.m_size = sizeof record;
  return createEntity(&record, handle);
}

// Works from the bottom up, since each record holds handles of entities that must already exist:
// vertices, edges, co-edges, loops, faces, shell, connex, then the B-rep data. The result is 8
// vertices, 12 edges, 24 co-edges and 6 faces with one loop each. The first failing status ends
// the build.
QMXStatus buildTopology(const double (&corners)[8][3], double scale, QMXTopoBrepData** brep) {
  QMXTopoUniqueVertex* vertices[8] = {};
  for (int c = 0; c < 8; ++c) {
    QMXTopoUniqueVertexData vertex{};
    vertex.m_point.m_size = sizeof vertex.m_point;
    vertex.m_point.m_x = corners[c][0];
    vertex.m_point.m_y = corners[c][1];
    vertex.m_point.m_z = corners[c][2];
    if (const QMXStatus status = make(vertex, &vertices[c]); status != QMX_SUCCESS) return status;
  }
  // Keyed by the two corner numbers, smaller first, so that both faces beside an edge find the
  // same entity. Face 0 walks 0 to 2 and face 4 walks 2 to 0; both look up {0, 2}.
  std::map<std::pair<int, int>, QMXTopoEdge*> edges;
  QMXTopoFace* faces[6] = {};
  for (int f = 0; f < 6; ++f) {
    QMXTopoCoEdge* coEdges[4] = {};
    for (int k = 0; k < 4; ++k) {
      // The remainder closes the outline: in face 0, k = 3 pairs corner 1 with corner 0.
      const int a = kFaces[f][k], b = kFaces[f][(k + 1) % 4];
      // A reference into the map: a new key yields null, and make then writes the new handle
      // straight into the map for the next face to find.
      QMXTopoEdge*& edge = edges[{std::min(a, b), std::max(a, b)}];
      if (edge == nullptr) {
        QMXTopoEdgeData record{};
        record.m_intervalSize = 24;
        // The first face to reach an edge sets its direction. Edge {0, 2} starts at corner 0
        // because face 0 comes before face 4.
        record.m_startVertex = vertices[a];
        record.m_endVertex = vertices[b];
        if (const QMXStatus status = make(record, &edge); status != QMX_SUCCESS) return status;
      }
      QMXTopoCoEdgeData coEdge{};
      coEdge.m_edge = edge;
      if (const QMXStatus status = make(coEdge, &coEdges[k]); status != QMX_SUCCESS) return status;
    }
    QMXTopoLoopData loopRecord{};
    loopRecord.m_coEdgeCount = 4;
    loopRecord.m_coEdges = coEdges;
    QMXTopoLoop* loop = nullptr;
    if (const QMXStatus status = make(loopRecord, &loop); status != QMX_SUCCESS) return status;
    QMXTopoFaceData face{};
    // make stamps just the outer size, so the domain and its two corners need theirs set here.
    face.m_domain.m_size = sizeof face.m_domain;
    face.m_domain.m_min.m_size = sizeof face.m_domain.m_min;
    face.m_domain.m_max.m_size = sizeof face.m_domain.m_max;
    face.m_loopCount = 1;
    face.m_loops = &loop;
    if (const QMXStatus status = make(face, &faces[f]); status != QMX_SUCCESS) return status;
  }
  QMXTopoShellData shellRecord{};
  // Every edge of the box is shared by two faces, so the shell has no open border.
  shellRecord.m_closed = 1;
  shellRecord.m_faceCount = 6;
  shellRecord.m_faces = faces;
  QMXTopoShell* shell = nullptr;
  if (const QMXStatus status = make(shellRecord, &shell); status != QMX_SUCCESS) return status;
  QMXTopoConnexData connexRecord{};
  connexRecord.m_shellCount = 1;
  connexRecord.m_shells = &shell;
  QMXTopoConnex* connex = nullptr;
  if (const QMXStatus status = make(connexRecord, &connex); status != QMX_SUCCESS) return status;

  QMXTopoBrepDataData data{};
  data.m_size = sizeof data;
  data.m_box.m_size = sizeof data.m_box;
  data.m_box.m_min.m_size = sizeof data.m_box.m_min;
  data.m_box.m_max.m_size = sizeof data.m_box.m_max;
  data.m_connexCount = 1;
  data.m_connexes = &connex;
  if (const QMXStatus status = createEntity(&data, brep); status != QMX_SUCCESS) return status;
  QMXTopoContextData contextRecord{};
  // A zero, negative or NaN scale fails the comparison and is stored as no scale, with the value
  // 0.0; a scale of 25.4 is stored with the flag set to 1.
  contextRecord.m_hasScale = scale > 0 ? 1 : 0;
  contextRecord.m_scale = scale > 0 ? scale : 0.0;
  QMXTopoContext* context = nullptr;
  if (const QMXStatus status = make(contextRecord, &context); status != QMX_SUCCESS) return status;
  // The body record goes on the entity that already holds the B-rep data, which is why it is set
  // rather than created.
  QMXTopoBodyData body{};
  body.m_size = sizeof body;
  body.m_context = context;
  return setRecord(*brep, &body);
}

// Two triangles per face (per-vertex normal layout) and one two-point wire per co-edge.
QMXStatus buildTessellation(const double (&corners)[8][3], QMXTess3D** tessellation) {
  TessBuilder tess;
  for (int f = 0; f < 6; ++f) {
    // Indexes are offsets into the flat arrays of doubles, not point numbers, and are taken before
    // the insert. For face 1 the normal starts at 3 and the first corner at 12.
    const uint32_t normal = static_cast<uint32_t>(tess.m_normals.size());
    tess.m_normals.insert(tess.m_normals.end(), kNormals[f], kNormals[f] + 3);
    const uint32_t first = static_cast<uint32_t>(tess.m_coordinates.size());
    // Each face gets its own four points, so corners are repeated between faces: 6 x 4 x 3 = 72
    // doubles in all.
    for (int k = 0; k < 4; ++k) tess.m_coordinates.insert(tess.m_coordinates.end(), corners[kFaces[f][k]], corners[kFaces[f][k]] + 3);
    QMXTessFaceData face{};
    face.m_size = sizeof face;
    face.m_variants = QMX_FACE_TRIANGLE;
    // Both starts must be read before this face's indexes are pushed. Each face adds 12 triangle
    // and 8 wire entries, so face 2 starts at 24 and 16.
    face.m_triangulatedStart = static_cast<uint32_t>(tess.m_triangulated.size());
    face.m_wireStart = static_cast<uint32_t>(tess.m_wireIndexes.size());
    // A fan from the first corner, which keeps the winding of the outline. Each corner adds a
    // normal index and then a point index, six entries per triangle; corner 2 of face 1 adds 3 and
    // 18.
    for (int corner : {0, 1, 2, 0, 2, 3}) {
      tess.m_triangulated.push_back(normal);
      tess.m_triangulated.push_back(first + 3u * static_cast<uint32_t>(corner));
    }
    for (int k = 0; k < 4; ++k) {
      tess.m_wireIndexes.push_back(first + 3u * static_cast<uint32_t>(k));
      tess.m_wireIndexes.push_back(first + 3u * static_cast<uint32_t>((k + 1) % 4));
    }
    tess.m_faces.push_back(face);
    // Two triangles, then four wires of two points each. These lists grow together with m_faces,
    // as TessBuilder::create matches them by position.
    tess.m_faceSizes.push_back({2});
    tess.m_faceWires.push_back({2, 2, 2, 2});
  }
  return tess.create(tessellation);
}

}  // namespace
}  // namespace qmx

// Makes the plain box body first, then hangs the topology and the tessellation on it. The caller's
// item is written only when every step has succeeded.
extern "C" QMXStatus QMXStandInCreateBoxBodyWithTopology(const double low[3], const double high[3], double scale,
                                                         void** item) {
  if (low == nullptr || high == nullptr || item == nullptr) return QMX_BAD_ARGUMENT;
  double corners[8][3];
  // Each bit of the corner number picks low or high on one axis: corner 5 is binary 101, so x and
  // z are high and y is low.
  for (int c = 0; c < 8; ++c)
    for (int axis = 0; axis < 3; ++axis) corners[c][axis] = (c >> axis) & 1 ? high[axis] : low[axis];
  void* body = nullptr;
  if (const QMXStatus status = QMXStandInCreateBoxBody(low, high, &body); status != QMX_SUCCESS) return status;
  QMXTopoBrepData* brep = nullptr;
  if (const QMXStatus status = qmx::buildTopology(corners, scale, &brep); status != QMX_SUCCESS) return status;
  QMXRiBrepModelData model{};
  model.m_size = sizeof model;
  model.m_brepData = brep;
  if (const QMXStatus status = qmx::setRecord(body, &model); status != QMX_SUCCESS) return status;
  QMXTess3D* tessellation = nullptr;
  if (const QMXStatus status = qmx::buildTessellation(corners, &tessellation); status != QMX_SUCCESS) return status;
  // The item record is plain data: it takes the tessellation as the box body took its record.
  qmx::Entity* entity = qmx::Store::instance().find(body);
  auto itemRecord = std::make_unique<qmx::StoredRecord<QMXRiRepresentationItemData>>();
  itemRecord->m_record.m_size = sizeof(QMXRiRepresentationItemData);
  itemRecord->m_record.m_tessellation = tessellation;
  // Stored under its record type, where QMXComputePhysicalProperties looks to reach the
  // tessellation.
  entity->put(std::type_index(typeid(QMXRiRepresentationItemData)), std::move(itemRecord));
  // put receives the record alone, so the handle inside it is added to the entity's references by
  // hand.
  entity->m_references.push_back(tessellation);
  *item = body;
  return QMX_SUCCESS;
}
