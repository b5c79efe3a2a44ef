// The markup tessellation code words: the coded form of a markup's graphics as three parallel
// lists (32-bit code words, doubles, texts). The constants and field helpers here are the one
// definition of the format; the export's stream writes it and the import's decoder reads it.
//
// Every entry starts with two code words: w0, the code word, and w1, the number of doubles the
// entry owns. w0's count field gives the data words that follow w1.
#pragma once

#include <cstdint>

#include "QMXLIBS.h"

namespace MarkupCode {

// Fields of a code word.
constexpr std::uint32_t kCountMask = 0xFFFFF;       // bits 0-19: data words after w1
constexpr std::uint32_t kTypeShift = 21;            // bits 21-25: extra-data type
constexpr std::uint32_t kTypeMask = 31;
constexpr std::uint32_t kExtraDataFlag = 0x4000000;  // bit 26
constexpr std::uint32_t kMatrixFlag = 0x8000000;     // bit 27, meaningful without bit 26

// Extra-data types; all others are passed over by their counts.
enum ExtraDataType : std::uint32_t {
  kTriangles = 2,
  kFaceView = 6,
  kFrameDraw = 7,
  kPicturePattern = 9,
  kColor = 11,
  kLinePattern = 12,
  kFont = 13,
  kText = 14,
  kPolygon = 16,
};

constexpr std::uint32_t ExtraDataWord(std::uint32_t type, std::uint32_t count) {
  return kExtraDataFlag | (type << kTypeShift) | count;
}
constexpr std::uint32_t CountField(std::uint32_t word) { return word & kCountMask; }
constexpr std::uint32_t TypeField(std::uint32_t word) { return (word >> kTypeShift) & kTypeMask; }
constexpr bool IsExtraData(std::uint32_t word) { return (word & kExtraDataFlag) != 0; }
constexpr bool IsMatrix(std::uint32_t word) { return !IsExtraData(word) && (word & kMatrixFlag) != 0; }

// Code words of the entry kinds (count field included where it is fixed).
constexpr std::uint32_t kPolylineWord = 0;                                   // doubles: 3 per point
constexpr std::uint32_t kTrianglesWord = ExtraDataWord(kTriangles, 0);       // + c; doubles: 9 per triangle
constexpr std::uint32_t kFaceViewWord = ExtraDataWord(kFaceView, 0);         // opening + k, closing as is
constexpr std::uint32_t kFrameDrawWord = ExtraDataWord(kFrameDraw, 0);
constexpr std::uint32_t kPicturePatternWord = ExtraDataWord(kPicturePattern, 0);  // + c, w2 pattern index
constexpr std::uint32_t kColorWord = ExtraDataWord(kColor, 1);               // w2 colour index
constexpr std::uint32_t kLinePatternWord = ExtraDataWord(kLinePattern, 1);   // w2 line pattern index
constexpr std::uint32_t kLinePatternResetWord = ExtraDataWord(kLinePattern, 0);
constexpr std::uint32_t kFontWord = ExtraDataWord(kFont, 2);                 // w2 family, w3 packed key
constexpr std::uint32_t kTextWord = ExtraDataWord(kText, 1);                 // w2 text index; width, height
constexpr std::uint32_t kPolygonWord = ExtraDataWord(kPolygon, 0);           // doubles: 3 per point
constexpr std::uint32_t kMatrixWord = kMatrixFlag;                           // opening 16 doubles, closing 0

// Double counts of the fixed-size entries.
constexpr std::uint32_t kAnchorDoubles = 3;   // block opening: anchor x, y, z
constexpr std::uint32_t kMatrixDoubles = 16;  // matrix opening, the kit's element order
constexpr std::uint32_t kTextDoubles = 2;     // width, height
constexpr std::uint32_t kTriangleDoubles = 9;

// Font entry's w3: the key values at bytes 8 and 12 and the attribute byte.
constexpr std::uint32_t PackFontKey(const QMXFontKeyData& key) {
  return (static_cast<std::uint32_t>(key.m_styleIndex) << 24) +
         (static_cast<std::uint32_t>(key.m_sizeIndex) << 12) + key.m_attributes;
}
inline QMXFontKeyData UnpackFontKey(std::uint32_t family, std::uint32_t packed) {
  QMXFontKeyData key{};
  key.m_size = sizeof key;
  key.m_familyIndex = static_cast<std::int32_t>(family);
  key.m_styleIndex = static_cast<std::int32_t>(packed >> 24);
  key.m_sizeIndex = static_cast<std::int32_t>((packed >> 12) & 0xFFF);
  key.m_attributes = static_cast<std::uint8_t>(packed & 0xFF);
  return key;
}

}  // namespace MarkupCode
