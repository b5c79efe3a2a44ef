// The viewer's add-in host object as add-ins see it: a table of per-thread entries (ids and
// entries in parallel arrays) guarded by the host's critical section. Add-ins read the table
// through its fixed byte offsets, so the layout is checked below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZelmoViewApi.h"
#include "windows.h"

class HostThreadEntry;

struct ZELMOVIEW_HOST_API AddInHost {
  static constexpr int kCapacity = 16;

  AddInHost();
  ~AddInHost();
  AddInHost(const AddInHost&) = delete;  // the table points into the object itself
  AddInHost& operator=(const AddInHost&) = delete;

  // Appends an entry under a thread id (the entry may be null); false when the table is full.
  bool AddThreadEntry(DWORD threadId, HostThreadEntry* entry);
  void ClearThreadEntries();

  unsigned char m_viewerState[104] = {};
  DWORD* m_threadIds;                   // offset 104
  HostThreadEntry** m_threadEntries;    // offset 112
  std::int32_t m_threadCount = 0;       // offset 120
  std::int32_t m_reserved = 0;
  CRITICAL_SECTION* m_lock;             // offset 128

  DWORD m_idStore[kCapacity] = {};
  HostThreadEntry* m_entryStore[kCapacity] = {};
  CRITICAL_SECTION m_section;
};

static_assert(offsetof(AddInHost, m_threadIds) == 104);
static_assert(offsetof(AddInHost, m_threadEntries) == 112);
static_assert(offsetof(AddInHost, m_threadCount) == 120);
static_assert(offsetof(AddInHost, m_lock) == 128);
