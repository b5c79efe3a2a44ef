// The viewer's application object and its main frame. The application exists once its main
// frame has been made; a program that embeds the viewer asks for the frame first.
//
// Test control (read only here): KQ_VIEWER_FAIL holding "application" (in a comma-separated
// list) makes the application unavailable.
#pragma once

#include "ZelmoViewExport.h"

class ZELMOVIEW_API ZMainFrame {
 public:
  ZMainFrame() = default;
};

class ZELMOVIEW_API ZApplication {
 public:
  ZApplication(const ZApplication&) = delete;
  ZApplication& operator=(const ZApplication&) = delete;

  // The process's application object, or null when it is unavailable.
  static ZApplication* GetApplication();
  // The main frame; with `create` it is made (with the application) when it does not exist yet.
  static ZMainFrame* GetMainFrameImpl_Mod(bool create);

  ZMainFrame* GetMainFrame() const { return m_mainFrame; }

 private:
  explicit ZApplication(ZMainFrame* frame) : m_mainFrame(frame) {}
  ZMainFrame* m_mainFrame;
};
