// The handler's entry algorithms, driven directly: the checks made before anything starts, and
// what a request that fails after a successful start-up reports and leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KIOUtilityQuarix.h"
#include "QMXStandIn.h"
#include "vorlan.h"
#include "vorlan_testing.h"

namespace {

// Each test gets its own handler_, so event logs start empty. The kit database is shared by the
// whole process and is therefore reset in SetUp.
class Entry : public ::testing::Test {
 protected:
  void SetUp() override {
    vorlan::testing::ResetDatabase();
    // Only the key is wanted, so the segment is closed at once and no segment is open when an
    // entry runs.
    target_ = KC_Open_Segment("/target");
    KC_Close_Segment();
  }
  void TearDown() override { EXPECT_EQ(QMXStandInLiveGets(), 0u) << "a get of the library was not released"; }

  std::vector<KIOEvent::Kind> InputKinds() const {
    std::vector<KIOEvent::Kind> kinds;
    // handler_ is const inside this method, so the cast has to name a const reference to the input
    // base.
    for (const KIOEvent& e : static_cast<const KInputHandler&>(handler_).GetInputEvents()) kinds.push_back(e.kind);
    return kinds;
  }
  size_t Optimisations() const {
    size_t n = 0;
    // The comparison adds 1 for a matching call and 0 for the others.
    for (const auto& call : vorlan::testing::CallLog()) n += call.function == "KC_Optimize_Segment_Tree_By_Key";
    return n;
  }

  KIOUtilityQuarix handler_;
  KKey target_ = -1;
};

TEST_F(Entry, NullNamesAndNoSegmentAreRejectedBeforeAnything) {
  KInputHandler& in = handler_;
  KOutputHandler& out = handler_;
  KInputHandlerOptions options;
  // Switched on so that the zero count at the end means something: with the flag off, no
  // optimisation would be logged anyway.
  options.m_optimizeTree = true;
  // The casts pick the overload; a bare nullptr would fit all three pointer types equally well and
  // not compile.
  EXPECT_EQ(in.FileInputByKey(static_cast<const wchar_t*>(nullptr), target_, &options), KFileIOResult::BadFileName);
  EXPECT_EQ(in.FileInputByKey(static_cast<const char*>(nullptr), target_, &options), KFileIOResult::BadFileName);
  EXPECT_EQ(in.FileInputByKey(static_cast<const unsigned short*>(nullptr), target_, &options),
            KFileIOResult::BadFileName);
  // A usable name with key -1 gives Failure, not BadFileName, so a caller can tell the two
  // rejections apart.
  EXPECT_EQ(in.FileInputByKey(L"model.prc", -1, &options), KFileIOResult::Failure);
  EXPECT_EQ(out.FileOutputByKey(static_cast<const wchar_t*>(nullptr), target_, nullptr), KFileIOResult::BadFileName);
  EXPECT_EQ(out.FileOutputByKey(static_cast<const char*>(nullptr), target_, nullptr), KFileIOResult::BadFileName);
  EXPECT_EQ(out.FileOutputByKey(static_cast<const unsigned short*>(nullptr), target_, nullptr),
            KFileIOResult::BadFileName);
  EXPECT_EQ(out.FileOutputByKey(L"model.prc", -1, nullptr), KFileIOResult::Failure);
  // A rejected call logs nothing at all, not even the Starting event that an import failing later
  // leaves behind.
  EXPECT_TRUE(in.GetInputEvents().empty());
  EXPECT_TRUE(out.GetOutputEvents().empty());
  EXPECT_EQ(Optimisations(), 0u);
}

struct OptimiseCase {
  bool loadOnly;
  bool optimise;
  size_t optimisations;
};

// Entry already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class FailedImport : public Entry, public ::testing::WithParamInterface<OptimiseCase> {};

TEST_P(FailedImport, ReportsFailedAndOptimisesUnlessLoadOnly) {
  KInputHandlerOptions options;
  options.m_loadOnly = GetParam().loadOnly;
  options.m_optimizeTree = GetParam().optimise;
  KInputHandler& in = handler_;
  // This relies on there being no model.prc in the working folder: the call passes the entry
  // checks, logs its start and fails on opening the file.
  EXPECT_EQ(in.FileInputByKey(L"model.prc", target_, &options), KFileIOResult::Failure);
  // The library's reason for refusing the file comes before "failed".
  ASSERT_EQ(InputKinds(),
            (std::vector<KIOEvent::Kind>{KIOEvent::Kind::Starting, KIOEvent::Kind::Text, KIOEvent::Kind::Text}));
  EXPECT_EQ(in.GetInputEvents()[0].text, "model.prc");
  EXPECT_EQ(in.GetInputEvents()[1].text, "cannot open the file: No such file or directory");
  EXPECT_EQ(in.GetInputEvents()[2].text, "failed");
  EXPECT_EQ(Optimisations(), GetParam().optimisations);
  // The guard keeps back() off a log that may be empty. Where it applies, the optimisation also
  // has to be the last call logged.
  if (GetParam().optimisations != 0) {
    EXPECT_EQ(vorlan::testing::CallLog().back().text, "instance shells, preserve user options=on");
  }
}

INSTANTIATE_TEST_SUITE_P(Flags, FailedImport,
                         ::testing::Values(OptimiseCase{false, true, 1}, OptimiseCase{true, true, 0},
                                           OptimiseCase{false, false, 0}),
                         [](const auto& info) {
                           // The three rows become ImportOptimise, LoadOnlyOptimise and
                           // ImportPlain. Names within a suite have to be unique, so a new row
                           // needs a new pair of flags.
                           return std::string(info.param.loadOnly ? "LoadOnly" : "Import") +
                                  (info.param.optimise ? "Optimise" : "Plain");
                         });

TEST_F(Entry, NarrowAnd16BitNamesReachTheWideForm) {
  KInputHandler& in = handler_;
  // 0xD83D, 0xDE00 is a surrogate pair: 0x10000 + (0x3D << 10) + 0x200 = U+1F600, which is F0 9F
  // 98 80 in UTF-8.
  const unsigned short name16[] = {'m', 0xD83D, 0xDE00, '.', 'p', 'r', 'c', 0};
  EXPECT_EQ(in.FileInputByKey(name16, target_, nullptr), KFileIOResult::Failure);
  EXPECT_EQ(in.FileInputByKey("plain.prc", target_, nullptr), KFileIOResult::Failure);
  ASSERT_EQ(in.GetInputEvents().size(), 6u);  // start, the library's reason, "failed", twice
  EXPECT_EQ(in.GetInputEvents()[0].text, "m\xF0\x9F\x98\x80.prc");
  // The second run appends to the log of the first, so its start event follows three earlier ones.
  EXPECT_EQ(in.GetInputEvents()[3].text, "plain.prc");
}

TEST_F(Entry, ExportWithoutWriterFailsAndBuildNeedsOptionsAndSegment) {
  KOutputHandler& out = handler_;
  EXPECT_EQ(out.FileOutputByKey(L"model.unknownext", target_, nullptr), KFileIOResult::Failure);
  // Unlike the failed import, no reason is logged between the start and "failed".
  ASSERT_EQ(out.GetOutputEvents().size(), 2u);
  EXPECT_EQ(out.GetOutputEvents()[0].kind, KIOEvent::Kind::Starting);
  EXPECT_EQ(out.GetOutputEvents()[1].text, "failed");

  KOutputHandlerOptions options;
  EXPECT_EQ(handler_.BuildPRCModel(nullptr, target_), nullptr);
  EXPECT_EQ(handler_.BuildPRCModel(&options, -1), nullptr);
  // Neither refused build adds an event: the count is still that of the export above.
  EXPECT_EQ(out.GetOutputEvents().size(), 2u);
}

TEST(Handler, NamesTypesAndBaseValue) {
  KIOUtilityQuarix handler;
  EXPECT_STREQ(handler.GetInputName(), "KIOUtilityQuarix");
  EXPECT_STREQ(handler.GetOutputName(), "KIOUtilityQuarix");
  EXPECT_EQ(handler.GetInputFlags(), 2);
  std::string types = handler.GetInputTypesString();
  // This counts separators, so adding or removing an input type changes the number.
  EXPECT_EQ(std::count(types.begin(), types.end(), ';'), 53);
  EXPECT_NE(types.find(";dwg;dxf"), std::string::npos);
  EXPECT_EQ(types.find("stl"), std::string::npos);
  EXPECT_STREQ(handler.GetOutputTypesString(), "prc;iges;step;x_t;stl");
  EXPECT_EQ(static_cast<int>(handler.GetInputStyle()), 0);
  EXPECT_EQ(static_cast<int>(handler.GetOutputStyle()), 0);
}

TEST(TessellationSettings, DefaultsCopiesAndMoves) {
  KTessellationSettings s;
  EXPECT_EQ(s.Level, 2);
  EXPECT_EQ(s.Value1, 2000.0);
  EXPECT_EQ(s.Value2, 40.0);
  EXPECT_EQ(s.Value3, 30.0);
  EXPECT_EQ(s.Value4, 0.0);
  EXPECT_TRUE(s.Flag1);
  EXPECT_FALSE(s.Flag2 || s.Flag3 || s.Flag4 || s.Flag5);
  EXPECT_EQ(s.Value5, 0.0);
  EXPECT_EQ(s.Value6, 0.0);

  s.Level = 7;
  s.Flag3 = true;
  s.Value6 = 1.5;
  KTessellationSettings moved;
  moved = std::move(s);
  EXPECT_EQ(moved.Level, 7);
  // The source is read after the move on purpose: the move assignment has to behave as a copy.
  EXPECT_EQ(s.Level, 7) << "a move leaves the source as it was";
  KQuarixInputOptions options(moved);
  // 7, true and 1.5 all differ from the defaults, so a constructor that dropped its argument would
  // fail here.
  EXPECT_EQ(options.Level, 7);
  EXPECT_TRUE(options.Flag3);
  EXPECT_EQ(options.Value6, 1.5);
  EXPECT_EQ(KQuarixInputOptions().Value4, 0.0);
}

}  // namespace
