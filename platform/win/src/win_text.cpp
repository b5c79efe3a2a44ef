/*
 * Converts between UTF-8 and wide strings that hold one code point per wchar_t. Neither direction
 * reports an error: a value that can't be encoded, or a byte that doesn't start a complete
 * sequence, becomes U+FFFD and conversion carries on.
 */
#include "win_text.h"

namespace win {

namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 is written as C3 A9: its top bits, 3, join the lead byte and its low six, 0x29, the
    // continuation byte.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string WideToUtf8(const wchar_t* text) {
  std::string out;
  if (text == nullptr) return out;
  for (; *text != L'\0'; ++text) AppendUtf8(out, static_cast<char32_t>(*text));
  return out;
}

std::string WideToUtf8(const std::wstring& text) { return WideToUtf8(text.c_str()); }

std::wstring Utf8ToWide(const std::string& text) {
  std::wstring out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned char b = *p;
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // A sequence needs extra + 1 bytes. E2 82 at the end has two left and extra is 2, so it is
    // rejected before p[2] is read.
    if (extra < 0 || end - p <= extra) {
      out += static_cast<wchar_t>(0xFFFD);
      ++p;
      continue;
    }
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (p[i] & 0x3F);
    }
    if (!ok) {
      out += static_cast<wchar_t>(0xFFFD);
      // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh: C3
      // 41 gives U+FFFD, then A.
      ++p;
      continue;
    }
    out += static_cast<wchar_t>(c);
    p += extra + 1;
  }
  return out;
}

}  // namespace win
