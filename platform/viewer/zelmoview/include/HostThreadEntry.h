// One entry of the add-in host's per-thread table: the context of a viewer thread.
#pragma once

#include "ZelmoViewApi.h"
#include "windows.h"

class HostContext;

class ZELMOVIEW_HOST_API HostThreadEntry {
 public:
  HostThreadEntry(HostContext* context, DWORD threadId);
  virtual HostContext* GetContext();
  // Id of the thread that the entry stands for; it may differ from the id it is stored under.
  virtual DWORD GetThreadId();
  virtual ~HostThreadEntry();

  HostContext* m_context;
  DWORD m_threadId;
};
