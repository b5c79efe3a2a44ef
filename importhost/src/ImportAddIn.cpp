/*
 * Starts the add-in with an empty entry table and takes ownership of importer extensions,
 * appending them under a lock.
 */
#include "ImportAddIn.h"

namespace {

constexpr AddInEntry kImportAddInEntries[] = {{{kAddInEntryListEnd, 0, 0}}};

}  // namespace

ImportAddIn::ImportAddIn() : AddInBase(kImportAddInEntries) {}

ImportAddIn::~ImportAddIn() = default;

void ImportAddIn::AddExtension(std::unique_ptr<ImporterExtension> extension) {
  std::lock_guard<std::mutex> lock(m_extensionsLock);
  m_extensions.push_back(std::move(extension));
}

