// The process-wide registry of loaded importers by lower-case file extension.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "ImporterLibrary.h"
#include "ZString.h"

struct AddInHost;
class ImportAddIn;

namespace importhost {

class ImporterRegistry {
 public:
  ImporterRegistry() = default;
  ImporterRegistry(const ImporterRegistry&) = delete;
  ImporterRegistry& operator=(const ImporterRegistry&) = delete;
  // Frees every importer library.
  ~ImporterRegistry() = default;

  static ImporterRegistry& Instance();

  // Loads every importer library in the host's own folder that is not loaded yet; true when the
  // folder listed at least one library file.
  bool DiscoverImporters(AddInHost* host, ImportAddIn* addIn);
  // Loads one importer library, registers it and gives the add-in its file type.
  bool LoadImporter(const ZString& path, AddInHost* host, ImportAddIn* addIn);
  // The importer for an extension (one leading dot allowed, case ignored), or null.
  ImporterLibrary* FindImporter(ZString extension);

 private:
  struct NoCaseLess {
    bool operator()(const ZString& a, const ZString& b) const { return a.CompareNoCase(b, false) < 0; }
  };

  std::mutex m_mutex;  // the viewer may look up on one thread while another add-in initialises
  std::map<ZString, ImporterLibraryPtr, NoCaseLess> m_importers;
};

// Lists the entries of a folder (files and folders alike, without "." and "..") whose
// extension is one of `extensions` (all entries for an empty list) and appends their paths;
// true when `paths` grew.
bool FindFilesByExtension(const ZString& folder, const std::vector<ZString>& extensions,
                          std::vector<ZString>& paths);

}  // namespace importhost
