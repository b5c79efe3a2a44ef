#include "ZApplication.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

ZApplication*& Current() {
  static ZApplication* application = nullptr;
  return application;
}

// Test control: KQ_VIEWER_FAIL lists the viewer steps to fail.
bool ShouldFail(const char* step) {
  const char* list = std::getenv("KQ_VIEWER_FAIL");
  if (list == nullptr) return false;
  std::stringstream items(list);
  std::string item;
  while (std::getline(items, item, ',')) {
    if (item == step) return true;
  }
  return false;
}

}  // namespace

ZApplication* ZApplication::GetApplication() {
  if (ShouldFail("application")) return nullptr;
  return Current();
}

ZMainFrame* ZApplication::GetMainFrameImpl_Mod(bool create) {
  ZApplication*& application = Current();
  if (application == nullptr && create) {
    static ZMainFrame frame;
    static ZApplication instance(&frame);
    application = &instance;
  }
  return application != nullptr ? application->m_mainFrame : nullptr;
}
