/*
 * Implements the class library's start-up, window classes and windows on one shared state.
 * AfxWinInit must succeed first, then AfxRegisterWndClass yields a class name, and CreateEx
 * accepts only such a name. Each live window is listed under its handle, which is how SendMessageW
 * and IsWindow find the object. Messages are delivered by a direct call through the message maps,
 * with no queue.
 */
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "afxwin.h"
#include "standin_control.h"

namespace {

struct LibraryState {
  HINSTANCE instance = nullptr;
  std::wstring commandLine;
  std::set<std::wstring> classes;  // node-based: the names handed out stay put
  std::map<HWND, CWnd*> windows;
  // Counts up and never goes back, so a destroyed window's handle is not given to a new one.
  std::uintptr_t nextHandle = 0x1000;
};

LibraryState& State() {
  static LibraryState state;
  return state;
}

// Test control: fail the named step when KQ_MFC_FAIL lists it.
bool ShouldFail(const char* step) { return win::StandInStepListed("KQ_MFC_FAIL", step); }

}  // namespace

BOOL AfxWinInit(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  if (instance == nullptr || ShouldFail("init")) return FALSE;
  LibraryState& state = State();
  state.instance = instance;
  state.commandLine = commandLine != nullptr ? commandLine : L"";
  return TRUE;
}

HINSTANCE AfxGetInstanceHandle() { return State().instance; }

LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  LibraryState& state = State();
  if (state.instance == nullptr || ShouldFail("class")) return nullptr;
  // The name is made from the style and the resources, so equal arguments give an equal name and
  // the set keeps a single copy.
  std::wostringstream name;
  name << L"Afx:" << state.instance << L':' << std::hex << classStyle << L':' << cursor << L':' << background << L':'
       << icon;
  return state.classes.insert(name.str()).first->c_str();
}

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // The derived part is already gone here, so the call names the base version outright.
  if (m_hWnd != nullptr) CWnd::DestroyWindow();
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int, int, int, int, HWND parent,
                    HMENU, LPVOID) {
  LibraryState& state = State();
  if (state.instance == nullptr || m_hWnd != nullptr || className == nullptr) return FALSE;
  if (state.classes.count(className) == 0) return FALSE;
  if (parent != nullptr && state.windows.count(parent) == 0) return FALSE;
  if (ShouldFail("window")) return FALSE;
  // The handle is taken only after all checks, so a failed call leaves the object unchanged and
  // free for another try.
  m_hWnd = reinterpret_cast<HWND>(state.nextHandle++);
  m_className = className;
  m_title = windowName != nullptr ? windowName : L"";
  m_style = style;
  m_exStyle = exStyle;
  state.windows[m_hWnd] = this;
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  // The handle is the key of the entry, so the entry goes before the handle is cleared.
  State().windows.erase(m_hWnd);
  m_hWnd = nullptr;
  return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_hWnd == nullptr) return 0;
  return WindowProc(message, wParam, lParam);
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
  auto& windows = State().windows;
  auto found = windows.find(window);
  return found == windows.end() ? nullptr : found->second;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  // Message 0 ends a table, so it cannot have a handler of its own.
  static const AFX_MSGMAP_ENTRY kEntries[] = {{0, nullptr}};
  static const AFX_MSGMAP kMap = {nullptr, kEntries};
  return &kMap;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Goes from the most derived map towards the root, whose null baseMap ends the walk. The first
  // match wins, so a derived handler hides a base one for the same message.
  for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr; map = map->baseMap ? map->baseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->entries; entry->message != 0; ++entry) {
      if (entry->message == message) return (this->*entry->handler)(wParam, lParam);
    }
  }
  return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM, LPARAM) {
  // A virtual call, so a derived DestroyWindow also runs on WM_CLOSE.
  if (message == WM_CLOSE) DestroyWindow();
  return 0;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* target = CWnd::FromHandlePermanent(window);
  // An unknown handle and a handler that returns 0 look the same to the sender; IsWindow tells
  // them apart.
  return target == nullptr ? 0 : target->SendMessage(message, wParam, lParam);
}

BOOL IsWindow(HWND window) { return CWnd::FromHandlePermanent(window) != nullptr ? TRUE : FALSE; }
