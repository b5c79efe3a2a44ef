// Window types, messages and the message calls of the Windows API, as far as the class library's
// windows need them. Windows exist in-process only: a handle names a live CWnd.
#pragma once

#include <cstdint>

#include "windows.h"

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HCURSOR = void*;
using HBRUSH = void*;
using HICON = void*;
using HMENU = void*;

#define WM_DESTROY 0x0002u
#define WM_CLOSE 0x0010u
#define WM_USER 0x0400u

#define KQ_MFC_API __attribute__((visibility("default")))

// Delivers a message to the window at once; 0 for a handle that names no window.
KQ_MFC_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KQ_MFC_API BOOL IsWindow(HWND window);
