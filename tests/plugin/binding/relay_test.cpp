// The progress relay: where the library's callbacks and the plug-in's own reports arrive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgressRelay.h"
#include "vorlan_kit.h"

namespace {

// Supplies just what the base class demands. The tests read the event log that the base keeps.
struct TestInput : KInputHandler {
  const char* GetInputName() override { return "test"; }
  void RegisterInputHandlerTypes() override {}
  const char* GetInputTypesString() override { return ""; }
};

struct TestOutput : KOutputHandler {
  const char* GetOutputName() override { return "test"; }
  void RegisterOutputHandlerTypes() override {}
  const char* GetOutputTypesString() override { return ""; }
};

// Events as short texts: "T:<text>" or "P:<fraction>".
std::vector<std::string> Summary(const KIOEventLog& log) {
  std::vector<std::string> out;
  for (const KIOEvent& e : log) {
    if (e.kind == KIOEvent::Kind::Text) out.push_back("T:" + e.text);
    // std::to_string writes six decimals, and the first four characters keep two of them: 0.25
    // becomes "0.25". The rest is cut off, not rounded.
    if (e.kind == KIOEvent::Kind::Percent) out.push_back("P:" + std::to_string(e.fraction).substr(0, 4));
  }
  return out;
}

class Relay : public ::testing::Test {
 protected:
  // The active handlers are globals that point at this fixture's members, so they are cleared
  // before the members are destroyed.
  void TearDown() override { ClearActiveHandlers(); }
  TestInput input_;
  TestOutput output_;
};

// With a total of 200, a report of 50 gives 0.25 and one of 200 gives 1.00. The end sends its text
// and a final 1.00, then sets phase and total back to -1.
TEST_F(Relay, PhaseTextsAndFractions) {
  SetActiveInputHandler(&input_);
  OnQuarixProgressStart(1);
  OnQuarixProgressSize(200);
  OnQuarixProgressIncrement(50);
  OnQuarixProgressIncrement(200);
  OnQuarixProgressEnd();
  EXPECT_EQ(Summary(input_.GetInputEvents()),
            (std::vector<std::string>{"T:Quarix parsing the file.", "P:0.00", "P:0.25", "P:1.00",
                                      "T:Parsing complete.", "P:1.00"}));
  EXPECT_EQ(ProgressPhase, -1);
  EXPECT_EQ(ProgressTotal, -1);
}

// Phase 5 has no texts, but its start and end still send 0.00 and 1.00.
TEST_F(Relay, UnknownPhaseSendsFractionsOnly) {
  SetActiveInputHandler(&input_);
  OnQuarixProgressStart(5);
  OnQuarixProgressEnd();
  OnQuarixProgressEnd();  // without a start: nothing
  EXPECT_EQ(Summary(input_.GetInputEvents()), (std::vector<std::string>{"P:0.00", "P:1.00"}));
}

// No fraction can be formed without a total, and a total of 0 counts as none.
TEST_F(Relay, IncrementWithoutTotalSendsNothing) {
  SetActiveInputHandler(&input_);
  OnQuarixProgressIncrement(10);
  OnQuarixProgressSize(0);
  OnQuarixProgressIncrement(10);
  EXPECT_TRUE(input_.GetInputEvents().empty());
}

// The title sent during the export leaves no event, so the log begins with the text of phase 2.
TEST_F(Relay, ExportGetsNoTitleAndSettingOneHandlerClearsTheOther) {
  SetActiveOutputHandler(&output_);
  OnQuarixProgressTitle("model.prc");
  OnQuarixProgressStart(2);
  EXPECT_EQ(Summary(output_.GetOutputEvents()), (std::vector<std::string>{"T:Quarix writing the file.", "P:0.00"}));

  SetActiveInputHandler(&input_);
  EXPECT_EQ(ActiveOutputHandler, nullptr);
  ReportProgressMessage("to input");
  // An empty message is dropped, whereas a null title still sends its fixed words with nothing
  // after them.
  ReportProgressMessage("");
  OnQuarixProgressTitle("model.prc");
  OnQuarixProgressTitle(nullptr);
  EXPECT_EQ(Summary(input_.GetInputEvents()),
            (std::vector<std::string>{"T:to input", "T:Processing file model.prc", "T:Processing file "}));
  // Still the two events from before the switch: nothing sent later reached the old handler.
  EXPECT_EQ(output_.GetOutputEvents().size(), 2u);
}

TEST_F(Relay, NothingIsSentWithoutHandler) {
  ClearActiveHandlers();
  ReportProgressMessage("lost");
  ReportProgressPercent(0.5f);
  OnQuarixProgressStart(1);
  OnQuarixProgressEnd();
  EXPECT_TRUE(input_.GetInputEvents().empty());
  EXPECT_TRUE(output_.GetOutputEvents().empty());
}

// Quoting a`b gives six characters, and the terminator makes seven. That fits into 8 bytes but not
// into 6, and a refused buffer keeps its old content.
TEST(QuoteName, BackquotesAreDoubledAndTheBufferIsRespected) {
  EXPECT_EQ(QuoteName("a`b"), "`a``b`");
  EXPECT_EQ(QuoteName(""), "``");
  EXPECT_EQ(QuoteName(nullptr), "``");

  char buffer[8];
  ASSERT_TRUE(QuoteName("a`b", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "`a``b`");
  char tiny[6] = "xxxxx";
  EXPECT_FALSE(QuoteName("a`b", tiny, sizeof tiny));  // needs 7 bytes
  EXPECT_STREQ(tiny, "xxxxx");
  std::string longName(5000, '`');
  // 5000 doubled backquotes and the two outer ones make 10002 characters, so the string form must
  // cope with any such length.
  EXPECT_EQ(QuoteName(longName.c_str()).size(), 2 * longName.size() + 2);
}

}  // namespace
