/*
 * Finds importer libraries next to the host module, loads them and keeps them by file extension.
 * DiscoverImporters lists the folder's DLLs and passes those with the importer prefix to
 * LoadImporter, which checks the exports, initialises the library, stores it and adds a matching
 * extension to the add-in. Later, FindImporter looks up the library for a file to be opened. The
 * mutex guards only the map, so no importer code runs under it.
 */
#include "ImporterRegistry.h"

#include <string>

#include "ImportAddIn.h"
#include "ImporterExtension.h"
#include "SplitPath.h"
#include "win_paths.h"

namespace importhost {

namespace {

constexpr const char* kHostModuleName = "ZelmoImport.DLL";
constexpr const char* kImporterPrefix = "zelmoimport";
constexpr const char* kImporterFileExtension = "dll";
constexpr const char* kNameSuffix = " Importer Addin Extension";

template <typename Function>
Function Resolve(HMODULE module, const char* name) {
  FARPROC address = GetProcAddress(module, name);
  // Through the generic function type, which converts to any other without complaint.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

// The importer's text without one leading dot, so that its key matches a file's extension.
ZString WithoutLeadingDot(const ZString& text) {
  if (text.GetAt(0) != L'.') return text;
  return ZString(text.GetAsSTLWString().substr(1));
}

}  // namespace

// The registry is built on the first call, and the language makes that thread-safe.
ImporterRegistry& ImporterRegistry::Instance() {
  static ImporterRegistry registry;
  return registry;
}

bool ImporterRegistry::DiscoverImporters(AddInHost* host, ImportAddIn* addIn) {
  HMODULE self = GetModuleHandleA(kHostModuleName);
  if (self == nullptr) return false;
  wchar_t ownPath[MAX_PATH];
  DWORD length = GetModuleFileNameW(self, ownPath, MAX_PATH);
  // A cut path would name some other folder, so it is refused.
  if (length == 0 || length >= MAX_PATH) return false;
  SplitPath own{ZString(ownPath, static_cast<int>(length))};
  if (own.m_dir.IsEmpty()) return false;
  ZString folder = own.m_drive + own.m_dir;

  std::vector<ZString> paths;
  if (!FindFilesByExtension(folder, {ZString(kImporterFileExtension)}, paths)) return false;
  const ZString prefix(kImporterPrefix);
  for (const ZString& path : paths) {
    SplitPath parts(path);
    if (parts.m_name.IsEmpty()) continue;
    ZString fileName = parts.m_name + parts.m_ext;
    // Skips the host itself and every importer loaded before.
    if (GetModuleHandleW(fileName.GetAsWChar_T()) != nullptr) continue;
    // Only this copy is lowered for the prefix test; the path keeps its own case for loading.
    ZString lowerName = parts.m_name;
    lowerName.MakeLower();
    if (lowerName.Find(prefix) == 0) LoadImporter(path, host, addIn);
  }
  // True means that the folder was searched, even if no importer could be loaded.
  return true;
}

bool ImporterRegistry::LoadImporter(const ZString& path, AddInHost* host, ImportAddIn* addIn) {
  if (addIn == nullptr || path.GetAsWChar_T() == nullptr) return false;
  // The braces null the members, so the deleter is valid from the start. Each early return below
  // then unloads the module through it.
  ImporterLibraryPtr record(new ImporterLibrary{});
  record->m_module = LoadLibraryW(path.GetAsWChar_T());
  if (record->m_module == nullptr) return false;
  record->m_init = Resolve<ZelmoImporterInitFunction>(record->m_module, kImporterInitName);
  if (record->m_init == nullptr) return false;
  record->m_getExtensions = Resolve<ZelmoImporterTextFunction>(record->m_module, kImporterGetExtensionsName);
  if (record->m_getExtensions == nullptr) return false;
  record->m_getOpenFilter = Resolve<ZelmoImporterTextFunction>(record->m_module, kImporterGetOpenFilterName);
  if (record->m_getOpenFilter == nullptr) return false;
  record->m_readFile = Resolve<ZelmoImporterReadFileFunction>(record->m_module, kImporterReadFileName);
  if (record->m_readFile == nullptr) return false;
  // Initialisation waits until all four functions are found and comes before the importer is asked
  // for any text.
  if (record->m_init() != 0) return false;

  ZString extension = WithoutLeadingDot(CallImporterText(record->m_getExtensions));
  if (extension.IsEmpty()) return false;
  ZString filter = CallImporterText(record->m_getOpenFilter);
  if (filter.IsEmpty()) return false;

  // An extension "Stp" gives the name "STP Importer Addin Extension" and the key "stp".
  ZString upper = extension;
  upper.MakeUpper();
  ZString name = upper + ZString(kNameSuffix);
  extension.MakeLower();
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    // The first importer of an extension keeps it; a later one would be unreachable.
    if (m_importers.count(extension) != 0) return false;
    m_importers.emplace(extension, std::move(record));
  }
  // The new extension registers itself with the host while being built, so the importer is put in
  // the map first and can already be found by then.
  addIn->AddExtension(std::make_unique<ImporterExtension>(host, name, extension, ZString(), filter));
  return true;
}

ImporterLibrary* ImporterRegistry::FindImporter(ZString extension) {
  if (extension.IsEmpty()) return nullptr;
  ZString key = WithoutLeadingDot(extension);
  std::lock_guard<std::mutex> guard(m_mutex);
  auto found = m_importers.find(key);
  // The map keeps ownership, and nothing here removes an entry, so the pointer stays usable after
  // the lock is gone.
  return found == m_importers.end() ? nullptr : found->second.get();
}

// Appends to paths and reports whether anything was added. An empty extension list accepts every
// entry except "." and "..", subfolders included.
bool FindFilesByExtension(const ZString& folder, const std::vector<ZString>& extensions,
                          std::vector<ZString>& paths) {
  const std::size_t before = paths.size();
  ZString pattern = folder + ZString(L"/*.*");
  // The length leaves out the terminating null, which needs the last place in a MAX_PATH buffer.
  if (pattern.GetLength() >= MAX_PATH) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(pattern.GetAsWChar_T(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  // Ends the search on every way out, including an exception from the vector.
  struct SearchCloser {
    HANDLE handle;
    ~SearchCloser() { FindClose(handle); }
  } closer{search};

  wchar_t full[MAX_PATH];
  if (_wfullpath(full, pattern.GetAsWChar_T(), MAX_PATH) == nullptr) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  std::wstring root(full);
  std::size_t cut = root.find_last_of(L"\\/");
  root.resize(cut == std::wstring::npos ? 0 : cut);
  if (root.empty() || (root.back() != L'\\' && root.back() != L'/')) root += kPathSeparator;

  do {
    std::wstring name(entry.cFileName);
    // In a do loop, continue goes on to the FindNextFileW condition, so the search still advances.
    if (name == L"." || name == L"..") continue;
    ZString path(root + name);
    if (extensions.empty()) {
      paths.push_back(path);
      continue;
    }
    // Braces are needed: with parentheses this would declare a function.
    SplitPath parts{ZString(name)};
    ZString extension = WithoutLeadingDot(parts.m_ext);
    for (const ZString& wanted : extensions) {
      if (extension.CompareNoCase(wanted, false) == 0) {
        paths.push_back(path);
        // A file is added once even if the list names its extension twice.
        break;
      }
    }
  } while (FindNextFileW(search, &entry));
  // The caller's vector may have held paths already, so only growth counts.
  return paths.size() > before;
}

}  // namespace importhost
