// Archive extraction in-process: which inputs unpack, where entries go, which entry becomes the
// model, how failures end the loop, and what hostile archives cannot do.
#include <gtest/gtest.h>

#include "ConversionLog.h"
#include "ExtractedArchive.h"
#include "Interruption.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// Fixture for the extraction tests: every test works in its own scratch folder, with the archive
// at in/model.zip, and expects the entries in in/modelDir, the archive's name without its
// extension plus "Dir". An ExtractedArchive owns the folder it unpacks into and removes it when
// destroyed, so tests that look at the disk afterwards keep the object in an inner block.
class Extraction : public ::testing::Test {
 protected:
  fs::path Input() const { return m_scratch / "in" / "model.zip"; }
  fs::path Folder() const { return m_scratch / "in" / "modelDir"; }
  // ASSERT_TRUE in a helper returns from the helper only: after a failed write the test itself
  // goes on and fails at its next checks. An archive already at Input() is replaced, so loops may
  // call this again.
  void MakeArchive(const std::vector<ZipEntry>& entries) { ASSERT_TRUE(WriteZip(Input(), entries)); }
  // The result is one of three things: the input path unchanged if nothing was unpacked, the path
  // of the model entry, or an empty string if entries were unpacked but none counts as the model.
  std::string Prepare(ExtractedArchive& archive, const fs::path& input) {
    return archive.PrepareInput(input.wstring()).GetAsSTLString();
  }

  void SetUp() override { fs::create_directories(m_scratch / "in"); }

  ScratchFolder m_scratch;
};

TEST_F(Extraction, OnlyExactZipSpellingsOfOpenArchivesUnpack) {
  ASSERT_TRUE(WriteZip(m_scratch / "in/model.ZIP", {{"model", "m"}}));
  ASSERT_TRUE(WriteZip(m_scratch / "in/model.Zip", {{"model", "m"}}));
  WriteFile(m_scratch / "in/plain.zip", "not an archive");
  {
    ExtractedArchive archive;
    EXPECT_EQ(Prepare(archive, m_scratch / "in/model.ZIP"), (Folder() / "model").string());
    EXPECT_EQ(ReadFile(Folder() / "model"), "m");
  }
  // The archive object is gone by here and must have taken its folder along. The loop below relies
  // on that too, as it expects no folder from inputs that are not unpacked.
  EXPECT_FALSE(fs::exists(Folder()));
  // Each name fails for its own reason: model.Zip is a real archive with a mixed-case extension,
  // plain.zip has the right extension but no archive inside, absent.zip does not exist, and
  // model.txt has another extension.
  for (const char* name : {"model.Zip", "plain.zip", "absent.zip", "model.txt"}) {
    SCOPED_TRACE(name);
    ExtractedArchive archive;
    EXPECT_EQ(Prepare(archive, m_scratch / "in" / name), (m_scratch / "in" / name).string());
    EXPECT_FALSE(fs::exists(Folder()));
    EXPECT_FALSE(fs::exists(m_scratch / "in/plainDir"));
  }
}

TEST_F(Extraction, FolderEntryIsSkippedAndFileEntryMakesItsFolder) {
  MakeArchive({{"a/", ""}, {"a/b.x", "payload"}});
  ExtractedArchive archive;
  EXPECT_EQ(Prepare(archive, Input()), "");  // "b.x" is no part of the folder's path
  EXPECT_EQ(ReadFile(Folder() / "a/b.x"), "payload");
  EXPECT_EQ(ListTree(Folder()), (std::vector<std::string>{"a", "a/b.x"}));
}

// Length is that of the whole entry name, but only the part after the last slash decides whether
// it qualifies. Of "model" (5), "deeper/model" (12) and "x/in" (4) all qualify and the second
// wins; "long/folder/model.x" is longer than "modelDir" but does not qualify.
TEST_F(Extraction, ModelIsTheLongestEntryWhoseFileNameOccursInTheFolderPath) {
  // The folder is <scratch>/in/modelDir: "model", "in" and "modelDir" occur in it, "model.x" not.
  struct Case {
    std::vector<std::string> names;
    std::string model;
  };
  const Case cases[] = {
      {{"model"}, "model"},
      {{"sub/in"}, "sub/in"},
      {{"model.x"}, ""},
      {{"model", "deeper/model", "x/in"}, "deeper/model"},
      {{"ab/model", "cd/model"}, "ab/model"},  // equal lengths: the first stays
      {{"long/folder/model.x", "modelDir"}, "modelDir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    std::vector<ZipEntry> entries;
    for (const auto& name : c.names) entries.push_back({name, "data of " + name});
    MakeArchive(entries);
    // Declared inside the loop so that its folder is removed before the next case. A folder left
    // over would send the next extraction to a differently named one and break the path
    // comparison.
    ExtractedArchive archive;
    std::string model = Prepare(archive, Input());
    EXPECT_EQ(model, c.model.empty() ? "" : (Folder() / c.model).string());
    for (const auto& name : c.names) EXPECT_EQ(ReadFile(Folder() / name), "data of " + name);
  }
}

// Only an entry that was read whole and checked becomes the model. An encrypted entry or one of
// another method is not even opened; a damaged one keeps what was written. Either way the
// loop ends there, and the reason is told.
TEST_F(Extraction, EntriesThatDoNotUnpackWholeAndUnchangedAreNeverTheModel) {
  for (const BrokenArchive& broken : BrokenModelArchives()) {
    SCOPED_TRACE(broken.what);
    fs::remove_all(Folder());
    RawZip zip;
    zip.Add({"first", "1"});
    zip.Add(broken.model);
    zip.Add({"later", "3"});
    ASSERT_TRUE(zip.Write(Input()));
    {
      ExtractedArchive archive;
      EXPECT_EQ(Prepare(archive, Input()), "");
      std::vector<std::string> expected{"first"};
      if (broken.dataWritten) expected.push_back("model");
      EXPECT_EQ(ListTree(Folder()), expected);
      const std::vector<std::string> problems = archive.Problems();
      ASSERT_EQ(problems.size(), 2u);
      EXPECT_EQ(problems[0], std::string("entry \"model\" cannot be unpacked: ") + broken.reason +
                                 "; the entries after it are not unpacked");
      EXPECT_NE(problems[1].find("no entry became the model"), std::string::npos) << problems[1];
    }
    EXPECT_FALSE(fs::exists(Folder()));
  }
}

// A sound entry that was chosen stays the model when a later, longer one fails or cannot be
// written (here its folder's name is taken by a file).
TEST_F(Extraction, AnEarlierSoundModelStaysWhenALongerOneFails) {
  RawZip zip;
  zip.Add({"model", kModelText});
  zip.Add({"model/model", "cannot be written: model is a file"});
  zip.Add({"deeper/model", "x", 0, 1});  // encrypted
  ASSERT_TRUE(zip.Write(Input()));
  ExtractedArchive archive;
  EXPECT_EQ(Prepare(archive, Input()), (Folder() / "model").string());
  EXPECT_EQ(ReadFile(Folder() / "model"), kModelText);
  const std::vector<std::string> problems = archive.Problems();
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].rfind("entry \"model/model\" is skipped: its file cannot be made", 0), 0u) << problems[0];
  EXPECT_EQ(problems[1].rfind("entry \"deeper/model\" cannot be unpacked: it is encrypted", 0), 0u) << problems[1];
}

// Tools on Windows write '\' between folders: such an entry lands in its folder.
TEST_F(Extraction, BackslashesInNamesSeparateFolders) {
  MakeArchive({{"sub\\model", "m"}, {"a\\b\\c.txt", "c"}});
  ExtractedArchive archive;
  EXPECT_EQ(Prepare(archive, Input()), (Folder() / "sub/model").string());
  EXPECT_EQ(ListTree(Folder()), (std::vector<std::string>{"a", "a/b", "a/b/c.txt", "sub", "sub/model"}));
  EXPECT_EQ(ReadFile(Folder() / "sub/model"), "m");
}

// Entries that point into the same compressed bytes, all of them at one stretch or each inside
// the one before (as archives built to fill the disk do), are refused before anything is made.
TEST_F(Extraction, ArchivesWhoseEntriesShareTheirDataAreRefused) {
  const std::string zeros(1 << 20, '\0');
  const RawEntry kernel{"kernl", RawDeflate(zeros), 8, 0, Crc(zeros), static_cast<std::uint32_t>(zeros.size())};
  for (const bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "nested" : "shared");
    RawZip zip;
    if (nested) {
      // "outer" is stored and holds the whole local record of "kernl" as its data.
      const RawEntry outer{"outer", RawZip::LocalRecord(kernel)};
      const std::uint32_t at = zip.AddLocal(outer);
      zip.AddDirectory(outer, at);
      zip.AddDirectory(kernel, at + static_cast<std::uint32_t>(RawZip::LocalHeaderSize(outer)));
    } else {
      const std::uint32_t at = zip.AddLocal(kernel);
      for (const char* name : {"kernl", "model", "other"}) {
        RawEntry copy = kernel;
        copy.name = name;
        zip.AddDirectory(copy, at);
      }
    }
    ASSERT_TRUE(zip.Write(Input()));
    ExtractedArchive archive;
    EXPECT_EQ(Prepare(archive, Input()), "");
    EXPECT_FALSE(fs::exists(Folder()));
    const std::vector<std::string> problems = archive.Problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(nested ? "entries \"outer\" and \"kernl\" overlap" : "overlap"), std::string::npos)
        << problems[0];
  }
  // Entries of their own, side by side, unpack.
  RawZip zip;
  for (const char* name : {"kernl", "model"}) {
    RawEntry copy = kernel;
    copy.name = name;
    zip.Add(copy);
  }
  ASSERT_TRUE(zip.Write(Input()));
  ExtractedArchive archive;
  EXPECT_EQ(Prepare(archive, Input()), (Folder() / "model").string());
  EXPECT_EQ(fs::file_size(Folder() / "model"), zeros.size());
  EXPECT_TRUE(archive.Problems().empty());
}

// A signal that asks the run to stop ends the extraction at its next block: nothing is handed
// on, and the folder goes with the holder.
TEST_F(Extraction, InterruptionStopsTheExtraction) {
  MakeArchive({{"model", "m"}});
  {
    InterruptionGuard guard;
    ASSERT_EQ(::raise(SIGINT), 0);
    ASSERT_EQ(InterruptionSignal(), SIGINT);
    {
      ExtractedArchive archive;
      EXPECT_EQ(Prepare(archive, Input()), "");
      EXPECT_EQ(archive.Problems(), std::vector<std::string>{"the extraction was interrupted"});
      EXPECT_FALSE(fs::exists(Folder() / "model"));
    }
    EXPECT_FALSE(fs::exists(Folder()));
    ClearInterruption();
  }
  // The guard put the default action back; nothing is recorded any more.
  struct sigaction action {};
  ::sigaction(SIGINT, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL);
  EXPECT_FALSE(InterruptionRequested());
}

// A folder of the extraction folder's name that is there already (the user's, or a link) is
// left alone: the entries go into a fresh folder beside it, which is removed afterwards.
TEST_F(Extraction, ExistingFolderOrLinkIsLeftAloneAndAFreshFolderIsUsed) {
  const fs::path outside = m_scratch / "outside";
  fs::create_directories(outside);
  MakeArchive({{"model", "m"}});
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "link" : "folder");
    // Clears what the previous pass left. On a link, remove_all takes the link and not the folder
    // it points to.
    fs::remove_all(Folder());
    if (link) {
      fs::create_directory_symlink(outside, Folder());
    } else {
      WriteFile(Folder() / "kept.txt", "mine");
    }
    {
      ExtractedArchive archive;
      const fs::path model = Prepare(archive, Input());
      EXPECT_EQ(ReadFile(model), "m");
      EXPECT_EQ(model.filename(), "model");
      // The model's folder must be a sibling of the taken one: another name, the same parent, and
      // a real folder instead of a link.
      EXPECT_NE(model.parent_path(), Folder());
      EXPECT_EQ(model.parent_path().parent_path(), Folder().parent_path());
      EXPECT_FALSE(fs::is_symlink(model.parent_path()));
    }
    EXPECT_TRUE(fs::is_empty(outside));
    // The fresh folder's name is not fixed, so its removal is shown by listing what remains.
    // Directory order is unspecified, hence the sort.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_scratch / "in")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"model.zip", "modelDir"}));
    if (!link) EXPECT_EQ(ListTree(Folder()), (std::vector<std::string>{"kept.txt"}));
  }
  // After the last pass this is the link to `outside`, and only the link is removed.
  fs::remove(Folder());
}

TEST_F(Extraction, BareFileNameGivesAFolderBesideItInTheCurrentFolder) {
  MakeArchive({{"model", "m"}});
  // The current folder belongs to the whole process, so it is put back for later tests. The
  // archive is destroyed before that, while its relative path still leads to the same folder.
  fs::path previous = fs::current_path();
  fs::current_path(m_scratch / "in");
  {
    ExtractedArchive archive;
    EXPECT_EQ(Prepare(archive, "model.zip"), "modelDir/model");
    EXPECT_EQ(ReadFile(Folder() / "model"), "m");
  }
  fs::current_path(previous);
  EXPECT_FALSE(fs::exists(Folder()));
}

// Only a component that is exactly ".." counts as going up, so "a..b" and "b.." pass. "a/.." is
// refused although it would end in the folder itself, and a backslash separates components just as
// a slash does.
TEST(EntryNames, OnlyNamesThatStayInsideAreSafe) {
  for (const char* name : {"a", "a/b.x", "./a", "a..b", "..a/b", "a/b../c"}) EXPECT_TRUE(ExtractedArchive::IsSafeEntryName(name)) << name;
  for (const char* name : {"..", "../x", "/abs/x", "\\abs\\x", "a/../../x", "..\\x", "a\\..\\..\\x", "a/.."}) {
    EXPECT_FALSE(ExtractedArchive::IsSafeEntryName(name)) << name;
  }
  // The explicit length keeps the NUL and the "b" in the view; from the bare literal it would end
  // after "a".
  EXPECT_FALSE(ExtractedArchive::IsSafeEntryName(std::string_view("a\0b", 3)));
}

TEST_F(Extraction, HostileNamesWriteNothingOutsideTheFolder) {
  const fs::path outside = m_scratch / "outside";
  fs::create_directories(outside);
  // Bad names are skipped without ending the loop, which the last entry proves by still being
  // unpacked. The first name would lead to in/outside/x, which the listing of "in" below would
  // show; the third climbs from modelDir/a up to the scratch folder and would reach `outside`.
  MakeArchive({{"../outside/x", "1"},
               {(outside / "abs").string(), "2"},
               {"a/../../../outside/y", "3"},
               {"..\\outside\\z", "4"},
               {std::string(300, 'n'), "5"},
               {"nul_Xmodel", "6"},
               {"model", "good"}});
  // The length of 10 is needed, since the string would otherwise end at the NUL. Both names have
  // 10 bytes, so the offsets in the archive stay right.
  PatchBytes(Input(), "nul_Xmodel", std::string("nul_\0model", 10));
  ExtractedArchive archive;
  EXPECT_EQ(Prepare(archive, Input()), (Folder() / "model").string());
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_EQ(ListTree(Folder()), (std::vector<std::string>{"model"}));
  EXPECT_EQ(ListTree(m_scratch / "in"), (std::vector<std::string>{"model.zip", "modelDir", "modelDir/model"}));
}

TEST_F(Extraction, LinksInAnExistingFolderAreNotFollowed) {
  const fs::path outside = m_scratch / "outside";
  WriteFile(outside / "victim", "untouched");
  fs::create_directories(Folder());
  fs::create_directory_symlink(outside, Folder() / "dirlink");
  fs::create_symlink(outside / "victim", Folder() / "filelink");
  // The first two entries bear the names of the links: written into the existing folder, they
  // would create outside/new and overwrite the victim.
  MakeArchive({{"dirlink/new", "1"}, {"filelink", "2"}, {"model", "m"}});
  ExtractedArchive archive;
  EXPECT_EQ(ReadFile(Prepare(archive, Input())), "m");
  EXPECT_EQ(ReadFile(outside / "victim"), "untouched");
  EXPECT_EQ(ListTree(outside), (std::vector<std::string>{"victim"}));
}

TEST_F(Extraction, RemovalDoesNotFollowLinksOutOfTheFolder) {
  const fs::path outside = m_scratch / "outside";
  WriteFile(outside / "victim", "untouched");
  MakeArchive({{"model", "m"}});
  {
    ExtractedArchive archive;
    Prepare(archive, Input());
    // Planted after the extraction, so that only the removal in the destructor meets the link.
    fs::create_directory_symlink(outside, Folder() / "link");
  }
  EXPECT_FALSE(fs::exists(Folder()));
  EXPECT_EQ(ReadFile(outside / "victim"), "untouched");
}

// With a limit of 1 MiB (1048576 bytes), the 10 GiB claim is refused before a file appears. In the
// second case "a" takes 614400 bytes and "model" would bring the sum to 1228800, so only "a"
// remains. In both, the tiny "later" is not unpacked, because passing the limit ends the loop.
TEST_F(Extraction, ByteLimitStopsArchivesThatClaimOrInflateTooMuch) {
  constexpr std::uint64_t kLimit = 1 << 20;
  const std::string zeros(3 << 20, '\0');
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {"an entry claiming 10 GiB", {{"model", zeros, std::nullopt, 10ull << 30}, {"later", "x"}}, {}},
      {"entries adding up past the limit",
       {{"a", std::string(600 << 10, 'a')}, {"model", std::string(600 << 10, 'b')}, {"later", "x"}},
       {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeArchive(c.entries);
    ExtractedArchive archive(kLimit);
    Prepare(archive, Input());
    EXPECT_EQ(ListTree(Folder()), c.written);
    std::uintmax_t total = 0;
    for (const auto& name : ListTree(Folder())) total += fs::file_size(Folder() / name);
    EXPECT_LE(total, kLimit);
  }
}

TEST(ConversionLogFile, OpensForWritingButNotThroughALink) {
  ScratchFolder scratch;
  {
    ConversionLog log;
    OpenConversionLog(log, (scratch / "log").c_str());
    log.Stream() << "step\n";
    EXPECT_TRUE(log.Stream().good());
    log.Close();
    EXPECT_EQ(ReadFile(scratch / "log"), "step\n");
  }
  WriteFile(scratch / "victim", "untouched");
  fs::create_symlink(scratch / "victim", scratch / "link");
  ConversionLog log;
  OpenConversionLog(log, (scratch / "link").c_str());
  log.Stream() << "step\n";
  // Opening through the link must leave a stream that is not good, so the text written above goes
  // nowhere and the link's target keeps its content.
  EXPECT_FALSE(log.Stream().good());
  EXPECT_EQ(ReadFile(scratch / "victim"), "untouched");
}

}  // namespace
