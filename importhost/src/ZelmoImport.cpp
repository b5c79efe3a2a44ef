/*
 * Exports the add-in entry, which builds the add-in and lets the importer registry fill it, and
 * passes the server exports on to one module object. The entry gives up ownership of the add-in it
 * returns; null means that it could not be built.
 */
#include "ZelmoImport.h"

#include <memory>

#include "CurrentHost.h"
#include "ImportAddIn.h"
#include "ImporterRegistry.h"
#include "atl_module.h"

namespace {

// Initialised at compile time, so it is ready before any dynamic initialiser runs.
constinit atl::DllModule serverModule;

}  // namespace

ImportAddIn* ZelmoInitAddIn(AddInHost* host) {
  std::unique_ptr<ImportAddIn> addIn;
  try {
    addIn = std::make_unique<ImportAddIn>();
  } catch (...) {
    return nullptr;
  }
  // Each importer extension sets the host again when built, so it stays null if none is loaded.
  importhost::SetCurrentHost(nullptr);
  // No exception may reach the viewer; the add-in keeps what was loaded before one.
  try {
    importhost::ImporterRegistry::Instance().DiscoverImporters(host, addIn.get());
  } catch (...) {
  }
  return addIn.release();
}

HRESULT DllCanUnloadNow() { return serverModule.DllCanUnloadNow(); }

HRESULT DllGetClassObject(REFCLSID classId, REFIID interfaceId, LPVOID* object) {
  return serverModule.DllGetClassObject(classId, interfaceId, object);
}

HRESULT DllRegisterServer() { return serverModule.DllRegisterServer(); }

HRESULT DllUnregisterServer() { return serverModule.DllUnregisterServer(); }
