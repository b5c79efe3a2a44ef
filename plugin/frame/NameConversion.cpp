/*
 * Turns 16-bit and narrow file names into wide text, one character at a time. A null name gives an
 * invalid WideName, distinct from an empty one, and undecodable input becomes U+FFFD instead of
 * ending the conversion.
 */
#include "NameConversion.h"

#include <clocale>
#include <cwchar>
#include <locale.h>

WideName WideNameFrom16Bit(const unsigned short* name) {
  if (name == nullptr) return {};
  std::wstring out;
  for (const unsigned short* p = name; *p != 0; ++p) {
    char32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 10000 + F400 + 200 = 1F600, all in hex.
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    out += static_cast<wchar_t>(c);
  }
  return WideName(std::move(out));
}

WideName WideNameFromNarrow(const char* name) {
  if (name == nullptr) return {};
  locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  locale_t previous = user ? uselocale(user) : static_cast<locale_t>(0);
  std::wstring out;
  std::mbstate_t state{};
  const char* p = name;
  for (;;) {
    wchar_t c;
    std::size_t n = std::mbrtowc(&c, p, 16, &state);
    if (n == 0) break;
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
      out += static_cast<wchar_t>(0xFFFD);
      state = {};
      ++p;
      continue;
    }
    out += c;
    p += n;
  }
  if (user) {
    // The thread's previous locale must be back before the temporary one is freed.
    uselocale(previous);
    freelocale(user);
  }
  return WideName(std::move(out));
}
