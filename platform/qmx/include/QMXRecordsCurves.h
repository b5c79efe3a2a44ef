// Records of curves and of the 2D drawing entities that hold them: the curve header every curve
// record starts with, the curves whose fields are named (lines, circles, ellipses, polylines,
// composites), drawing curves, vertex sets, filled areas and hatching patterns. Included at the
// end of QMXRecords.h.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "QMXTypes.h"

// Parameter interval of a curve (nested record, size word 24).
typedef struct QMXIntervalData {
  uint16_t m_size;  // 0: 24
  uint8_t m_reserved[6];
  double m_min;  // 8
  double m_max;  // 16
} QMXIntervalData;
QMX_STATIC_ASSERT(sizeof(QMXIntervalData) == 24, "interval record");
QMX_STATIC_ASSERT(offsetof(QMXIntervalData, m_min) == 8, "interval min");
QMX_STATIC_ASSERT(offsetof(QMXIntervalData, m_max) == 16, "interval max");

// How a curve is parameterised: its interval (nested record, size word 48).
typedef struct QMXCrvParameterizationData {
  uint16_t m_size;  // 0: 48
  uint8_t m_reserved0[6];
  QMXIntervalData m_interval;  // 8: 24
  uint8_t m_reserved1[16];
} QMXCrvParameterizationData;
QMX_STATIC_ASSERT(sizeof(QMXCrvParameterizationData) == 48, "parameterisation record");

// The header of every curve record: the curve's frame (a cartesian transformation: a point of
// the curve's own coordinates (x, y, z) lies at origin + x sx X + y sy Y + z sz Z, Z being
// X x Y, or Y x X with the mirror bit) and its parameterisation. 200 bytes.
#define QMX_CURVE_HEADER_FIELDS                                   \
  uint16_t m_size;                                                \
  uint8_t m_reserved0[6];                                         \
  QMXMiscCartesianTransformationData m_transformation; /* 8 */    \
  QMXCrvParameterizationData m_parameterization;       /* 152 */

#define QMX_CURVE_HEADER_ASSERTS(name)                                                                    \
  QMX_STATIC_ASSERT(offsetof(struct name, m_transformation) == 8, #name " frame");                        \
  QMX_STATIC_ASSERT(offsetof(struct name, m_parameterization) == 152, #name " parameterisation");         \
  QMX_STATIC_ASSERT(offsetof(struct name, m_parameterization.m_interval) == 160, #name " interval")

// A curve kind whose own fields are not laid out: the header, then opaque bytes.
#define QMX_CURVE_RECORD(name, bytes)                        \
  struct __attribute__((aligned(8))) name {                  \
    QMX_CURVE_HEADER_FIELDS                                  \
    uint8_t m_opaque[(bytes) - 200];                         \
  };                                                         \
  QMX_STATIC_ASSERT(sizeof(struct name) == (bytes), #name " has the wrong size"); \
  QMX_CURVE_HEADER_ASSERTS(name)

QMX_CURVE_RECORD(QMXCrvBlend02BoundaryData, 352);  // 272: 32; 312: 32
QMX_CURVE_RECORD(QMXCrvHelixData, 488);  // 208: 120; 216, 248, 280: 32; 328: 160; 336, 368, 400: 32
QMX_CURVE_RECORD(QMXCrvHyperbolaData, 224);
QMX_CURVE_RECORD(QMXCrvIntersectionData, 336);  // 232: 32; 272: 32
QMX_CURVE_RECORD(QMXCrvOffsetData, 248);        // 216: 32
QMX_CURVE_RECORD(QMXCrvOnSurfData, 216);
QMX_CURVE_RECORD(QMXCrvParabolaData, 216);
QMX_CURVE_RECORD(QMXCrvTransformData, 216);

// The x axis of its frame: the point at parameter t is (t, 0, 0).
struct QMXCrvLineData {
  QMX_CURVE_HEADER_FIELDS
};
QMX_STATIC_ASSERT(sizeof(struct QMXCrvLineData) == 200, "line record");
QMX_CURVE_HEADER_ASSERTS(QMXCrvLineData);

// (r cos t, r sin t, 0).
struct QMXCrvCircleData {
  QMX_CURVE_HEADER_FIELDS
  double m_radius;  // 200
};
QMX_STATIC_ASSERT(sizeof(struct QMXCrvCircleData) == 208, "circle record");
QMX_STATIC_ASSERT(offsetof(struct QMXCrvCircleData, m_radius) == 200, "circle radius");
QMX_CURVE_HEADER_ASSERTS(QMXCrvCircleData);

// (rx cos t, ry sin t, 0).
struct QMXCrvEllipseData {
  QMX_CURVE_HEADER_FIELDS
  double m_radiusX;  // 200
  double m_radiusY;  // 208
};
QMX_STATIC_ASSERT(sizeof(struct QMXCrvEllipseData) == 216, "ellipse record");
QMX_STATIC_ASSERT(offsetof(struct QMXCrvEllipseData, m_radiusY) == 208, "ellipse radius y");
QMX_CURVE_HEADER_ASSERTS(QMXCrvEllipseData);

// Straight pieces through its points: point i at parameter i, linear in between.
struct QMXCrvPolyLineData {
  QMX_CURVE_HEADER_FIELDS
  uint32_t m_pointCount;      // 200
  uint8_t m_reserved1[4];
  QMXVector3dData* m_points;  // 208: each with its own size word 32
};
QMX_STATIC_ASSERT(sizeof(struct QMXCrvPolyLineData) == 216, "polyline record");
QMX_STATIC_ASSERT(offsetof(struct QMXCrvPolyLineData, m_pointCount) == 200, "polyline count");
QMX_STATIC_ASSERT(offsetof(struct QMXCrvPolyLineData, m_points) == 208, "polyline points");
QMX_CURVE_HEADER_ASSERTS(QMXCrvPolyLineData);

// Curves one after the other: part k runs over [k, k + 1], mapped onto the part's own interval.
// The parts are in their own frames (the composite's frame is not applied to them).
struct QMXCrvCompositeData {
  QMX_CURVE_HEADER_FIELDS
  uint32_t m_curveCount;  // 200
  uint8_t m_reserved1[4];
  QMXEntity** m_curves;   // 208
  uint8_t m_reserved2[16];
};
QMX_STATIC_ASSERT(sizeof(struct QMXCrvCompositeData) == 232, "composite record");
QMX_STATIC_ASSERT(offsetof(struct QMXCrvCompositeData, m_curveCount) == 200, "composite count");
QMX_STATIC_ASSERT(offsetof(struct QMXCrvCompositeData, m_curves) == 208, "composite curves");
QMX_CURVE_HEADER_ASSERTS(QMXCrvCompositeData);

// A curve of a drawing block and the part of it that is drawn.
struct QMXDrawingCurveData {
  uint16_t m_size;  // 0: 48
  uint8_t m_reserved0[6];
  QMXEntity* m_curve;          // 8
  QMXIntervalData m_interval;  // 16: 24
  uint8_t m_reserved1[8];
};
QMX_STATIC_ASSERT(sizeof(struct QMXDrawingCurveData) == 48, "drawing curve record");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingCurveData, m_curve) == 8, "drawing curve curve");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingCurveData, m_interval) == 16, "drawing curve interval");

struct QMXDrawingVerticesData {
  uint16_t m_size;  // 0: 16
  uint8_t m_reserved[2];
  uint32_t m_pointCount;          // 4
  QMXDrawingPointData* m_points;  // 8: each with its own size word 24
};
QMX_STATIC_ASSERT(sizeof(struct QMXDrawingVerticesData) == 16, "drawing vertices record");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingVerticesData, m_pointCount) == 4, "vertex count");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingVerticesData, m_points) == 8, "vertices");

// Fill kinds of a filled area.
#define QMX_FILL_HATCHING 2

struct QMXDrawingFilledAreaData {
  uint16_t m_size;  // 0: 32
  uint8_t m_reserved0[2];
  int32_t m_fillKind;             // 4
  uint32_t m_hatchingPattern;     // 8: index into the hatching-pattern table
  uint8_t m_reserved1[4];
  uint32_t m_loopCount;           // 16
  uint8_t m_reserved2[4];
  QMXEntity** m_loops;            // 24: one curve per loop
};
QMX_STATIC_ASSERT(sizeof(struct QMXDrawingFilledAreaData) == 32, "filled area record");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingFilledAreaData, m_fillKind) == 4, "fill kind");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingFilledAreaData, m_hatchingPattern) == 8, "hatching index");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingFilledAreaData, m_loopCount) == 16, "loop count");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingFilledAreaData, m_loops) == 24, "loops");

// One family of parallel hatch lines (an element of the pattern's array, size word 72).
typedef struct QMXGraphHatchingLineData {
  uint16_t m_size;  // 0: 72
  uint8_t m_reserved0[6];
  QMXDrawingPointData m_origin;  // 8: 24 (x at 16, y at 24)
  QMXDrawingPointData m_offset;  // 32: 24 (x at 40, y at 48)
  double m_angle;                // 56: radians
  uint32_t m_styleIndex;         // 64
  uint8_t m_reserved1[4];
} QMXGraphHatchingLineData;
QMX_STATIC_ASSERT(sizeof(QMXGraphHatchingLineData) == 72, "hatch line record");
QMX_STATIC_ASSERT(offsetof(QMXGraphHatchingLineData, m_origin.m_x) == 16, "hatch origin");
QMX_STATIC_ASSERT(offsetof(QMXGraphHatchingLineData, m_offset.m_y) == 48, "hatch offset");
QMX_STATIC_ASSERT(offsetof(QMXGraphHatchingLineData, m_angle) == 56, "hatch angle");
QMX_STATIC_ASSERT(offsetof(QMXGraphHatchingLineData, m_styleIndex) == 64, "hatch style");

struct QMXGraphHatchingPatternData {
  uint16_t m_size;  // 0: 24
  uint8_t m_reserved0[2];
  uint32_t m_lineCount;               // 4
  QMXGraphHatchingLineData* m_lines;  // 8
  uint8_t m_reserved1[8];
};
QMX_STATIC_ASSERT(sizeof(struct QMXGraphHatchingPatternData) == 24, "hatching pattern record");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphHatchingPatternData, m_lineCount) == 4, "hatch line count");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphHatchingPatternData, m_lines) == 8, "hatch lines");
