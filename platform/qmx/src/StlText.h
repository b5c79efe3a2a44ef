// ASCII STL: the solids of a text held in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Progress.h"
#include "QMXStatus.h"
#include "StlReader.h"

namespace qmx::stl {

// Whether the first bytes of a file are text that starts with the word "solid" (after a
// byte-order mark and blanks, in any case).
bool startsAsText(std::string_view head);

// Reads every solid of the text of the open `file` of `size` bytes into a mesh of its own (a
// solid without facets gives none).
// A large text is read in pieces on several workers; a piece that meets anything it cannot
// read (a fault, or a start that was not a facet's) hands the whole text to one reader, which
// says what is wrong and where (`reason`: line, facet, what). The progress goes to `progress`
// from the calling thread only.
QMXStatus readText(int file, uint64_t size, ProgressPhase& progress, std::vector<StlMesh>& meshes, std::string& reason);

}  // namespace qmx::stl
