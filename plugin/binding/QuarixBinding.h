// Run-time binding of the CAD library: one process-wide table of its functions, bound by name
// through the library's own resolver, and the start-up that every import and export runs first.
#pragma once

#include <cstdint>

#include "QMXLIBS.h"
#include "vorlan_kit.h"
#include "windows.h"

// One member per library function, named like it and typed by the library's declaration.
struct QuarixFunctionTable {
#define QUARIX_FUNCTION(name) decltype(&::name) name = nullptr;
#include "QuarixFunctionList.inc"
#undef QUARIX_FUNCTION
};

// The library's resolver: the address of a function by name, or null.
using QuarixResolver = void* (*)(const char* name, std::uint32_t flags);

extern QuarixFunctionTable QuarixFunctions;
extern HMODULE QuarixModule;

// Loads, binds, checks the version of and initialises the library, and installs the progress
// callbacks: Success, LibraryNotLoadable (cannot be loaded or bound) or VersionFailure.
KFileIOResult InitializeQuarix();
bool LoadQuarixLibrary();
bool ResolveQuarixFunctions(QuarixResolver resolver);
void ClearQuarixFunctions();
// major * 100 + minor, as the library reports it.
int GetQuarixVersionNumber();
