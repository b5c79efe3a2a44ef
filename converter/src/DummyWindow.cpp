/*
 * Destroys the window on WM_CLOSE, which the message map sends to OnClose.
 */
#include "DummyWindow.h"

DummyWindow::~DummyWindow() = default;

LRESULT DummyWindow::OnClose(WPARAM, LPARAM) { return static_cast<LRESULT>(DestroyWindow()); }

BEGIN_MESSAGE_MAP(DummyWindow, CWnd)
ON_MESSAGE(WM_CLOSE, OnClose)
END_MESSAGE_MAP()
