// STL input (ASCII and binary): triangles into one occurrence with one part and one
// tessellated body.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QMXLIBS.h"

namespace qmx {

// The triangles of an STL file as a tessellation holds them: each distinct corner position
// once, one normal per facet, and per corner its normal index and point index (both offsets
// into their double arrays, as the triangulated stream gives them).
struct StlMesh {
  std::vector<double> m_coordinates;    // three per distinct point
  std::vector<double> m_normals;        // three per triangle
  std::vector<uint32_t> m_triangulated; // per corner: normal index, point index
  uint32_t triangleCount() const { return static_cast<uint32_t>(m_normals.size() / 3); }
};

// Parses the bytes of an STL file; QMX_BAD_FILE for anything malformed (a triangle count that
// does not match the size, text that is not a number, a position that is not finite, no
// triangles at all, more corners than a tessellation can index).
QMXStatus parseStl(const std::string& bytes, StlMesh& mesh);

// Builds the model file of the mesh, taking its arrays; name is the occurrence's name.
QMXStatus buildStlModelFile(StlMesh&& mesh, const std::string& name, QMXAsmModelFile** modelFile);

}  // namespace qmx
