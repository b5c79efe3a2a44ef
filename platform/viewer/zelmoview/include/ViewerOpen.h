// The viewer's file-opening object, reached through GetViewerObject. The object belongs to the
// viewer: callers release only the interfaces that they query from it.
#pragma once

#include "ZelmoViewApi.h"
#include "oleauto.h"
#include "unknwn.h"

// {B9FCF3AC-2DA8-4877-AE7A-34DE1D7385AD}
inline constexpr IID IID_IViewerOpen = {
    0xB9FCF3ACu, 0x2DA8, 0x4877, {0xAE, 0x7A, 0x34, 0xDE, 0x1D, 0x73, 0x85, 0xAD}};

struct IViewerOpen : IUnknown {
  // Opens `file` under `displayName`; a non-negative result means the viewer took it.
  virtual HRESULT OpenDocument(BSTR file, BSTR displayName, BSTR third, BSTR fourth, int fifth,
                               int sixth) = 0;

 protected:
  ~IViewerOpen() = default;
};

extern "C" ZELMOVIEW_HOST_API IUnknown* GetViewerObject();
