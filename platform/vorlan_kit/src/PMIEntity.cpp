// PMI entities over the PMI content that the kit keeps on a segment.
#include "PMI.h"

#include <algorithm>
#include <array>
#include <string>

#include "vorlan.h"
#include "vorlan_pmi.h"

namespace PMI {
namespace {

using vorlan::pmi::Content;

// Stored content uses plain float triples; these two helpers convert to and from KPoint.
std::array<float, 3> Triple(const KPoint& p) { return {p.x, p.y, p.z}; }
KPoint Point(const std::array<float, 3>& t) { return KPoint(t[0], t[1], t[2]); }

// Shared by polylines and polygons; the pattern comes as an argument because only polylines have
// one.
vorlan::pmi::PointList ToStored(const PointList& list, const std::string& pattern) {
  vorlan::pmi::PointList out;
  KPoint colour;
  list.GetRGBColor(colour);
  out.colour = Triple(colour);
  // GetPoints fills a caller's array, so it must be sized to the point count first.
  std::vector<KPoint> points(static_cast<size_t>(list.GetPointCount()));
  list.GetPoints(points.data());
  for (const KPoint& p : points) out.points.push_back(Triple(p));
  out.linePattern = pattern;
  return out;
}
vorlan::pmi::PointList ToStored(const Polyline& line) { return ToStored(line, line.GetLinePattern()); }
// Polygons are stored with an empty line pattern.
vorlan::pmi::PointList ToStored(const Polygon& polygon) { return ToStored(polygon, std::string()); }

// Rebuilds a Polyline or a Polygon from the common stored form.
template <class T>
T FromStored(const vorlan::pmi::PointList& stored) {
  T out;
  out.SetRGBColor(Point(stored.colour));
  std::vector<KPoint> points;
  for (const auto& p : stored.points) points.push_back(Point(p));
  out.SetPoints(std::move(points));
  // Decided at compile time, so the pattern setter is compiled for Polyline only.
  if constexpr (std::is_same_v<T, Polyline>) out.SetLinePattern(stored.linePattern.c_str());
  return out;
}

// A null array gives an empty list whatever the count says.
template <class T>
std::vector<vorlan::pmi::PointList> StoreAll(unsigned int count, const T* items) {
  std::vector<vorlan::pmi::PointList> out;
  if (items != nullptr)
    for (unsigned int i = 0; i < count; ++i) out.push_back(ToStored(items[i]));
  return out;
}

// Copies at most room items but returns the full stored count, so a caller can ask with null first
// and then size its array. With 5 stored and room for 3, it copies 3 and returns 5.
template <class T>
unsigned int CopyOut(const std::vector<vorlan::pmi::PointList>& stored, unsigned int room, T* items) {
  const unsigned int count = static_cast<unsigned int>(stored.size());
  if (items != nullptr)
    for (unsigned int i = 0; i < std::min(room, count); ++i) items[i] = FromStored<T>(stored[i]);
  return count;
}

vorlan::pmi::Text ToStored(const String& string, const TextAttributes& a) {
  vorlan::pmi::Text t;
  t.utf8 = string.GetText();
  Orientation orientation;
  // The flag records whether an orientation was set; the matrix is stored in either case and is
  // meaningful only with the flag.
  t.hasOrientation = a.GetOrientation(orientation);
  orientation.GetMatrix(t.orientation.data());
  KPoint colour;
  a.GetRGBColor(colour);
  t.colour = Triple(colour);
  t.fontSize = a.GetFontSize();
  t.fontSizeUnits = a.GetFontSizeUnits();
  KPoint insertion;
  // Handled like the orientation: the flag decides later whether the point is used.
  t.hasInsertionPoint = a.GetInsertionPoint(insertion);
  t.insertionPoint = Triple(insertion);
  t.widthScale = a.GetWidthScale();
  t.fontName = a.GetFontName();
  t.format = a.GetFormat();
  return t;
}

// Reverse of the text form of ToStored. Orientation and insertion point are set only if their
// flags are on, so that attributes never set do not come back as set ones.
TextAttributes AttributesFromStored(const vorlan::pmi::Text& t) {
  TextAttributes a;
  if (t.hasOrientation) {
    Orientation orientation;
    orientation.SetMatrix(t.orientation.data());
    a.SetOrientation(orientation);
  }
  a.SetRGBColor(Point(t.colour));
  a.SetFontSize(t.fontSize);
  a.SetFontSizeUnits(t.fontSizeUnits);
  if (t.hasInsertionPoint) a.SetInsertionPoint(Point(t.insertionPoint));
  a.SetWidthScale(t.widthScale);
  a.SetFontName(t.fontName.c_str());
  a.SetFormat(t.format);
  return a;
}

// Reads the segment's content, lets `change` edit it and writes it back.
template <class F>
void Update(KKey key, F change) {
  // The edit works on a local copy and the whole content is written back, so `change` must leave
  // alone the parts it does not mean to replace.
  Content content = vorlan::pmi::GetContent(key);
  change(content);
  vorlan::pmi::SetContent(key, content);
}

}  // namespace

// Decodes the UTF-8 text into one wchar_t per code point, so code points above FFFF need a 32-bit
// wchar_t. A sequence that fails the checks below becomes U+FFFD and does not stop the decoding.
std::wstring String::WStr() const {
  std::wstring out;
  const auto* s = reinterpret_cast<const unsigned char*>(m_text.data());
  const size_t n = m_text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    // The high bits of the first byte give the sequence length: 110 means 2, 1110 means 3 and
    // 11110 means 4. A continuation byte in first place gets 0 and counts as bad.
    const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Keeps the payload bits of the first byte. For E2 82 AC that is 2, and the loop makes it 82
    // and then 20AC, in hexadecimal.
    char32_t code = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    // A sequence cut off by the end of the text is bad; this check also keeps the loop below
    // inside the buffer.
    bool good = length > 0 && i + static_cast<size_t>(length) <= n;
    for (int k = 1; good && k < length; ++k) {
      if ((s[i + static_cast<size_t>(k)] & 0xC0) != 0x80) good = false;
      else code = (code << 6) | (s[i + static_cast<size_t>(k)] & 0x3F);
    }
    // Surrogate values and numbers beyond the Unicode range are not characters, even if the bytes
    // are well formed.
    if (good && (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) good = false;
    out += good ? static_cast<wchar_t>(code) : L'\xFFFD';
    // After a bad sequence only one byte is skipped, so a good character right behind it survives:
    // C3 41 gives U+FFFD and then "A".
    i += good ? static_cast<size_t>(length) : 1;
  }
  return out;
}

// A null array makes an empty range, so the frame is cleared whatever the count.
void Frame::SetPolylines(unsigned int count, const Polyline* polylines) {
  m_polylines.assign(polylines, polylines == nullptr ? polylines : polylines + count);
}
// Copies no more than room but returns the full count, so null can be passed to ask for the size.
unsigned int Frame::GetPolylines(unsigned int room, Polyline* polylines) const {
  if (polylines != nullptr) std::copy_n(m_polylines.begin(), std::min<size_t>(room, m_polylines.size()), polylines);
  return GetPolylineCount();
}

// Replaces the old polygons; null clears them, as in Frame.
void Drawing::SetPolygons(unsigned int count, const Polygon* polygons) {
  m_polygons.assign(polygons, polygons == nullptr ? polygons : polygons + count);
}
// The result is the number held, which can exceed the number copied.
unsigned int Drawing::GetPolygons(unsigned int room, Polygon* polygons) const {
  if (polygons != nullptr) std::copy_n(m_polygons.begin(), std::min<size_t>(room, m_polygons.size()), polygons);
  return GetPolygonCount();
}

// The entity keeps only the key and type; its content lives on the segment, and the type word is
// written there as a user option at once.
Entity::Entity(KKey key, Type type, const char* pmiType) : m_key(key), m_type(type) {
  SetOption("pmi_type", pmiType);
}

Entity::~Entity() = default;

// Sets name=word on the entity's segment, which must be open for the call and is closed again
// afterwards.
void Entity::SetOption(const char* name, const char* word) {
  KC_Open_Segment_By_Key(m_key);
  KC_Set_User_Options((std::string(name) + "=" + word).c_str());
  KC_Close_Segment();
}

void Entity::SetLeaderLines(unsigned int count, const Polyline* lines) {
  Update(m_key, [&](Content& c) {
    // Set even for an empty list, so that leader lines given as none differ from lines never
    // given.
    c.hasLeaderLines = true;
    c.leaderLines = StoreAll(count, lines);
  });
}
unsigned int Entity::GetLeaderLineCount() const {
  // Counts are read from the segment each time, so they reflect changes made through another
  // entity on the same key.
  return static_cast<unsigned int>(vorlan::pmi::GetContent(m_key).leaderLines.size());
}
unsigned int Entity::GetLeaderLines(unsigned int room, Polyline* lines) const {
  return CopyOut(vorlan::pmi::GetContent(m_key).leaderLines, room, lines);
}
void Entity::SetLeaderSymbols(unsigned int count, const Polygon* symbols) {
  Update(m_key, [&](Content& c) {
    c.hasLeaderSymbols = true;
    c.leaderSymbols = StoreAll(count, symbols);
  });
}
unsigned int Entity::GetLeaderSymbolCount() const {
  return static_cast<unsigned int>(vorlan::pmi::GetContent(m_key).leaderSymbols.size());
}
unsigned int Entity::GetLeaderSymbols(unsigned int room, Polygon* symbols) const {
  return CopyOut(vorlan::pmi::GetContent(m_key).leaderSymbols, room, symbols);
}

void Entity::SetFrame(const Frame& frame) {
  // The polylines are copied out of the frame first, as StoreAll needs a plain array.
  std::vector<Polyline> lines(frame.GetPolylineCount());
  frame.GetPolylines(static_cast<unsigned int>(lines.size()), lines.data());
  Update(m_key, [&](Content& c) {
    c.hasFrame = true;
    c.frame = StoreAll(static_cast<unsigned int>(lines.size()), lines.data());
  });
}
// The caller's frame is overwritten in either case, with no polylines if none are stored; the
// result tells whether a frame was ever set.
bool Entity::GetFrame(Frame& frame) const {
  const Content c = vorlan::pmi::GetContent(m_key);
  std::vector<Polyline> lines(c.frame.size());
  CopyOut(c.frame, static_cast<unsigned int>(lines.size()), lines.data());
  frame.SetPolylines(static_cast<unsigned int>(lines.size()), lines.data());
  return c.hasFrame;
}
// Same path as SetFrame, with polygons in place of polylines.
void Entity::SetDrawing(const Drawing& drawing) {
  std::vector<Polygon> polygons(drawing.GetPolygonCount());
  drawing.GetPolygons(static_cast<unsigned int>(polygons.size()), polygons.data());
  Update(m_key, [&](Content& c) {
    c.hasDrawing = true;
    c.drawing = StoreAll(static_cast<unsigned int>(polygons.size()), polygons.data());
  });
}
// As with GetFrame, the argument is replaced even when the result is false.
bool Entity::GetDrawing(Drawing& drawing) const {
  const Content c = vorlan::pmi::GetContent(m_key);
  std::vector<Polygon> polygons(c.drawing.size());
  CopyOut(c.drawing, static_cast<unsigned int>(polygons.size()), polygons.data());
  drawing.SetPolygons(static_cast<unsigned int>(polygons.size()), polygons.data());
  return c.hasDrawing;
}

void Entity::SetDisplayParallelToScreen(bool on) {
  Update(m_key, [&](Content& c) { c.parallelToScreen = on; });
}
bool Entity::IsDisplayParallelToScreen() const { return vorlan::pmi::GetContent(m_key).parallelToScreen; }

// Replaces all texts. The two arrays run in parallel, so attributes needs count entries unless it
// is null, in which case each text gets default attributes.
void Entity::SetTexts(unsigned int count, const String* strings, const TextAttributes* attributes) {
  Update(m_key, [&](Content& c) {
    c.hasTexts = true;
    c.texts.clear();
    // Leaves only the lambda: Update still writes the content back, now with an empty text list.
    if (strings == nullptr) return;
    for (unsigned int i = 0; i < count; ++i)
      c.texts.push_back(ToStored(strings[i], attributes != nullptr ? attributes[i] : TextAttributes()));
  });
}
unsigned int Entity::GetTextCount() const {
  return static_cast<unsigned int>(vorlan::pmi::GetContent(m_key).texts.size());
}
// Either array may be null if only the other is wanted; the result is the full number of texts,
// not the number copied.
unsigned int Entity::GetTexts(unsigned int room, String* strings, TextAttributes* attributes) const {
  const Content c = vorlan::pmi::GetContent(m_key);
  const unsigned int count = static_cast<unsigned int>(c.texts.size());
  for (unsigned int i = 0; i < std::min(room, count); ++i) {
    if (strings != nullptr) strings[i] = String(c.texts[i].utf8.c_str());
    if (attributes != nullptr) attributes[i] = AttributesFromStored(c.texts[i]);
  }
  return count;
}

// Overwrites the entry with this name if there is one and appends otherwise, so repeated calls do
// not pile up entries.
void Entity::SetNumber(const char* name, int value) {
  Update(m_key, [&](Content& c) {
    for (auto& [n, v] : c.numbers)
      if (n == name) {
        v = value;
        // Ends the edit, not SetNumber, so the changed value is still written back.
        return;
      }
    c.numbers.emplace_back(name, value);
  });
}
// The fallback is returned only when the name has no entry; a stored 0 comes back as 0.
int Entity::GetNumber(const char* name, int fallback) const {
  for (const auto& [n, v] : vorlan::pmi::GetContent(m_key).numbers)
    if (n == name) return v;
  return fallback;
}

// Keeps the subtype twice, as a number in the content and as a word in the user options, and both
// must agree. The number is the index into kWords, so the order of the words matters: 3 gives
// "diameter".
void DimensionEntity::SetDimensionSubType(int subtype) {
  static constexpr std::array<const char*, 8> kWords = {"unknown", "angle",  "chamfer", "diameter",
                                                        "distance", "length", "radius",  "slope"};
  // Numbers outside the table become 0 and "unknown", so 8 or -1 neither reads past the array nor
  // gets stored.
  const bool known = subtype >= 0 && subtype < static_cast<int>(kWords.size());
  SetNumber("dimension subtype", known ? subtype : 0);
  SetOption("dimension_subtype", kWords[known ? static_cast<size_t>(subtype) : 0]);
}

// Works like the dimension subtype: 1 stores "ident", 2 stores "target", and any value outside 0
// to 2 is stored as 0 with "unknown".
void DatumEntity::SetDatumType(int type) {
  static constexpr std::array<const char*, 3> kWords = {"unknown", "ident", "target"};
  const bool known = type >= 0 && type < static_cast<int>(kWords.size());
  SetNumber("datum type", known ? type : 0);
  SetOption("datum_subtype", kWords[known ? static_cast<size_t>(type) : 0]);
}

}  // namespace PMI
