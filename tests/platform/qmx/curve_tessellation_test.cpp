// The wire tessellation the library computes for a curve item: lines and polylines exact, arcs
// and ellipses within the chord tolerance with exact ends, full circles closed, composites part
// by part, over the wire edge's interval or the curve's own; curve kinds it does not evaluate
// give none.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "SampleDrawing.h"
#include "StandInFixture.h"

namespace {

using Point = std::array<double, 3>;

struct Wire {
  std::vector<Point> points;  // in index order, the continuing wires joined
  // Each header overwrites this, so after several wires it holds the flag of the last one only.
  bool closed = false;
  size_t wires = 0;      // header words
  size_t polylines = 0;  // wires that do not continue the one before
};

constexpr double kPi = std::numbers::pi;

// Tessellate wraps a curve in an edge, a body and an item, Read copies the result out into a Wire,
// and TessellateAndRead does both and deletes the item. The curve itself outlives the item, which
// is why the tests pass one curve to several calls in a row.
class CurveTessellation : public StandInTest {
 protected:

  // The curve item of the curve over the interval (none: the curve's own), tessellated at the
  // level; null when the library gives no tessellation.
  static QMXRiRepresentationItem* Tessellate(QMXEntity* curve, std::optional<std::array<double, 2>> interval,
                                             int32_t level = 2, QMXStatus* status = nullptr) {
    // The records are built from the inside out, since each one names the entity made before it:
    // the edge holds the curve, the body the edge, the item the body. Every record is zeroed first
    // and states its own size before the call.
    QMXTopoWireEdgeData edge{};
    edge.m_size = sizeof edge;
    edge.m_curve = curve;
    edge.m_intervalSize = 24;
    // Without an interval m_hasInterval stays zero from the initialiser, which is how the curve's
    // own interval comes to be used.
    if (interval) {
      edge.m_hasInterval = 1;
      edge.m_intervalMin = (*interval)[0];
      edge.m_intervalMax = (*interval)[1];
    }
    QMXTopoWireEdge* edgeEntity = nullptr;
    EXPECT_EQ(QMXTopoWireEdgeCreate(&edge, &edgeEntity), QMX_SUCCESS);
    QMXTopoSingleWireBodyData body{};
    body.m_size = sizeof body;
    body.m_wireEdge = edgeEntity;
    QMXTopoSingleWireBody* bodyEntity = nullptr;
    EXPECT_EQ(QMXTopoSingleWireBodyCreate(&body, &bodyEntity), QMX_SUCCESS);
    QMXRiCurveData item{};
    item.m_size = sizeof item;
    item.m_body = bodyEntity;
    QMXRiCurve* itemEntity = nullptr;
    EXPECT_EQ(QMXRiCurveCreate(&item, &itemEntity), QMX_SUCCESS);
    QMXRWParamsTessellationData parameters{};
    parameters.m_size = sizeof parameters;
    parameters.m_level = level;
    const QMXStatus result = QMXRiRepresentationItemComputeTessellation(itemEntity, &parameters);
    // Stored before the failure branch, so a caller that gets null can still see the status.
    if (status != nullptr) *status = result;
    if (result != QMX_SUCCESS) {
      // A failed item is deleted here, so null leaves the caller nothing to release. On success
      // the item passes to the caller, who must delete it.
      EXPECT_EQ(QMXEntityDelete(itemEntity), QMX_SUCCESS);
      return nullptr;
    }
    return itemEntity;
  }

  // The item's wire tessellation, read and released as the import reads it.
  static Wire Read(QMXRiRepresentationItem* item) {
    Wire wire;
    QMXRiRepresentationItemData record{};
    record.m_size = sizeof record;
    EXPECT_EQ(QMXRiRepresentationItemGet(item, &record), QMX_SUCCESS);
    QMXTessBaseData base{};
    base.m_size = sizeof base;
    QMXTess3DWireData indexes{};
    indexes.m_size = sizeof indexes;
    EXPECT_EQ(QMXTessBaseGet(record.m_tessellation, &base), QMX_SUCCESS);
    EXPECT_EQ(QMXTess3DWireGet(record.m_tessellation, &indexes), QMX_SUCCESS);
    QMXTypeCode type = 0;
    EXPECT_EQ(QMXEntityGetType(record.m_tessellation, &type), QMX_SUCCESS);
    EXPECT_EQ(type, QMX_TYPE_TESS_3D_WIRE);
    // The indexes are one flat run: a header word, then as many positions as the header counts,
    // then the next header. The inner loop moves the same cursor, so it must stop exactly on the
    // next header.
    for (uint32_t at = 0; at < indexes.m_indexCount;) {
      const uint32_t header = indexes.m_indexes[at++];
      ++wire.wires;
      // A wire that continues adds to the polyline before it. Three wires of which the last two
      // continue give wires 3 and polylines 1.
      if ((header & QMX_WIRE_CONTINUES) == 0) ++wire.polylines;
      wire.closed = (header & QMX_WIRE_CLOSED) != 0;
      // The mask clears bits 28 and 29 and leaves the point count, so 0x10000003 counts 3 points.
      // The second condition ends the loop when a count reaches past the indexes.
      for (uint32_t n = header & 0xCFFFFFFFu; n > 0 && at < indexes.m_indexCount; --n, ++at) {
        // A position is an offset into the coordinate array, not a point number: the third point
        // starts at 6, hence the check for a multiple of 3.
        const uint32_t position = indexes.m_indexes[at];
        EXPECT_EQ(position % 3, 0u);
        EXPECT_LT(position + 2, base.m_coordinateCount);
        wire.points.push_back({base.m_coordinates[position], base.m_coordinates[position + 1], base.m_coordinates[position + 2]});
      }
    }
    // A continuing wire that named the joint again would add a point without adding coordinates,
    // so this also holds joints to a single mention.
    EXPECT_EQ(base.m_coordinateCount, 3 * wire.points.size()) << "every point is named once";
    // A Get with a null entity releases what the earlier Get put into the record. The points were
    // copied into the wire by then, so they stay valid afterwards.
    QMXTess3DWireGet(nullptr, &indexes);
    QMXTessBaseGet(nullptr, &base);
    QMXRiRepresentationItemGet(nullptr, &record);
    return wire;
  }

  static Wire TessellateAndRead(QMXEntity* curve, std::optional<std::array<double, 2>> interval) {
    QMXRiRepresentationItem* item = Tessellate(curve, interval);
    // The empty wire has no points and no polylines, so a failed tessellation shows up in the
    // caller's expectations.
    if (item == nullptr) return {};
    Wire wire = Read(item);
    EXPECT_EQ(QMXEntityDelete(item), QMX_SUCCESS);
    return wire;
  }

  static QMXEntity* Ellipse(double x, double y, double rx, double ry, double from, double to) {
    auto record = samples::CurveRecord<QMXCrvEllipseData>(x, y, from, to);
    record.m_radiusX = rx;
    record.m_radiusY = ry;
    QMXCrvEllipse* ellipse = nullptr;
    EXPECT_EQ(QMXCrvEllipseCreate(&record, &ellipse), QMX_SUCCESS);
    return static_cast<QMXEntity*>(ellipse);
  }

  static QMXEntity* Composite(std::vector<QMXEntity*> parts, double from, double to) {
    auto record = samples::CurveRecord<QMXCrvCompositeData>(0, 0, from, to);
    record.m_curveCount = static_cast<uint32_t>(parts.size());
    // This points into the local vector, so the address is good only until the function returns.
    record.m_curves = parts.data();
    QMXCrvComposite* composite = nullptr;
    EXPECT_EQ(QMXCrvCompositeCreate(&record, &composite), QMX_SUCCESS);
    return static_cast<QMXEntity*>(composite);
  }
};

void ExpectPoints(const std::vector<Point>& points, const std::vector<Point>& expected) {
  // A fatal failure leaves this function only, and the calling test goes on. It keeps the loop
  // below from indexing past the shorter list.
  ASSERT_EQ(points.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(points[i][k], expected[i][k], 1e-12) << "point " << i << " coordinate " << k;
}

// Distance from p to the segment a-b.
double SegmentDistance(const Point& p, const Point& a, const Point& b) {
  // Here length is the squared length of the segment, so dot / length is the fraction of the way
  // from a to b.
  double ab[3], ap[3], dot = 0, length = 0;
  for (int k = 0; k < 3; ++k) {
    ab[k] = b[k] - a[k];
    ap[k] = p[k] - a[k];
    dot += ab[k] * ap[k];
    length += ab[k] * ab[k];
  }
  // Clamping measures to an end when the foot of the perpendicular lies outside. For a (0, 0), b
  // (10, 0) and p (12, 5), 120 / 100 becomes 1 and the distance is the root of 4 + 25. A segment
  // of no length takes t = 0, which gives the distance to a.
  const double t = length > 0 ? std::clamp(dot / length, 0.0, 1.0) : 0.0;
  double d = 0;
  for (int k = 0; k < 3; ++k) d += (ap[k] - t * ab[k]) * (ap[k] - t * ab[k]);
  return std::sqrt(d);
}

TEST_F(CurveTessellation, LinesAndPolylinesAreExactOverTheEdgeIntervalOrTheirOwn) {
  QMXEntity* line = samples::MakeLine(1, 2, 11, 7);  // own interval [0, 1]
  QMXEntity* polyline = samples::MakePolyLine({0, 0, 10, 0, 10, 10, 0, 10});
  // A line runs on past its ends: at -1 it is (1, 2) less (10, 5), so (-9, -3). A polyline spends
  // one unit of parameter on each piece and stops at its ends: 2.5 is halfway along the third
  // piece, (5, 10), while -5 to 9 is cut to 0 to 3.
  const struct {
    const char* name;
    QMXEntity* curve;
    std::optional<std::array<double, 2>> interval;
    std::vector<Point> points;
  } cases[] = {
      {"line, own interval", line, std::nullopt, {{1, 2, 0}, {11, 7, 0}}},
      {"line, edge interval", line, std::array<double, 2>{0.25, 0.5}, {{3.5, 3.25, 0}, {6, 4.5, 0}}},
      {"line beyond its own interval", line, std::array<double, 2>{-1, 2}, {{-9, -3, 0}, {21, 12, 0}}},
      {"polyline, own interval", polyline, std::nullopt, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}},
      {"polyline, part of it", polyline, std::array<double, 2>{0.5, 2.5}, {{5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 10, 0}}},
      {"polyline, inside one piece", polyline, std::array<double, 2>{1.25, 1.75}, {{10, 2.5, 0}, {10, 7.5, 0}}},
      {"polyline, clamped to its points", polyline, std::array<double, 2>{-5, 9}, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Wire wire = TessellateAndRead(c.curve, c.interval);
    ExpectPoints(wire.points, c.points);
    EXPECT_EQ(wire.polylines, 1u);
    EXPECT_FALSE(wire.closed);
  }
}

TEST_F(CurveTessellation, ArcsAndEllipsesStayWithinTheChordToleranceAndEndExactly) {
  const double fraction = QMXStandInChordFraction(2);
  ASSERT_GT(fraction, 0.0);
  // The last case makes two and a half turns and ends at (-10, 0), so it passes its start again
  // and must still come out open.
  const struct {
    const char* name;
    double x, y, rx, ry, from, to;
  } cases[] = {
      {"arc", 5, -3, 50, 50, 0.3, 2.0},
      {"arc the wrong way round the origin", 0, 0, 2, 2, -kPi, -kPi / 4},
      {"ellipse", 100, 50, 40, 10, 0, kPi},
      {"tall ellipse", 0, 0, 1, 30, 1, 4},
      {"more than one turn", 0, 0, 10, 10, 0, 5 * kPi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QMXEntity* curve = Ellipse(c.x, c.y, c.rx, c.ry, c.from, c.to);
    const Wire wire = TessellateAndRead(curve, std::nullopt);
    ASSERT_GE(wire.points.size(), 2u);
    // The parameter is not the polar angle on an ellipse: with radii 40 and 10, pi / 4 lies
    // (28.28, 7.07) from the centre.
    const auto at = [&](double t) { return Point{c.x + c.rx * std::cos(t), c.y + c.ry * std::sin(t), 0}; };
    ExpectPoints({wire.points.front()}, {at(c.from)});
    ExpectPoints({wire.points.back()}, {at(c.to)});
    // The tolerance grows with the larger radius, so the 40 by 10 ellipse is allowed 40 times the
    // fraction all the way round.
    const double tolerance = fraction * std::max(c.rx, c.ry);
    double worst = 0;
    // The samples come from the true curve, because the gap is widest between the wire's points
    // and vanishes at them.
    for (int i = 0; i <= 4000; ++i) {
      const Point p = at(c.from + (c.to - c.from) * i / 4000.0);
      double nearest = std::numeric_limits<double>::max();
      for (size_t s = 0; s + 1 < wire.points.size(); ++s)
        nearest = std::min(nearest, SegmentDistance(p, wire.points[s], wire.points[s + 1]));
      worst = std::max(worst, nearest);
    }
    EXPECT_LE(worst, tolerance * (1 + 1e-9));
    // Halving a chord's angle cuts its gap to about a quarter, so this fails at roughly twice the
    // chords the tolerance needs.
    EXPECT_GT(worst, tolerance / 4) << "far finer than the tolerance asks";
    EXPECT_FALSE(wire.closed);
  }
}

TEST_F(CurveTessellation, AFullCircleIsOneClosedWireWithoutItsFirstPointAgain) {
  const Wire wire = TessellateAndRead(samples::MakeArc(1, 1, 5, 0.5, 0.5 + 2 * kPi), std::nullopt);
  EXPECT_TRUE(wire.closed);
  EXPECT_EQ(wire.wires, 1u);
  ASSERT_GT(wire.points.size(), 8u);
  ExpectPoints({wire.points.front()}, {{1 + 5 * std::cos(0.5), 1 + 5 * std::sin(0.5), 0}});
  const Point& last = wire.points.back();
  // On radius 5 a distance of 0.1 is about 0.02 radians, so evenly spaced points would pass up to
  // some 314 of them, while a repeated first point gives zero.
  EXPECT_GT(std::hypot(last[0] - wire.points.front()[0], last[1] - wire.points.front()[1]), 0.1);
}

TEST_F(CurveTessellation, CompositesRunPartByPartAsOnePolyline) {
  // Part 0: the line (0, 0) to (10, 0); part 1: the polyline on from there; part 2: a quarter arc.
  QMXEntity* line = samples::MakeLine(0, 0, 10, 0);
  QMXEntity* polyline = samples::MakePolyLine({10, 0, 10, 10, 20, 10});  // own interval [0, 2]
  QMXEntity* arc = samples::MakeArc(20, 0, 10, kPi / 2, 0);  // runs backwards: refused alone
  // Runs from (20, 10), where the polyline ends, to (30, 0).
  QMXEntity* quarter = samples::MakeArc(30, 10, 10, kPi, 3 * kPi / 2);
  {
    const Wire whole = TessellateAndRead(Composite({line, polyline, quarter}, 0, 3), std::nullopt);
    EXPECT_EQ(whole.polylines, 1u);
    EXPECT_EQ(whole.wires, 3u);
    // Four corners, at least one point inside the arc, and its end. The check must come before
    // begin() + 4 is formed.
    ASSERT_GE(whole.points.size(), 6u);
    ExpectPoints({whole.points.begin(), whole.points.begin() + 4}, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}});
    ExpectPoints({whole.points.back()}, {{30, 0, 0}});
  }
  {
    // Half of the line and half of the polyline (its first piece).
    const Wire part = TessellateAndRead(Composite({line, polyline, quarter}, 0, 3), std::array<double, 2>{0.5, 1.5});
    // Each part takes one unit of the composite's parameter, stretched over the part's own
    // interval. The end 1.5 is half of part 1, whose interval is [0, 2], so it falls at 1 on the
    // polyline, the corner (10, 10).
    ExpectPoints(part.points, {{5, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  }
  {
    // A composite inside a composite.
    QMXEntity* inner = Composite({line, polyline}, 0, 2);
    // The outer unit covers the whole inner interval [0, 2], so both inner parts appear in full.
    const Wire nested = TessellateAndRead(Composite({inner}, 0, 1), std::nullopt);
    ExpectPoints(nested.points, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}});
  }
  EXPECT_EQ(Tessellate(Composite({line, arc}, 0, 2), std::nullopt), nullptr) << "a part that cannot be evaluated";

  // A composite that holds itself many times over (as a damaged file can) ends, with nothing.
  void* loop = Composite({line}, 0, 1);
  // The handle must exist before it can be listed as its own part, so a plain composite is made
  // first. Followed without a limit, the parts would number 64, then 4096, then 262144.
  std::vector<QMXEntity*> selves(64, static_cast<QMXEntity*>(loop));
  auto record = samples::CurveRecord<QMXCrvCompositeData>(0, 0, 0, 64);
  record.m_curveCount = 64;
  record.m_curves = selves.data();
  ASSERT_EQ(QMXStandInCreateEntity("QMXCrvCompositeGet", 0, &record, &loop), QMX_SUCCESS);
  EXPECT_EQ(Tessellate(static_cast<QMXEntity*>(loop), std::nullopt), nullptr);
}

// The import's empty-point path: nothing to tessellate, and the item stays without one.
TEST_F(CurveTessellation, CurvesItCannotEvaluateGiveNoTessellation) {
  auto parabola = samples::CurveRecord<QMXCrvParabolaData>(0, 0, 0, 1);
  QMXCrvParabola* unknown = nullptr;
  // The curve itself is created successfully, so the refusal below comes from the tessellation.
  ASSERT_EQ(QMXCrvParabolaCreate(&parabola, &unknown), QMX_SUCCESS);
  QMXEntity* arc = samples::MakeArc(0, 0, 1, 0, 1);
  QMXEntity* empty = Composite({}, 0, 1);
  // Every ordered comparison with NaN is false, so a test for max below min does not catch it.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    QMXEntity* curve;
    std::optional<std::array<double, 2>> interval;
    int32_t level;
  } cases[] = {
      {"a kind not evaluated", static_cast<QMXEntity*>(unknown), std::nullopt, 2},
      {"an empty composite", empty, std::nullopt, 2},
      {"an interval that runs backwards", arc, std::array<double, 2>{1, 0}, 2},
      {"an interval that is not a number", arc, std::array<double, 2>{0, nan}, 2},
      {"an endless interval", arc, std::array<double, 2>{0, INFINITY}, 2},
      {"more turns than any drawing needs", arc, std::array<double, 2>{0, 1e12}, 2},
      {"an unknown level", arc, std::nullopt, 5},
      {"no curve at all", nullptr, std::nullopt, 2},
  };
  // Counted after the curves are made, so they belong to the base and only what Tessellate creates
  // can move the count.
  const uint32_t live = QMXStandInLiveEntities();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as success so that the check below fails if no status is written.
    QMXStatus status = QMX_SUCCESS;
    EXPECT_EQ(Tessellate(c.curve, c.interval, c.level, &status), nullptr);
    EXPECT_NE(status, QMX_SUCCESS);
    EXPECT_EQ(QMXStandInLiveEntities(), live) << "what was made for it is gone with its item";
  }
}

// What the get hands out is the library's (the write watch is on) and goes with the release;
// deleting the item takes its tessellation, body and edge along, never the curve.
TEST_F(CurveTessellation, TheTessellationIsTheLibrarysAndGoesWithItsItem) {
  QMXEntity* arc = samples::MakeArc(0, 0, 3, 0, 1);
  const uint32_t live = QMXStandInLiveEntities();
  QMXRiRepresentationItem* item = Tessellate(arc, std::nullopt);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(QMXStandInLiveEntities(), live + 4);  // edge, body, item, tessellation
  QMXRWParamsTessellationData parameters{};
  parameters.m_size = sizeof parameters;
  parameters.m_level = 2;
  EXPECT_EQ(QMXRiRepresentationItemComputeTessellation(item, &parameters), QMX_SUCCESS) << "once is enough";
  // The count shows that a second computation leaves no extra tessellation behind; it does not
  // tell whether the first was kept or replaced.
  EXPECT_EQ(QMXStandInLiveEntities(), live + 4);
  const Wire wire = Read(item);
  EXPECT_GT(wire.points.size(), 2u);
  // Zero here means that Read released each record it got.
  EXPECT_EQ(QMXStandInLiveGets(), 0u);
  ASSERT_EQ(QMXEntityDelete(item), QMX_SUCCESS);
  EXPECT_EQ(QMXStandInLiveEntities(), live);
  QMXTypeCode type = 0;
  // The count above already includes the arc, and this shows that its handle still answers after
  // the item is gone.
  EXPECT_EQ(QMXEntityGetType(arc, &type), QMX_SUCCESS);
  EXPECT_EQ(type, QMX_TYPE_CRV_CIRCLE);
}

}  // namespace
