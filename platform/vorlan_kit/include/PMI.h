// The kit's PMI entities: coloured polylines and polygons, texts with their attributes and
// the display options of a markup.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "KPoint.h"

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
