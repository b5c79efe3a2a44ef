// One loaded importer add-in library and the four functions that it exports.
#pragma once

#include <memory>

#include "ZString.h"
#include "oleauto.h"
#include "windows.h"

namespace importhost {

// The importer add-in interface: every function returns 0 for success.
using ZelmoImporterInitFunction = int (*)();
using ZelmoImporterTextFunction = int (*)(BSTR* text);
using ZelmoImporterReadFileFunction = int (*)(BSTR path, BSTR argument, BSTR* result);

inline constexpr const char* kImporterInitName = "ZelmoImporterInit";
inline constexpr const char* kImporterGetExtensionsName = "ZelmoImporterGetExtensions";
inline constexpr const char* kImporterGetOpenFilterName = "ZelmoImporterGetOpenFilter";
inline constexpr const char* kImporterReadFileName = "ZelmoImporterReadFile";

struct ImporterLibrary {
  HMODULE m_module = nullptr;
  ZelmoImporterInitFunction m_init = nullptr;
  ZelmoImporterTextFunction m_getExtensions = nullptr;
  ZelmoImporterTextFunction m_getOpenFilter = nullptr;
  ZelmoImporterReadFileFunction m_readFile = nullptr;

  // Lets the importer translate the file at `path`; the path of its result, or no text when it
  // fails. Throws ComError(E_OUTOFMEMORY) when a string cannot be made.
  ZString CallReadFile(const ZString& path, const ZString& argument) const;
};

// Releases a record: clears its functions, frees its library, deletes it.
struct DestroyImporterLibrary {
  void operator()(ImporterLibrary* library) const;
};

using ImporterLibraryPtr = std::unique_ptr<ImporterLibrary, DestroyImporterLibrary>;

// Calls one of the importer's text functions; its text on success, otherwise no text. The
// string that the importer leaves is freed in either case.
ZString CallImporterText(ZelmoImporterTextFunction function);

}  // namespace importhost
