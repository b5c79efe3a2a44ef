// Helpers shared by the text tests.
#pragma once

#include <gtest/gtest.h>
#include <langinfo.h>

#include <cstring>
#include <string>

#include "ThreadLocaleSwitch.h"
#include "UnicodeText.h"

// The narrow conversions follow the environment's code page; the suite sets LC_ALL=C.UTF-8.
inline bool UserCodePageIsUtf8() {
  ThreadLocaleSwitch useUserCodePage;
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

#define REQUIRE_UTF8_CODE_PAGE()                                                          \
  if (!UserCodePageIsUtf8())                                                              \
  GTEST_SKIP() << "needs a UTF-8 code page in the environment (ctest sets LC_ALL=C.UTF-8)"

inline const unsigned short* U16(const char16_t* text) { return reinterpret_cast<const unsigned short*>(text); }

// The UTF-8 bytes of any text of the family; "<none>" when it holds no storage.
template <class Text>
std::string Utf8Of(const Text& text) {
  const K_UTF8 utf8(text);
  if (utf8.EncodedText() == nullptr) return "<none>";
  return std::string(utf8.EncodedText(), utf8.EncodedLength());
}

inline std::string Utf8Of(const K_UTF8& text) {
  if (text.EncodedText() == nullptr) return "<none>";
  return std::string(text.EncodedText(), text.EncodedLength());
}

// The code points visited from Begin to End, the terminator's 0 included.
template <class Text>
std::u32string CodePointsOf(const Text& text) {
  std::u32string points;
  for (auto it = text.Begin(); !(it == text.End()); ++it) points += *it;
  return points;
}
