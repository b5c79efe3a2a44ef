// Start-up of the CAD library against the real stand-in modules. The regular library is found
// beside the test; ctest runs the same program again with each build variant of the library
// first on the search path and names the variant in KQ_QMX_VARIANT.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "QMXStandIn.h"
#include "QuarixBinding.h"
#include "ProgressRelay.h"

namespace {

// An unset variable and an empty one both mean the regular library.
std::string ActiveVariant() {
  const char* variant = std::getenv("KQ_QMX_VARIANT");
  return variant ? variant : "";
}

// Asks the copy of the module that is already loaded. The result is null when the module is not
// loaded or does not export the name, so callers check it before the call.
template <typename F>
F StandInControl(const char* name) {
  HMODULE module = GetModuleHandleW(L"QMXLIBS.dll");
  return module ? reinterpret_cast<F>(dlsym(module, name)) : nullptr;
}

// Includes the function list with a macro that adds one for each table member that is not null.
// The comparison binds tighter than +=, so each entry adds 0 or 1.
size_t BoundMembers() {
  size_t bound = 0;
#define QUARIX_FUNCTION(name) bound += QuarixFunctions.name != nullptr;
#include "QuarixFunctionList.inc"
#undef QUARIX_FUNCTION
  return bound;
}

// Kept as a number of its own, so an entry lost from the list makes the count differ.
constexpr size_t kFunctionCount = 556;

struct StartUpCase {
  const char* variant;
  KFileIOResult result;
  const char* errors;     // what standard error shows
  bool bound;             // the table is filled and the module stays loaded
  int initialiseCalls;    // -1: the library is not loaded afterwards
};

// One process sees one build of the library, so each run executes the matching case and skips the
// others.
class StartUp : public ::testing::TestWithParam<StartUpCase> {
 protected:
  void SetUp() override {
    if (ActiveVariant() != GetParam().variant) {
      GTEST_SKIP() << "runs with the library variant '" << GetParam().variant << "'";
    }
  }
};

// The captured text is compared as a whole, so a case with empty errors also proves that start-up
// printed nothing.
TEST_P(StartUp, ResultMessagesAndStateLeft) {
  const StartUpCase& c = GetParam();
  testing::internal::CaptureStderr();
  KFileIOResult result = InitializeQuarix();
  std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(result, c.result);
  EXPECT_EQ(errors, c.errors);
  EXPECT_EQ(BoundMembers(), c.bound ? kFunctionCount : 0u);
  EXPECT_EQ(QuarixModule != nullptr, c.bound);
  // A freed module cannot be asked for its call count. The null handle is the check here.
  if (c.initialiseCalls < 0) {
    EXPECT_EQ(GetModuleHandleW(L"QMXLIBS.dll"), nullptr) << "the module must be freed again";
  } else {
    auto count = StandInControl<uint32_t (*)()>("QMXStandInInitialiseCount");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(), static_cast<uint32_t>(c.initialiseCalls));
  }
}

// The rows follow the stages of start-up. Binding failures unload the module, a wrong version is
// refused before the initialise call (0 calls), and a failing initialise call is made once. The
// last two kinds give VersionFailure and keep the table bound.
INSTANTIATE_TEST_SUITE_P(
    Variants, StartUp,
    ::testing::Values(
        StartUpCase{"", KFileIOResult::Success, "", true, 1},
        StartUpCase{"missing-name", KFileIOResult::LibraryNotLoadable,
                    "ERROR: function QMXRiSetGet is null\nERROR: 1 null functions\n", false, -1},
        StartUpCase{"no-resolver", KFileIOResult::LibraryNotLoadable, "", false, -1},
        StartUpCase{"version-25-4", KFileIOResult::VersionFailure, "", true, 0},
        StartUpCase{"version-26-0", KFileIOResult::VersionFailure, "", true, 0},
        StartUpCase{"init-fails", KFileIOResult::VersionFailure, "", true, 1}),
    [](const auto& info) {
      std::string name = info.param.variant[0] ? info.param.variant : "regular";
      // Test names may hold only letters, digits and underscores, so "version-25-4" becomes
      // "version_25_4".
      for (char& ch : name) if (ch == '-') ch = '_';
      return name;
    });

class RegularLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ActiveVariant().empty()) GTEST_SKIP() << "runs with the regular library";
  }
};

// A second start-up in the same process must succeed too and leave the table full and the
// callbacks registered.
TEST_F(RegularLibrary, EveryStartUpBindsAndInitialisesAgain) {
  ASSERT_EQ(InitializeQuarix(), KFileIOResult::Success);
  ASSERT_EQ(InitializeQuarix(), KFileIOResult::Success);
  EXPECT_EQ(BoundMembers(), kFunctionCount);
  // 2505 stands for major 25 and minor 5, the pair the library reports below as its initialised
  // version.
  EXPECT_EQ(GetQuarixVersionNumber(), 2505);

  auto initialised = StandInControl<void (*)(int32_t*, int32_t*)>("QMXStandInInitialisedVersion");
  ASSERT_NE(initialised, nullptr);
  int32_t major = 0, minor = 0;
  initialised(&major, &minor);
  EXPECT_EQ(major, 25);
  EXPECT_EQ(minor, 5);

  auto callbacks = StandInControl<void (*)(QMXStandInProgressCallbacks*)>("QMXStandInGetProgressCallbacks");
  ASSERT_NE(callbacks, nullptr);
  QMXStandInProgressCallbacks stored{};
  callbacks(&stored);
  EXPECT_EQ(stored.m_start, &OnQuarixProgressStart);
  EXPECT_EQ(stored.m_size, &OnQuarixProgressSize);
  EXPECT_EQ(stored.m_increment, &OnQuarixProgressIncrement);
  EXPECT_EQ(stored.m_end, &OnQuarixProgressEnd);
  EXPECT_EQ(stored.m_title, &OnQuarixProgressTitle);
  // The library holds the address of the flag, so a later change of the flag is visible to it.
  EXPECT_EQ(stored.m_cancel, &ProgressCancelFlag);
}

TEST_F(RegularLibrary, ResolverWithoutFunctionsOrNullFails) {
  EXPECT_FALSE(ResolveQuarixFunctions(nullptr));
  testing::internal::CaptureStderr();
  // A resolver that finds nothing yields one line per function and then the total. The text is
  // searched for samples because it has hundreds of lines.
  EXPECT_FALSE(ResolveQuarixFunctions([](const char*, std::uint32_t) -> void* { return nullptr; }));
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("ERROR: function QMXAsmModelFileLoadFromFile is null\n"), std::string::npos);
  EXPECT_NE(errors.find("ERROR: function QMXTopoMultipleVertexCreate is null\n"), std::string::npos);
  EXPECT_NE(errors.find("ERROR: 556 null functions\n"), std::string::npos);
  // A failed resolve leaves no member set, even if an earlier test in this process had filled the
  // table.
  EXPECT_EQ(BoundMembers(), 0u);
}

}  // namespace
