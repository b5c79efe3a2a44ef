// The four codings of the Unicode text family: how one code point is read from code units and
// how it is written to them.
#pragma once

#include <cstddef>

// Every coding has
//   Unit                                  the code unit type
//   char32_t Decode(const Unit*, size_t& k)   the code point at the units and its unit count k
//   size_t Size(char32_t)                 units needed to write the code point (0: dropped)
//   Unit* Encode(char32_t, Unit*)         writes them and returns the end
// Decode never reads past a 0 unit: a sequence cut short by the terminator ends before it, so
// the terminator stays a code point of its own. Continuation units are otherwise not checked.

// Returned for a multi-unit sequence that the terminator cuts short.
inline constexpr char32_t kTruncatedCodePoint = 0xFFFD;

struct Utf8Coding {
  using Unit = char;
  static char32_t Decode(const Unit* units, std::size_t& count);
  static std::size_t Size(char32_t codePoint);
  static Unit* Encode(char32_t codePoint, Unit* out);
};

struct Utf16Coding {
  using Unit = unsigned short;
  static char32_t Decode(const Unit* units, std::size_t& count);
  static std::size_t Size(char32_t codePoint);
  static Unit* Encode(char32_t codePoint, Unit* out);
};

// Wide text on this platform: one wchar_t per code point, every 32-bit value kept.
struct Utf32Coding {
  using Unit = wchar_t;
  static char32_t Decode(const Unit* units, std::size_t& count) {
    count = 1;
    return static_cast<char32_t>(static_cast<unsigned>(units[0]));
  }
  static std::size_t Size(char32_t) { return 1; }
  static Unit* Encode(char32_t codePoint, Unit* out) {
    *out++ = static_cast<Unit>(codePoint);
    return out;
  }
};

// UTF-8 with every byte outside [A-Za-z0-9._-] written as "%" and two lower-case hex digits.
struct UrlEscapedCoding {
  using Unit = char;
  static char32_t Decode(const Unit* units, std::size_t& count);
  static std::size_t Size(char32_t codePoint);
  static Unit* Encode(char32_t codePoint, Unit* out);
};
