// The exported addresses of the library's functions (Guards.cpp), for its resolver.
#pragma once

#include <cstddef>

namespace qmx {

// The address that callers are given for the function at `index` of the function list (the
// guarded one); null past the list.
void* exportedAddress(size_t index);

}  // namespace qmx
