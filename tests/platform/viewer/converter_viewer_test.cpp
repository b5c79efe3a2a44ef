// The viewer stand-ins that the converter calls: ZString, path resolution, the option store, the
// application object and the web export.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ConverterUtils.h"
#include "SaveForWeb.h"
#include "StringUtils.h"
#include "ZApplication.h"
#include "ZString.h"

namespace fs = std::filesystem;

namespace {

struct Scratch {
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "qvxviewer-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~Scratch() { fs::remove_all(path); }
  fs::path path;
};

TEST(ZStringText, ConstructionLengthsAndViews) {
  // The second argument is a length: 3 takes the first three characters, -1 takes the whole text,
  // and a length past the end, such as 99 below, is cut to the text.
  EXPECT_EQ(ZString(L"abcdef", 3).GetAsSTLWString(), L"abc");
  EXPECT_EQ(ZString(L"abc", -1).GetLength(), 3);
  // Narrow text is read as UTF-8: the two bytes C3 A9 become the one character U+00E9, and the
  // next line turns it back.
  EXPECT_EQ(ZString("h\xC3\xA9llo").GetAsSTLWString(), L"h\u00E9llo");
  EXPECT_EQ(ZString(L"h\u00E9").GetAsSTLString(), "h\xC3\xA9");
  // The view ends before the literal does, so the length must come from the view and not from a
  // terminator.
  EXPECT_EQ(ZString(std::string_view("xyz", 2)).GetAsSTLWString(), L"xy");
  ZString whole(L"whole");
  EXPECT_EQ(ZString(whole, -1), whole);
  EXPECT_EQ(ZString(whole, 2).GetAsSTLWString(), L"wh");
  EXPECT_EQ(ZString(whole, 99), whole);
  // No text: null views, empty copies.
  ZString empty(static_cast<const wchar_t*>(nullptr));
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.GetAsWChar_T(), nullptr);
  EXPECT_EQ(empty.GetAsChar(), nullptr);
  // Empty text gives a null pointer too, not a pointer to an empty string. A caller that hands the
  // view to a C string function has to check it first.
  EXPECT_EQ(ZString(L"").GetAsWChar_T(), nullptr);
  EXPECT_STREQ(whole.GetAsWChar_T(), L"whole");
  EXPECT_STREQ(whole.GetAsChar(), "whole");
}

TEST(ZStringText, SearchCaseAndFileNames) {
  ZString text(L"ZelmoImportStep");
  EXPECT_EQ(text.Find(ZString(L"Import")), 5);
  EXPECT_EQ(text.Find(L'p', 8), 14);
  EXPECT_EQ(text.Find(ZString(L"none")), -1);
  EXPECT_EQ(text.GetAt(0), L'Z');
  // An index past the end gives the null character.
  EXPECT_EQ(text.GetAt(99), L'\0');
  // MakeLower changes the string in place, so a copy is lowered and the original stays for the
  // comparison.
  ZString lower(text);
  lower.MakeLower();
  EXPECT_EQ(lower.GetAsSTLWString(), L"zelmoimportstep");
  EXPECT_EQ(lower.CompareNoCase(text, false), 0);
  // The last argument chooses how digits compare. With false they go character by character, and 1
  // sorts before 9. With true they count as numbers, and 10 comes after 9.
  EXPECT_LT(ZString(L"file10").CompareNoCase(ZString(L"FILE9"), false), 0);
  EXPECT_GT(ZString(L"file10").CompareNoCase(ZString(L"FILE9"), true), 0);
  EXPECT_EQ((ZString(L"a") + ZString(L"b")).GetAsSTLWString(), L"ab");
  EXPECT_EQ(ZString(L"C:\\bin\\QVXConverter").GetFileName(L'\\').GetAsSTLWString(), L"QVXConverter");
  // A forward slash separates as well, although the backslash was asked for. Without a separator
  // the whole text is the file name.
  EXPECT_EQ(ZString(L"/usr/bin/QVXConverter").GetFileName(L'\\').GetAsSTLWString(), L"QVXConverter");
  EXPECT_EQ(ZString(L"QVXConverter").GetFileName(L'\\').GetAsSTLWString(), L"QVXConverter");
  ZString loaded(L"kept");
  // A failed load returns false and leaves the text that was there.
  EXPECT_FALSE(loaded.LoadStringW(0xFFFFFFFFu, nullptr));
  EXPECT_EQ(loaded.GetAsSTLWString(), L"kept");
}

TEST(ViewerPaths, RealpathResolvesPathsThatDoNotExistYet) {
  Scratch scratch;
  fs::create_directories(scratch.path / "real");
  fs::create_directory_symlink(scratch.path / "real", scratch.path / "link");
  // The temporary folder may itself be reached through a link, so expected paths are built on its
  // canonical form.
  fs::path base = fs::canonical(scratch.path);
  auto resolve = [](const fs::path& p) { return fs::path(StringUtils::realpath(p.wstring())); };
  // The link resolves to real, the absent folder new is cancelled by the two dots, and file.html
  // remains under real. Neither new nor file.html has to exist.
  EXPECT_EQ(resolve(scratch.path / "link/new/../file.html"), base / "real/file.html");
  EXPECT_EQ(resolve(scratch.path / "absent/./a/b"), base / "absent/a/b");
  // An empty path stays empty; it does not become the working directory.
  EXPECT_EQ(StringUtils::realpath(L""), L"");
  // A relative path resolves against the working directory, which the whole process shares. It is
  // put back before the scratch folder, then no longer in use, is removed.
  fs::path previous = fs::current_path();
  fs::current_path(scratch.path);
  EXPECT_EQ(resolve("rel/x"), base / "rel/x");
  fs::current_path(previous);
}

TEST(ViewerOptions, StoreFileDecidesTheOption) {
  Scratch scratch;
  fs::path store = scratch.path / "settings.ini";
  setenv("KQ_VIEWER_SETTINGS", store.c_str(), 1);
  EXPECT_FALSE(ConverterUtils::IsOptionEnabled("enableSWRender"));  // no store
  // The key must match whole, letter case in the value does not matter, text after # is ignored,
  // and of two lines for one key the later one decides.
  const std::pair<const char*, bool> cases[] = {
      {"enableSWRender = on\n", true},     {"enableSWRender=TRUE # comment\n", true},
      {"enableSWRender = 0\n", false},      {"enableSWRender = on\nenableSWRender = off\n", false},
      {"enableSWRenderX = on\n", false},    {"# enableSWRender = on\n", false},
  };
  for (const auto& [text, enabled] : cases) {
    // The file is truncated, written and closed within this statement. The differing results show
    // that the option is read from the store at each call, not kept from the first.
    std::ofstream(store) << text;
    EXPECT_EQ(ConverterUtils::IsOptionEnabled("enableSWRender"), enabled) << text;
  }
  unsetenv("KQ_VIEWER_SETTINGS");
}

TEST(ViewerApplication, ExistsOnceTheMainFrameIsMade) {
  // The frame lives until the process ends: only a process in which no test made it yet can
  // show its absence (ctest runs each test in one of its own).
  if (ZApplication::GetMainFrameImpl_Mod(false) != nullptr) GTEST_SKIP() << "an earlier test made the main frame";
  EXPECT_EQ(ZApplication::GetApplication(), nullptr);
  // With true the frame is made if there is none; with false, as above, the call only asks for it.
  ZMainFrame* frame = ZApplication::GetMainFrameImpl_Mod(true);
  ASSERT_NE(frame, nullptr);
  ZApplication* application = ZApplication::GetApplication();
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(application->GetMainFrame(), frame);
  // The variable makes GetApplication give null although the frame exists, so that callers can be
  // tested for a missing application.
  setenv("KQ_VIEWER_FAIL", "application", 1);
  EXPECT_EQ(ZApplication::GetApplication(), nullptr);
  unsetenv("KQ_VIEWER_FAIL");
}

TEST(ViewerWebExport, WritesAPageOrReportsWhyNot) {
  Scratch scratch;
  // Without the main frame, GetApplication would return null.
  ZApplication::GetMainFrameImpl_Mod(true);
  ZApplication* application = ZApplication::GetApplication();
  // An invented handle that is only required not to be null. A null window is refused with 6 near
  // the end of this test.
  HWND window = reinterpret_cast<HWND>(0x1000);
  // The name holds characters that HTML reserves, so the page must escape them. The content is six
  // bytes, the size that the page reports.
  std::ofstream(scratch.path / "a<b>.stl") << "solid\n";
  // A folder with a model's extension, to show that the name alone does not make it a model.
  fs::create_directories(scratch.path / "folder.stl");
  auto save = [&](const fs::path& model, const fs::path& page, std::ostringstream* log = nullptr) {
    return SaveForWeb(ZString(model.wstring()), ZString(page.wstring()), window, application, false, log, false);
  };
  std::ostringstream log;
  EXPECT_EQ(save(scratch.path / "a<b>.stl", scratch.path / "index.html", &log), 0);
  std::ifstream in(scratch.path / "index.html");
  std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(page.find("<h1>a&lt;b&gt;.stl</h1>"), std::string::npos) << page;
  EXPECT_NE(page.find("6 bytes"), std::string::npos);
  EXPECT_NE(log.str().find("SaveForWeb: wrote page"), std::string::npos) << log.str();

  // Each failure names its file on standard error, in one line.
  const struct {
    fs::path model, page;
    // A separate code for each cause: 2 no model given, 3 not found, 4 not a file, 5 page not
    // writable.
    int result;
    // The whole expected output. The first row names the page, as there is no model path to name.
    std::string err;
  } failures[] = {
      {"", scratch.path / "x.html", 2, "SaveForWeb: " + (scratch.path / "x.html").string() + ": no model given\n"},
      {scratch.path / "absent.stl", scratch.path / "x.html", 3,
       "SaveForWeb: " + (scratch.path / "absent.stl").string() + ": model not found\n"},
      {scratch.path / "folder.stl", scratch.path / "x.html", 4,
       "SaveForWeb: " + (scratch.path / "folder.stl").string() + ": model is not a file\n"},
      {scratch.path / "a<b>.stl", scratch.path / "no/such/folder/x.html", 5,
       "SaveForWeb: " + (scratch.path / "no/such/folder/x.html").string() +
           ": page cannot be written: No such file or directory\n"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.err);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(save(f.model, f.page), f.result);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), f.err);
  }
  EXPECT_EQ(SaveForWeb(ZString(L"m"), ZString(L"o"), nullptr, application, false, nullptr, false), 6);
  // None of the failures above left a page behind.
  EXPECT_FALSE(fs::exists(scratch.path / "x.html"));
  // The variable forces the result, and no page is written even though the model and the page path
  // would do.
  setenv("KQ_VIEWER_SAVE_RESULT", "17", 1);
  EXPECT_EQ(save(scratch.path / "a<b>.stl", scratch.path / "x.html"), 17);
  unsetenv("KQ_VIEWER_SAVE_RESULT");
  EXPECT_FALSE(fs::exists(scratch.path / "x.html"));
}

// An output that is the model file, however it is spelled or linked, is refused before anything
// is written: the model stays as it was.
TEST(ViewerWebExport, RefusesAnOutputThatIsTheModel) {
  Scratch scratch;
  ZApplication::GetMainFrameImpl_Mod(true);
  ZApplication* application = ZApplication::GetApplication();
  const std::string bytes = "solid keep\nendsolid keep\n";
  // The folder has to exist for sub/../keep.stl to be followed by the file system.
  fs::create_directories(scratch.path / "sub");
  const fs::path model = scratch.path / "keep.stl";
  std::ofstream(model, std::ios::binary) << bytes;
  fs::create_symlink(model, scratch.path / "link.html");
  // A hard link shares no path with the model and is not a link to resolve. Comparing names cannot
  // find it out; only the identity of the file can.
  fs::create_hard_link(model, scratch.path / "hard.html");
  for (const fs::path& page : {model, scratch.path / "sub/../keep.stl", scratch.path / "./keep.stl",
                               scratch.path / "link.html", scratch.path / "hard.html"}) {
    SCOPED_TRACE(page);
    std::ostringstream log;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SaveForWeb(ZString(model.wstring()), ZString(page.wstring()), reinterpret_cast<HWND>(0x1000),
                         application, false, &log, false),
              8);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("the output is the model file itself"),
              std::string::npos);
    EXPECT_NE(log.str().find("nothing written"), std::string::npos) << log.str();
    // Read again after each spelling, so a page written over the model would fail at the spelling
    // that let it through.
    std::ifstream in(model, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), bytes);
  }
}

}  // namespace
