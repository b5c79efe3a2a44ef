// The STL writer: every triangle that the tessellated items of a model file hold, in every
// layout of the library's face streams, as binary STL.
#pragma once

#include "QMXLIBS.h"

namespace qmx {

// Writes the file whole or not at all; QMX_NOTHING_TO_WRITE for a model without triangles.
QMXStatus writeStl(const QMXAsmModelFileData& model, const char* path);

}  // namespace qmx
