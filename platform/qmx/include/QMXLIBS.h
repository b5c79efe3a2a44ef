// The CAD data-interchange library: status codes, entity types, records and functions.
// The library is loaded at run time; every function is found by name through
// QMXGetProcAddress(name, 1), which answers every name of QMX_FOR_EACH_FUNCTION.
#pragma once

#include "QMXStatus.h"
#include "QMXTypes.h"
#include "QMXRecords.h"
#include "QMXFunctions.h"
#include "QMXFunctionNames.h"

#ifdef __cplusplus
extern "C" {
#endif

// The library's resolver: the address of the named function, or null for an unknown name.
// The second argument is the resolver protocol version; callers pass 1.
QMX_API void* QMXGetProcAddress(const char* name, uint32_t protocol);

#ifdef __cplusplus
}
#endif
