// The converter binary end to end: command line, start-up failures, exit codes, the output's
// folder and the input handed to the viewer.
#include <gtest/gtest.h>

#include "test_support.h"

using namespace testing_support;

namespace {

// Google Test builds a new fixture object for each test, so every test has its own scratch folder
// and leaves nothing for the next. The tests pass relative paths to Run and then look for the
// results under m_scratch.
class ConverterRun : public ::testing::Test {
 protected:
  // The text is 11 + 14 = 25 bytes long, the size that the conversion test expects to find on the
  // page, so changing it breaks that test.
  void SetUp() override { WriteFile(m_scratch / "part.stl", "solid part\nendsolid part\n"); }

  // A clean environment: the viewer's option store is the scratch folder's.
  std::vector<std::string> Environment(std::vector<std::string> extra = {}) const {
    extra.push_back("HOME=" + m_scratch.Path().string());
    // Nothing creates this settings file by default. A test that wants options set writes
    // settings.ini itself before calling Run.
    extra.push_back("KQ_VIEWER_SETTINGS=" + (m_scratch / "settings.ini").string());
    return extra;
  }
  RunResult Run(const std::vector<std::string>& arguments, std::vector<std::string> extra = {}) {
    return RunConverter(m_scratch.Path(), arguments, Environment(std::move(extra)));
  }

  ScratchFolder m_scratch;
};

TEST_F(ConverterRun, WrongArgumentCountGivesUsageAndStartsNothing) {
  // No, one and three arguments lie on both sides of the required two, and their differing counts
  // are enough to tell the cases apart in the trace.
  const std::vector<std::vector<std::string>> cases = {{}, {"part.stl"}, {"part.stl", "made/out.html", "extra"}};
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.size());
    RunResult run = Run(arguments);
    EXPECT_EQ(run.code, 7);
    EXPECT_EQ(run.err, "Usage: QVXConverter <input> <output>\n");
    EXPECT_EQ(run.out, "");
    // The three-argument case names an output in "made", so a missing folder shows that the count
    // is checked before any output folder is created.
    EXPECT_FALSE(fs::exists(m_scratch / "made"));
  }
}

TEST_F(ConverterRun, NoProgramPathStillGivesUsage) {
  // The last argument leaves out the program path. The name in the usage line is then empty, which
  // leaves the two blanks after "Usage:" in the expected text.
  RunResult run = RunConverter(m_scratch.Path(), {}, Environment(), false);
  EXPECT_EQ(run.code, 7);
  EXPECT_EQ(run.err, "Usage:  <input> <output>\n");
}

TEST_F(ConverterRun, StartupFailuresGiveTheirCodeAndMessage) {
  struct Case {
    const char* control;
    int code;
    const char* out;
    const char* err;
  };
  // Each control is one environment entry that makes a single start-up step fail. Both output
  // streams are compared whole, so a message that moves to the other stream fails the test too.
  const Case cases[] = {
      {"KQ_MFC_FAIL=init", 200, "Fatal Error: MFC initialization failed\n", ""},
      {"KQ_MFC_FAIL=window", 99, "", " failed to create the window\n"},
      {"KQ_MFC_FAIL=class", 99, "", " failed to create the window\n"},
      {"KQ_VIEWER_FAIL=application", 1, "Fatal Error: Could not start Orvane\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    RunResult run = Run({"part.stl", "web/index.html"}, {c.control});
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_FALSE(fs::exists(m_scratch / "web" / "index.html"));
  }
}

TEST_F(ConverterRun, ViewerResultBecomesTheExitCode) {
  // Results outside 0..255 must not wrap to a code that reads as success.
  const std::pair<const char*, int> cases[] = {{"0", 0}, {"3", 3}, {"42", 42}, {"255", 255}, {"256", 255}, {"-1", 255}};
  // An exit status keeps only eight bits on this platform: 256 would arrive as 0 and read as
  // success, hence the expected 255. The value -1 would arrive as 255 even without clamping.
  for (const auto& [answer, code] : cases) {
    SCOPED_TRACE(answer);
    RunResult run = Run({"part.stl", "index.html"}, {std::string("KQ_VIEWER_SAVE_RESULT=") + answer});
    EXPECT_EQ(run.code, code);
    // The log shows that the viewer really gave this answer, so a 255 caused by some other failure
    // does not pass.
    EXPECT_NE(run.log.find(std::string("answering ") + answer), std::string::npos) << run.log;
  }
}

TEST_F(ConverterRun, ConvertsAModelIntoAMissingFolderWithItsAncestors) {
  RunResult run = Run({"part.stl", "a/b/c/index.html"});
  // A failed run has to stop the test here, because the checks below read a page that would not
  // exist.
  ASSERT_EQ(run.code, 0) << run.out << run.err << run.log;
  std::string page = ReadFile(m_scratch / "a/b/c/index.html");
  EXPECT_NE(page.find("<h1>part.stl</h1>"), std::string::npos) << page;
  EXPECT_NE(page.find("25 bytes"), std::string::npos) << page;
  // Input and output reach the viewer as given, not resolved.
  EXPECT_NE(run.log.find("model 'part.stl', output 'a/b/c/index.html', software rendering off"), std::string::npos)
      << run.log;
}

TEST_F(ConverterRun, OutputWithoutFolderPartWritesBesideTheInput) {
  RunResult run = Run({"part.stl", "index.html"});
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(fs::exists(m_scratch / "index.html"));
}

TEST_F(ConverterRun, OutputFolderThatCannotBeMadeEndsWithAMessage) {
  // A regular file takes the name of the first folder needed, so creating "blocker/sub" has to
  // fail.
  WriteFile(m_scratch / "blocker", "a file where a folder should go");
  RunResult run = Run({"part.stl", "blocker/sub/index.html"});
  // A failed MFC initialization also ends with 200, so only the message checked next tells the two
  // apart.
  EXPECT_EQ(run.code, 200);
  EXPECT_NE(run.err.find("Fatal Error: could not create the output folder"), std::string::npos) << run.err;
}

TEST_F(ConverterRun, RenderingOptionComesFromTheViewerStore) {
  // This is the path that Environment passes in KQ_VIEWER_SETTINGS. The comment line and the
  // blanks around "=" are part of the test; without the file, the log reads "software rendering
  // off", as the missing-folder test expects.
  WriteFile(m_scratch / "settings.ini", "# viewer settings\nenableSWRender = on\n");
  RunResult run = Run({"part.stl", "index.html"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.log.find("software rendering on"), std::string::npos) << run.log;
}

TEST_F(ConverterRun, MissingModelGivesTheViewerCode) {
  RunResult run = Run({"absent.stl", "index.html"});
  // The code 3 comes from the viewer and lies within 0..255, so it is passed on unchanged.
  EXPECT_EQ(run.code, 3);
  EXPECT_FALSE(fs::exists(m_scratch / "index.html"));
}

TEST_F(ConverterRun, NonAsciiNamesSurviveTheWideEntry) {
  // The "è" takes more than one byte in UTF-8, so a lossy step between narrow and wide text would
  // show either as a model that is not found or as a different heading.
  WriteFile(m_scratch / "pièce.stl", "solid\n");
  RunResult run = Run({"pièce.stl", "sortie/index.html"});
  ASSERT_EQ(run.code, 0) << run.log;
  EXPECT_NE(ReadFile(m_scratch / "sortie/index.html").find("<h1>pièce.stl</h1>"), std::string::npos);
}

// Adds nothing to the base fixture; it only groups the archive tests under a suite name of their
// own, which test filters can select.
class ConverterZipRun : public ConverterRun {};

TEST_F(ConverterZipRun, UpperCaseZipIsUnpackedAndItsFolderRemoved) {
  // The entry whose file name equals the archive's stem, "bracket", is the expected model, even
  // inside a subfolder; notes.txt must not be picked. Its 14 bytes are the size looked for on the
  // page.
  ASSERT_TRUE(WriteZip(m_scratch / "bracket.ZIP", {{"parts/bracket", "solid bracket\n"}, {"notes.txt", "n"}}));
  RunResult run = Run({"bracket.ZIP", "out/index.html"});
  ASSERT_EQ(run.code, 0) << run.log;
  EXPECT_NE(run.log.find("model 'bracketDir/parts/bracket'"), std::string::npos) << run.log;
  EXPECT_NE(ReadFile(m_scratch / "out/index.html").find("14 bytes"), std::string::npos);
  // The log above names a model inside bracketDir, so its absence now means that it was removed
  // after the conversion.
  EXPECT_FALSE(fs::exists(m_scratch / "bracketDir"));
}

TEST_F(ConverterZipRun, OtherSpellingsArePassedThrough) {
  for (const char* name : {"bracket.Zip", "bracket.zip.bak"}) {
    SCOPED_TRACE(name);
    // Both files are real archives with a matching entry, so the spelling of the extension is all
    // that can keep them from being unpacked.
    ASSERT_TRUE(WriteZip(m_scratch / name, {{"bracket", "solid\n"}}));
    RunResult run = Run({name, "index.html"});
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.log.find(std::string("model '") + name + "'"), std::string::npos) << run.log;
    EXPECT_FALSE(fs::exists(m_scratch / "bracketDir"));
  }
}

TEST_F(ConverterZipRun, HostileArchiveWritesNothingOutsideAndEndsWithTheViewerCode) {
  const fs::path outside = m_scratch / "outside";
  // The folder must exist beforehand: an escaping entry could then really be written, and the
  // emptiness check below has a folder to look at.
  fs::create_directories(outside);
  // The names try a parent step, an absolute path, a descent followed by a climb, and an overlong
  // name. Seen from evilDir, "a/../../outside/y" enters a, returns, climbs to the scratch folder
  // and ends in outside. The last name, at 300 characters, exceeds the usual limit of 255 bytes
  // for a file name.
  ASSERT_TRUE(WriteZip(m_scratch / "evil.zip", {{"../outside/x", "1"},
                                                {(outside / "abs").string(), "2"},
                                                {"a/../../outside/y", "3"},
                                                {std::string(300, 'n'), "4"}}));
  RunResult run = Run({"evil.zip", "index.html"});
  EXPECT_EQ(run.code, 2);  // no model entry qualified
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(fs::exists(m_scratch / "evilDir"));
}

// The output folder, made before the archive is unpacked, may be the extraction folder's
// name: the entries go elsewhere and are removed, the output stays.
TEST_F(ConverterZipRun, OutputInsideTheExtractionFolderLeavesNoEntriesBehind) {
  ASSERT_TRUE(WriteZip(m_scratch / "bracket.zip", {{"bracket", "solid bracket\n"}, {"notes.txt", "n"}}));
  RunResult run = Run({"bracket.zip", "bracketDir/web/index.html"});
  ASSERT_EQ(run.code, 0) << run.log;
  EXPECT_NE(ReadFile(m_scratch / "bracketDir/web/index.html").find("14 bytes"), std::string::npos);
  // Comparing the whole tree, and not just looking for the page, catches any archive entry left
  // beside the output.
  EXPECT_EQ(ListTree(m_scratch / "bracketDir"), (std::vector<std::string>{"web", "web/index.html"}));
  // The substitute extraction folder has a name containing "bracketDir-" and lies beside the
  // archive, so a leftover would show up in this listing.
  for (const auto& entry : fs::directory_iterator(m_scratch.Path()))
    EXPECT_EQ(entry.path().filename().string().find("bracketDir-"), std::string::npos) << entry.path();
}

TEST(ConverterSample, BundledArchiveConvertsToAWebPage) {
  ScratchFolder scratch;
  // Working on a copy keeps the extraction folder and the output in the scratch folder and out of
  // the samples folder.
  fs::copy_file(fs::path(KQ_SAMPLES_DIR) / "bracket.zip", scratch / "bracket.zip");
  RunResult run = RunConverter(scratch.Path(), {"bracket.zip", "out/index.html"},
                               {"KQ_VIEWER_SETTINGS=" + (scratch / "none.ini").string()});
  ASSERT_EQ(run.code, 0) << run.log;
  std::string page = ReadFile(scratch / "out/index.html");
  EXPECT_NE(page.find("<title>bracket</title>"), std::string::npos) << page;
  // The size belongs to the model inside the bundled archive, so replacing that sample means
  // updating this number.
  EXPECT_NE(page.find("509 bytes"), std::string::npos) << page;
  EXPECT_FALSE(fs::exists(scratch / "bracketDir"));
}

}  // namespace
