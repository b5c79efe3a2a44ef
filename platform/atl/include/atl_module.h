// The in-process server module: counts the locks that keep the module loaded and answers the
// server exports. A module without classes finds no class object and registers nothing.
#pragma once

#include <atomic>

#include "unknwn.h"
#include "windows.h"

namespace atl {

class DllModule {
 public:
  constexpr DllModule() = default;
  DllModule(const DllModule&) = delete;
  DllModule& operator=(const DllModule&) = delete;

  LONG Lock();
  LONG Unlock();
  LONG GetLockCount() const;

  // S_OK when nothing holds the module, S_FALSE otherwise.
  HRESULT DllCanUnloadNow() const;
  // No class is served: clears *object and answers CLASS_E_CLASSNOTAVAILABLE.
  HRESULT DllGetClassObject(REFCLSID classId, REFIID interfaceId, void** object) const;
  HRESULT DllRegisterServer();
  HRESULT DllUnregisterServer();

 private:
  std::atomic<LONG> m_lockCount{0};
};

}  // namespace atl
