// The markup tessellation code stream: the coded form of a markup's graphics as three parallel
// lists (32-bit code words, doubles, texts). The constants and field helpers here are the one
// definition of the format; the export builds streams with the functions below and the import
// decodes them with the same constants.
//
// Every entry starts with two code words: w0, the code word, and w1, the number of doubles the
// entry owns. w0's count field gives the data words that follow w1.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "KPoint.h"
#include "PMI.h"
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

// The lists of one stream, with room for streams of ordinary size. Text entries name their
// string by its index in `texts`; the strings live in `strings`, whose elements never move,
// until the stream has been handed to the library.
struct MarkupStream {
  MarkupStream();
  // Keeps a copy of the text and returns the index that a text entry gives it.
  std::uint32_t AddText(const char* text);

  std::vector<std::uint32_t> codes;
  std::vector<double> doubles;
  std::vector<const char*> texts;
  std::deque<std::string> strings;
};

// Blocks: the opening pair and its anchor; the end call appends the closing pair and patches
// the opening's count field and double count so that the block can be skipped whole. The
// opening index is codes.size() - 2 and the first double index doubles.size() - 3 after Begin.
// End returns false, and leaves the opening as it was, when the block is too large for the
// count field.
void BeginFaceViewBlock(double x, double y, double z, std::vector<std::uint32_t>& codes,
                        std::vector<double>& doubles);
bool EndFaceViewBlock(std::size_t openingIndex, std::size_t firstDoubleIndex,
                      std::vector<std::uint32_t>& codes, std::vector<double>& doubles);
void BeginFrameDrawBlock(double x, double y, double z, std::vector<std::uint32_t>& codes,
                         std::vector<double>& doubles);
bool EndFrameDrawBlock(std::size_t openingIndex, std::size_t firstDoubleIndex,
                       std::vector<std::uint32_t>& codes, std::vector<double>& doubles);

// A colour entry, unless the colour is (-1, -1, -1) (none set) or the library does not index it.
void AppendColorCode(const KPoint& colour, std::vector<std::uint32_t>& codes);

// The library's key of the font; a family the library does not know is reported and replaced
// by "Arial".
QMXFontKeyData CreateFontKey(const char* familyName, bool bold, bool italic, bool underline,
                             bool strikethrough, bool overline);
// A font entry and its key; nothing and an all-zero key for a null or empty name.
QMXFontKeyData AppendFontCode(const char* familyName, bool bold, bool italic, bool underline,
                              bool strikethrough, bool overline, std::vector<std::uint32_t>& codes);

// Per element, its colour entry (if any) and, when it has points, its polyline or polygon entry.
void AppendPolylines(const std::vector<PMI::Polyline>& polylines, std::vector<std::uint32_t>& codes,
                     std::vector<double>& doubles);
void AppendPolygons(const std::vector<PMI::Polygon>& polygons, std::vector<std::uint32_t>& codes,
                    std::vector<double>& doubles);

// The stream as a markup tessellation of the library, or null when the library refuses it.
QMXTessMarkup* CreateMarkupTessellation(const std::vector<std::uint32_t>& codes,
                                        const std::vector<double>& doubles,
                                        const std::vector<const char*>& texts);
inline QMXTessMarkup* CreateMarkupTessellation(const MarkupStream& stream) {
  return CreateMarkupTessellation(stream.codes, stream.doubles, stream.texts);
}
