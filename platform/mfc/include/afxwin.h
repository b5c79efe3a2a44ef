// The class library's start-up for a console program and its window class, on POSIX. A window
// is an in-process object with a handle, a class, a title and a rectangle; nothing is drawn.
//
// Test controls (read only here): the environment variable KQ_MFC_FAIL holds a comma-separated
// list of steps to fail: "init" (AfxWinInit), "class" (AfxRegisterWndClass), "window" (CreateEx).
#pragma once

#include <string>

#include "win_window.h"

class CWnd;

using AFX_PMSG = LRESULT (CWnd::*)(WPARAM, LPARAM);

struct AFX_MSGMAP_ENTRY {
  UINT message;      // 0 ends the table
  AFX_PMSG handler;  // every handler has the signature LRESULT (WPARAM, LPARAM)
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*baseMap)();  // null for the root map
  const AFX_MSGMAP_ENTRY* entries;
};

// Starts the class library: non-zero on success. The instance handle must not be null.
KQ_MFC_API BOOL AfxWinInit(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
KQ_MFC_API HINSTANCE AfxGetInstanceHandle();
// Registers (once) and names a window class for the given style and resources; null when the
// class library is not started or registration fails. The name stays valid for the process.
KQ_MFC_API LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                       HICON icon = nullptr);

class KQ_MFC_API CWnd {
 public:
  CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  // Destroys the window if it still exists.
  virtual ~CWnd();

  // Creates the window of a registered class: non-zero on success. Fails when the class library
  // is not started, the class is unknown or this object already has a window.
  virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU menu, LPVOID param = nullptr);
  // Destroys the window: non-zero when there was one.
  virtual BOOL DestroyWindow();

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  HWND GetSafeHwnd() const { return m_hWnd; }
  std::wstring GetWindowTextW() const { return m_title; }
  std::wstring GetClassNameW() const { return m_className; }

  // The window object behind a handle, or null.
  static CWnd* FromHandlePermanent(HWND window);

  HWND m_hWnd = nullptr;

 protected:
  virtual const AFX_MSGMAP* GetMessageMap() const;
  static const AFX_MSGMAP* GetThisMessageMap();
  // Looks the message up in the map chain, most derived first; unhandled ones go to
  // DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The system's default handling: WM_CLOSE destroys the window.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  std::wstring m_title;
  std::wstring m_className;
  DWORD m_style = 0;
  DWORD m_exStyle = 0;
};

#define DECLARE_MESSAGE_MAP()                          \
 protected:                                            \
  static const AFX_MSGMAP* GetThisMessageMap();        \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                              \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }         \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                         \
    using ThisClass = theClass;                                                             \
    using TheBaseClass = baseClass;                                                         \
    static const AFX_MSGMAP_ENTRY kEntries[] = {
#define ON_MESSAGE(message, memberFunction) {message, static_cast<AFX_PMSG>(&ThisClass::memberFunction)},
#define END_MESSAGE_MAP()                                                \
  { 0, nullptr }                                                         \
  }                                                                      \
  ;                                                                      \
  static const AFX_MSGMAP kMap = {&TheBaseClass::GetThisMessageMap, kEntries}; \
  return &kMap;                                                          \
  }
