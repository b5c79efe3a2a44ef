// The hidden window that the viewer's web export is given as its owner window.
#pragma once

#include "afxwin.h"

class DummyWindow : public CWnd {
 public:
  DummyWindow() = default;
  ~DummyWindow() override;

 protected:
  // Closing the window destroys it; the result is DestroyWindow's.
  LRESULT OnClose(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
};
