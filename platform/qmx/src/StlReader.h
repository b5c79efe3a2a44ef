// STL input (ASCII and binary): triangles into one occurrence with one part and one tessellated
// body per solid of the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QMXLIBS.h"
#include "large_pages.h"

namespace qmx {

// The triangles of one solid as a tessellation holds them: each distinct corner position once,
// one normal per facet, and per corner its normal index and point index (both offsets into
// their double arrays, as the triangulated stream gives them).
struct StlMesh {
  LargeArray<double> m_coordinates;    // three per distinct point
  LargeArray<double> m_normals;        // three per triangle
  LargeArray<uint32_t> m_triangulated; // per corner: normal index, point index
  std::string m_name;                  // the solid's name; empty for a binary file or a nameless solid
  uint32_t triangleCount() const { return static_cast<uint32_t>(m_normals.size() / 3); }
};

// Reads the STL file open as `file`, of `size` bytes: binary when the size is exactly what the
// header's facet count says (a text file cannot match by chance), else ASCII, every solid of
// it one mesh with its facets (a solid without facets gives none). A facet normal that is not
// a finite number (or not one in single precision) counts as absent: the facet's normal is
// worked out from its winding. Refuses with QMX_BAD_FILE (and the reason, for
// QMXMiscGetErrorMsg) a file that is neither form, malformed text with its line and facet, a
// corner that is not a finite number in single precision, a file without facets, more corners
// than a tessellation can index; QMX_FILE_ERROR when the file cannot be read; QMX_CANCELLED
// when the caller's cancel flag rises. A text is read a block at a time, a large one in pieces
// on several workers; a large file's corners are numbered on several workers, with the same
// result to the bit.
QMXStatus readStl(int file, uint64_t size, std::vector<StlMesh>& meshes);

// True when a file of `size` bytes whose header states `count` facets is binary STL.
bool isBinaryStlSize(uint64_t size, uint32_t count);
// The workers of the STL reader (0: as many as a file's size calls for).
void setStlWorkers(unsigned workers);

// Builds the model file of the meshes, taking their arrays: one body per mesh, named after its
// solid when it has a name; `name` is the occurrence's name.
QMXStatus buildStlModelFile(std::vector<StlMesh>&& meshes, const std::string& name, QMXAsmModelFile** modelFile);

}  // namespace qmx
