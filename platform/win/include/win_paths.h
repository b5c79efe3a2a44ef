// Path helpers of the C runtime and the narrow module lookup, on POSIX.
// Both '\' and '/' count as separators on input, as on Windows; the paths made here use '/'.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "win_text.h"
#include "windows.h"

#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

#ifndef ERROR_INVALID_NAME
#define ERROR_INVALID_NAME 123u
#endif

namespace win::detail {

inline bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

inline bool CopyPart(const std::wstring& part, wchar_t* out, size_t room) {
  if (out == nullptr) return room == 0;
  if (part.size() >= room) return false;
  std::wmemcpy(out, part.data(), part.size());
  out[part.size()] = L'\0';
  return true;
}

}  // namespace win::detail

// A loaded module by its narrow base file name; see GetModuleHandleW.
inline HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (moduleName == nullptr) return GetModuleHandleW(nullptr);
  std::wstring wide = win::Utf8ToWide(moduleName);
  return GetModuleHandleW(wide.c_str());
}

// Absolute form of a path with "." and ".." resolved and separators made single; the path need
// not exist. Null when the result, with its terminator, does not fit into maxLength characters
// (errno ERANGE), or when the path is empty or the current folder cannot be read (errno EINVAL).
inline wchar_t* _wfullpath(wchar_t* absPath, const wchar_t* relPath, size_t maxLength) {
  using win::detail::IsSeparator;
  if (absPath == nullptr || relPath == nullptr || relPath[0] == L'\0') {
    errno = EINVAL;
    return nullptr;
  }
  std::wstring input(relPath);
  if (!IsSeparator(input[0])) {
    std::vector<char> cwd(4096);
    if (getcwd(cwd.data(), cwd.size()) == nullptr) {
      errno = EINVAL;
      return nullptr;
    }
    input = win::Utf8ToWide(cwd.data()) + L"/" + input;
  }
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = start;
    while (end < input.size() && !IsSeparator(input[end])) ++end;
    std::wstring part = input.substr(start, end - start);
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::wstring out;
  for (const std::wstring& part : parts) out += L"/" + part;
  if (out.empty() || IsSeparator(input.back())) out += L"/";
  if (out.size() >= maxLength) {
    errno = ERANGE;
    return nullptr;
  }
  std::wmemcpy(absPath, out.data(), out.size());
  absPath[out.size()] = L'\0';
  return absPath;
}

// Splits a path into drive ("X:"), folder (with its trailing separator), name and extension
// (with its dot). Every part must fit its buffer; otherwise all given buffers are emptied and
// ERANGE returned, or EINVAL for a null path. A null buffer with room 0 skips its part.
inline int _wsplitpath_s(const wchar_t* path, wchar_t* drive, size_t driveRoom, wchar_t* dir,
                         size_t dirRoom, wchar_t* name, size_t nameRoom, wchar_t* ext,
                         size_t extRoom) {
  using win::detail::CopyPart;
  using win::detail::IsSeparator;
  auto clear = [&] {
    if (drive != nullptr && driveRoom > 0) drive[0] = L'\0';
    if (dir != nullptr && dirRoom > 0) dir[0] = L'\0';
    if (name != nullptr && nameRoom > 0) name[0] = L'\0';
    if (ext != nullptr && extRoom > 0) ext[0] = L'\0';
  };
  if (path == nullptr) {
    clear();
    return EINVAL;
  }
  std::wstring rest(path);
  std::wstring drivePart;
  if (rest.size() >= 2 && rest[1] == L':') {
    drivePart = rest.substr(0, 2);
    rest.erase(0, 2);
  }
  size_t lastSep = std::wstring::npos;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (IsSeparator(rest[i])) lastSep = i;
  }
  std::wstring dirPart = lastSep == std::wstring::npos ? std::wstring() : rest.substr(0, lastSep + 1);
  std::wstring file = lastSep == std::wstring::npos ? rest : rest.substr(lastSep + 1);
  size_t dot = file.rfind(L'.');
  std::wstring namePart = dot == std::wstring::npos ? file : file.substr(0, dot);
  std::wstring extPart = dot == std::wstring::npos ? std::wstring() : file.substr(dot);
  if (!CopyPart(drivePart, drive, driveRoom) || !CopyPart(dirPart, dir, dirRoom) ||
      !CopyPart(namePart, name, nameRoom) || !CopyPart(extPart, ext, extRoom)) {
    clear();
    return ERANGE;
  }
  return 0;
}
