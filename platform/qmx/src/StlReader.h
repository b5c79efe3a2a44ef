// STL input (ASCII and binary): triangles into one occurrence with one part and one
// tessellated body.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "QMXLIBS.h"

namespace qmx {

struct StlTriangle {
  std::array<double, 3> m_normal;
  std::array<std::array<double, 3>, 3> m_corners;
};

// Parses the bytes of an STL file; QMX_BAD_FILE for anything malformed (a triangle count that
// does not match the size, text that is not a number, no triangles at all).
QMXStatus parseStl(const std::string& bytes, std::vector<StlTriangle>& triangles);

// Builds the model file of the triangles; name is the occurrence's name.
QMXStatus buildStlModelFile(const std::vector<StlTriangle>& triangles, const std::string& name,
                            QMXAsmModelFile** modelFile);

}  // namespace qmx
