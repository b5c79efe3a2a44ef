// The class-library stand-in: start-up, window classes, window creation and message dispatch
// through message maps, and its failure controls.
#include <gtest/gtest.h>

#include <cstdlib>

#include "afxwin.h"

namespace {

// Counts the messages that reach its handlers, so a test can tell a handled message from one that
// was dropped.
class CountingWindow : public CWnd {
 public:
  int closes = 0;
  int pings = 0;

 protected:
  LRESULT OnClose(WPARAM, LPARAM) {
    ++closes;
    // The result of DestroyWindow becomes the result of SendMessageW, which is how the test sees
    // TRUE.
    return static_cast<LRESULT>(DestroyWindow());
  }
  LRESULT OnPing(WPARAM wParam, LPARAM lParam) {
    ++pings;
    return static_cast<LRESULT>(wParam) + lParam;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingWindow, CWnd)
ON_MESSAGE(WM_CLOSE, OnClose)
ON_MESSAGE(WM_USER, OnPing)
END_MESSAGE_MAP()

// A derived map without entries of its own finds its base's handlers.
class DerivedWindow : public CountingWindow {
  DECLARE_MESSAGE_MAP()
};
// The empty map names CountingWindow as its base, and the search for a handler goes on there.
BEGIN_MESSAGE_MAP(DerivedWindow, CountingWindow)
END_MESSAGE_MAP()

HINSTANCE Instance() { return reinterpret_cast<HINSTANCE>(0x400000); }

class MfcStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable belongs to the whole process: a leftover value would make the start-up below
    // fail.
    unsetenv("KQ_MFC_FAIL");
    ASSERT_TRUE(AfxWinInit(Instance(), nullptr, GetCommandLineW(), 0));
  }
  void TearDown() override { unsetenv("KQ_MFC_FAIL"); }
};

TEST_F(MfcStandIn, InitNeedsAnInstanceAndObeysItsControl) {
  EXPECT_FALSE(AfxWinInit(nullptr, nullptr, nullptr, 0));
  // A comma-separated list switches on several failures at once, here class registration and
  // start-up.
  setenv("KQ_MFC_FAIL", "class,init", 1);
  EXPECT_FALSE(AfxWinInit(Instance(), nullptr, nullptr, 0));
  EXPECT_EQ(AfxRegisterWndClass(0), nullptr);
}

TEST_F(MfcStandIn, WindowOfARegisteredClassGetsAHandleAndTitle) {
  LPCWSTR windowClass = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
  ASSERT_NE(windowClass, nullptr);
  EXPECT_EQ(AfxRegisterWndClass(0), windowClass);  // the same class again
  CountingWindow window;
  ASSERT_TRUE(window.CreateEx(0, windowClass, L"Conversion", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr));
  EXPECT_NE(window.GetSafeHwnd(), nullptr);
  EXPECT_EQ(window.GetWindowTextW(), L"Conversion");
  EXPECT_TRUE(IsWindow(window.GetSafeHwnd()));
  // The object already has a window, so a second creation is refused even with a valid class.
  EXPECT_FALSE(window.CreateEx(0, windowClass, L"again", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr));

  CountingWindow unknown;
  EXPECT_FALSE(unknown.CreateEx(0, L"NoSuchClass", L"x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr));
  // Now the class is valid, so only the control can cause the failure. The handle must still be
  // null after both failed attempts.
  setenv("KQ_MFC_FAIL", "window", 1);
  EXPECT_FALSE(unknown.CreateEx(0, windowClass, L"x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr));
  EXPECT_EQ(unknown.GetSafeHwnd(), nullptr);
}

TEST_F(MfcStandIn, MessagesReachTheHandlersOfTheMapChain) {
  LPCWSTR windowClass = AfxRegisterWndClass(0);
  DerivedWindow window;
  ASSERT_TRUE(window.CreateEx(0, windowClass, L"w", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr));
  // Kept in a local because the object drops its handle when it closes, and the checks afterwards
  // need the old one.
  HWND handle = window.GetSafeHwnd();
  // OnPing returns the sum of its two parameters, 40 + 2, so the 42 shows that both arrived.
  EXPECT_EQ(SendMessageW(handle, WM_USER, 40, 2), 42);
  EXPECT_EQ(window.pings, 1);
  EXPECT_EQ(SendMessageW(handle, WM_CLOSE, 0, 0), TRUE);
  EXPECT_EQ(window.closes, 1);
  EXPECT_EQ(window.GetSafeHwnd(), nullptr);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(SendMessageW(handle, WM_CLOSE, 0, 0), 0);  // a gone window receives nothing
  EXPECT_EQ(window.closes, 1);
}

TEST_F(MfcStandIn, UnmappedCloseDestroysTheWindowByDefault) {
  // A plain CWnd has no OnClose of its own, so the destruction comes from the default handling.
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), L"w", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr));
  window.SendMessage(WM_CLOSE);
  EXPECT_EQ(window.GetSafeHwnd(), nullptr);
}

}  // namespace
