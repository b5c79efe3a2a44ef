#include "TextCodings.h"

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

// Bytes in a UTF-8 sequence by its lead byte; any lead that is neither ASCII nor a 2- or
// 3-byte lead is read as a 4-byte lead.
std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC0 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  return 4;
}

char32_t Utf8LeadBits(unsigned char lead, std::size_t length) {
  switch (length) {
    case 1: return lead;
    case 2: return lead & 0x1Fu;
    case 3: return lead & 0x0Fu;
    default: return lead & 0x07u;
  }
}

std::size_t Utf8Size(char32_t codePoint) {
  if (codePoint < 0x80) return 1;
  if (codePoint < 0x800) return 2;
  if (codePoint < 0x10000) return 3;
  if (codePoint <= kLastCodePoint) return 4;
  return 0;
}

// Writes the UTF-8 bytes of a code point (Utf8Size bytes) and returns their count.
std::size_t Utf8Bytes(char32_t codePoint, unsigned char* out) {
  const std::size_t length = Utf8Size(codePoint);
  static constexpr unsigned char kLeadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0};
  if (length == 1) {
    out[0] = static_cast<unsigned char>(codePoint);
  } else if (length > 1) {
    for (std::size_t i = length - 1; i > 0; --i) {
      out[i] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
      codePoint >>= 6;
    }
    out[0] = static_cast<unsigned char>(kLeadMarks[length] | codePoint);
  }
  return length;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of "%" and two hex digits at `at`, or -1. Reads the second digit only when the
// first one is a digit, so nothing past a 0 unit is read.
int EscapedByte(const char* at) {
  if (at[0] != '%') return -1;
  const int high = HexValue(at[1]);
  if (high < 0) return -1;
  const int low = HexValue(at[2]);
  if (low < 0) return -1;
  return high * 16 + low;
}

bool IsUrlSafe(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '.' || byte == '_' || byte == 0;
}

}  // namespace

char32_t Utf8Coding::Decode(const Unit* units, std::size_t& count) {
  const auto lead = static_cast<unsigned char>(units[0]);
  const std::size_t length = Utf8SequenceLength(lead);
  char32_t codePoint = Utf8LeadBits(lead, length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(units[i]);
    if (next == 0) {
      count = i;
      return kTruncatedCodePoint;
    }
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  count = length;
  return codePoint;
}

std::size_t Utf8Coding::Size(char32_t codePoint) { return Utf8Size(codePoint); }

Utf8Coding::Unit* Utf8Coding::Encode(char32_t codePoint, Unit* out) {
  unsigned char bytes[4];
  const std::size_t length = Utf8Bytes(codePoint, bytes);
  for (std::size_t i = 0; i < length; ++i) *out++ = static_cast<char>(bytes[i]);
  return out;
}

// A high surrogate is joined with whatever unit follows, unless that unit is the terminator:
// a lone high surrogate there stays a code point of its own.
char32_t Utf16Coding::Decode(const Unit* units, std::size_t& count) {
  const char32_t first = units[0];
  if (first >= 0xD800 && first <= 0xDBFF && units[1] != 0) {
    count = 2;
    return 0x10000 + ((first & 0x3FF) << 10) + (units[1] & 0x3FFu);
  }
  count = 1;
  return first;
}

std::size_t Utf16Coding::Size(char32_t codePoint) {
  if (codePoint <= 0xFFFF) return 1;
  return codePoint <= kLastCodePoint ? 2 : 0;
}

Utf16Coding::Unit* Utf16Coding::Encode(char32_t codePoint, Unit* out) {
  if (codePoint <= 0xFFFF) {
    *out++ = static_cast<Unit>(codePoint);
  } else if (codePoint <= kLastCodePoint) {
    *out++ = static_cast<Unit>(((codePoint - 0x10000) >> 10) | 0xD800);
    *out++ = static_cast<Unit>((codePoint & 0x3FF) | 0xDC00);
  }
  return out;
}

// "%" that does not start "%" and two hex digits is taken as itself. In a multi-byte sequence
// each continuation is "%" (not checked) and two hex digits; one that is cut short or not hex
// ends the sequence before it.
char32_t UrlEscapedCoding::Decode(const Unit* units, std::size_t& count) {
  const int lead = EscapedByte(units);
  if (lead < 0) {
    count = 1;
    return static_cast<unsigned char>(units[0]);
  }
  const auto leadByte = static_cast<unsigned char>(lead);
  const std::size_t length = Utf8SequenceLength(leadByte);
  char32_t codePoint = Utf8LeadBits(leadByte, length);
  std::size_t at = 3;
  for (std::size_t i = 1; i < length; ++i, at += 3) {
    if (units[at] == 0) {
      count = at;
      return kTruncatedCodePoint;
    }
    const int high = HexValue(units[at + 1]);
    const int low = high < 0 ? -1 : HexValue(units[at + 2]);
    if (low < 0) {
      count = at;
      return kTruncatedCodePoint;
    }
    codePoint = (codePoint << 6) | (static_cast<char32_t>(high * 16 + low) & 0x3F);
  }
  count = at;
  return codePoint;
}

std::size_t UrlEscapedCoding::Size(char32_t codePoint) {
  unsigned char bytes[4];
  const std::size_t length = Utf8Bytes(codePoint, bytes);
  std::size_t size = 0;
  for (std::size_t i = 0; i < length; ++i) size += IsUrlSafe(bytes[i]) ? 1 : 3;
  return size;
}

UrlEscapedCoding::Unit* UrlEscapedCoding::Encode(char32_t codePoint, Unit* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  unsigned char bytes[4];
  const std::size_t length = Utf8Bytes(codePoint, bytes);
  for (std::size_t i = 0; i < length; ++i) {
    if (IsUrlSafe(bytes[i])) {
      *out++ = static_cast<char>(bytes[i]);
    } else {
      *out++ = '%';
      *out++ = kHex[bytes[i] >> 4];
      *out++ = kHex[bytes[i] & 0xF];
    }
  }
  return out;
}
