// Scoped segments and attributes of the 2D drawing import. A segment opened through a guard is
// closed exactly once when the guard goes out of scope, on every path; a guard whose key is -1
// closes nothing. Guards rely on strict nesting: code that opens further segments inside a
// guard's scope closes them itself before the guard ends.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "QMXLIBS.h"
#include "vorlan_kit.h"

class KIOConnector;

class BaseSegment {
 public:
  BaseSegment() = default;
  virtual ~BaseSegment();
  BaseSegment(const BaseSegment&) = delete;
  BaseSegment& operator=(const BaseSegment&) = delete;

  KKey m_key = -1;
};

// prefix + "_" + five-digit unique number.
class UniqueSegment : public BaseSegment {
 public:
  explicit UniqueSegment(const char* prefix);
};

// A unique segment connected to the entity when a connector is given.
class ConnectorSegment : public UniqueSegment {
 public:
  ConnectorSegment(const char* prefix, KIOConnector* connector, const void* entity);
};

// prefix + "_" + decimal number (shared by entities of one colour).
class DrawingEntitySegment : public BaseSegment {
 public:
  DrawingEntitySegment(const char* prefix, std::uint32_t number);
};

// "pattern_%u_width_%u".
class LineAttributeSegment : public BaseSegment {
 public:
  LineAttributeSegment(std::uint32_t pattern, std::uint32_t weight);
};

// The cascaded attributes of one drawing entity, released at scope end.
class DrawingAttributes {
 public:
  DrawingAttributes(const void* entity, QMXMiscCascadedAttributes* parent);
  ~DrawingAttributes();
  DrawingAttributes(const DrawingAttributes&) = delete;
  DrawingAttributes& operator=(const DrawingAttributes&) = delete;

  bool Usable() const { return m_object != nullptr && m_valid; }
  // Usable, shown, and not removed.
  bool Visible() const { return Usable() && ShownFlag() != 0 && RemovedFlag() != 1; }
  std::uint8_t ShownFlag() const { return Byte(2); }
  std::uint8_t RemovedFlag() const { return Byte(3); }
  double LineWidth() const {
    double width = 0.0;
    std::memcpy(&width, Bytes() + 16, sizeof width);
    return width;
  }
  std::uint32_t LinePatternIndex() const { return m_record.m_style.m_linePatternIndex; }
  std::uint32_t ColorIndex() const { return m_record.m_style.m_colorIndex; }

  const void* m_entity;
  QMXMiscCascadedAttributes* m_object = nullptr;
  bool m_valid = false;
  QMXMiscCascadedAttributesData m_record;

 private:
  const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(&m_record); }
  std::uint8_t Byte(int offset) const { return Bytes()[offset]; }
};

// Name of the segment, read whole however long it is.
std::vector<char> GetSegmentName(KKey key);
// Full path of the segment, read whole however long it is.
std::vector<char> GetSegmentPath(KKey key);

// Outline of a clip frame as float points (x, y, z); empty for an unknown outline kind.
std::vector<float> ClipFrameOutline(const QMXDrawingClipFrameData& record);

// The points of the curve's tessellation over the interval record (null: the curve's own),
// appended one polyline after the other.
void AppendCurvePoints(const QMXEntity* curve, const void* interval, std::vector<float>& points);

// The curve's own parameter interval into the 24-byte record; false (record untouched) for a
// curve kind without one or a failed type query.
bool GetCurveInterval(const QMXEntity* curve, void* intervalRecord);
// The library's curve item with a wire tessellation, or null; the caller deletes it.
QMXRiRepresentationItem* TessellateDrawingCurve(const QMXEntity* curve, const void* interval);
// The curve's polylines into the open segment.
void InsertCurvePolylines(const QMXEntity* curve, const void* interval);
struct LoopList;
void AppendCurveLoops(const QMXEntity* curve, const void* interval, LoopList& loops);
// Weight of a cascaded line width: width x 10 truncated, at least 1.
std::uint32_t DrawingLineWeight(double width);
// One hatch line of a filled area whose loops have the centre and half diagonal (radius) into
// the open segment: the base line and the pairs moved by the offset on both sides.
void InsertHatchLine(const float centre[3], float radius, double ox, double oy, double dx, double dy, double angle);
