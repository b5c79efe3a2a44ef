// The add-in object that the viewer receives; it owns one file type per importer it loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "AddInBase.h"
#include "ImporterExtension.h"

class ImportAddIn : public AddInBase {
 public:
  ImportAddIn();
  ~ImportAddIn() override;

  // Importers may be loaded from several threads at once, so the list is locked.
  void AddExtension(std::unique_ptr<ImporterExtension> extension);
  std::size_t ExtensionCount() const {
    std::lock_guard<std::mutex> lock(m_extensionsLock);
    return m_extensions.size();
  }
  ImporterExtension* ExtensionAt(std::size_t index) const {
    std::lock_guard<std::mutex> lock(m_extensionsLock);
    return m_extensions[index].get();
  }

 private:
  mutable std::mutex m_extensionsLock;
  std::vector<std::unique_ptr<ImporterExtension>> m_extensions;  // in load order
  std::uint8_t m_flag = 0;
};
