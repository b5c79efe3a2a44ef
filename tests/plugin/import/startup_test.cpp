// An import whose library cannot be started: the start-up's code comes back before the
// options, the file or the target are touched. Each case runs only when the program was
// started against the library variant it needs (KQ_QMX_VARIANT, see CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "KIOUtilityQuarix.h"
#include "QMXStandIn.h"
#include "vorlan.h"
#include "vorlan_testing.h"

namespace {

std::string ActiveVariant() {
  const char* variant = std::getenv("KQ_QMX_VARIANT");
  // getenv gives null for an unset variable, and a std::string must not be built from a null
  // pointer.
  return variant ? variant : "";
}

// Stands in as the caller's release callback and releases nothing. The test compares its address
// after the import to see that the option was left as it was.
unsigned char KeepModelFile(void**) { return 0; }

struct StartUpCase {
  const char* variant;
  KFileIOResult result;
};

class StartUp : public ::testing::TestWithParam<StartUpCase> {
 protected:
  void SetUp() override {
    // The skip leaves SetUp at once, so the test body does not run and target_ stays -1. TearDown
    // still runs after a skip, so its checks must also hold when nothing was set up.
    if (ActiveVariant() != GetParam().variant) GTEST_SKIP() << "runs with the library variant '" << GetParam().variant << "'";
    vorlan::testing::ResetDatabase();
    QMXStandInReset();
    target_ = KC_Open_Segment("/target");
    // Gives the target some content of its own, so that the dumps taken before and after an import
    // have something to compare.
    KC_Set_User_Options("kept = yes");
    KC_Close_Segment();
  }
  void TearDown() override {
    EXPECT_EQ(vorlan::testing::OpenDepth(), 0);
    EXPECT_TRUE(vorlan::testing::Errors().empty());
    EXPECT_EQ(QMXStandInLiveGets(), 0u) << "a get of the library was not released";
  }
  KKey target_ = -1;
};

TEST_P(StartUp, ReturnsTheStartUpCodeAndTouchesNothing) {
  // Never read: an import that got past the start-up would hand it to the library.
  static int callerModelFile = 0;
  struct Run {
    bool supplied;
    bool loadOnly;
    bool optimise;
  };
  // Optimisation is expected only when it is asked for and the run is not load only: the first and
  // last runs expect one call, the middle two none.
  const Run runs[] = {{false, false, true}, {false, true, true}, {true, false, false}, {true, false, true}};
  const std::string kSample = std::string(KQ_SAMPLES_DIR) + "/bracket.stl";
  // Taken once for all runs. The target is not rebuilt between them, so a change made by one run
  // also shows in the runs after it.
  const std::string before = vorlan::testing::DumpTree(target_);
  for (const Run& run : runs) {
    SCOPED_TRACE(::testing::Message() << "supplied " << run.supplied << ", load only " << run.loadOnly
                                      << ", optimise " << run.optimise);
    // Cleared for each run so that the optimise calls gathered below belong to this run alone. The
    // library's call counts are not reset here, so their zeros cover the earlier runs as well.
    vorlan::testing::ClearCallLog();
    KInputHandlerOptions options;
    options.m_modelFile = run.supplied ? &callerModelFile : nullptr;
    options.m_modelFileReleaseCallback = run.supplied ? &KeepModelFile : nullptr;
    options.m_importerDeletesModelFile = run.supplied;
    options.m_loadOnly = run.loadOnly;
    options.m_optimizeTree = run.optimise;
    // A new handler for each run, as the event log is expected to hold exactly two entries.
    KIOUtilityQuarix handler;
    KInputHandler& input = handler;

    EXPECT_EQ(input.FileInputByKey(kSample.c_str(), target_, &options), GetParam().result);

    EXPECT_EQ(options.m_modelFile, run.supplied ? &callerModelFile : nullptr);
    EXPECT_EQ(options.m_modelFileReleaseCallback, run.supplied ? &KeepModelFile : nullptr);
    EXPECT_EQ(QMXStandInCallCount("QMXAsmModelFileLoadFromFile"), 0u);
    EXPECT_EQ(QMXStandInCallCount("QMXAsmModelFileGet"), 0u);
    EXPECT_EQ(QMXStandInCallCount("QMXAsmModelFileDelete"), 0u);
    EXPECT_EQ(vorlan::testing::DumpTree(target_), before);

    const KIOEventLog& events = static_cast<const KInputHandler&>(handler).GetInputEvents();
    // Fatal on a mismatch, because the lines below index both entries.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, KIOEvent::Kind::Starting);
    EXPECT_EQ(events[1].kind, KIOEvent::Kind::Text);
    EXPECT_EQ(events[1].text, "failed");

    std::vector<std::string> optimised;
    for (const auto& call : vorlan::testing::CallLog())
      if (call.function == "KC_Optimize_Segment_Tree_By_Key") optimised.push_back(call.text);
    // The optimise call is expected even though the start-up failed; only load only or a cleared
    // option holds it back.
    const bool expected = run.optimise && !run.loadOnly;
    EXPECT_EQ(optimised, expected ? std::vector<std::string>{"instance shells, preserve user options=on"}
                                  : std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, StartUp,
                         ::testing::Values(StartUpCase{"version-25-4", KFileIOResult::VersionFailure},
                                           StartUpCase{"init-fails", KFileIOResult::VersionFailure},
                                           StartUpCase{"missing-name", KFileIOResult::LibraryNotLoadable},
                                           StartUpCase{"no-resolver", KFileIOResult::LibraryNotLoadable}),
                         [](const auto& info) {
                           std::string name = info.param.variant;
                           // GoogleTest takes only letters, digits and underscores in a parameter
                           // name, so "version-25-4" becomes "version_25_4".
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
