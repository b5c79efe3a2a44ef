// Exact topology beside the kit's tessellated shells: which shell shows which CAD face, which
// polyline which CAD edge, which marker which CAD vertex, so that a viewer can pick them.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "KPoint.h"
#include "KitExport.h"

class BREP_Topology;

// A vertex of the exact model and the marker that shows it.
struct BREP_Vertex {
    void* m_vertex = nullptr;  // the CAD vertex
    KPoint m_position;
    long long m_marker = -1;
};

// One co-edge of a face. Its layout is relied on: the importer writes the two vertex keys.
struct BREP_CoEdge {
    void* m_edge = nullptr;      // 0: the CAD edge
    long long m_startVertex = -1;  // 8: marker key of the start vertex
    long long m_endVertex = -1;    // 16: marker key of the end vertex
    long long m_polyline = -1;     // 24
};
static_assert(offsetof(BREP_CoEdge, m_startVertex) == 8, "start vertex key");
static_assert(offsetof(BREP_CoEdge, m_endVertex) == 16, "end vertex key");

class KIT_API BREP_Face {
public:
    explicit BREP_Face(long long shell) : m_shell(shell) {}
    // Adds a co-edge of the CAD edge shown by the polyline; owned by the face.
    BREP_CoEdge* AddCoEdge(BREP_Topology* topology, void* edge, long long polyline);

    long long Shell() const { return m_shell; }
    const std::vector<std::unique_ptr<BREP_CoEdge>>& CoEdges() const { return m_coEdges; }

private:
    long long m_shell;
    std::vector<std::unique_ptr<BREP_CoEdge>> m_coEdges;
};

class KIT_API BREP_Topology {
public:
    BREP_Topology();
    virtual ~BREP_Topology();
    BREP_Topology(const BREP_Topology&) = delete;
    BREP_Topology& operator=(const BREP_Topology&) = delete;

    // A face for the shell segment; owned by the topology.
    BREP_Face* AddFace(long long shell);
    const std::vector<std::unique_ptr<BREP_Face>>& Faces() const { return m_faces; }

    // The marker key of a vertex added before, or -1.
    long long FindVertex(void* vertex) const;
    // Inserts a marker at the position into the open segment and records it for the vertex;
    // answers the marker's key.
    long long AddVertex(void* vertex, const KPoint& position);
    const std::vector<BREP_Vertex>& Vertices() const { return m_vertices; }

private:
    std::vector<std::unique_ptr<BREP_Face>> m_faces;
    std::vector<BREP_Vertex> m_vertices;
    std::unordered_map<void*, std::size_t> m_vertexIndex;
};
