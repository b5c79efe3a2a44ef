/*
 * Builds a table with one slot per declared add-in entry and, on destruction, frees the buffer and
 * whatever pointers the slots own.
 */
#include "AddInBase.h"

#include <cstdlib>

AddInEntryTable::AddInEntryTable(const AddInEntry* list) : m_list(list) {
  std::size_t entries = 0;
  while (m_list != nullptr && m_list[entries].m_values[0] != kAddInEntryListEnd) ++entries;
  // One slot more than the entries counted, so a null or empty list still yields one item.
  m_items.resize(entries + 1);
}

AddInEntryTable::~AddInEntryTable() {
  // Owned pointers come from the framework's C allocator.
  for (AddInEntryItem& item : m_items) {
    if ((item.m_type & kOwnsPointer) != 0) std::free(item.m_pointer);
  }
  m_items.clear();
  std::free(m_buffer);
  m_buffer = nullptr;
  m_count = 0;
  m_capacity = 0;
}
