// The kit's PMI entities: coloured polylines and polygons, texts with their attributes and
// the display options of a markup.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "KPoint.h"
#include "KitExport.h"
#include "vorlan_base.h"

namespace PMI {

// What polylines and polygons share: a colour and a list of points.
class PointList {
 public:
  void SetRGBColor(const KPoint& colour) { m_colour = colour; }
  void GetRGBColor(KPoint& colour) const { colour = m_colour; }

  void SetPoints(std::vector<KPoint> points) { m_points = std::move(points); }
  int GetPointCount() const { return static_cast<int>(m_points.size()); }
  // Copies the points into `points` (room for GetPointCount() of them) when it is not null;
  // returns their number.
  int GetPoints(KPoint* points) const {
    if (points != nullptr)
      for (size_t i = 0; i < m_points.size(); ++i) points[i] = m_points[i];
    return GetPointCount();
  }

 private:
  KPoint m_colour;
  std::vector<KPoint> m_points;
};

class Polyline : public PointList {
 public:
  void SetLinePattern(const char* pattern) { m_linePattern = pattern != nullptr ? pattern : ""; }
  const std::string& GetLinePattern() const { return m_linePattern; }

 private:
  std::string m_linePattern;
};

class Polygon : public PointList {};

}  // namespace PMI

namespace PMI {

// Placement of a text: a 4 x 4 matrix in the kit's element order.
class Orientation {
 public:
  Orientation() {
    for (int i = 0; i < 16; ++i) m_matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  }
  void SetMatrix(const float matrix[16]) {
    for (int i = 0; i < 16; ++i) m_matrix[i] = matrix[i];
  }
  void GetMatrix(float matrix[16]) const {
    for (int i = 0; i < 16; ++i) matrix[i] = m_matrix[i];
  }

 private:
  float m_matrix[16];
};

// A text of UTF-8 characters.
class String {
 public:
  String() = default;
  explicit String(const char* utf8) : m_text(utf8 != nullptr ? utf8 : "") {}
  const std::string& GetText() const { return m_text; }
  // The text as wide characters (invalid UTF-8 bytes become U+FFFD).
  KIT_API std::wstring WStr() const;

 private:
  std::string m_text;
};

// How a text is drawn. Font size units: 1 object or world units, 2 screen units.
class TextAttributes {
 public:
  void SetOrientation(const Orientation& orientation) {
    m_orientation = orientation;
    m_hasOrientation = true;
  }
  bool GetOrientation(Orientation& orientation) const {
    orientation = m_orientation;
    return m_hasOrientation;
  }
  void SetRGBColor(const KPoint& colour) { m_colour = colour; }
  void GetRGBColor(KPoint& colour) const { colour = m_colour; }
  void SetFontSize(float size) { m_fontSize = size; }
  float GetFontSize() const { return m_fontSize; }
  void SetFontSizeUnits(int units) { m_fontSizeUnits = units; }
  int GetFontSizeUnits() const { return m_fontSizeUnits; }
  void SetInsertionPoint(const KPoint& point) {
    m_insertionPoint = point;
    m_hasInsertionPoint = true;
  }
  bool GetInsertionPoint(KPoint& point) const {
    point = m_insertionPoint;
    return m_hasInsertionPoint;
  }
  void SetWidthScale(float scale) { m_widthScale = scale; }
  float GetWidthScale() const { return m_widthScale; }
  void SetFontName(const char* name) { m_fontName = name != nullptr ? name : ""; }
  const std::string& GetFontName() const { return m_fontName; }
  // Bits: 0x02 bold, 0x04 italic, 0x08 underline, 0x10 strikethrough, 0x20 overline.
  void SetFormat(unsigned int format) { m_format = format; }
  unsigned int GetFormat() const { return m_format; }

 private:
  Orientation m_orientation;
  bool m_hasOrientation = false;
  KPoint m_colour;
  float m_fontSize = 0.0f;
  int m_fontSizeUnits = 0;
  KPoint m_insertionPoint;
  bool m_hasInsertionPoint = false;
  float m_widthScale = 1.0f;
  std::string m_fontName;
  unsigned int m_format = 0;
};

class Options {
 public:
  void SetDisplayParallelToScreen(bool on) { m_parallelToScreen = on; }
  bool GetDisplayParallelToScreen() const { return m_parallelToScreen; }

 private:
  bool m_parallelToScreen = false;
};

}  // namespace PMI

namespace PMI {

// Polylines of a feature control frame or of a note's box.
class KIT_API Frame {
 public:
  void SetPolylines(unsigned int count, const Polyline* polylines);
  unsigned int GetPolylineCount() const { return static_cast<unsigned int>(m_polylines.size()); }
  // Copies at most `room` polylines; answers their number.
  unsigned int GetPolylines(unsigned int room, Polyline* polylines) const;

 private:
  std::vector<Polyline> m_polylines;
};

// Filled polygons of a markup's drawing.
class KIT_API Drawing {
 public:
  void SetPolygons(unsigned int count, const Polygon* polygons);
  unsigned int GetPolygonCount() const { return static_cast<unsigned int>(m_polygons.size()); }
  // Copies at most `room` polygons; answers their number.
  unsigned int GetPolygons(unsigned int room, Polygon* polygons) const;

 private:
  std::vector<Polygon> m_polygons;
};

// The kit's PMI entity kinds, as GetType answers them.
enum Type {
  UnknownType = 0,
  DatumType = 1,
  DimensionType = 2,
  FeatureControlFrameType = 3,
  GenericType = 4,
  NoteType = 5,
  RoughnessType = 6,
};

// A PMI entity lives in a segment: constructing one on a segment key writes the kind as the
// user option "pmi_type" and from then on every setter stores into the segment, every getter
// reads from it. Objects are light handles; a copy refers to the same segment.
class KIT_API Entity {
 public:
  Entity(const Entity& other) = default;
  Entity& operator=(const Entity& other) = default;
  virtual ~Entity();

  // The kind it was made as; a copy keeps it.
  virtual Type GetType() const { return m_type; }
  KKey GetSegmentKey() const { return m_key; }

  void SetLeaderLines(unsigned int count, const Polyline* lines);
  unsigned int GetLeaderLineCount() const;
  // Copies at most `room` lines; answers their number.
  unsigned int GetLeaderLines(unsigned int room, Polyline* lines) const;
  void SetLeaderSymbols(unsigned int count, const Polygon* symbols);
  unsigned int GetLeaderSymbolCount() const;
  unsigned int GetLeaderSymbols(unsigned int room, Polygon* symbols) const;

  void SetFrame(const Frame& frame);
  // False (and an empty frame) when none was set.
  bool GetFrame(Frame& frame) const;
  void SetDrawing(const Drawing& drawing);
  bool GetDrawing(Drawing& drawing) const;

  void SetDisplayParallelToScreen(bool on);
  bool IsDisplayParallelToScreen() const;

 protected:
  // `pmiType` is the word written as "pmi_type".
  Entity(KKey key, Type type, const char* pmiType);
  // Texts and their attributes (one attributes object per string).
  void SetTexts(unsigned int count, const String* strings, const TextAttributes* attributes);
  unsigned int GetTextCount() const;
  unsigned int GetTexts(unsigned int room, String* strings, TextAttributes* attributes) const;
  // A number of the kind, kept in the segment's PMI content; `fallback` when it was not set.
  void SetNumber(const char* name, int value);
  int GetNumber(const char* name, int fallback) const;
  // Writes "name=word" on the segment.
  void SetOption(const char* name, const char* word);

 private:
  KKey m_key = -1;
  Type m_type = UnknownType;
};

class KIT_API NoteEntity : public Entity {
 public:
  explicit NoteEntity(KKey key) : Entity(key, NoteType, "note") {}
  void SetStrings(unsigned int count, const String* strings, const TextAttributes* attributes) {
    SetTexts(count, strings, attributes);
  }
  unsigned int GetStringCount() const { return GetTextCount(); }
  unsigned int GetStrings(unsigned int room, String* strings, TextAttributes* attributes) const {
    return GetTexts(room, strings, attributes);
  }
};

class KIT_API GenericEntity : public Entity {
 public:
  explicit GenericEntity(KKey key) : Entity(key, GenericType, "generic") {}
  void SetStrings(unsigned int count, const String* strings, const TextAttributes* attributes) {
    SetTexts(count, strings, attributes);
  }
  unsigned int GetStringCount() const { return GetTextCount(); }
  unsigned int GetStrings(unsigned int room, String* strings, TextAttributes* attributes) const {
    return GetTexts(room, strings, attributes);
  }
};

// Dimension subtypes: 0 unknown, 1 angle, 2 chamfer, 3 diameter, 4 distance, 5 length,
// 6 radius, 7 slope; written as "dimension_subtype" with those words.
class KIT_API DimensionEntity : public Entity {
 public:
  explicit DimensionEntity(KKey key) : Entity(key, DimensionType, "dimension") {}
  void SetDimensionType(int type) { SetNumber("dimension type", type); }
  int GetDimensionType() const { return GetNumber("dimension type", 0); }
  void SetDimensionSubType(int subtype);
  int GetDimensionSubType() const { return GetNumber("dimension subtype", 0); }
  void SetStrings(unsigned int count, const String* strings, const TextAttributes* attributes) {
    SetTexts(count, strings, attributes);
  }
  unsigned int GetStringCount() const { return GetTextCount(); }
  unsigned int GetStrings(unsigned int room, String* strings, TextAttributes* attributes) const {
    return GetTexts(room, strings, attributes);
  }
};

// Datum types: 0 unknown, 1 identifier, 2 target; written as "datum_subtype" "unknown",
// "ident" or "target".
class KIT_API DatumEntity : public Entity {
 public:
  explicit DatumEntity(KKey key) : Entity(key, DatumType, "datum") {}
  void SetDatumType(int type);
  int GetDatumType() const { return GetNumber("datum type", 0); }
  void SetLabels(unsigned int count, const String* strings, const TextAttributes* attributes) {
    SetTexts(count, strings, attributes);
  }
  unsigned int GetLabelCount() const { return GetTextCount(); }
  unsigned int GetLabels(unsigned int room, String* strings, TextAttributes* attributes) const {
    return GetTexts(room, strings, attributes);
  }
};

class KIT_API RoughnessEntity : public Entity {
 public:
  explicit RoughnessEntity(KKey key) : Entity(key, RoughnessType, "roughness") {}
  void SetObtentionType(int type) { SetNumber("obtention type", type); }
  int GetObtentionType() const { return GetNumber("obtention type", 0); }
  void SetApplicabilityType(int type) { SetNumber("applicability type", type); }
  int GetApplicabilityType() const { return GetNumber("applicability type", 0); }
  void SetModeType(int type) { SetNumber("mode type", type); }
  int GetModeType() const { return GetNumber("mode type", 0); }
  void SetFields(unsigned int count, const String* strings, const TextAttributes* attributes) {
    SetTexts(count, strings, attributes);
  }
  unsigned int GetFieldCount() const { return GetTextCount(); }
  unsigned int GetFields(unsigned int room, String* strings, TextAttributes* attributes) const {
    return GetTexts(room, strings, attributes);
  }
};

}  // namespace PMI
