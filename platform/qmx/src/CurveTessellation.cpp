// The wire tessellation the library computes for a curve item: the item's single-wire body, its
// wire edge and the edge's curve, evaluated over the edge's interval when the edge has one, else
// over the curve's own. Lines and polylines come out exact; circles, arcs and ellipses as chords
// whose distance to the curve stays within the chord tolerance of the tessellation level
// (QMXStandInChordFraction); composites part by part. Every other curve kind gives no
// tessellation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

#include "GeometryStore.h"
#include "HoldersRecords.h"
#include "QMXStandIn.h"
#include "TopologyStore.h"

namespace qmx {

namespace {

// No curve gives more points than this (a huge interval over a periodic curve is refused).
constexpr size_t kMaxWirePoints = size_t{1} << 20;
// Composites inside composites, at most this deep, and at most this many curves visited in
// all (a composite that holds itself, even many times over, ends here).
constexpr int kMaxCompositeDepth = 16;
constexpr size_t kMaxCurveVisits = size_t{1} << 16;

struct Interval {
  double m_min;
  double m_max;
};

Interval intervalOf(const QMXIntervalData& record) { return {record.m_min, record.m_max}; }

// Where a point of the curve's own coordinates lies: origin + x sx X + y sy Y + z sz Z.
struct Frame {
  double m_origin[3], m_axes[3][3];
  explicit Frame(const QMXMiscCartesianTransformationData& t) {
    const QMXVector3dData* given[4] = {&t.m_origin, &t.m_xAxis, &t.m_yAxis, &t.m_scale};
    double v[4][3];
    for (int i = 0; i < 4; ++i) {
      v[i][0] = given[i]->m_x;
      v[i][1] = given[i]->m_y;
      v[i][2] = given[i]->m_z;
    }
    const bool mirror = (t.m_behaviour & QMX_TRANSFORMATION_MIRROR) != 0;
    const double* a = mirror ? v[2] : v[1];
    const double* b = mirror ? v[1] : v[2];
    const double z[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    for (int k = 0; k < 3; ++k) {
      m_origin[k] = v[0][k];
      m_axes[0][k] = v[1][k] * v[3][0];
      m_axes[1][k] = v[2][k] * v[3][1];
      m_axes[2][k] = z[k] * v[3][2];
    }
  }
  void place(double x, double y, double z, double out[3]) const {
    for (int k = 0; k < 3; ++k) out[k] = m_origin[k] + x * m_axes[0][k] + y * m_axes[1][k] + z * m_axes[2][k];
  }
};

// Coordinates and wire indexes being built: per wire a header word (its point count, bit 29
// when it continues the polyline before it, bit 28 when it is closed), then coordinate positions.
class WireBuilder {
 public:
  void begin(bool continues) {
    m_header = m_indexes.size();
    m_indexes.push_back(continues ? QMX_WIRE_CONTINUES : 0u);
    m_joining = continues;
  }
  // The first point of a wire that continues the polyline is left out when it is where the
  // polyline ended (the joint of two parts of a composite).
  bool point(const double p[3]) {
    if (m_joining && !m_coordinates.empty()) {
      const double* last = &m_coordinates[m_coordinates.size() - 3];
      double scale = 1.0, gap = 0.0;
      for (int k = 0; k < 3; ++k) {
        scale = std::max({scale, std::fabs(last[k]), std::fabs(p[k])});
        gap = std::max(gap, std::fabs(last[k] - p[k]));
      }
      m_joining = false;
      if (gap <= 1e-12 * scale) return true;
    }
    m_joining = false;
    if (m_coordinates.size() / 3 >= kMaxWirePoints) return false;
    m_indexes.push_back(static_cast<uint32_t>(m_coordinates.size()));
    m_coordinates.insert(m_coordinates.end(), p, p + 3);
    ++m_indexes[m_header];
    return true;
  }
  void close() { m_indexes[m_header] |= QMX_WIRE_CLOSED; }
  // False once more curves were visited than any drawing needs.
  bool visit() { return ++m_visits <= kMaxCurveVisits; }

  std::vector<double> m_coordinates;
  std::vector<uint32_t> m_indexes;

 private:
  size_t m_header = 0;
  bool m_joining = false;
  size_t m_visits = 0;
};

bool usable(const Interval& interval) {
  return std::isfinite(interval.m_min) && std::isfinite(interval.m_max) && interval.m_min <= interval.m_max;
}

// A conic (x radius rx, y radius ry) in its frame: chords of equal parameter steps. The step
// keeps the chords of the circle of the larger radius within the tolerance, and the ellipse is
// that circle shrunk along one axis, which brings no point of it further from its chord.
QMXStatus conic(const Frame& frame, double rx, double ry, const Interval& interval, double fraction, WireBuilder& out,
                bool continues) {
  const double span = interval.m_max - interval.m_min;
  const double step = 2.0 * std::acos(1.0 - fraction);
  const double steps = std::ceil(span / step);
  if (!(steps < static_cast<double>(kMaxWirePoints))) return QMX_ERROR;
  const size_t n = std::max<size_t>(1, static_cast<size_t>(steps));
  const double turn = 2.0 * std::numbers::pi;
  const bool full = std::fabs(span - turn) <= 1e-12 * turn;
  out.begin(continues);
  double p[3];
  for (size_t i = 0; i <= n; ++i) {
    if (full && i == n) break;  // closed instead: the first point again
    const double t = i == n ? interval.m_max : interval.m_min + span * static_cast<double>(i) / static_cast<double>(n);
    frame.place(rx * std::cos(t), ry * std::sin(t), 0.0, p);
    if (!out.point(p)) return QMX_ERROR;
  }
  if (full) out.close();
  return QMX_SUCCESS;
}

QMXStatus polyline(const Frame& frame, const QMXCrvPolyLineData& curve, const Interval& interval, WireBuilder& out,
                   bool continues) {
  if (curve.m_pointCount == 0 || curve.m_points == nullptr) return QMX_ERROR;
  const double last = static_cast<double>(curve.m_pointCount - 1);
  const double from = std::clamp(interval.m_min, 0.0, last), to = std::clamp(interval.m_max, 0.0, last);
  const auto at = [&](double t, double p[3]) {
    const auto i = static_cast<uint32_t>(std::min(std::floor(t), std::max(last - 1.0, 0.0)));
    const QMXVector3dData& a = curve.m_points[i];
    const QMXVector3dData& b = curve.m_points[std::min(i + 1, curve.m_pointCount - 1)];
    const double u = t - static_cast<double>(i);
    frame.place(a.m_x + u * (b.m_x - a.m_x), a.m_y + u * (b.m_y - a.m_y), a.m_z + u * (b.m_z - a.m_z), p);
  };
  out.begin(continues);
  double p[3];
  at(from, p);
  if (!out.point(p)) return QMX_ERROR;
  for (double i = std::floor(from) + 1.0; i < to; i += 1.0) {
    const QMXVector3dData& v = curve.m_points[static_cast<uint32_t>(i)];
    frame.place(v.m_x, v.m_y, v.m_z, p);
    if (!out.point(p)) return QMX_ERROR;
  }
  if (to > from) {
    at(to, p);
    if (!out.point(p)) return QMX_ERROR;
  }
  return QMX_SUCCESS;
}

QMXStatus evaluate(const void* curve, std::optional<Interval> given, double fraction, WireBuilder& out, bool continues,
                   int depth);

QMXStatus composite(const QMXCrvCompositeData& curve, const Interval& interval, double fraction, WireBuilder& out,
                    bool continues, int depth) {
  if (curve.m_curveCount == 0 || curve.m_curves == nullptr || depth >= kMaxCompositeDepth) return QMX_ERROR;
  const double parts = static_cast<double>(curve.m_curveCount);
  const double from = std::clamp(interval.m_min, 0.0, parts), to = std::clamp(interval.m_max, 0.0, parts);
  const auto first = static_cast<uint32_t>(std::min(std::floor(from), parts - 1.0));
  for (uint32_t k = first; k < curve.m_curveCount; ++k) {
    const double start = std::max(from, static_cast<double>(k)), end = std::min(to, static_cast<double>(k) + 1.0);
    if (k != first && start >= end) break;
    // The part's own interval, for the share of [k, k + 1] that is drawn.
    Interval own{};
    const Entity* part = Store::instance().find(curve.m_curves[k]);
    if (part == nullptr) return QMX_ERROR;
    bool found = false;
    const auto take = [&](auto* record) {
      if (record != nullptr && !found) {
        own = intervalOf(record->m_record.m_parameterization.m_interval);
        found = true;
      }
    };
    take(part->find<QMXCrvLineData>());
    take(part->find<QMXCrvCircleData>());
    take(part->find<QMXCrvEllipseData>());
    take(part->find<QMXCrvPolyLineData>());
    take(part->find<QMXCrvCompositeData>());
    if (!found || !usable(own)) return QMX_ERROR;
    const double k0 = static_cast<double>(k), span = own.m_max - own.m_min;
    const Interval share{own.m_min + (start - k0) * span, own.m_min + (end - k0) * span};
    if (const QMXStatus status = evaluate(curve.m_curves[k], share, fraction, out, continues || k != first, depth + 1);
        status != QMX_SUCCESS)
      return status;
  }
  return QMX_SUCCESS;
}

// Appends the curve's points over the given interval, or over its own without one.
QMXStatus evaluate(const void* curve, std::optional<Interval> given, double fraction, WireBuilder& out, bool continues,
                   int depth) {
  const Entity* entity = Store::instance().find(curve);
  if (entity == nullptr) return QMX_BAD_ENTITY;
  if (!out.visit()) return QMX_ERROR;
  const auto over = [&](const auto& record) { return given ? *given : intervalOf(record.m_parameterization.m_interval); };
  if (const auto* line = entity->find<QMXCrvLineData>()) {
    const Interval interval = over(line->m_record);
    if (!usable(interval)) return QMX_ERROR;
    const Frame frame(line->m_record.m_transformation);
    double p[3];
    out.begin(continues);
    frame.place(interval.m_min, 0.0, 0.0, p);
    if (!out.point(p)) return QMX_ERROR;
    frame.place(interval.m_max, 0.0, 0.0, p);
    return out.point(p) ? QMX_SUCCESS : QMX_ERROR;
  }
  if (const auto* circle = entity->find<QMXCrvCircleData>()) {
    const Interval interval = over(circle->m_record);
    const double r = circle->m_record.m_radius;
    if (!usable(interval) || !std::isfinite(r)) return QMX_ERROR;
    return conic(Frame(circle->m_record.m_transformation), r, r, interval, fraction, out, continues);
  }
  if (const auto* ellipse = entity->find<QMXCrvEllipseData>()) {
    const Interval interval = over(ellipse->m_record);
    const double rx = ellipse->m_record.m_radiusX, ry = ellipse->m_record.m_radiusY;
    if (!usable(interval) || !std::isfinite(rx) || !std::isfinite(ry)) return QMX_ERROR;
    return conic(Frame(ellipse->m_record.m_transformation), rx, ry, interval, fraction, out, continues);
  }
  if (const auto* poly = entity->find<QMXCrvPolyLineData>()) {
    const Interval interval = over(poly->m_record);
    if (!usable(interval)) return QMX_ERROR;
    return polyline(Frame(poly->m_record.m_transformation), poly->m_record, interval, out, continues);
  }
  if (const auto* parts = entity->find<QMXCrvCompositeData>()) {
    const Interval interval = over(parts->m_record);
    if (!usable(interval)) return QMX_ERROR;
    return composite(parts->m_record, interval, fraction, out, continues, depth);
  }
  return QMX_NOT_IMPLEMENTED;  // a curve kind that is not evaluated here
}

template <class R>
const R* recordOf(const void* handle) {
  const Entity* entity = Store::instance().find(handle);
  const StoredRecord<R>* stored = entity == nullptr ? nullptr : entity->find<R>();
  return stored == nullptr ? nullptr : &stored->m_record;
}

}  // namespace

QMXStatus tessellateCurve(const QMXRiCurveData& curveItem, int32_t level, QMXTess3DWire** tessellation) {
  const double fraction = QMXStandInChordFraction(level);
  if (!(fraction > 0.0)) return QMX_BAD_ARGUMENT;
  const auto* body = recordOf<QMXTopoSingleWireBodyData>(curveItem.m_body);
  const auto* edge = body == nullptr ? nullptr : recordOf<QMXTopoWireEdgeData>(body->m_wireEdge);
  if (edge == nullptr || edge->m_curve == nullptr) return QMX_ERROR;
  std::optional<Interval> interval;
  if (edge->m_hasInterval != 0) interval = Interval{edge->m_intervalMin, edge->m_intervalMax};
  WireBuilder wire;
  if (const QMXStatus status = evaluate(edge->m_curve, interval, fraction, wire, false, 0); status != QMX_SUCCESS)
    return status;

  // The arrays move into the new entity instead of being copied.
  Buffers adopted;
  QMXTess3DWireData data{};
  data.m_size = sizeof data;
  data.m_indexCount = static_cast<uint32_t>(wire.m_indexes.size());
  data.m_indexes = adopted.adopt(std::move(wire.m_indexes));
  QMXTess3DWire* made = nullptr;
  if (const QMXStatus status = createEntity(&data, &made, &adopted); status != QMX_SUCCESS) return status;
  QMXTessBaseData base{};
  base.m_size = sizeof base;
  base.m_coordinateCount = static_cast<uint32_t>(wire.m_coordinates.size());
  base.m_coordinates = adopted.adopt(std::move(wire.m_coordinates));
  if (const QMXStatus status = setRecord(made, &base, &adopted); status != QMX_SUCCESS) {
    Store::instance().remove(made);
    return status;
  }
  *tessellation = made;
  return QMX_SUCCESS;
}

void removeCurveItem(const void* item) {
  Store& store = Store::instance();
  const auto* itemRecord = recordOf<QMXRiRepresentationItemData>(item);
  const auto* curveItem = recordOf<QMXRiCurveData>(item);
  const auto* body = curveItem == nullptr ? nullptr : recordOf<QMXTopoSingleWireBodyData>(curveItem->m_body);
  std::vector<const void*> owned;
  if (itemRecord != nullptr && itemRecord->m_tessellation != nullptr) owned.push_back(itemRecord->m_tessellation);
  if (curveItem != nullptr && curveItem->m_body != nullptr) owned.push_back(curveItem->m_body);
  if (body != nullptr && body->m_wireEdge != nullptr) owned.push_back(body->m_wireEdge);
  store.remove(item);
  for (const void* handle : owned) store.remove(handle);
}

}  // namespace qmx

extern "C" double QMXStandInChordFraction(int32_t level) {
  static constexpr double kFractions[] = {0.02, 0.005, 0.001, 0.0002, 0.00005};
  if (level < 0 || level >= static_cast<int32_t>(std::size(kFractions))) return 0.0;
  return kFractions[level];
}
