// The stubs that stand for the functions nothing implements.
#pragma once

namespace qmx {

// Whether the address is a stub's, that is, no source of the library implements the function.
bool isStub(const void* address);

}  // namespace qmx
