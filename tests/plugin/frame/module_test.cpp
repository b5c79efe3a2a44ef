// The plug-in as the kit's I/O manager sees it: a .kio loaded by path.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "vorlan.h"
#include "vorlan_kit.h"
#include "vorlan_testing.h"

namespace {

// Finds the plug-in module in the test executable's own folder, loads it through the I/O manager
// and checks what it registers and how a dispatched import answers. The Plugin fixture clears the
// registration log before each load, so the log holds that load's entries, and unloads afterwards.
// The last test bypasses the manager and looks up two exported functions itself.
std::string ModulePath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  // readlink adds no terminator, hence the byte kept free above. On failure n is -1 and the path
  // becomes empty; rfind then gives npos, npos + 1 wraps to 0, and the bare module name is
  // returned.
  self[n > 0 ? n : 0] = '\0';
  std::string path = self;
  return path.substr(0, path.rfind('/') + 1) + "kioquarix.kio";
}

// Order and repeats count, since the whole vector is compared: "asm" and "u3d" each appear twice.
const std::vector<std::string> kInputKeys = {
    "prc", "prd", "x_t", "xmt_txt", "x_b", "step", "stp", "igs", "iges", "QORPart", "QORProduct", "wtk",
    "session", "model", "pvml", "CADDS", "PD", "XV3", "XV0", "prt", "asm", "xpr", "xas", "neu", "asm.1",
    "prt.1", "jt", "KRBPRT", "KRBASM", "mf1", "arc", "unv", "pkg", "sdp", "sdpc", "sdw", "sdwc", "sda",
    "sdac", "sds", "sdsc", "ses", "bdl", "psm", "pwd", "par", "asm", "sat", "sab", "ipt", "iam", "ifc",
    "u3d", "exp", "3dm", "qordrawing", "dwg_with_prc", "dxf_with_prc", "dwf", "dwfx", "dae", "rvt", "rfa",
    "gltf", "glb", "wrl", "u3d", "stl", "3ds_with_prc"};

class Plugin : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_ = KIOManager::GetCurrentKIOManager();
    manager_->ClearRegistrationLog();
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_EQ(manager_->LoadPlugin(ModulePath().c_str()), KFileIOResult::Success);
  }
  void TearDown() override { manager_->UnloadPlugins(); }
  KIOManager* manager_ = nullptr;
};

TEST_F(Plugin, RegistersEveryInputKeyInOrderThenTheOutputKeys) {
  std::vector<std::string> inputs, outputs;
  const void* inputHandler = nullptr;
  for (const KIORegistration& r : manager_->GetRegistrationLog()) {
    if (r.direction == KIORegistration::Direction::Input) {
      inputs.push_back(r.extension);
      // The first input registration sets the handler that the other input keys must share.
      if (inputHandler == nullptr) inputHandler = r.handler;
      EXPECT_EQ(r.handler, inputHandler);
    } else {
      outputs.push_back(r.extension);
    }
  }
  EXPECT_EQ(inputs, kInputKeys);
  EXPECT_EQ(outputs, (std::vector<std::string>{"prc", "iges", "step", "x_t", "stl"}));
  // Registered as "prc", so the lookup ignores case.
  EXPECT_NE(manager_->GetInputHandler("PRC"), nullptr);
  // Only "dwg_with_prc" is registered; the plain key must not match it.
  EXPECT_EQ(manager_->GetInputHandler("dwg"), nullptr);
  EXPECT_NE(manager_->GetOutputHandler("stl"), nullptr);
}

TEST_F(Plugin, DispatchedImportRunsTheEntry) {
  vorlan::testing::ResetDatabase();
  KKey target = KC_Open_Segment("/target");
  KC_Close_Segment();
  EXPECT_EQ(manager_->ImportFile(L"part.stl", target, nullptr), KFileIOResult::Failure);
  EXPECT_EQ(manager_->ImportFile(L"part.stl", -1, nullptr), KFileIOResult::Failure);
  KInputHandler* handler = manager_->GetInputHandler("stl");
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->FileInputByKey(static_cast<const char*>(nullptr), target, nullptr), KFileIOResult::BadFileName);
}

TEST(PluginExports, ConnectorIsNullAndFreeIgnoresNull) {
  void* module = dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  // dlsym looks up the literal name, so the export must keep C linkage.
  auto createConnector = reinterpret_cast<void* (*)()>(dlsym(module, "CreateConnector"));
  auto freeHandler = reinterpret_cast<void (*)(void*)>(dlsym(module, "Free"));
  ASSERT_NE(createConnector, nullptr);
  ASSERT_NE(freeHandler, nullptr);
  EXPECT_EQ(createConnector(), nullptr);
  // Passes if the call returns; it must come before dlclose, which may unmap the code.
  freeHandler(nullptr);
  dlclose(module);
}

}  // namespace
