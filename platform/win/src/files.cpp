// File search and attributes.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"
#include "win_text.h"

namespace {

// The object behind a search handle. The names are listed once, when the search starts, and next
// is the index of the first name not yet tried; FindClose deletes it.
struct FindState {
  std::string folder;
  std::vector<std::string> names;
  size_t next = 0;
};

// Windows wildcard match, without regard to case; "*.*" matches every name, a trailing ".*"
// also matches names without a dot.
bool Matches(const std::wstring& pattern, const std::wstring& name) {
  if (pattern == L"*" || pattern == L"*.*") return true;
  std::wstring p = pattern;
  // The pattern "readme.*" is cut to "readme" when the name holds no dot, so it matches the plain
  // name "readme".
  if (p.size() >= 2 && p.compare(p.size() - 2, 2, L".*") == 0 && name.find(L'.') == std::wstring::npos) {
    p.resize(p.size() - 2);
  }
  size_t pi = 0, ni = 0, star = std::wstring::npos, mark = 0;
  while (ni < name.size()) {
    if (pi < p.size() && (p[pi] == L'?' || std::towlower(p[pi]) == std::towlower(name[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == L'*') {
      // Remembers the star and lets it cover nothing at first. On a later mismatch the star takes
      // one more character and matching resumes behind it. With "*ab" and "aab", 'b' fails against
      // the second 'a', so mark moves to 1 and "ab" then matches.
      star = pi++;
      mark = ni;
    } else if (star != std::wstring::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == L'*') ++pi;
  return pi == p.size();
}

// A directory gets its flag alone, never the read-only one. For other entries the owner's write
// bit decides: mode 0444 gives archive plus read-only.
DWORD AttributesOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
  if ((st.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

// Reports the next usable name and moves past those it has to skip. The index advances before the
// checks, so a skipped name is not tried again, and data is written only on success.
bool Fill(FindState& state, LPWIN32_FIND_DATAW data) {
  while (state.next < state.names.size()) {
    const std::string& name = state.names[state.next++];
    std::wstring wide = win::Utf8ToWide(name);
    if (wide.size() >= MAX_PATH) continue;  // cannot be reported in the record
    struct stat st {};
    std::string full = state.folder.empty() ? name : state.folder + "/" + name;
    // lstat describes a symbolic link itself, so a link to a folder is not reported as a directory
    // here, while GetFileAttributesW follows links. An entry that has vanished since the listing
    // is skipped.
    if (lstat(full.c_str(), &st) != 0) continue;
    *data = WIN32_FIND_DATAW{};
    data->dwFileAttributes = AttributesOf(st);
    // The size is split into two 32-bit halves: 5 GiB gives high 1 and low 0x40000000.
    data->nFileSizeHigh = static_cast<DWORD>(static_cast<unsigned long long>(st.st_size) >> 32);
    data->nFileSizeLow = static_cast<DWORD>(st.st_size);
    std::copy(wide.begin(), wide.end(), data->cFileName);
    data->cFileName[wide.size()] = L'\0';
    return true;
  }
  return false;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData) {
  if (fileName == nullptr || findData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::wstring query(fileName);
  size_t cut = query.find_last_of(L"/\\");
  std::wstring folder = cut == std::wstring::npos ? L"." : query.substr(0, cut == 0 ? 1 : cut);
  std::wstring pattern = cut == std::wstring::npos ? query : query.substr(cut + 1);
  auto state = std::make_unique<FindState>();
  state->folder = win::WideToUtf8(folder);
  DIR* dir = opendir(state->folder.c_str());
  if (dir == nullptr) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (Matches(pattern, win::Utf8ToWide(name))) state->names.push_back(name);
  }
  closedir(dir);
  // readdir promises no order; sorting the UTF-8 names by their bytes makes results repeatable.
  std::sort(state->names.begin(), state->names.end());
  if (!Fill(*state, findData)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Ownership passes to the caller, who must give the handle to FindClose. On the failing returns
  // above, the unique_ptr frees the state.
  return state.release();
}

BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData) {
  if (findFile == nullptr || findFile == INVALID_HANDLE_VALUE || findData == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!Fill(*static_cast<FindState*>(findFile), findData)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE findFile) {
  if (findFile == nullptr || findFile == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete static_cast<FindState*>(findFile);
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat st {};
  // Every failure of stat, whatever its cause, is reported as file not found.
  if (stat(win::WideToUtf8(fileName).c_str(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(st);
}
