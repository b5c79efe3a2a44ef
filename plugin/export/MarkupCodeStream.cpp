// Building markup tessellation code streams and handing them to the library.
#include "MarkupCodeStream.h"

#include <cstring>
#include <string>

#include "ProgressRelay.h"
#include "QuarixBinding.h"

namespace {

constexpr std::size_t kReservedEntries = 4096;

// Writes the opening pair and the anchor point. Both words are provisional: EndBlock adds the word
// count to the first and replaces the second. The caller must note the sizes of codes and doubles
// before this call, as EndBlock needs them as its indexes.
void BeginBlock(std::uint32_t word, double x, double y, double z, std::vector<std::uint32_t>& codes,
                std::vector<double>& doubles) {
  codes.push_back(word);
  codes.push_back(MarkupCode::kAnchorDoubles);
  doubles.push_back(x);
  doubles.push_back(y);
  doubles.push_back(z);
}

// k counts the code words after the opening pair up to and including the closing pair; D the
// block's doubles, the anchor included. A k beyond the count field would run into the type bits
// and turn the opening into another entry kind, so such a block keeps its unpatched opening.
bool EndBlock(std::uint32_t word, std::size_t openingIndex, std::size_t firstDoubleIndex,
              std::vector<std::uint32_t>& codes, std::vector<double>& doubles) {
  // The closing pair is appended before the checks, so it is in the stream even when false is
  // returned.
  codes.push_back(word);
  codes.push_back(0);
  // Compared without adding to the index, which may come near the size limit.
  if (openingIndex > codes.size() - 2 || firstDoubleIndex > doubles.size()) return false;
  // With the opening at index 10 and six words inside the block, the stream now has 20 words, and
  // 20 - 10 - 2 gives 8: the six plus the closing pair.
  const std::size_t words = codes.size() - openingIndex - 2;
  const std::size_t blockDoubles = doubles.size() - firstDoubleIndex;
  if (words > MarkupCode::kCountMask || blockDoubles > UINT32_MAX) return false;
  // The count is added to the type bits already in the word, so a block may be closed only once; a
  // second close would add its count on top.
  codes[openingIndex] += static_cast<std::uint32_t>(words);
  codes[openingIndex + 1] = static_cast<std::uint32_t>(blockDoubles);
  return true;
}

// Writes the element's colour entry, then its points as one entry. The colour goes first and does
// not depend on the points, so an element without points can still leave a colour entry behind.
void AppendPoints(std::uint32_t word, const PMI::PointList& element, std::vector<std::uint32_t>& codes,
                  std::vector<double>& doubles) {
  KPoint colour(0.0f, 0.0f, 0.0f);
  element.GetRGBColor(colour);
  AppendColorCode(colour, codes);
  // Called with null, GetPoints gives just the count, which sizes the buffer for the second call.
  const int count = element.GetPoints(nullptr);
  if (count <= 0) return;
  std::vector<KPoint> points(static_cast<std::size_t>(count));
  element.GetPoints(points.data());
  codes.push_back(word);
  // The entry counts doubles, not points: four points give 12.
  codes.push_back(3u * static_cast<std::uint32_t>(count));
  for (const KPoint& p : points) {
    doubles.push_back(p.x);
    doubles.push_back(p.y);
    doubles.push_back(p.z);
  }
}

}  // namespace

MarkupStream::MarkupStream() {
  codes.reserve(kReservedEntries);
  doubles.reserve(kReservedEntries);
  texts.reserve(kReservedEntries);
}

// Returns the position of the text in texts, which codes can refer to. That list holds raw
// pointers into strings, so a stored string must not be moved or changed while texts is in use. A
// null text is stored as an empty one, so it still gets a valid index.
std::uint32_t MarkupStream::AddText(const char* text) {
  strings.emplace_back(text != nullptr ? text : "");
  const auto index = static_cast<std::uint32_t>(texts.size());
  texts.push_back(strings.back().c_str());
  return index;
}

void BeginFaceViewBlock(double x, double y, double z, std::vector<std::uint32_t>& codes,
                        std::vector<double>& doubles) {
  BeginBlock(MarkupCode::kFaceViewWord, x, y, z, codes, doubles);
}

bool EndFaceViewBlock(std::size_t openingIndex, std::size_t firstDoubleIndex,
                      std::vector<std::uint32_t>& codes, std::vector<double>& doubles) {
  return EndBlock(MarkupCode::kFaceViewWord, openingIndex, firstDoubleIndex, codes, doubles);
}

void BeginFrameDrawBlock(double x, double y, double z, std::vector<std::uint32_t>& codes,
                         std::vector<double>& doubles) {
  BeginBlock(MarkupCode::kFrameDrawWord, x, y, z, codes, doubles);
}

bool EndFrameDrawBlock(std::size_t openingIndex, std::size_t firstDoubleIndex,
                       std::vector<std::uint32_t>& codes, std::vector<double>& doubles) {
  return EndBlock(MarkupCode::kFrameDrawWord, openingIndex, firstDoubleIndex, codes, doubles);
}

void AppendColorCode(const KPoint& colour, std::vector<std::uint32_t>& codes) {
  // Minus one in all three channels, within a small tolerance, stands for no colour, and nothing
  // is appended.
  if (colour.Equal(KPoint(-1.0f, -1.0f, -1.0f), 1e-5f)) return;
  QMXGraphRgbColorData record{};
  record.m_size = sizeof record;
  record.m_red = colour.x;
  record.m_green = colour.y;
  record.m_blue = colour.z;
  // Failure is detected by the index keeping this start value, not by the return code. The three
  // words are then left out together, as a partial entry would shift the reading of all that
  // follows.
  std::uint32_t index = UINT32_MAX;
  QuarixFunctions.QMXGlobalInsertGraphRgbColor(&record, &index);
  if (index == UINT32_MAX) return;
  codes.push_back(MarkupCode::kColorWord);
  codes.push_back(0);
  codes.push_back(index);
}

// Creates a key, then reads it back to see which family the library really chose. If that is not
// the requested one, the user is told and a second key is made for Arial with the same size and
// attributes. The comparison is exact, so a difference in case also leads to the fallback.
QMXFontKeyData CreateFontKey(const char* familyName, bool bold, bool italic, bool underline,
                             bool strikethrough, bool overline) {
  QMXFontData font{};
  font.m_size = sizeof font;
  font.m_familyName = const_cast<char*>(familyName);
  font.m_characterSet = -1;
  font.m_fontSize = 10;
  // One bit per attribute: bold and underlined gives 0x02 + 0x08 = 0x0A.
  font.m_attributes = static_cast<std::uint8_t>((bold ? 0x02 : 0) + (italic ? 0x04 : 0) + (underline ? 0x08 : 0) +
                                                (strikethrough ? 0x10 : 0) + (overline ? 0x20 : 0));
  QMXFontKeyData key{};
  key.m_size = sizeof key;
  QuarixFunctions.QMXGlobalFontKeyCreate(&font, &key);

  QMXFontData resolved{};
  resolved.m_size = sizeof resolved;
  const bool gotResolved = QuarixFunctions.QMXGlobalFontKeyGet(&key, &resolved) == QMX_SUCCESS;
  // A key that does not resolve, or resolves to no family, did not find the font either.
  const bool found = gotResolved && resolved.m_familyName != nullptr && familyName != nullptr &&
                     std::strcmp(resolved.m_familyName, familyName) == 0;
  if (!found) {
    const std::string message = std::string("Unable to find font \"") + (familyName != nullptr ? familyName : "") +
                                "\", falling back to Arial.";
    ReportProgressMessage(message.c_str());
    font.m_familyName = const_cast<char*>("Arial");
    QuarixFunctions.QMXGlobalFontKeyCreate(&font, &key);
  }
  // Follows only a successful read, and comes after the comparison and the message, since the
  // comparison still uses resolved.m_familyName.
  if (gotResolved) QuarixFunctions.QMXGlobalFontKeyGet(nullptr, &resolved);
  return key;
}

// Appends a four-word font entry and returns the key for further use by the caller. Without a
// family name no entry is written and the key is all zero, so callers must not take the returned
// key as proof of an entry.
QMXFontKeyData AppendFontCode(const char* familyName, bool bold, bool italic, bool underline,
                              bool strikethrough, bool overline, std::vector<std::uint32_t>& codes) {
  if (familyName == nullptr || familyName[0] == '\0') return QMXFontKeyData{};
  const QMXFontKeyData key = CreateFontKey(familyName, bold, italic, underline, strikethrough, overline);
  codes.push_back(MarkupCode::kFontWord);
  codes.push_back(0);
  codes.push_back(static_cast<std::uint32_t>(key.m_familyIndex));
  codes.push_back(MarkupCode::PackFontKey(key));
  return key;
}

void AppendPolylines(const std::vector<PMI::Polyline>& polylines, std::vector<std::uint32_t>& codes,
                     std::vector<double>& doubles) {
  for (const PMI::Polyline& polyline : polylines) AppendPoints(MarkupCode::kPolylineWord, polyline, codes, doubles);
}

// Differs from the polylines only in the entry word; each polygon likewise brings its own colour.
void AppendPolygons(const std::vector<PMI::Polygon>& polygons, std::vector<std::uint32_t>& codes,
                    std::vector<double>& doubles) {
  for (const PMI::Polygon& polygon : polygons) AppendPoints(MarkupCode::kPolygonWord, polygon, codes, doubles);
}

// Works in two steps: codes and texts go in when the tessellation is created, the coordinates
// afterwards through its base data. Null is returned when creation fails. The records point
// straight into the caller's vectors, which must stay unchanged during the call.
QMXTessMarkup* CreateMarkupTessellation(const std::vector<std::uint32_t>& codes,
                                        const std::vector<double>& doubles,
                                        const std::vector<const char*>& texts) {
  QMXTessMarkupData record{};
  record.m_size = sizeof record;
  record.m_codeCount = static_cast<std::uint32_t>(codes.size());
  // Empty lists are passed as null with a count of zero. The cast is needed because the record's
  // pointers are not const.
  record.m_codes = codes.empty() ? nullptr : const_cast<std::uint32_t*>(codes.data());
  record.m_textCount = static_cast<std::uint32_t>(texts.size());
  record.m_texts = texts.empty() ? nullptr : const_cast<char**>(texts.data());
  QMXTessMarkup* tessellation = nullptr;
  if (QuarixFunctions.QMXTessMarkupCreate(&record, &tessellation) != QMX_SUCCESS) return nullptr;
  QMXTessBaseData base{};
  base.m_size = sizeof base;
  base.m_coordinateCount = static_cast<std::uint32_t>(doubles.size());
  base.m_coordinates = doubles.empty() ? nullptr : const_cast<double*>(doubles.data());
  QuarixFunctions.QMXTessBaseSet(tessellation, &base);
  return tessellation;
}
