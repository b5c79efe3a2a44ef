// BSTR strings and OLE start-up. A BSTR is a length-prefixed UTF-16 text (OLECHAR is char16_t);
// every string that SysAllocString* makes must be freed once with SysFreeString.
#pragma once

#include "windows.h"

using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

#define KQ_OLE_API extern "C" __attribute__((visibility("default")))

KQ_OLE_API BSTR SysAllocString(LPCOLESTR text);
KQ_OLE_API BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
KQ_OLE_API void SysFreeString(BSTR text);
KQ_OLE_API UINT SysStringLen(BSTR text);

KQ_OLE_API HRESULT OleInitialize(LPVOID reserved);
KQ_OLE_API void OleUninitialize();
