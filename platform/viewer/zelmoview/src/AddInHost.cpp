/*
 * Fills the parallel id and entry arrays under the host's lock and does not own the entries
 * stored.
 */
#include "AddInHost.h"

AddInHost::AddInHost() : m_threadIds(m_idStore), m_threadEntries(m_entryStore), m_lock(&m_section) {
  InitializeCriticalSection(&m_section);
}

AddInHost::~AddInHost() { DeleteCriticalSection(&m_section); }

bool AddInHost::AddThreadEntry(DWORD threadId, HostThreadEntry* entry) {
  EnterCriticalSection(m_lock);
  bool added = m_threadCount < kCapacity;
  if (added) {
    m_idStore[m_threadCount] = threadId;
    m_entryStore[m_threadCount] = entry;
    ++m_threadCount;
  }
  LeaveCriticalSection(m_lock);
  return added;
}

void AddInHost::ClearThreadEntries() {
  EnterCriticalSection(m_lock);
  // Only the count is reset; old ids and entries stay in the arrays, so readers must stop at
  // m_threadCount.
  m_threadCount = 0;
  LeaveCriticalSection(m_lock);
}
