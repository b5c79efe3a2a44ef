// The entities of 2D drawing blocks: curves (tessellated by the library, read back as
// polylines), hatched filled areas, pictures, vertex sets and rich text. Line colour, pattern
// and weight go into the names of shared segments, so that entities of equal style share one.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DrawingSegments.h"
#include "FormattedText.h"
#include "KFolvoQuarixImporter.h"
#include "ProgressRelay.h"
#include "QuarixBinding.h"
#include "QuarixHolders.h"
#include "vorlan.h"
#include "vorlan_geometry_queries.h"
#include "vorlan_geometry_queries.h"
#include "vorlan_materials.h"

namespace {

// A field of a record that is served as bytes.
template <class T, class R>
T Field(const R& record, std::size_t offset) {
  // The assertion stops at compile time a T that no offset could fit; the run-time test below
  // covers the offset itself. A field that would run past the record's end yields the zero value,
  // so callers see 0 or null instead of foreign bytes.
  static_assert(sizeof(R) >= sizeof(T));
  T value{};
  // Copied rather than read through a cast pointer, so neither alignment nor the record's declared
  // type matters.
  if (offset + sizeof(T) <= sizeof(R)) std::memcpy(&value, reinterpret_cast<const unsigned char*>(&record) + offset, sizeof(T));
  return value;
}

// The interval record of a curve (24 bytes, size word 24).
struct Interval {
  unsigned char m_bytes[24];
};

// Whole-curve holder copy of the parameter interval at offset 160.
template <class Holder>
void CopyInterval(const void* curve, Interval& interval) {
  Holder holder(curve);
  // The offset is the same for the record types in GetCurveInterval's switch; a new case there
  // needs a record that also keeps its interval at byte 160. The bytes are copied out because the
  // holder and its record end with this function.
  std::memcpy(interval.m_bytes, reinterpret_cast<const unsigned char*>(&holder.m_record) + 160, sizeof interval.m_bytes);
}

// The three sinks of a curve's polylines.
struct PolylineSink {
  virtual ~PolylineSink() = default;
  // The points are a flat x, y, z list, three floats per point. The list may be empty, and it
  // belongs to the reader, which reuses it for the next polyline, so a sink has to copy what it
  // wants to keep.
  virtual void Take(const std::vector<float>& points) = 0;
};

}  // namespace

// The output needs room for 24 bytes and is written on success alone. A null curve, an unreadable
// type or a type without a case gives false and leaves it untouched, which TessellateDrawingCurve
// relies on.
bool GetCurveInterval(const QMXEntity* curve, void* intervalRecord) {
  QMXTypeCode type = 0;
  if (curve == nullptr || QuarixFunctions.QMXEntityGetType(curve, &type) != QMX_SUCCESS) return false;
  Interval interval{};
  switch (type) {
    case QMX_TYPE_CRV_BLEND02_BOUNDARY: CopyInterval<Query::CrvBlend02Boundary>(curve, interval); break;
    case QMX_TYPE_CRV_CIRCLE: CopyInterval<Query::CrvCircle>(curve, interval); break;
    case QMX_TYPE_CRV_COMPOSITE: CopyInterval<Query::CrvComposite>(curve, interval); break;
    case QMX_TYPE_CRV_ON_SURF: CopyInterval<Query::CrvOnSurf>(curve, interval); break;
    case QMX_TYPE_CRV_ELLIPSE: CopyInterval<Query::CrvEllipse>(curve, interval); break;
    case QMX_TYPE_CRV_HELIX: CopyInterval<Query::CrvHelix>(curve, interval); break;
    case QMX_TYPE_CRV_HYPERBOLA: CopyInterval<Query::CrvHyperbola>(curve, interval); break;
    case QMX_TYPE_CRV_INTERSECTION: CopyInterval<Query::CrvIntersection>(curve, interval); break;
    case QMX_TYPE_CRV_LINE: CopyInterval<Query::CrvLine>(curve, interval); break;
    case QMX_TYPE_CRV_OFFSET: CopyInterval<Query::CrvOffset>(curve, interval); break;
    case QMX_TYPE_CRV_PARABOLA: CopyInterval<Query::CrvParabola>(curve, interval); break;
    case QMX_TYPE_CRV_POLY_LINE: CopyInterval<Query::CrvPolyLine>(curve, interval); break;
    case QMX_TYPE_CRV_TRANSFORM: CopyInterval<Query::CrvTransform>(curve, interval); break;
    default: return false;
  }
  std::memcpy(intervalRecord, interval.m_bytes, sizeof interval.m_bytes);
  return true;
}

// Wraps the curve step by step in what the library can tessellate: wire edge, single wire body,
// representation item. The caller owns the returned item and deletes it; null means that the item
// or its tessellation could not be made. A null interval asks for the curve's own one.
QMXRiRepresentationItem* TessellateDrawingCurve(const QMXEntity* curve, const void* interval) {
  QMXTopoWireEdgeData edgeRecord{};
  edgeRecord.m_size = sizeof edgeRecord;
  edgeRecord.m_curve = const_cast<QMXEntity*>(curve);
  // Set beforehand because GetCurveInterval writes nothing when it fails; the record then still
  // carries a proper size word beside the cleared interval flag.
  edgeRecord.m_intervalSize = 24;
  if (interval != nullptr) {
    // The 24 bytes start at the size word and run on over the interval fields behind it, so the
    // source has to be a whole interval record and not just two parameters.
    std::memcpy(&edgeRecord.m_intervalSize, interval, 24);
    edgeRecord.m_hasInterval = 1;
  } else {
    edgeRecord.m_hasInterval = GetCurveInterval(curve, &edgeRecord.m_intervalSize) ? 1 : 0;
  }
  QMXTopoWireEdge* edge = nullptr;
  // A failed create leaves the pointer null, so that the clean-up branches below can tell what
  // exists and delete nothing twice.
  if (QuarixFunctions.QMXTopoWireEdgeCreate(&edgeRecord, &edge) != QMX_SUCCESS) edge = nullptr;
  QMXTopoSingleWireBodyData bodyRecord{};
  bodyRecord.m_size = sizeof bodyRecord;
  bodyRecord.m_wireEdge = edge;
  QMXTopoSingleWireBody* body = nullptr;
  if (QuarixFunctions.QMXTopoSingleWireBodyCreate(&bodyRecord, &body) != QMX_SUCCESS) {
    body = nullptr;
    // An edge that no body holds goes with nothing else.
    if (edge != nullptr) QuarixFunctions.QMXEntityDelete(edge);
    edge = nullptr;
  }
  QMXRiCurveData itemRecord{};
  itemRecord.m_size = sizeof itemRecord;
  itemRecord.m_body = body;
  QMXRiCurve* item = nullptr;
  if (QuarixFunctions.QMXRiCurveCreate(&itemRecord, &item) != QMX_SUCCESS || item == nullptr) {
    // What was made for the item is nobody's without it.
    if (body != nullptr) QuarixFunctions.QMXEntityDelete(body);
    if (edge != nullptr) QuarixFunctions.QMXEntityDelete(edge);
    return nullptr;
  }
  QMXRWParamsTessellationData parameters{};
  parameters.m_size = sizeof parameters;
  parameters.m_level = 2;
  auto* result = reinterpret_cast<QMXRiRepresentationItem*>(item);
  if (QuarixFunctions.QMXRiRepresentationItemComputeTessellation(result, &parameters) != QMX_SUCCESS) {
    QuarixFunctions.QMXEntityDelete(result);
    return nullptr;
  }
  return result;
}

namespace {

// Tessellates the curve and hands its polylines to the sink; false when there was no
// tessellation to read (the sink then got nothing).
bool ReadCurvePolylines(const QMXEntity* curve, const void* interval, PolylineSink& sink) {
  QMXRiRepresentationItem* item = TessellateDrawingCurve(curve, interval);
  // The item the library made for the curve goes when the curve is read, however that ends.
  const Query::ReleaseAtScopeEnd deleteItem([item] {
    if (item != nullptr) QuarixFunctions.QMXEntityDelete(item);
  });
  // Declared outside the block because the holders inside it have to let go of their records
  // before deleteItem, which runs at the return, deletes the item they were read from.
  bool read = false;
  {
    Query::RiRepresentationItem itemRecord(item);
    Query::TessBase base(itemRecord.m_record.m_tessellation);
    Query::Tess3DWire wire(itemRecord.m_record.m_tessellation);
    const QMXTessBaseData& b = base.m_record;
    std::vector<float> all;
    // Stepping by whole triples drops an incomplete one at the end: 8 coordinates give 2 points.
    if (b.m_coordinates != nullptr)
      for (std::uint32_t i = 0; i + 2 < b.m_coordinateCount; i += 3)
        for (int k = 0; k < 3; ++k) all.push_back(static_cast<float>(b.m_coordinates[i + k]));
    const std::size_t pointCount = all.size() / 3;
    read = base.m_valid;
    const QMXTess3DWireData& w = wire.m_record;
    // Without an index list the coordinates are one polyline in stored order. This also covers a
    // failed tessellation, where the sink gets an empty list.
    if (w.m_indexes == nullptr || w.m_indexCount == 0) {
      sink.Take(all);
    } else {
      std::vector<float> line;
      std::uint32_t at = 0;
      while (at < w.m_indexCount) {
        const std::uint32_t header = w.m_indexes[at++];
        // The index list is a run of sections, a header followed by its indexes. The mask clears
        // the two flag bits 0x10000000 and 0x20000000 and leaves the number of indexes: header
        // 0x20000002 announces 2 of them.
        const std::uint32_t n = header & 0xCFFFFFFFu;
        // Flag 0x20000000 means that this section continues the line before it, so the points
        // gathered so far are kept.
        if ((header & 0x20000000u) == 0) line.clear();
        // The second condition ends a section whose header promises more indexes than the list
        // still has.
        for (std::uint32_t i = 0; i < n && at < w.m_indexCount; ++i, ++at) {
          // Indexes count coordinates, not points, hence the division: index 6 is point 2, whose
          // floats start at 6. An index beyond the last point is left out and the line goes on
          // without it.
          const std::size_t point = w.m_indexes[at] / 3;
          if (point < pointCount) line.insert(line.end(), all.begin() + 3 * point, all.begin() + 3 * point + 3);
        }
        if ((header & 0x10000000u) != 0 && line.size() >= 3) line.insert(line.end(), line.begin(), line.begin() + 3);
        // Here the position is already on the next header. The line is handed over unless that
        // header continues it: the list 2, 0, 3, 0x20000002, 6, 9 gives a single line through
        // points 0, 1, 2 and 3.
        if (at >= w.m_indexCount || (w.m_indexes[at] & 0x20000000u) == 0) sink.Take(line);
      }
    }
  }
  return read;
}

// Draws straight into the open segment, so the caller has to open and style that segment before it
// reads the curve.
struct InsertSink : PolylineSink {
  // A curve without points adds nothing to the segment.
  void Take(const std::vector<float>& points) override {
    if (points.size() >= 3) KC_Insert_Polyline(static_cast<int>(points.size() / 3), points.data());
  }
};

// Runs all polylines of a curve together into one list, so the breaks between them are lost. It
// holds a reference: the vector has to outlive the sink.
struct PointsSink : PolylineSink {
  explicit PointsSink(std::vector<float>& points) : m_points(points) {}
  void Take(const std::vector<float>& points) override { m_points.insert(m_points.end(), points.begin(), points.end()); }
  std::vector<float>& m_points;
};

}  // namespace

// The loops of a filled area and their bounding box.
struct LoopList {
  // Points per loop, in the order in which the loops lie in m_points; the two go to the clip
  // region together, so the counts have to add up to a third of m_points' size.
  std::vector<int> m_counts;
  std::vector<float> m_points;
  // Starts inside out, minima at the largest float and maxima at its negative, so that the first
  // point sets both sides. A minimum still above its maximum tells that the axis never got a
  // value.
  float m_box[6] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f};

  void AppendLoop(const std::vector<float>& points) {
    m_counts.push_back(static_cast<int>(points.size() / 3));
    m_points.insert(m_points.end(), points.begin(), points.end());
    for (std::size_t i = 0; i + 2 < points.size(); i += 3)
      for (int k = 0; k < 3; ++k) {
        // fmin and fmax return the other operand when one is not a number, so such a coordinate
        // leaves the box as it was.
        m_box[k] = std::fmin(m_box[k], points[i + k]);
        m_box[3 + k] = std::fmax(m_box[3 + k], points[i + k]);
      }
  }
};

namespace {
// Keeps polylines apart: a curve that is read as two polylines adds two loops.
struct LoopSink : PolylineSink {
  explicit LoopSink(LoopList& loops) : m_loops(loops) {}
  void Take(const std::vector<float>& points) override { m_loops.AppendLoop(points); }
  LoopList& m_loops;
};
}  // namespace

void InsertCurvePolylines(const QMXEntity* curve, const void* interval) {
  InsertSink sink;
  ReadCurvePolylines(curve, interval, sink);
}

void AppendCurveLoops(const QMXEntity* curve, const void* interval, LoopList& loops) {
  LoopSink sink(loops);
  ReadCurvePolylines(curve, interval, sink);
}

void AppendCurvePoints(const QMXEntity* curve, const void* interval, std::vector<float>& points) {
  PointsSink sink(points);
  ReadCurvePolylines(curve, interval, sink);
}

// ---- entities ----

void KFolvoQuarixImporter::ImportDrawingEntity(const QMXEntity* entity, QMXMiscCascadedAttributes* parentAttributes) {
  if (entity == nullptr) return;
  QMXTypeCode type = 0;
  if (QuarixFunctions.QMXEntityGetType(entity, &type) != QMX_SUCCESS) return;
  // Filled areas and pictures are called without the parent's attributes, since their importers
  // resolve no cascaded style. Types without a case are passed over silently.
  switch (type) {
    case QMX_TYPE_DRAWING_FILLED_AREA: ImportDrawingFilledArea(entity); break;
    case QMX_TYPE_DRAWING_PICTURE: ImportDrawingPicture(entity); break;
    case QMX_TYPE_DRAWING_VERTICES: ImportDrawingVertices(entity, parentAttributes); break;
    case QMX_TYPE_DRAWING_CURVE: ImportDrawingCurve(entity, parentAttributes); break;
    default: break;
  }
}

// Ten times the width, cut to a whole number and never below 1: 0.35 gives 3, while 0.05 would
// give 0 and becomes 1. Zero, negative and not-a-number widths fail the first test and also give
// 1.
std::uint32_t DrawingLineWeight(double width) {
  std::uint32_t weight = 1;
  if (width > 0.0) {
    const double scaled = width * 10.0;
    // Converting a double beyond the 32-bit range is undefined in C++, so larger values, infinity
    // included, are set to the maximum before the cast.
    const std::uint32_t t = scaled < 4294967295.0 ? static_cast<std::uint32_t>(scaled) : 0xFFFFFFFFu;
    if (t > 1) weight = t;
  }
  return weight;
}

void KFolvoQuarixImporter::ImportDrawingCurve(const QMXEntity* curve, QMXMiscCascadedAttributes* parentAttributes) {
  Query::DrawingCurve record(curve);
  if (!record.m_valid) return;
  DrawingAttributes attributes(curve, parentAttributes);
  if (!attributes.Visible()) return;
  // The two segment objects nest: the entity segment is made first and the line segment inside it,
  // and they end in reverse order when the function returns, by whichever path.
  DrawingEntitySegment colour("curve", attributes.ColorIndex());
  KC_Set_Visibility(FormattedText("everything = off, %s = on", "lines").Text());
  ApplyCascadedStyle(attributes.m_record);
  // Computed once because it serves twice, for the line segment and for the weight set in it.
  // Curves that share a segment thereby agree on its weight.
  const std::uint32_t weight = DrawingLineWeight(attributes.LineWidth());
  LineAttributeSegment line(attributes.LinePatternIndex(), weight);
  if (line.m_key == -1) return;
  ApplyLinePattern(attributes.m_record.m_style);
  KC_Set_Line_Weight(weight);
  // The curve pointer lies at byte 8 and its interval record at byte 16. The interval is passed in
  // place, so the record has to stay alive during the call; being non-null, it is used instead of
  // the curve's own interval.
  InsertCurvePolylines(Field<const QMXEntity*>(record.m_record, 8),
                       reinterpret_cast<const unsigned char*>(&record.m_record) + 16);
}

void KFolvoQuarixImporter::ImportDrawingVertices(const QMXEntity* vertices, QMXMiscCascadedAttributes* parentAttributes) {
  Query::DrawingVertices record(vertices);
  if (!record.m_valid) return;
  DrawingAttributes attributes(vertices, parentAttributes);
  if (!attributes.Visible()) return;
  DrawingEntitySegment segment("vertices", attributes.ColorIndex());
  KC_Set_Visibility(FormattedText("everything = off, %s = on", "markers").Text());
  ApplyCascadedStyle(attributes.m_record);
  KC_Set_Marker_Symbol(".");
  const auto count = Field<std::uint32_t>(record.m_record, 4);
  const auto* points = Field<const unsigned char*>(record.m_record, 8);
  // Checked after the styling, so vertices without an array still leave their styled segment, but
  // no markers.
  if (points == nullptr) return;
  for (std::uint32_t i = 0; i < count; ++i) {
    double x = 0, y = 0;
    // An entry takes 24 bytes, with x at byte 8 and y at byte 16 of it: for entry 2 they are read
    // at 56 and 64.
    std::memcpy(&x, points + 24u * i + 8, sizeof x);
    std::memcpy(&y, points + 24u * i + 16, sizeof y);
    KC_Insert_Marker(x, y, 0.0);
  }
}

void KFolvoQuarixImporter::ImportDrawingPicture(const QMXEntity* picture) {
  Query::DrawingPicture record(picture);
  if (!record.m_valid) return;
  const auto index = Field<std::uint32_t>(record.m_record, 4);
  const auto x = Field<double>(record.m_record, 16), y = Field<double>(record.m_record, 24);
  const auto w = static_cast<float>(Field<double>(record.m_record, 40));
  const auto h = static_cast<float>(Field<double>(record.m_record, 48));
  // The two opens here are matched by the two closes at the end; a return added in between would
  // leave segments open for whatever is imported next.
  KC_Open_Segment("pictures");
  KC_Set_Visibility("everything = off, faces = on");
  KC_Open_Segment("");
  KC_Translate_Object(x, y, 0.0);
  // The rectangle starts at the local origin and the translation above puts it in place. Its
  // corners run in the same order as the texture parameters below, so (0, 0) of the image meets
  // the corner at x, y and (1, 1) the one at w, h.
  const float points[12] = {0, 0, 0, w, 0, 0, w, h, 0, 0, h, 0};
  const int faces[5] = {4, 0, 1, 2, 3};
  const KKey shell = KC_Insert_Shell(4, points, 5, faces);
  const float parameters[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  KC_MSet_Vertex_Parameters(shell, 0, 4, 2, parameters);
  // The texture is referred to by name, built from the picture's index, such as "image 3"; the
  // image has to be defined under exactly that name.
  KC_Set_Explicit_Color("faces", "diffuse texture", nullptr, FormattedText("image %u", index).Text(), nullptr);
  KC_Close_Segment();
  KC_Close_Segment();
}

// One hatch line: the base line through the area's centre moved by the origin, then pairs
// moved by +offset and -offset until the lines reach R beyond the base point. An offset of
// length 0 or with values that are not finite draws the base line alone, and the pairs are
// capped by the size of the area, so that no hatch runs without bound.
void InsertHatchLine(const float centre[3], float radius, double ox, double oy, double dx, double dy, double angle) {
  // The angle is in radians. The line's direction is (k, s), and it runs by the radius to both
  // sides of the base point.
  const float s = static_cast<float>(std::sin(angle)), k = static_cast<float>(std::cos(angle));
  const float bx = centre[0] + static_cast<float>(ox), by = centre[1] + static_cast<float>(oy);
  float p1[2] = {bx - radius * k, by - radius * s};
  float p2[2] = {bx + radius * k, by + radius * s};
  KC_Insert_Line(p1[0], p1[1], centre[2], p2[0], p2[1], centre[2]);
  const float o[2] = {static_cast<float>(dx), static_cast<float>(dy)};
  const float step = std::sqrt(o[0] * o[0] + o[1] * o[1]);
  // The comparisons are written negated so that a value that is not a number, for which every
  // ordering test is false, also ends here.
  if (!(radius > 0.0f) || !std::isfinite(radius) || !(step > 0.0f) || !std::isfinite(step)) return;
  const double pairs = std::ceil(static_cast<double>(radius) / step);
  if (!(pairs <= 1e6)) return;  // finer than any drawing: the base line alone
  float plus[4] = {p1[0], p1[1], p2[0], p2[1]};
  float minus[4] = {p1[0], p1[1], p2[0], p2[1]};
  float d = 0.0f;
  // With radius 10 and step 3 there are 4 pairs: the distance grows 3, 6, 9, 12 and the break ends
  // the loop. The bound allows one pass more than that, as the distance is summed in single
  // precision and may fall just short.
  for (std::uint32_t n = 0; n <= static_cast<std::uint32_t>(pairs); ++n) {
    for (int i = 0; i < 4; ++i) {
      // Even places hold x and odd ones y, so both ends move by the same offset and the line keeps
      // its direction and length.
      plus[i] += o[i % 2];
      minus[i] -= o[i % 2];
    }
    KC_Insert_Line(plus[0], plus[1], centre[2], plus[2], plus[3], centre[2]);
    KC_Insert_Line(minus[0], minus[1], centre[2], minus[2], minus[3], centre[2]);
    d += step;
    if (d >= radius) break;
  }
}

void KFolvoQuarixImporter::ImportDrawingFilledArea(const QMXEntity* area) {
  Query::DrawingFilledArea record(area);
  if (!record.m_valid || Field<std::int32_t>(record.m_record, 4) != 2) return;
  // The area names its hatching by an index, not by a pointer; without a readable pattern it draws
  // nothing.
  Query::GraphHatchingPattern pattern(Field<std::uint32_t>(record.m_record, 8));
  if (!pattern.m_valid) return;
  LoopList loops;
  const auto loopCount = Field<std::uint32_t>(record.m_record, 16);
  const auto* loopCurves = Field<QMXEntity* const*>(record.m_record, 24);
  if (loopCurves != nullptr)
    for (std::uint32_t i = 0; i < loopCount; ++i) AppendCurveLoops(loopCurves[i], nullptr, loops);
  // Loops that give no point bound nothing: such an area draws nothing, and the kit would
  // refuse a clip region of loops without points.
  if (loops.m_points.empty()) return;
  // Opened after the checks above, so that an area that is turned down leaves no empty segment
  // behind.
  UniqueSegment segment("filled_area");
  KC_Set_Visibility("everything = off, lines = on");
  // The hatch lines run past the outline and are merely clipped to it; counted in, they would make
  // the drawing's bounds larger than what is visible.
  KC_Set_Heuristics("exclude bounding = on");
  KC_Set_Complex_Clip_Region(static_cast<int>(loops.m_counts.size()), loops.m_counts.data(), loops.m_points.data(),
                             "object space, type = clip");
  const float* b = loops.m_box;
  // Points alone do not guarantee a box: an axis on which no coordinate is a number stays inside
  // out. The radius then keeps its negative start value, with which InsertHatchLine stops after
  // the base line.
  const bool empty = b[0] > b[3] || b[1] > b[4] || b[2] > b[5];
  float centre[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
  float radius = -0.5f;
  if (!empty) {
    for (int k = 0; k < 3; ++k) centre[k] = (b[k] + b[3 + k]) * 0.5f;
    const float dx = b[3] - b[0], dy = b[4] - b[1], dz = b[5] - b[2];
    // Half the box diagonal, the distance from the centre to a corner: a flat box of 6 by 8 gives
    // 5. A line of that reach through the centre crosses the box at any angle.
    radius = 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  const auto lineCount = Field<std::uint32_t>(pattern.m_record, 4);
  const auto* lines = Field<const unsigned char*>(pattern.m_record, 8);
  if (lines == nullptr) return;
  for (std::uint32_t i = 0; i < lineCount; ++i) {
    // Pattern lines are entries of 72 bytes: origin at 16, offset at 40, angle at 56 and style
    // index at 64.
    const unsigned char* line = lines + 72u * i;
    double values[5];
    std::memcpy(values, line + 16, sizeof values[0] * 2);      // origin x, y
    std::memcpy(values + 2, line + 40, sizeof values[0] * 3);  // offset x, y, angle
    std::uint32_t style = 0;
    std::memcpy(&style, line + 64, sizeof style);
    // Named after the style, so lines of equal style go to the same segment name: two lines with
    // style 3 both use "pattern_lines_3".
    KC_Open_Segment(FormattedText("pattern_lines_%u", style).Text());
    {
      Query::GraphStyle lineStyle(style);
      if (lineStyle.m_valid) ApplyMaterial(lineStyle.m_record);
      InsertHatchLine(centre, radius, values[0], values[1], values[2], values[3], values[4]);
    }
    KC_Close_Segment();
  }
}

// Joins the visible fields of the markup into one text and takes font, size, flags and colour from
// the first field for the whole of it; style changes in later fields are not kept.
void KFolvoQuarixImporter::ImportDrawingRichText(const QMXEntity* markup) {
  std::string text, font;
  float colour[3] = {-1.0f, -1.0f, -1.0f};
  float size = 0.0f;
  std::uint8_t flags = 0;
  {
    Query::MarkupRichText record(markup);
    if (!record.m_valid || record.m_record.m_richText == nullptr) return;
    QMXMkpRTFField* iterator = nullptr;
    if (QuarixFunctions.QMXMkpRTFFieldCreate(record.m_record.m_richText, &iterator) != QMX_SUCCESS) return;
    QMXMkpRTFFieldData field{};
    field.m_size = sizeof field;
    for (bool first = true; QuarixFunctions.QMXMkpRTFFieldGet(iterator, &field) == QMX_SUCCESS; first = false) {
      // The first field sets the look even when it is hidden and adds no text.
      if (first) {
        if (field.m_fontName != nullptr) font = field.m_fontName;
        // The factor is 1/255 and turns a colour byte into the range 0 to 1: 128 becomes about
        // 0.502.
        colour[0] = static_cast<float>(field.m_red) * 0.003921569f;
        colour[1] = static_cast<float>(field.m_green) * 0.003921569f;
        colour[2] = static_cast<float>(field.m_blue) * 0.003921569f;
        size = field.m_fontSize;
        flags = field.m_styleFlags;
      }
      if (field.m_hidden == 0 && field.m_text != nullptr) text += field.m_text;
      // A get with a null iterator releases what the last get put into the record, so it has to
      // come after the font name and text are copied into the strings.
      QuarixFunctions.QMXMkpRTFFieldGet(nullptr, &field);
    }
    QuarixFunctions.QMXMkpRTFFieldDelete(iterator);
  }
  InsertDrawingRichText(markup, text, font, size, flags, colour);
}

namespace {

// Text alignment of a markup definition's code; codes outside the table align bottom left.
const char* RichTextAlignment(std::int32_t code) {
  // The units digit picks the horizontal sign (left, centre, right) and the tens digit the
  // vertical one (top, middle, bottom): 12 is right and middle. Code 20 needs no case, because the
  // default is already bottom left.
  switch (code) {
    case 0: return "<^[";
    case 1: return "*^[";
    case 2: return ">^[";
    case 10: return "<*[";
    case 11: return "**[";
    case 12: return ">*[";
    case 21: return "*v[";
    case 22: return ">v[";
    default: return "<v[";
  }
}

}  // namespace

void KFolvoQuarixImporter::InsertDrawingRichText(const QMXEntity* markup, const std::string& text,
                                                 const std::string& font, float size, std::uint8_t flags,
                                                 const float colour[3]) {
  // This and the next checks come before the segment is opened, so a markup without text,
  // definition or position leaves nothing in the drawing.
  if (text.empty()) return;
  Query::MarkupDefinition definition(markup);
  if (!definition.m_valid || definition.m_record.m_position == nullptr) return;
  Query::MDPosition2D position(definition.m_record.m_position);
  if (!position.m_valid) return;
  UniqueSegment segment("rich_text");
  // The text is inserted at the local origin and the segment carries its position, so the text and
  // its font settings stay independent of where the markup sits.
  KC_Translate_Object(position.m_record.m_point.m_x, position.m_record.m_point.m_y, 0.0);
  KC_Insert_Text_With_Encoding(0.0, 0.0, 0.0, "utf8", text.c_str());
  // The font name comes from the file: quoted, so that no character of it can end the name
  // and add options of its own.
  KC_Set_Text_Font(
      FormattedText("name = %s, size = %f oru, transforms = on", QuoteName(font.c_str()).c_str(), size).Text());
  static constexpr struct {
    std::uint8_t bit;
    const char* option;
  } kStyles[] = {{0x02, "bold = on"},          {0x04, "italic = on"},   {0x08, "underline = on"},
                 {0x10, "strikethrough = on"}, {0x20, "overline = on"}, {0x80, "exterior = on"}};
  // Flags add up: 0x06 turns on bold and italic. A bit that is not set writes no option, so that
  // style stays as the segment inherits it.
  for (const auto& style : kStyles)
    if ((flags & style.bit) != 0) KC_Set_Text_Font(style.option);
  KC_Set_Text_Alignment(RichTextAlignment(definition.m_record.m_alignment));
  // A text that is not empty means that a field was read, so ImportDrawingRichText passes the
  // first field's colour here and not its start values of -1.
  KC_Set_Color_By_Value("text", "rgb", colour[0], colour[1], colour[2]);
}
