// The add-in object that the viewer receives; it owns one file type per importer it loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AddInBase.h"
#include "ImporterExtension.h"

class ImportAddIn : public AddInBase {
 public:
  ImportAddIn();
  ~ImportAddIn() override;

  void AddExtension(std::unique_ptr<ImporterExtension> extension);
  std::size_t ExtensionCount() const { return m_extensions.size(); }
  ImporterExtension* ExtensionAt(std::size_t index) const { return m_extensions[index].get(); }

 private:
  std::vector<std::unique_ptr<ImporterExtension>> m_extensions;  // in load order
  std::uint8_t m_flag = 0;
};
