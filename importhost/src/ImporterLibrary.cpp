/*
 * Calls an importer's functions through stored pointers and unloads its module with the record. An
 * importer's text counts only when its return code is 0; any other code gives an empty string.
 */
#include "ImporterLibrary.h"

#include "BstrText.h"

namespace importhost {

ZString ImporterLibrary::CallReadFile(const ZString& path, const ZString& argument) const {
  if (m_readFile == nullptr) return ZString();
  Bstr argumentText = MakeBstr(argument);
  Bstr pathText = MakeBstr(path);
  Bstr result;
  int code = m_readFile(pathText.Get(), argumentText.Get(), result.Out());
  return code == 0 ? BstrToZString(result.Get()) : ZString();
}

void DestroyImporterLibrary::operator()(ImporterLibrary* library) const {
  if (library == nullptr) return;
  // These point into the module, so they are cleared before it is unloaded.
  library->m_init = nullptr;
  library->m_getExtensions = nullptr;
  library->m_getOpenFilter = nullptr;
  library->m_readFile = nullptr;
  if (library->m_module != nullptr) FreeLibrary(library->m_module);
  delete library;
}

ZString CallImporterText(ZelmoImporterTextFunction function) {
  Bstr text;
  int code = function(text.Out());
  return code == 0 ? BstrToZString(text.Get()) : ZString();
}

}  // namespace importhost
