// Test controls of the viewer's file-opening object; add-ins never call these.
#pragma once

#include <string>
#include <vector>

#include "ZelmoViewApi.h"
#include "windows.h"

struct ViewerOpenCall {
  std::u16string file;
  std::u16string displayName;
  std::u16string third;
  std::u16string fourth;
  bool thirdNull;
  bool fourthNull;
  int fifth;
  int sixth;
};

// Restores the defaults: object and interface available, OpenDocument answers S_OK, no calls.
ZELMOVIEW_HOST_API void ViewerOpenStandInReset();
// Whether GetViewerObject gives an object, and whether that object offers IViewerOpen.
ZELMOVIEW_HOST_API void ViewerOpenStandInSetAvailable(bool object, bool openInterface);
ZELMOVIEW_HOST_API void ViewerOpenStandInSetResult(HRESULT result);
ZELMOVIEW_HOST_API std::vector<ViewerOpenCall> ViewerOpenStandInCalls();
// References taken through QueryInterface and not yet released.
ZELMOVIEW_HOST_API long ViewerOpenStandInOutstandingReferences();
