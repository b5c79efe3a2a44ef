/*
 * Checks Win32 calls for files, modules and strings, along with the UTF-8 helpers, on a system
 * whose modules are .so files. The file tests share a temporary folder that is built before each
 * test and removed after it, and Find runs a whole search there and returns UTF-8 names. Error
 * codes are read right after the call that sets them, since a later call may replace them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ole_control.h"
#include "win_text.h"
#include "windows.h"

namespace fs = std::filesystem;

class FileSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Sub.dll is a folder despite its extension.
    dir_ = fs::temp_directory_path() / ("win_find_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "Sub.dll");
    for (const char* name : {"b.DLL", "a.dll", "c.txt", "noext"}) std::ofstream(dir_ / name) << "x";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> Find(const std::wstring& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    std::wstring query = win::Utf8ToWide(dir_.string()) + L"/" + pattern;
    HANDLE h = FindFirstFileW(query.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already filled in the first entry, so the name is taken before the next
    // one is asked for.
    do {
      names.push_back(win::WideToUtf8(data.cFileName));
    } while (FindNextFileW(h, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    FindClose(h);
    return names;
  }
  fs::path dir_;
};

TEST_F(FileSearch, WildcardsMatchWithoutCaseInSortedOrder) {
  // "*.*" also matches names without a dot. The order is by character code, so "Sub.dll" comes
  // before "a.dll".
  EXPECT_EQ(Find(L"*.*"), (std::vector<std::string>{".", "..", "Sub.dll", "a.dll", "b.DLL", "c.txt", "noext"}));
  EXPECT_EQ(Find(L"*.dll"), (std::vector<std::string>{"Sub.dll", "a.dll", "b.DLL"}));
  EXPECT_EQ(Find(L"?.txt"), (std::vector<std::string>{"c.txt"}));
  EXPECT_TRUE(Find(L"*.none").empty());
}

TEST_F(FileSearch, AttributesTellFoldersFromFiles) {
  EXPECT_EQ(GetFileAttributesW(win::Utf8ToWide((dir_ / "Sub.dll").string()).c_str()) & FILE_ATTRIBUTE_DIRECTORY,
            FILE_ATTRIBUTE_DIRECTORY);
  // INVALID_FILE_ATTRIBUTES has all bits set, so a missing file would fail this check too.
  EXPECT_EQ(GetFileAttributesW(win::Utf8ToWide((dir_ / "a.dll").string()).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(GetFileAttributesW(win::Utf8ToWide((dir_ / "missing").string()).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Modules, LookupByBaseNameIgnoresCaseAndTakesNoReference) {
  HMODULE oleaut = GetModuleHandleW(L"LIBOLEAUT.SO");
  ASSERT_NE(oleaut, nullptr);
  EXPECT_NE(GetProcAddress(oleaut, "SysAllocString"), nullptr);
  EXPECT_EQ(GetProcAddress(oleaut, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetModuleHandleW(L"nosuchmodule.so"), nullptr);

  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(oleaut, path, MAX_PATH);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(fs::path(win::WideToUtf8(path)).filename(), "liboleaut.so");
  wchar_t tiny[4];
  // On truncation the result equals the buffer size, and the last place holds the terminator.
  EXPECT_EQ(GetModuleFileNameW(oleaut, tiny, 4), 4u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(tiny[3], L'\0');
}

TEST(Modules, LoadingMissingLibraryFails) {
  EXPECT_EQ(LoadLibraryExW(L"no-such-module.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), nullptr);
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
}

TEST(Strings, BstrKeepsLengthAndCountsLiveStrings) {
  long before = OleStandInLiveStrings();
  BSTR s = SysAllocString(u"abc");
  // The explicit length keeps the null inside the string, giving 4 units.
  BSTR t = SysAllocStringLen(u"xy\0z", 4);
  EXPECT_EQ(SysStringLen(s), 3u);
  EXPECT_EQ(SysStringLen(t), 4u);
  EXPECT_EQ(OleStandInLiveStrings(), before + 2);
  SysFreeString(s);
  SysFreeString(t);
  SysFreeString(nullptr);
  EXPECT_EQ(OleStandInLiveStrings(), before);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

TEST(Text, Utf8RoundTripAndMalformedInput) {
  std::wstring wide = L"a\u00e9\U0001F600";
  EXPECT_EQ(win::Utf8ToWide(win::WideToUtf8(wide)), wide);
  // The sequence breaks off after two of its three bytes, and each of them becomes one U+FFFD.
  EXPECT_EQ(win::Utf8ToWide("\xE2\x82"), std::wstring(2, wchar_t(0xFFFD)));
}
