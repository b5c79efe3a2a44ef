/*
 * Builds the application and its main frame on first demand and shares them through one pointer.
 */
#include "ZApplication.h"
#include "standin_control.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

ZApplication*& Current() {
  static ZApplication* application = nullptr;
  return application;
}

// Test control: KQ_VIEWER_FAIL lists the viewer steps to fail.
bool ShouldFail(const char* step) { return win::StandInStepListed("KQ_VIEWER_FAIL", step); }

}  // namespace

// Null until GetMainFrameImpl_Mod(true) has run, or while the "application" step is listed to
// fail.
ZApplication* ZApplication::GetApplication() {
  if (ShouldFail("application")) return nullptr;
  return Current();
}

ZMainFrame* ZApplication::GetMainFrameImpl_Mod(bool create) {
  ZApplication*& application = Current();
  if (application == nullptr && create) {
    // Declared before the application, which takes its address; both live until exit.
    static ZMainFrame frame;
    static ZApplication instance(&frame);
    application = &instance;
  }
  return application != nullptr ? application->m_mainFrame : nullptr;
}
