#include "BREP_Topology.h"

BREP_CoEdge* BREP_Face::AddCoEdge(BREP_Topology*, void* edge, long long polyline) {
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
