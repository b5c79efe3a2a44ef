// Exports of the importer add-in host: the viewer's add-in entry and the in-process server
// functions (the module serves no class).
#pragma once

#include "unknwn.h"
#include "windows.h"

#define ZELMOIMPORT_API extern "C" __attribute__((visibility("default")))

struct AddInHost;
class ImportAddIn;

ZELMOIMPORT_API ImportAddIn* ZelmoInitAddIn(AddInHost* host);
ZELMOIMPORT_API HRESULT DllCanUnloadNow();
ZELMOIMPORT_API HRESULT DllGetClassObject(REFCLSID classId, REFIID interfaceId, LPVOID* object);
ZELMOIMPORT_API HRESULT DllRegisterServer();
ZELMOIMPORT_API HRESULT DllUnregisterServer();

using ZelmoInitAddInFunction = ImportAddIn* (*)(AddInHost* host);
