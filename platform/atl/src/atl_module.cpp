#include "atl_module.h"

namespace atl {

LONG DllModule::Lock() { return ++m_lockCount; }

LONG DllModule::Unlock() { return --m_lockCount; }

LONG DllModule::GetLockCount() const { return m_lockCount.load(); }

HRESULT DllModule::DllCanUnloadNow() const { return m_lockCount.load() == 0 ? S_OK : S_FALSE; }

HRESULT DllModule::DllGetClassObject(REFCLSID, REFIID, void** object) const {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

// The module has no class table, so there is nothing to write or remove.
HRESULT DllModule::DllRegisterServer() { return S_OK; }

HRESULT DllModule::DllUnregisterServer() { return S_OK; }

}  // namespace atl
