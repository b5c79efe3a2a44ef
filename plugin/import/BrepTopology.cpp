// Exact topology of B-rep bodies: the faces and, per face, the edges in loop order, read before
// the body's tessellation so that the shell import can register every face shell, edge
// polyline and vertex marker with the kit's topology. Also the body's physical properties.
#include <cstdlib>

#include "BREP_Topology.h"
#include "FormattedText.h"
#include "KFolvoQuarixImporter.h"
#include "PhysicalProperties.h"
#include "ProgressRelay.h"
#include "QuarixHolders.h"
#include "VListFunctions.h"

namespace {

// An array that the library hands out with a count: a count without an array is a bad record.
template <class T>
bool ArrayUsable(const T* array, std::uint32_t count) {
  return count == 0 || array != nullptr;
}

void FreeFaceLoopLists(vlist_s* lists) {
  VListResetCursor(lists);
  while (auto* list = static_cast<vlist_s*>(VListPeekCursor(lists))) {
    VListDelete(list);
    VListAdvanceCursor(lists);
  }
  VListFlush(lists);
}

}  // namespace

bool KFolvoQuarixImporter::VisitTopology(const void* entity) {
  // A null entry is a branch that cannot be read: it ends there, as an unreadable one does.
  if (entity == nullptr) return false;
  if (!m_topologyVisited.insert(entity).second) m_topologyBad = true;
  return !m_topologyBad;
}

void KFolvoQuarixImporter::CaptureBrepModel(const QMXRiRepresentationItem* item) {
  if (m_faceList) VListFlush(m_faceList);
  Query::RiBrepModel model(item);
  if (!model.m_valid) return;
  const void* brep = model.m_record.m_brepData;
  {
    Query::TopoBody body(brep);
    if (body.m_valid) {
      Query::TopoContext context(body.m_record.m_context);
      if (context.m_valid && context.m_record.m_hasScale) m_brepScale = context.m_record.m_scale;
    }
  }

  if (!m_skipTopology) {
    m_topologyVisited.clear();
    m_topologyBad = false;
    Query::TopoBrepData data(brep);
    if (data.m_valid) {
      const QMXTopoBrepDataData& r = data.m_record;
      if (!ArrayUsable(r.m_connexes, r.m_connexCount)) m_topologyBad = true;
      for (std::uint32_t i = 0; !m_topologyBad && i < r.m_connexCount; ++i) {
        m_itemHasTopology = true;
        if (!VisitTopology(r.m_connexes[i])) continue;
        Query::TopoConnex connex(r.m_connexes[i]);
        if (!connex.m_valid) continue;
        if (!ArrayUsable(connex.m_record.m_shells, connex.m_record.m_shellCount)) m_topologyBad = true;
        for (std::uint32_t s = 0; !m_topologyBad && s < connex.m_record.m_shellCount; ++s)
          CaptureShellFaces(connex.m_record.m_shells[s]);
      }
    }
    // A body whose topology does not hold together is imported as if it had none: half a
    // capture would pair shells and polylines with the wrong faces and edges.
    if (m_topologyBad) {
      ++m_failedTopologies;
      ReportProgressMessage("Skipped the topology of a body: its faces, loops or co-edges do not hold together.\n");
      m_itemHasTopology = false;
      if (m_faceList) VListFlush(m_faceList);
      if (m_faceLoopLists) FreeFaceLoopLists(m_faceLoopLists);
      m_shellFaces = VArray<const void*>();
    }
    m_topologyVisited.clear();
  }

  if (m_computeBrepProperties) {
    QMXPhysicalPropertiesData properties = PhysicalPropertiesRequest();
    if (QuarixFunctions.QMXComputePhysicalProperties(item, nullptr, &properties) == QMX_SUCCESS)
      SetBrepPropertiesOption(properties);
  }
}

void KFolvoQuarixImporter::CaptureShellFaces(const QMXTopoShell* shell) {
  if (!VisitTopology(shell)) return;
  Query::TopoShell record(shell);
  if (!record.m_valid) return;
  const QMXTopoShellData& r = record.m_record;
  if (!ArrayUsable(r.m_faces, r.m_faceCount)) {
    m_topologyBad = true;
    return;
  }
  if (r.m_closed) KC_Set_Heuristics("backplane culling");
  for (std::uint32_t i = 0; !m_topologyBad && i < r.m_faceCount; ++i) {
    const QMXTopoFace* face = r.m_faces[i];
    if (face != nullptr && !VisitTopology(face)) break;
    // A null face keeps its place, so that the faces after it meet their tessellated faces.
    if (m_faceLoopLists) VListAddLast(m_faceLoopLists, VListCreate(std::malloc, std::free));
    if (m_faceList) VListAddLast(m_faceList, const_cast<QMXTopoFace*>(face));
    if (face == nullptr) continue;
    Query::TopoFace faceRecord(face);
    if (!faceRecord.m_valid) continue;
    if (!ArrayUsable(faceRecord.m_record.m_loops, faceRecord.m_record.m_loopCount)) m_topologyBad = true;
    for (std::uint32_t l = 0; !m_topologyBad && l < faceRecord.m_record.m_loopCount; ++l)
      CaptureLoop(faceRecord.m_record.m_loops[l]);
  }
  m_shellFaces = VArray<const void*>(r.m_faceCount);
  for (std::uint32_t i = 0; i < r.m_faceCount; ++i) m_shellFaces.Append(r.m_faces[i]);
}

void KFolvoQuarixImporter::CaptureLoop(const QMXTopoLoop* loop) {
  if (!VisitTopology(loop)) return;
  Query::TopoLoop record(loop);
  if (!record.m_valid) return;
  const QMXTopoLoopData& r = record.m_record;
  if (!ArrayUsable(r.m_coEdges, r.m_coEdgeCount)) {
    m_topologyBad = true;
    return;
  }
  auto* edges = m_faceLoopLists ? static_cast<vlist_s*>(VListPeekLast(m_faceLoopLists)) : nullptr;
  for (std::uint32_t i = 0; i < r.m_coEdgeCount; ++i) {
    // A co-edge met again closes a cycle: the loop would hand out its edges twice.
    if (!VisitTopology(r.m_coEdges[i])) {
      if (m_topologyBad) return;
      continue;
    }
    Query::TopoCoEdge coEdge(r.m_coEdges[i]);
    if (coEdge.m_valid && coEdge.m_record.m_edge && edges) VListAddLast(edges, coEdge.m_record.m_edge);
  }
}

KKey KFolvoQuarixImporter::AddTopologyVertex(const QMXEntity* vertex, double scale, KKey vertices,
                                             BREP_Topology* topology, KIOConnector* connector) {
  if (vertex == nullptr || topology == nullptr) return -1;
  void* cadVertex = const_cast<QMXEntity*>(vertex);
  if (const KKey known = topology->FindVertex(cadVertex); known != -1) return known;
  QMXTypeCode type = QMX_TYPE_UNKNOWN;
  if (QuarixFunctions.QMXEntityGetType(vertex, &type) != QMX_SUCCESS) return -1;
  float position[3] = {0.0f, 0.0f, 0.0f};
  if (type == QMX_TYPE_TOPO_MULTIPLE_VERTEX) {
    Query::TopoMultipleVertex record(vertex);
    // A multiple vertex without points has no position to show.
    if (!record.m_valid || record.m_record.m_points == nullptr || record.m_record.m_pointCount == 0) return -1;
    const QMXVector3dData* points = record.m_record.m_points;
    position[0] = static_cast<float>(points[0].m_x * scale);
    position[1] = static_cast<float>(points[0].m_y * scale);
    position[2] = static_cast<float>(points[0].m_z * scale);
    // A running halving (later points weigh more), not the mean.
    for (std::uint32_t i = 1; i < record.m_record.m_pointCount; ++i) {
      const double point[3] = {points[i].m_x, points[i].m_y, points[i].m_z};
      for (int c = 0; c < 3; ++c) position[c] = (position[c] + static_cast<float>(point[c] * scale)) * 0.5f;
    }
  } else {
    Query::TopoUniqueVertex record(vertex);
    if (!record.m_valid) return -1;
    const QMXVector3dData& p = record.m_record.m_point;
    position[0] = static_cast<float>(p.m_x * scale);
    position[1] = static_cast<float>(p.m_y * scale);
    position[2] = static_cast<float>(p.m_z * scale);
  }
  KC_Open_Segment_By_Key(vertices);
  const KKey key = topology->AddVertex(cadVertex, KPoint(position[0], position[1], position[2]));
  KC_Close_Segment();
  if (connector) connector->AddConnection(key, cadVertex);
  return key;
}
