// Loading a model file through the library: the load parameters the library sees, the statuses
// that count as success, and the configuration choice with the caller's chooser.
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "ImportFixture.h"
#include "QuarixOptions.h"
#include "SampleModel.h"

namespace {

using kqtest::ImportFixture;
using samples::MakeOccurrence;

// What the chooser is told and what it answers, one answer per call.
struct ChooserScript {
  // Consumed in call order; once the list runs out, ScriptedChooser answers 0.
  std::vector<int> answers;
  // Doubles as the index of the next answer, so it must start at 0 for each import.
  size_t calls = 0;
  std::vector<std::string> titles;
  std::vector<std::vector<std::string>> names;
};
// The chooser signature has no argument for user data, so the script is reached through this
// global. It is borrowed: it points at a local of the running test.
ChooserScript* g_script = nullptr;

// Records what it was told, then answers from the script. A test that passes this chooser must set
// g_script before RunImport, because the pointer is used unchecked. The choice travels back
// through index, and the return value is 0 whatever the answer, even for answers out of range.
int ScriptedChooser(const char* title, int count, const char** names, int* index) {
  ChooserScript& script = *g_script;
  // A std::string must not be built from a null pointer, so a missing title is recorded as a
  // readable marker.
  script.titles.emplace_back(title ? title : "<null>");
  // The names are copied into strings, so the test can compare them after the import without
  // relying on the caller's array.
  script.names.emplace_back(names, names + count);
  *index = script.calls < script.answers.size() ? script.answers[script.calls] : 0;
  // Counted after the answer is picked, so the first call reads answers[0].
  ++script.calls;
  return 0;
}

// Reads a field by its byte offset instead of its name. The memcpy avoids alignment and aliasing
// trouble; offset plus the size of T must stay within the record, since nothing checks it.
template <class T>
T At(const QMXRWParamsLoadData& params, size_t offset) {
  T value{};
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&params) + offset, sizeof value);
  return value;
}

// Each test saves a sample model to path_, imports it with RunImport and then asks the library
// what it was given. The model built for the save is deleted before the import, so the file is the
// link between the two.
class Loading : public ImportFixture {
 protected:
  // The test body's locals are gone by now, so g_script would dangle if it were not cleared. The
  // base fixture is torn down last.
  void TearDown() override {
    std::remove(path_.c_str());
    g_script = nullptr;
    ImportFixture::TearDown();
  }
  // Saves the model file in the library's container with the flags and deletes it.
  void Save(QMXAsmModelFile* model, uint32_t flags = 0) {
    // An ASSERT here returns from Save only, not from the test that called it.
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(QMXStandInSetModelFileFlags(model, flags), QMX_SUCCESS);
    ASSERT_EQ(QMXStandInSaveModelFile(model, path_.c_str()), QMX_SUCCESS);
    // Save takes over the model. Deleting it here also lets later checks for zero live entities
    // speak about the import alone.
    ASSERT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
  }
  // Uses EXPECT because the ASSERT macros need a function that returns void. The record starts
  // zeroed, so it has defined contents even if the call fails.
  QMXRWParamsLoadData LastParameters() {
    QMXRWParamsLoadData params{};
    EXPECT_EQ(QMXStandInLastLoadParameters(&params), QMX_SUCCESS);
    return params;
  }

  // One file per test: ctest runs the tests side by side.
  std::string path_ = ::testing::TempDir() + "loading_" +
                      std::regex_replace(::testing::UnitTest::GetInstance()->current_test_info()->name(),
                                         std::regex("[^A-Za-z0-9]"), "_") +
                      ".prc";
};

// Builds a byte image of the whole parameter record and compares it with what the library
// received, so a changed default shows up as well as a stray byte in a field nobody set.
TEST_F(Loading, DefaultParametersReachTheLibrary) {
  Save(samples::MakeAssembly());
  KInputHandlerOptions options;
  options.m_importHiddenItems = false;  // without hidden items to loader it does not count
  options.m_importerDeletesModelFile = true;
  ASSERT_EQ(RunImport(path_, &options), KFileIOResult::Success);
  const QMXRWParamsLoadData p = LastParameters();
  // Every byte the defaults set; all others are 0 but the two pointers (application name and
  // configuration names), which are compared by what they point to.
  struct Word {
    // Counted in bytes from the start of QMXRWParamsLoadData.
    size_t offset;
    int width;  // 1, 2, 4 bytes or 8 for a double
    // A double holds every entry exactly, the 32-bit integers included, so one table serves all
    // widths.
    double value;
  };
  // An entry such as {172, 4, 2} says that the four bytes from offset 172 hold the integer 2. The
  // same place is 168 + 4 in the next test, where Level replaces it with 7. Entries with value 0
  // leave the image unchanged.
  std::vector<Word> words = {
      {0, 2, 704},      {8, 2, 80},     {10, 1, 1},    {11, 1, 1},    {12, 1, 1},    {13, 1, 1},   {14, 1, 1},
      {15, 1, 1},       {17, 1, 1},     {20, 4, 0},    {24, 4, 1},    {28, 4, 26},   {72, 1, 1},   {80, 8, 24690.0},
      {88, 2, 80},      {168, 2, 72},   {172, 4, 2},   {176, 8, 2000.0}, {184, 8, 40.0}, {192, 8, 30.0}, {208, 1, 1},
      {240, 2, 32},     {242, 1, 1},    {243, 1, 1},   {272, 2, 16},  {288, 2, 384}, {296, 2, 24}, {320, 2, 24},
      {344, 2, 24},     {368, 2, 48},   {392, 4, 1},   {416, 4, 160}, {420, 4, 2},   {432, 2, 1},  {440, 2, 136},
      {576, 2, 4},      {584, 2, 32},   {609, 1, 1},   {616, 2, 8},   {620, 4, 2},   {624, 2, 4},  {628, 4, 6},
      {634, 2, 4},      {636, 1, 1},    {638, 2, 4},   {644, 2, 24},  {652, 4, 3},   {668, 2, 4},  {672, 2, 32}};
  // Adds sixteen doubles. Offsets 448 to 472 and 520 to 544 expect 0.5, four each; 480 to 512 and
  // 552 to 568 expect 0.1, five and three.
  for (size_t at = 448; at <= 568; at += 8) words.push_back({at, 8, (at <= 472 || (at >= 520 && at <= 544)) ? 0.5 : 0.1});
  // Starts as all zeros, so each byte the table leaves out is expected to be 0.
  unsigned char expected[sizeof(QMXRWParamsLoadData)] = {};
  for (const Word& w : words) {
    const uint8_t u8 = static_cast<uint8_t>(w.value);
    const uint16_t u16 = static_cast<uint16_t>(w.value);
    const int32_t i32 = static_cast<int32_t>(w.value);
    const void* from = w.width == 1 ? static_cast<const void*>(&u8)
                       : w.width == 2 ? static_cast<const void*>(&u16)
                       : w.width == 4 ? static_cast<const void*>(&i32)
                                      : static_cast<const void*>(&w.value);
    std::memcpy(expected + w.offset, from, static_cast<size_t>(w.width));
  }
  unsigned char seen[sizeof p];
  std::memcpy(seen, &p, sizeof p);
  // Addresses can differ from run to run, so the observed pointer bytes are copied into the
  // expected image and match by construction. The second offset is a sum because the names pointer
  // sits inside the nested configuration record.
  for (size_t pointer : {offsetof(QMXRWParamsLoadData, m_applicationName),
                         offsetof(QMXRWParamsLoadData, m_configuration) + offsetof(QMXRWParamsConfigurationData, m_names)})
    std::memcpy(expected + pointer, seen + pointer, sizeof(void*));
  // EXPECT lets one run list every differing byte with its offset, and the int casts print numbers
  // instead of characters.
  for (size_t at = 0; at < sizeof p; ++at) EXPECT_EQ(int(seen[at]), int(expected[at])) << "byte " << at;
  EXPECT_STREQ(QMXStandInLastLoadApplicationName(), "Palvox CAD");
  EXPECT_EQ(QMXStandInLastLoadConfigurationName(0), nullptr);
}

// The settings differ from the defaults checked above, so a value that was not passed on is
// noticed. For example, Flag1 is 1 by default and is set to false here.
TEST_F(Loading, TessellationSettingsAndLoadOptionsReachTheSubRecord) {
  Save(samples::MakeAssembly());
  KTessellationSettings settings;
  settings.Level = 7;
  settings.Value1 = 1.5;
  settings.Value2 = 2.5;
  settings.Value3 = 3.5;
  settings.Value4 = 4.5;
  settings.Flag1 = false;
  settings.Flag2 = true;
  settings.Flag3 = true;
  settings.Value5 = 5.5;
  settings.Flag4 = true;
  settings.Flag5 = true;
  settings.Value6 = 6.5;
  KInputHandlerOptions options;
  options.m_tessellationSettings = &settings;
  // Together with the next line this turns byte 15 from its default 1 to 0. Without this switch
  // the hidden items choice has no effect on it, as the defaults test shows.
  options.m_hiddenItemsToLoader = true;
  options.m_importHiddenItems = false;
  // Any non-zero word should arrive as 1, so 5 is used to tell normalising from copying. The byte
  // option below is copied as it is: 9 stays 9.
  options.m_loadOptionWord = 5;
  options.m_loadOptionByte = 9;
  options.m_importerDeletesModelFile = true;
  ASSERT_EQ(RunImport(path_, &options), KFileIOResult::Success);
  const QMXRWParamsLoadData p = LastParameters();
  // 168 is where the tessellation sub-record begins; the second number is the field's offset
  // inside it.
  EXPECT_EQ(At<int32_t>(p, 168 + 4), 7);
  EXPECT_EQ(At<double>(p, 168 + 8), 1.5);
  EXPECT_EQ(At<double>(p, 168 + 16), 2.5);
  EXPECT_EQ(At<double>(p, 168 + 24), 3.5);
  EXPECT_EQ(At<double>(p, 168 + 32), 4.5);
  EXPECT_EQ(At<uint8_t>(p, 168 + 40), 0);
  EXPECT_EQ(At<uint8_t>(p, 168 + 57), 1);
  EXPECT_EQ(At<uint8_t>(p, 168 + 41), 1);
  EXPECT_EQ(At<double>(p, 168 + 48), 5.5);
  EXPECT_EQ(At<uint8_t>(p, 168 + 58), 1);
  EXPECT_EQ(At<uint8_t>(p, 168 + 59), 1);
  EXPECT_EQ(At<double>(p, 168 + 64), 6.5);
  EXPECT_EQ(At<uint8_t>(p, 15), 0) << "hidden items to loader copies the import hidden items byte";
  EXPECT_EQ(At<int32_t>(p, 20), 1) << "load option word as 0 or 1";
  EXPECT_EQ(At<uint8_t>(p, 640), 9);
}

TEST_F(Loading, WarningLoadsLikeSuccess) {
  Save(samples::MakeAssembly(), QMX_STANDIN_FILE_WARNING);
  KInputHandlerOptions options;
  options.m_importerDeletesModelFile = true;
  ASSERT_EQ(RunImport(path_, &options), KFileIOResult::Success);
  // The tree text is searched for a quoted name followed by a backslash and a zero as two visible
  // characters, not a null byte.
  EXPECT_NE(Tree().find("\"Frame.2\\0\""), std::string::npos) << Tree();
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
}

// Configuration layouts: several top occurrences; one top occurrence whose children are the
// configurations; one whose children contain configurations of their own (two levels).
// Both: the children carry the child and the contained flag at once; Nameless: child
// configurations that have no names to offer.
enum class Layout { Top, Child, Contained, Both, Nameless };

QMXAsmModelFile* MakeConfigurations(Layout layout) {
  // The name may be null, which the Nameless layout relies on.
  auto leaf = [](const char* name, uint32_t flags) { return MakeOccurrence({.m_name = name, .m_configurationFlags = flags}); };
  switch (layout) {
    case Layout::Top:
      return samples::MakeModelFile({leaf("Config A", 0), leaf("Config B", 0)}, 1.0, "top");
    case Layout::Child:
      return samples::MakeModelFile(
          {MakeOccurrence({.m_name = "Root",
                           .m_children = {leaf("Config A", QMX_CONFIGURATION_CHILD), leaf("Config B", QMX_CONFIGURATION_CHILD)},
                           .m_configurationFlags = QMX_CONFIGURATION_ROOT})},
          1.0, "child");
    // One child matches two kinds of configuration here, which shows whether the chooser would be
    // asked twice for the same list.
    case Layout::Both: {
      const uint32_t both = QMX_CONFIGURATION_CHILD | QMX_CONFIGURATION_CONTAINED;
      return samples::MakeModelFile({MakeOccurrence({.m_name = "Root",
                                                     .m_children = {leaf("Config A", both), leaf("Config B", both)},
                                                     .m_configurationFlags = QMX_CONFIGURATION_ROOT})},
                                    1.0, "both");
    }
    case Layout::Nameless:
      return samples::MakeModelFile(
          {MakeOccurrence({.m_name = "Root",
                           .m_children = {leaf(nullptr, QMX_CONFIGURATION_CHILD), leaf(nullptr, QMX_CONFIGURATION_CHILD)},
                           .m_configurationFlags = QMX_CONFIGURATION_ROOT})},
          1.0, "nameless");
    // Outer A has two inner configurations and Outer B has one, so the same model covers both a
    // second question and a second level with nothing to choose.
    case Layout::Contained: {
      const uint32_t outer = QMX_CONFIGURATION_CONTAINED | QMX_CONFIGURATION_SUB;
      return samples::MakeModelFile(
          {MakeOccurrence(
              {.m_name = "Root",
               .m_children = {MakeOccurrence({.m_name = "Outer A",
                                              .m_children = {leaf("Inner 1", 0), leaf("Inner 2", 0)},
                                              .m_configurationFlags = outer}),
                              MakeOccurrence({.m_name = "Outer B", .m_children = {leaf("Inner 3", 0)}, .m_configurationFlags = outer})},
               .m_configurationFlags = QMX_CONFIGURATION_ROOT})},
          1.0, "contained");
    }
  }
  // Reached only for a value outside the enumerators; the null then fails the first check in Save.
  return nullptr;
}

struct ChoiceCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* name;
  Layout layout;
  std::vector<int> answers;
  KFileIOResult result;
  // Ordered from the outer level to the inner one; empty when the import fails.
  std::vector<std::string> loadedNames;  // configuration names of the reload
  // Can be lower than the number of answers: the nameless case scripts one answer and expects no
  // call.
  size_t chooserCalls;
};

class Choice : public Loading, public ::testing::WithParamInterface<ChoiceCase> {};

// The first load reports that a configuration is needed, the chooser picks, and a second load
// names the pick. Each table row checks the result, the questions asked and the loads made.
TEST_P(Choice, ChooserPicksTheConfigurationThatIsLoaded) {
  const ChoiceCase& c = GetParam();
  Save(MakeConfigurations(c.layout), QMX_STANDIN_FILE_CONFIGURATIONS);
  ChooserScript script;
  script.answers = c.answers;
  g_script = &script;
  KInputHandlerOptions options;
  options.m_configurationChooser = ScriptedChooser;
  options.m_importerDeletesModelFile = true;
  // Failure is a valid outcome for some rows, so the result is compared with the row instead of
  // being required to be Success.
  EXPECT_EQ(RunImport(path_, &options), c.result);
  EXPECT_EQ(script.calls, c.chooserCalls);
  // Two loads mean the choice led to a reload; a rejected answer or a missing name list ends after
  // the first.
  EXPECT_EQ(QMXStandInCallCount("QMXAsmModelFileLoadFromFile"), c.result == KFileIOResult::Success ? 2u : 1u);
  if (c.result == KFileIOResult::Success) {
    std::vector<std::string> loaded;
    // The name list has no separate count here; the first null ends it.
    for (uint32_t i = 0; QMXStandInLastLoadConfigurationName(i) != nullptr; ++i)
      loaded.emplace_back(QMXStandInLastLoadConfigurationName(i));
    EXPECT_EQ(loaded, c.loadedNames);
    // The chosen configuration is the model's only top occurrence.
    const std::string tree = Tree();
    // The last name is the innermost choice, such as Inner 2 for Outer A and Inner 2.
    EXPECT_NE(tree.find("\"" + c.loadedNames.back() + "\\0\""), std::string::npos) << tree;
    // The second search starts one character after the first match, so finding nothing means there
    // is no second occurrence.
    EXPECT_EQ(tree.find("Product Occurrence", tree.find("Product Occurrence") + 1), std::string::npos) << tree;
  } else {
    EXPECT_EQ(Tree().find("model_root"), std::string::npos);
  }
  // The model file of the first load went before the reload; the reloaded one with the import.
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
}

// With two names, answers 0 and 1 pick by position, -1 counts as the first, and 2 or -2 fails. For
// the contained layout, {0, 1} picks Outer A and then Inner 2, and both names go to the reload.
// Answer {1} picks Outer B, whose only child Inner 3 is taken without a second question. {0, 5}
// fails on the second call, because Outer A has just two children.
INSTANTIATE_TEST_SUITE_P(
    Table, Choice,
    ::testing::Values(ChoiceCase{"TopFirst", Layout::Top, {0}, KFileIOResult::Success, {"Config A"}, 1},
                      ChoiceCase{"TopMinusOneIsFirst", Layout::Top, {-1}, KFileIOResult::Success, {"Config A"}, 1},
                      ChoiceCase{"TopSecond", Layout::Top, {1}, KFileIOResult::Success, {"Config B"}, 1},
                      ChoiceCase{"TopPastTheEnd", Layout::Top, {2}, KFileIOResult::Failure, {}, 1},
                      ChoiceCase{"TopBelowMinusOne", Layout::Top, {-2}, KFileIOResult::Failure, {}, 1},
                      ChoiceCase{"ChildSecond", Layout::Child, {1}, KFileIOResult::Success, {"Config B"}, 1},
                      ChoiceCase{"BothFlagsAskOnce", Layout::Both, {0}, KFileIOResult::Success, {"Config A"}, 1},
                      ChoiceCase{"NoNamesNoQuestion", Layout::Nameless, {0}, KFileIOResult::Failure, {}, 0},
                      ChoiceCase{"ContainedTwoLevels", Layout::Contained, {0, 1}, KFileIOResult::Success,
                                 {"Outer A", "Inner 2"}, 2},
                      ChoiceCase{"ContainedSingleInner", Layout::Contained, {1}, KFileIOResult::Success,
                                 {"Outer B", "Inner 3"}, 1},
                      ChoiceCase{"ContainedInnerPastTheEnd", Layout::Contained, {0, 5}, KFileIOResult::Failure, {}, 2}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST_F(Loading, ChooserSeesTheFileNameAndTheTopOccurrences) {
  Save(MakeConfigurations(Layout::Top), QMX_STANDIN_FILE_CONFIGURATIONS);
  ChooserScript script;
  script.answers = {1};
  g_script = &script;
  KInputHandlerOptions options;
  options.m_configurationChooser = ScriptedChooser;
  options.m_importerDeletesModelFile = true;
  ASSERT_EQ(RunImport(path_, &options), KFileIOResult::Success);
  // Required before the first title and name list are read, since both would be missing without a
  // call.
  ASSERT_EQ(script.calls, 1u);
  // If the path has no slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path
  // is compared.
  EXPECT_EQ(script.titles[0], path_.substr(path_.find_last_of('/') + 1)) << "the file's name";
  EXPECT_EQ(script.names[0], (std::vector<std::string>{"Config A", "Config B"}));
}

// The file carries both flags, so the warning status has to be accepted on the path that goes
// through the chooser too.
TEST_F(Loading, ReloadAnsweringWithAWarningLoads) {
  Save(MakeConfigurations(Layout::Top), QMX_STANDIN_FILE_CONFIGURATIONS | QMX_STANDIN_FILE_WARNING);
  ChooserScript script;
  script.answers = {1};
  g_script = &script;
  KInputHandlerOptions options;
  options.m_configurationChooser = ScriptedChooser;
  options.m_importerDeletesModelFile = true;
  ASSERT_EQ(RunImport(path_, &options), KFileIOResult::Success);
  EXPECT_NE(Tree().find("\"Config B\\0\""), std::string::npos) << Tree();
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
}

// With no chooser there is nobody to ask, so the import fails instead of picking a configuration
// itself.
TEST_F(Loading, ConfigurationsWithoutChooserFail) {
  Save(MakeConfigurations(Layout::Top), QMX_STANDIN_FILE_CONFIGURATIONS);
  KInputHandlerOptions options;
  EXPECT_EQ(RunImport(path_, &options), KFileIOResult::Failure);
  // This test does not ask the importer to delete the model file, so the options are where one
  // could be handed back. After a failure neither the file nor its release callback may be set.
  EXPECT_EQ(options.m_modelFile, nullptr);
  EXPECT_EQ(options.m_modelFileReleaseCallback, nullptr);
  EXPECT_EQ(QMXStandInLiveEntities(), 0u) << "the model file that asked for a choice was deleted";
}

}  // namespace
