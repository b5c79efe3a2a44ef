/*
 * Builds a face and vertex structure in which the topology owns its faces and each face owns its
 * co-edges, while vertices are found again by address through an index map.
 */
#include "BREP_Topology.h"

#include "vorlan.h"

BREP_CoEdge* BREP_Face::AddCoEdge(BREP_Topology*, void* edge, long long polyline) {
    // Held by unique_ptr, so the returned pointer stays valid when the vector grows.
    auto coEdge = std::make_unique<BREP_CoEdge>();
    coEdge->m_edge = edge;
    coEdge->m_polyline = polyline;
    m_coEdges.push_back(std::move(coEdge));
    return m_coEdges.back().get();
}

BREP_Topology::BREP_Topology() = default;
BREP_Topology::~BREP_Topology() = default;

BREP_Face* BREP_Topology::AddFace(long long shell) {
    m_faces.push_back(std::make_unique<BREP_Face>(shell));
    return m_faces.back().get();
}

long long BREP_Topology::FindVertex(void* vertex) const {
    const auto it = m_vertexIndex.find(vertex);
    return it == m_vertexIndex.end() ? -1 : m_vertices[it->second].m_marker;
}

long long BREP_Topology::AddVertex(void* vertex, const KPoint& position) {
    const long long marker = KC_Insert_Marker(position.x, position.y, position.z);
    // The size before the push is the slot the new vertex takes, 0 for the first.
    m_vertexIndex[vertex] = m_vertices.size();
    m_vertices.push_back(BREP_Vertex{vertex, position, marker});
    return marker;
}
