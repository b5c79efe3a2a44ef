/*
 * Describes a file type to the viewer and registers it with the host as soon as the object is
 * built. Both the registration and the model filter need the context of the calling thread, which
 * is looked up in the host's parallel arrays of thread ids and entries under the host's lock.
 * Without such a context nothing is registered and the model filter is empty.
 */
#include "FileTypeExtension.h"

#include "AddInHost.h"
#include "CurrentHost.h"
#include "HostContext.h"
#include "HostThreadEntry.h"
#include "VorlanView.h"
#include "win_paths.h"

namespace {

constexpr AddInEntry kFileTypeExtensionEntries[] = {{{kAddInEntryListEnd, 0, 0}}};
constexpr UINT kResourceTextId = 0xFFFFFFFFu;

// Position of a stored non-null entry under `threadId`, or -1.
int StoredEntry(const AddInHost& host, DWORD threadId) {
  for (int i = 0; i < host.m_threadCount; ++i) {
    if (host.m_threadIds[i] == threadId && host.m_threadEntries[i] != nullptr) return i;
  }
  return -1;
}

}  // namespace

// The caller must hold the host's lock, as CallingThreadContext does, because the lookup can write
// to the shared id array. With ids 10 and 20, thread 30 asking for itself turns the ids into 30
// and 20 and gets the first entry, unless that entry reports thread 20, in which case it gets the
// second. An unknown id other than the calling thread's gives null.
HostThreadEntry* FindHostThreadEntry(AddInHost* host, DWORD threadId) {
  if (host == nullptr || host->m_threadCount <= 0 || host->m_threadIds == nullptr ||
      host->m_threadEntries == nullptr) {
    return nullptr;
  }
  HostThreadEntry* candidate = nullptr;
  int stored = StoredEntry(*host, threadId);
  if (stored >= 0) {
    candidate = host->m_threadEntries[stored];
  } else if (threadId == GetCurrentThreadId()) {
    // The calling thread without an entry of its own takes over the first one.
    candidate = host->m_threadEntries[0];
    host->m_threadIds[0] = threadId;
    if (candidate == nullptr) return nullptr;
  } else {
    return nullptr;
  }
  if (host->m_threadCount >= 2) {
    // An entry may report another thread than the one it is stored under; if that thread has an
    // entry of its own, that one wins.
    DWORD standsFor = candidate->GetThreadId();
    if (standsFor != threadId) {
      int other = StoredEntry(*host, standsFor);
      if (other >= 0) return host->m_threadEntries[other];
    }
  }
  return candidate;
}

HostContext* CallingThreadContext(AddInHost* host) {
  if (host == nullptr || host->m_lock == nullptr) return nullptr;
  EnterCriticalSection(host->m_lock);
  HostThreadEntry* entry = FindHostThreadEntry(host, GetCurrentThreadId());
  HostContext* context = entry != nullptr ? entry->GetContext() : nullptr;
  LeaveCriticalSection(host->m_lock);
  return context;
}

FileTypeExtension::FileTypeExtension(AddInHost* host, const ZString& name, const ZString& extension,
                                     const ZString& modelFilter)
    : AddInBase(kFileTypeExtensionEntries),
      m_modelTypes(kModelType2Flag | kModelType3Flag | kModelType1Flag),
      m_host(host),
      m_name(name),
      m_extension(extension),
      m_modelFilter(modelFilter) {
  importhost::SetCurrentHost(host);
  ZString resourceText;
  if (resourceText.LoadStringW(kResourceTextId, GetModuleHandleA("ZelmoImport.DLL"))) m_resourceText = resourceText;
  if (m_resourceText.IsEmpty() && m_extension.IsEmpty()) return;
  // Registration runs outside the host's lock; a thread without a context registers nothing.
  HostContext* context = CallingThreadContext(m_host);
  if (context == nullptr) return;
  if (m_resourceText.IsEmpty()) {
    // The base constructor is still running, so a virtual call made back during registration
    // reaches this class's version, not a derived one.
    context->RegisterFileType(static_cast<FileTypeInterface*>(this), m_extension);
  } else {
    context->RegisterFileTypeText(static_cast<FileTypeInterface*>(this), m_resourceText);
  }
}

FileTypeExtension::~FileTypeExtension() = default;

ZString FileTypeExtension::GetName() { return m_name; }

ZString FileTypeExtension::GetOpenFilter() { return m_resourceText; }

ZString FileTypeExtension::GetExtension() { return m_extension; }

ZString FileTypeExtension::GetModelFilter() {
  HostContext* context = CallingThreadContext(m_host);
  if (context == nullptr) return ZString();
  VorlanView* view = context->GetView();
  VorlanModel* model = view != nullptr ? view->GetVorlanModel() : nullptr;
  if (model == nullptr) return ZString();
  std::uint16_t flag = 0;
  // Maps the active model's type number to its bit in m_modelTypes, which starts with all three
  // bits set. A type other than 1, 2 or 3 gets an empty filter.
  switch (model->GetModelType()) {
    case 2: flag = kModelType2Flag; break;
    case 3: flag = kModelType3Flag; break;
    case 1: flag = kModelType1Flag; break;
    default: return ZString();
  }
  return (m_modelTypes & flag) != 0 ? m_modelFilter : ZString();
}
