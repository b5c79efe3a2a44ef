// The converter binary end to end: command line, start-up failures, exit codes, the output's
// folder and the input handed to the viewer.
#include <gtest/gtest.h>

#include "test_support.h"

using namespace testing_support;

namespace {

// Each test gets a new fixture object from GoogleTest and so its own scratch folder with a small
// model in it. A test lays out further files, calls Run with names relative to that folder, and
// then compares exit code, streams, log and resulting files. Runs within one test share the
// folder, so what one case leaves behind is seen by the next.
class ConverterRun : public ::testing::Test {
 protected:
  // The size of this text counts: a test below expects the page to report it in bytes.
  void SetUp() override { WriteFile(m_scratch / "part.stl", "solid part\nendsolid part\n"); }

  // A clean environment: the viewer's option store is the scratch folder's.
  std::vector<std::string> Environment(std::vector<std::string> extra = {}) const {
    // Takes its argument by value and appends to it, so a test's own control variables come first
    // and these two are present in every fixture run. The settings file need not exist; just one
    // test writes it.
    extra.push_back("HOME=" + m_scratch.Path().string());
    extra.push_back("KQ_VIEWER_SETTINGS=" + (m_scratch / "settings.ini").string());
    return extra;
  }
  RunResult Run(const std::vector<std::string>& arguments, std::vector<std::string> extra = {}) {
    return RunConverter(m_scratch.Path(), arguments, Environment(std::move(extra)));
  }

  ScratchFolder m_scratch;
};

TEST_F(ConverterRun, WrongArgumentCountGivesUsageAndStartsNothing) {
  // Zero, one and three arguments lie on both sides of the two that are needed. The last case
  // names an output in a folder of its own, so a run that got past the count check would show by
  // creating "made".
  const std::vector<std::vector<std::string>> cases = {{}, {"part.stl"}, {"part.stl", "made/out.html", "extra"}};
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.size());
    RunResult run = Run(arguments);
    EXPECT_EQ(run.code, 7);
    EXPECT_EQ(run.err, "Usage: QVXConverter <input> <output>\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(m_scratch / "made"));
  }
}

TEST_F(ConverterRun, NoProgramPathStillGivesUsage) {
  RunResult run = RunConverter(m_scratch.Path(), {}, Environment(), false);
  EXPECT_EQ(run.code, 7);
  // The two spaces are intended: the program name between "Usage: " and " <input>" is empty here.
  EXPECT_EQ(run.err, "Usage:  <input> <output>\n");
}

TEST_F(ConverterRun, StartupFailuresGiveTheirCodeAndMessage) {
  struct Case {
    // One NAME=value entry, added to the environment of that run alone.
    const char* control;
    int code;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {"KQ_MFC_FAIL=init", 200, "", "Fatal Error: MFC initialization failed\n"},
      {"KQ_MFC_FAIL=window", 99, "", "failed to create the window\n"},
      {"KQ_MFC_FAIL=class", 99, "", "failed to create the window\n"},
      {"KQ_VIEWER_FAIL=application", 1, "", "Fatal Error: Could not start Orvane\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    RunResult run = Run({"part.stl", "web/index.html"}, {c.control});
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    // Checks the page alone; whether the folder "web" was already made at that point is left open.
    EXPECT_FALSE(fs::exists(m_scratch / "web" / "index.html"));
  }
}

TEST_F(ConverterRun, ViewerResultBecomesTheExitCode) {
  // Results outside 0..255 must not wrap to a code that reads as success.
  const std::pair<const char*, int> cases[] = {{"0", 0}, {"3", 3}, {"42", 42}, {"255", 255}, {"256", 255}, {"-1", 255}};
  // The row 256 is the telling one: an exit status keeps the low 8 bits, so 256 unclamped would
  // arrive as 0. The row -1 would arrive as 255 even without clamping.
  for (const auto& [answer, code] : cases) {
    SCOPED_TRACE(answer);
    RunResult run = Run({"part.stl", "index.html"}, {std::string("KQ_VIEWER_SAVE_RESULT=") + answer});
    EXPECT_EQ(run.code, code);
    // Ties the code to the viewer's answer. The code alone is not enough, since 3, for instance,
    // is also what a missing model gives.
    EXPECT_NE(run.log.find(std::string("answering ") + answer), std::string::npos) << run.log;
  }
}

TEST_F(ConverterRun, ConvertsAModelIntoAMissingFolderWithItsAncestors) {
  RunResult run = Run({"part.stl", "a/b/c/index.html"});
  // Stops here on failure, because the checks below read a page that would not exist; the streams
  // and the log are printed to show why.
  ASSERT_EQ(run.code, 0) << run.out << run.err << run.log;
  std::string page = ReadFile(m_scratch / "a/b/c/index.html");
  EXPECT_NE(page.find("<h1>part.stl</h1>"), std::string::npos) << page;
  // The fixture's model: "solid part" and its newline are 11 bytes, "endsolid part" and its
  // newline 14, together 25.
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
  // A regular file in the path makes folder creation fail for every user, root included, which a
  // folder without write permission would not.
  WriteFile(m_scratch / "blocker", "a file where a folder should go");
  RunResult run = Run({"part.stl", "blocker/sub/index.html"});
  // The same code as a failed MFC initialization, so the message is what tells the two apart.
  EXPECT_EQ(run.code, 200);
  EXPECT_NE(run.err.find("Fatal Error: could not create the output folder"), std::string::npos) << run.err;
}

TEST_F(ConverterRun, RenderingOptionComesFromTheViewerStore) {
  // Must be written before the run, at the path that Environment passes on. Without this file the
  // log says "off", as the missing-folder test expects, so "on" can come only from here.
  WriteFile(m_scratch / "settings.ini", "# viewer settings\nenableSWRender = on\n");
  RunResult run = Run({"part.stl", "index.html"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.log.find("software rendering on"), std::string::npos) << run.log;
}

// A failed conversion says why on standard error, naming the file, as well as in the log.
TEST_F(ConverterRun, ViewerFailuresGiveTheirCodeAndReason) {
  fs::create_directories(m_scratch / "folder.stl");
  // A folder under the output's name makes opening the page fail with the system's own "Is a
  // directory" text, which the exact comparison below includes.
  fs::create_directories(m_scratch / "taken.html");
  const struct {
    std::string input, output;
    int code;
    std::string err;
  } cases[] = {
      {"absent.stl", "index.html", 3, "SaveForWeb: absent.stl: model not found\n"},
      {"folder.stl", "index.html", 4, "SaveForWeb: folder.stl: model is not a file\n"},
      {"part.stl", "taken.html", 5, "SaveForWeb: taken.html: page cannot be written: Is a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    RunResult run = Run({c.input, c.output});
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(m_scratch / "index.html"));
  }
}

// An output that is the input, spelled otherwise or through a link, leaves the input as it was:
// the viewer refuses its own model, the converter an archive that it unpacked.
TEST_F(ConverterRun, OutputThatIsTheInputIsRefusedAndTheInputKept) {
  ASSERT_TRUE(WriteZip(m_scratch / "model.zip", {{"model", kModelText}}));
  // Both inputs are read before the first run and compared after each one, so damage is reported
  // from the case that caused it onwards.
  const std::string zipBytes = ReadFile(m_scratch / "model.zip");
  const std::string stlBytes = ReadFile(m_scratch / "part.stl");
  // A relative link target is resolved from the link's own folder, so this leads to the scratch
  // folder's part.stl.
  fs::create_symlink("part.stl", m_scratch / "link.html");
  const struct {
    const char* input;
    const char* output;
    const char* err;
  } cases[] = {
      {"part.stl", "./part.stl", "SaveForWeb: ./part.stl: the output is the model file itself; nothing written\n"},
      {"part.stl", "link.html", "SaveForWeb: link.html: the output is the model file itself; nothing written\n"},
      {"model.zip", "./model.zip", "Fatal Error: the output ./model.zip is the input archive itself; nothing is written\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    RunResult run = Run({c.input, c.output});
    EXPECT_EQ(run.code, 8);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(ReadFile(m_scratch / "part.stl"), stlBytes);
    EXPECT_EQ(ReadFile(m_scratch / "model.zip"), zipBytes);
    // For the archive case this shows that the refusal leaves no extraction folder either.
    EXPECT_FALSE(fs::exists(m_scratch / "modelDir"));
  }
}

TEST_F(ConverterRun, NonAsciiNamesSurviveTheWideEntry) {
  // The same literal serves as file name, argument and expected heading, so a character lost or
  // altered on the way through fails the run or the search.
  WriteFile(m_scratch / "pièce.stl", "solid\n");
  RunResult run = Run({"pièce.stl", "sortie/index.html"});
  ASSERT_EQ(run.code, 0) << run.log;
  EXPECT_NE(ReadFile(m_scratch / "sortie/index.html").find("<h1>pièce.stl</h1>"), std::string::npos);
}

// Adds nothing to the fixture; it gives the archive tests a suite name of their own, for
// filtering.
class ConverterZipRun : public ConverterRun {};

TEST_F(ConverterZipRun, UpperCaseZipIsUnpackedAndItsFolderRemoved) {
  ASSERT_TRUE(WriteZip(m_scratch / "bracket.ZIP", {{"parts/bracket", "solid bracket\n"}, {"notes.txt", "n"}}));
  RunResult run = Run({"bracket.ZIP", "out/index.html"});
  ASSERT_EQ(run.code, 0) << run.log;
  // The folder is the archive's name without its extension plus "Dir", and the entry keeps its
  // subfolder. The entry named like the archive becomes the model, not notes.txt.
  EXPECT_NE(run.log.find("model 'bracketDir/parts/bracket'"), std::string::npos) << run.log;
  // "solid bracket" and a newline make 14 bytes, while notes.txt has 1, so the size also shows
  // which entry was converted.
  EXPECT_NE(ReadFile(m_scratch / "out/index.html").find("14 bytes"), std::string::npos);
  EXPECT_FALSE(fs::exists(m_scratch / "bracketDir"));
}

TEST_F(ConverterZipRun, OtherSpellingsArePassedThrough) {
  // Both files are real archives, so the name alone decides: the viewer receives the archive
  // itself as the model and nothing is unpacked.
  for (const char* name : {"bracket.Zip", "bracket.zip.bak"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteZip(m_scratch / name, {{"bracket", "solid\n"}}));
    RunResult run = Run({name, "index.html"});
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.log.find(std::string("model '") + name + "'"), std::string::npos) << run.log;
    EXPECT_FALSE(fs::exists(m_scratch / "bracketDir"));
  }
}

// An archive whose model entry cannot be read whole and unchanged hands nothing on: the run
// fails as when no entry qualifies, and says which entry failed and why.
TEST_F(ConverterZipRun, BrokenModelEntriesFailWithTheirReason) {
  for (const BrokenArchive& broken : BrokenModelArchives()) {
    SCOPED_TRACE(broken.what);
    RawZip zip;
    zip.Add(broken.model);
    ASSERT_TRUE(zip.Write(m_scratch / "model.zip"));
    RunResult run = Run({"model.zip", "web/index.html"});
    // The run does not stop at the failed entry: the viewer is still called, with an empty model
    // name, and this is its code. Hence the three messages and the log line checked below.
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(std::string("QVXConverter: model.zip: entry \"model\" cannot be unpacked: ") + broken.reason),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("QVXConverter: model.zip: no entry became the model"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("SaveForWeb: web/index.html: no model given\n"), std::string::npos) << run.err;
    EXPECT_NE(run.log.find("model '', output 'web/index.html'"), std::string::npos) << run.log;
    EXPECT_FALSE(fs::exists(m_scratch / "web/index.html"));
    EXPECT_FALSE(fs::exists(m_scratch / "modelDir"));
  }
}

// Ctrl-C or a request to terminate in the middle of a large extraction: the converter removes
// the folder it unpacked into, writes no output and ends by the signal.
TEST_F(ConverterZipRun, SignalDuringAnExtractionLeavesNoFolderBehind) {
  std::vector<ZipEntry> entries;
  // Many tiny entries keep the extraction busy long enough to be interrupted. The entry that would
  // become the model comes last.
  for (int i = 0; i < 40000; ++i) entries.push_back({"parts/p" + std::to_string(i), "x"});
  entries.push_back({"big", "solid\n"});
  ASSERT_TRUE(WriteZip(m_scratch / "big.zip", entries));
  const fs::path parts = m_scratch / "bigDir/parts";
  // Both rounds use the same folder. Entries left by the first would satisfy the wait of the
  // second at once, before its own extraction had begun.
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    BackgroundConverter run(m_scratch.Path(), {"big.zip", "index.html"}, Environment());
    // Under way once some entries are out.
    auto unpacked = [&] {
      // The folder does not exist at first; with an error code the iterator then gives a count of
      // 0 instead of throwing. Counting stops at 10, which keeps each poll short and lets the
      // check below ask for exactly 10.
      std::error_code error;
      std::size_t count = 0;
      for (fs::directory_iterator it(parts, error), end; !error && it != end && count < 10; it.increment(error)) ++count;
      return count;
    };
    // Gives up after 30000 sleeps of 1 ms, at least 30 seconds.
    for (int wait = 0; wait < 30000 && unpacked() < 10; ++wait) ::usleep(1000);
    ASSERT_EQ(unpacked(), 10u);
    ASSERT_EQ(::kill(run.Pid(), signal), 0);
    const int status = run.Wait();
    // Ending by the signal differs from exiting with a code: a converter that cleaned up and then
    // called exit(130) on SIGINT would fail here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
    EXPECT_FALSE(fs::exists(m_scratch / "bigDir"));
    EXPECT_FALSE(fs::exists(m_scratch / "index.html"));
  }
}

TEST_F(ConverterZipRun, HostileArchiveWritesNothingOutsideAndEndsWithTheViewerCode) {
  const fs::path outside = m_scratch / "outside";
  fs::create_directories(outside);
  // Taken from evilDir, "../outside/x" and "a/../../outside/y" both lead to the sibling folder
  // "outside", and the absolute name points there directly. The fourth name, 300 characters, is
  // longer than the 255 bytes that common Linux file systems allow.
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
  // The exact listing proves that neither bracket nor notes.txt was left beside the page.
  EXPECT_EQ(ListTree(m_scratch / "bracketDir"), (std::vector<std::string>{"web", "web/index.html"}));
  for (const auto& entry : fs::directory_iterator(m_scratch.Path()))
    EXPECT_EQ(entry.path().filename().string().find("bracketDir-"), std::string::npos) << entry.path();
}

TEST(ConverterSample, BundledArchiveConvertsToAWebPage) {
  ScratchFolder scratch;
  // Works on a copy, so the extraction folder and the page land in the scratch folder and not
  // among the samples.
  fs::copy_file(fs::path(KQ_SAMPLES_DIR) / "bracket.zip", scratch / "bracket.zip");
  RunResult run = RunConverter(scratch.Path(), {"bracket.zip", "out/index.html"},
                               {"KQ_VIEWER_SETTINGS=" + (scratch / "none.ini").string()});
  ASSERT_EQ(run.code, 0) << run.log;
  std::string page = ReadFile(scratch / "out/index.html");
  EXPECT_NE(page.find("<title>bracket</title>"), std::string::npos) << page;
  // Bound to the bundled sample: replacing that archive's model means updating this number.
  EXPECT_NE(page.find("509 bytes"), std::string::npos) << page;
  EXPECT_FALSE(fs::exists(scratch / "bracketDir"));
}

}  // namespace
