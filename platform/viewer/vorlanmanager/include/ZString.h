// The viewer's string class. Text is held wide (wchar_t, UTF-32 here); narrow text in and out is
// UTF-8, the file-system code page on this platform. An empty ZString holds no text: its wide and
// narrow views are null, as the viewer's callers expect.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "windows.h"

#define VORLANMANAGER_API __attribute__((visibility("default")))

class VORLANMANAGER_API ZString {
 public:
  ZString();
  // Wide text with its length in characters; -1 takes the text up to its terminator. A null
  // text gives a ZString without text.
  ZString(const wchar_t* text, int length = -1);
  // Narrow (UTF-8) text with its length in bytes; -1 takes the text up to its terminator.
  ZString(const char* text, int length = -1);
  explicit ZString(std::string_view narrow);
  explicit ZString(const std::wstring& text);
  // The first `length` characters of another ZString; -1 copies the whole text.
  ZString(const ZString& other, int length);
  ZString(const ZString& other);
  ZString(ZString&& other) noexcept;
  ZString& operator=(const ZString& other);
  ZString& operator=(ZString&& other) noexcept;
  ~ZString();

  bool IsEmpty() const;
  int GetLength() const;
  // The character at `index`, or L'\0' outside the text.
  wchar_t GetAt(int index) const;

  // Position of the first occurrence at or after `start`, or -1.
  int Find(const ZString& text, int start = 0) const;
  int Find(wchar_t character, int start = 0) const;

  // Case-blind comparison: negative, 0 or positive. With `digitsAsNumbers`, runs of decimal
  // digits compare by their value ("file9" before "file10").
  int CompareNoCase(const ZString& other, bool digitsAsNumbers) const;
  int Compare(const ZString& other) const;

  void MakeUpper();
  void MakeLower();

  void CopyFrom(const ZString& other);
  void CopyFrom(const wchar_t* text, int length = -1);

  // The part after the last `separator` (the native '/' always counts as well); the whole text
  // when there is none.
  ZString GetFileName(wchar_t separator = L'\\') const;

  // Loads a string resource of `module`. The stand-in's modules carry no string resources, so
  // this reports false and leaves the text as it is.
  bool LoadStringW(UINT id, HMODULE module);

  // Views: null for a ZString without text. The narrow view stays valid until the next change.
  const wchar_t* GetAsWChar_T() const;
  const char* GetAsChar() const;
  // Copies out.
  std::string GetAsSTLString() const;
  std::wstring GetAsSTLWString() const;

  ZString& operator+=(const ZString& other);

 private:
  void Assign(const wchar_t* text, std::size_t length);
  void Touch();

  std::wstring m_text;
  mutable std::string m_narrow;
  mutable bool m_narrowValid = false;
};

VORLANMANAGER_API ZString operator+(const ZString& left, const ZString& right);
VORLANMANAGER_API bool operator==(const ZString& left, const ZString& right);
VORLANMANAGER_API bool operator!=(const ZString& left, const ZString& right);
// Ordinal order, so that ZString can key standard ordered containers.
VORLANMANAGER_API bool operator<(const ZString& left, const ZString& right);
