// STL input (ASCII and binary): triangles into one occurrence with one part and one
// tessellated body.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "QMXLIBS.h"
#include "large_pages.h"

namespace qmx {

// The triangles of an STL file as a tessellation holds them: each distinct corner position
// once, one normal per facet, and per corner its normal index and point index (both offsets
// into their double arrays, as the triangulated stream gives them).
struct StlMesh {
  LargeArray<double> m_coordinates;    // three per distinct point
  LargeArray<double> m_normals;        // three per triangle
  LargeArray<uint32_t> m_triangulated; // per corner: normal index, point index
  uint32_t triangleCount() const { return static_cast<uint32_t>(m_normals.size() / 3); }
};

// Parses the bytes of an STL file; QMX_BAD_FILE for anything malformed (a triangle count that
// does not match the size, text that is not a number, a position that is not finite, no
// triangles at all, more corners than a tessellation can index).
QMXStatus parseStl(std::string_view bytes, StlMesh& mesh);

// True when a file of `size` bytes whose header states `count` facets is binary STL: the size
// must be exactly what the count says (a text file cannot match by chance).
bool isBinaryStlSize(uint64_t size, uint32_t count);
// Reads the `count` facets of the binary STL file open as `file` (they follow the header and the
// count), on several workers for a big file; QMX_FILE_ERROR when the file ends early or cannot
// be read.
QMXStatus readBinaryStl(int file, uint32_t count, StlMesh& mesh);
// The workers of the STL readers (0: as many as a file's size calls for).
void setStlWorkers(unsigned workers);

// Builds the model file of the mesh, taking its arrays; name is the occurrence's name.
QMXStatus buildStlModelFile(StlMesh&& mesh, const std::string& name, QMXAsmModelFile** modelFile);

}  // namespace qmx
