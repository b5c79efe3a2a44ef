// Records that the library serves as plain bytes, or with the few arrays they name: curves,
// drawing records, markup records and the hatching-pattern table (the markup itself and the
// annotation records are laid out: AnnotationRecords.h; the rich-text markup has its own
// source: RichText.h). One row per record gives its entity
// type code and its nested size words; the traits, and in HoldersRecords.cpp the get, create
// and insert functions, are generated from the rows. A record that gets named fields keeps its
// row; when it gets pointers, its traits take a copy() of their own.
#pragma once

#include <array>
#include <cstddef>

#include "Store.h"

namespace qmx {

// Type codes of the entities made here that the library's header does not name
// (QMXEntityGetType answers them); the others are in QMXTypes.h.
enum HolderTypeCode : QMXTypeCode {
  kTypeMkpMarkup = 500,
  kTypeDrawingModel = 1300,
  kTypeDrawingSheetFormat = 1301,
  kTypeDrawingSheet = 1302,
  kTypeDrawingView = 1303,
  kTypeDrawingClipFrame = 1304,
  kTypeMarkupDefinition = 10000,
  kTypeMDPosition2D = 10001,
};

// The nested size words of a row, given as a braced list closed by a {0, 0} sentinel (so that
// a row without nested records still forms a list).
template <size_t N>
constexpr std::array<NestedSize, N - 1> nestedSizes(const NestedSize (&words)[N]) {
  std::array<NestedSize, N - 1> out{};
  for (size_t i = 0; i + 1 < N; ++i) out[i] = words[i];
  return out;
}

}  // namespace qmx

#define QMX_NESTED_SIZES(...) ::qmx::nestedSizes({__VA_OPT__(__VA_ARGS__, ){0, 0}})

// Every curve record carries the same header: 8: 144 with four records of 32 inside it, and
// 152: 48 with the parameter interval (24) at 160.
#define QMX_CURVE_HEADER {8, 144}, {16, 32}, {48, 32}, {80, 32}, {112, 32}, {152, 48}, {160, 24}

// Entity records with a get and a create function: X(Name, type code, nested size words...).
#define QMX_FOR_EACH_CREATED_RECORD(X)                                                        \
  X(CrvBlend02Boundary, QMX_TYPE_CRV_BLEND02_BOUNDARY, QMX_CURVE_HEADER, {272, 32}, {312, 32})      \
  X(CrvCircle, QMX_TYPE_CRV_CIRCLE, QMX_CURVE_HEADER)                                              \
  X(CrvComposite, QMX_TYPE_CRV_COMPOSITE, QMX_CURVE_HEADER)                                        \
  X(CrvEllipse, QMX_TYPE_CRV_ELLIPSE, QMX_CURVE_HEADER)                                            \
  X(CrvHelix, QMX_TYPE_CRV_HELIX, QMX_CURVE_HEADER, {208, 120}, {216, 32}, {248, 32}, {280, 32},   \
    {328, 160}, {336, 32}, {368, 32}, {400, 32})                                              \
  X(CrvHyperbola, QMX_TYPE_CRV_HYPERBOLA, QMX_CURVE_HEADER)                                        \
  X(CrvIntersection, QMX_TYPE_CRV_INTERSECTION, QMX_CURVE_HEADER, {232, 32}, {272, 32})            \
  X(CrvLine, QMX_TYPE_CRV_LINE, QMX_CURVE_HEADER)                                                  \
  X(CrvOffset, QMX_TYPE_CRV_OFFSET, QMX_CURVE_HEADER, {216, 32})                                   \
  X(CrvOnSurf, QMX_TYPE_CRV_ON_SURF, QMX_CURVE_HEADER)                                              \
  X(CrvParabola, QMX_TYPE_CRV_PARABOLA, QMX_CURVE_HEADER)                                          \
  X(CrvPolyLine, QMX_TYPE_CRV_POLY_LINE, QMX_CURVE_HEADER)                                          \
  X(CrvTransform, QMX_TYPE_CRV_TRANSFORM, QMX_CURVE_HEADER)                                        \
  X(DrawingBlockBasic, QMX_TYPE_DRAWING_BLOCK_BASIC)                                                \
  X(DrawingBlockOperator, QMX_TYPE_DRAWING_BLOCK_OPERATOR)                                          \
  X(DrawingClipFrame, kTypeDrawingClipFrame, {16, 56}, {24, 24}, {48, 24})                    \
  X(DrawingCurve, QMX_TYPE_DRAWING_CURVE, {16, 24})                                                \
  X(DrawingFilledArea, QMX_TYPE_DRAWING_FILLED_AREA)                                                \
  X(DrawingModel, kTypeDrawingModel)                                                          \
  X(DrawingPicture, QMX_TYPE_DRAWING_PICTURE, {8, 24}, {32, 24})                                   \
  X(DrawingSheet, kTypeDrawingSheet, {16, 24}, {40, 24})                                      \
  X(DrawingSheetFormat, kTypeDrawingSheetFormat, {16, 24})                                    \
  X(DrawingVertices, QMX_TYPE_DRAWING_VERTICES)                                                    \
  X(DrawingView, kTypeDrawingView, {16, 24}, {40, 24})

// Entity records that the library only reads out of other entities (no create function of
// their own; tests make them through QMXStandInCreateEntity).
#define QMX_FOR_EACH_READ_ONLY_RECORD(X)     \
  X(MDPosition2D, kTypeMDPosition2D, {8, 24}) \
  X(MarkupDefinition, kTypeMarkupDefinition)

// Global tables: X(Name) for QMXGraph<Name>Data, read by index and appended to by insert.
#define QMX_FOR_EACH_GLOBAL_RECORD(X) \
  X(HatchingPattern)

// Pointer fields of the few plain records that have named ones (the drawing structure), for
// the container: it writes them as entity indexes, so that a file never supplies a pointer.
// The store itself keeps these records as plain bytes; every other record is bytes only.
namespace qmx {
template <class V, class R>
void holderFields(V&, R&) {}
template <class V>
void holderFields(V& v, QMXDrawingModelData& r) {
  v.entities(r.m_sheets, r.m_sheetCount);
}
template <class V>
void holderFields(V& v, QMXDrawingSheetData& r) {
  v.entity(r.m_format);
  v.entity(r.m_firstBlock);
  v.entities(r.m_blocks, r.m_blockCount);
  v.entities(r.m_views, r.m_viewCount);
}
template <class V>
void holderFields(V& v, QMXDrawingViewData& r) {
  v.entity(r.m_clipFrame);
  v.entity(r.m_firstBlock);
  v.entities(r.m_blocks, r.m_blockCount);
}
template <class V>
void holderFields(V& v, QMXDrawingClipFrameData& r) {
  v.entity(r.m_outlineCurve);
}
template <class V>
void holderFields(V& v, QMXDrawingBlockBasicData& r) {
  v.entities(r.m_entities, r.m_entityCount);
  v.entities(r.m_markups, r.m_markupCount);
  v.entities(r.m_blocks, r.m_blockCount);
}
template <class V>
void holderFields(V& v, QMXDrawingBlockOperatorData& r) {
  v.entities(r.m_entities, r.m_entityCount);
  v.entities(r.m_markups, r.m_markupCount);
  v.entities(r.m_blocks, r.m_blockCount);
}
template <class V>
void holderFields(V& v, QMXMarkupDefinitionData& r) {
  v.entity(r.m_position);
}
template <class V>
void holderFields(V& v, QMXDrawingCurveData& r) {
  v.entity(r.m_curve);
}
// Records with arrays of their own: the store keeps a deep copy of them (holderFollowsArrays),
// and their elements' size words are checked on create and load (holderCheck).
template <class V>
void holderFields(V& v, QMXCrvPolyLineData& r) {
  v.array(r.m_points, r.m_pointCount);
}
template <class V>
void holderFields(V& v, QMXCrvCompositeData& r) {
  v.entities(r.m_curves, r.m_curveCount);
}
template <class V>
void holderFields(V& v, QMXDrawingVerticesData& r) {
  v.array(r.m_points, r.m_pointCount);
}
template <class V>
void holderFields(V& v, QMXDrawingFilledAreaData& r) {
  v.entities(r.m_loops, r.m_loopCount);
}

template <class R>
constexpr bool holderFollowsArrays = false;
template <>
inline constexpr bool holderFollowsArrays<QMXCrvPolyLineData> = true;
template <>
inline constexpr bool holderFollowsArrays<QMXCrvCompositeData> = true;
template <>
inline constexpr bool holderFollowsArrays<QMXDrawingVerticesData> = true;
template <>
inline constexpr bool holderFollowsArrays<QMXDrawingFilledAreaData> = true;

// Every element of the array carries its own size word.
template <class T, class C>
QMXStatus checkElementSizes(const T* elements, C count, uint16_t size) {
  for (C i = 0; elements != nullptr && i < count; ++i)
    if (elements[i].m_size != size) return QMX_WRONG_SIZE;
  return QMX_SUCCESS;
}
template <class R>
QMXStatus holderCheck(const R&) {
  return QMX_SUCCESS;
}
inline QMXStatus holderCheck(const QMXCrvPolyLineData& r) {
  return checkElementSizes(r.m_points, r.m_pointCount, sizeof(QMXVector3dData));
}
inline QMXStatus holderCheck(const QMXDrawingVerticesData& r) {
  return checkElementSizes(r.m_points, r.m_pointCount, sizeof(QMXDrawingPointData));
}
template <class V>
void holderFields(V& v, QMXGraphHatchingPatternData& r) {
  v.array(r.m_lines, r.m_lineCount);
}
inline QMXStatus holderCheck(const QMXGraphHatchingPatternData& r) {
  if (const QMXStatus status = checkElementSizes(r.m_lines, r.m_lineCount, sizeof(QMXGraphHatchingLineData));
      status != QMX_SUCCESS)
    return status;
  for (uint32_t i = 0; r.m_lines != nullptr && i < r.m_lineCount; ++i)
    if (r.m_lines[i].m_origin.m_size != sizeof(QMXDrawingPointData) || r.m_lines[i].m_offset.m_size != sizeof(QMXDrawingPointData))
      return QMX_WRONG_SIZE;
  return QMX_SUCCESS;
}
}  // namespace qmx

#define QMX_HOLDER_ENTITY_TRAITS(Name, type, ...)                               \
  template <>                                                                   \
  struct RecordTraits<QMX##Name##Data> : RecordTraitsBase {                     \
    static constexpr QMXTypeCode kType = type;                                  \
    static constexpr auto kNested = QMX_NESTED_SIZES(__VA_ARGS__);              \
    /* the store keeps the bytes as they came unless the record has arrays */   \
    static QMXStatus copy(QMX##Name##Data& target, const QMX##Name##Data& source, \
                          Buffers& buffers) {                                   \
      if constexpr (holderFollowsArrays<QMX##Name##Data>)                       \
        return RecordTraitsBase::copy(target, source, buffers);                 \
      target = source;                                                          \
      return QMX_SUCCESS;                                                       \
    }                                                                           \
    static QMXStatus check(const QMX##Name##Data& record) {                     \
      return holderCheck(record);                                               \
    }                                                                           \
    template <class V>                                                          \
    static void fields(V& v, QMX##Name##Data& r) {                              \
      holderFields(v, r);                                                       \
    }                                                                           \
  };
#define QMX_HOLDER_GLOBAL_TRAITS(Name)                          \
  template <>                                                   \
  struct RecordTraits<QMXGraph##Name##Data> : RecordTraitsBase { \
    static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;      \
    static QMXStatus check(const QMXGraph##Name##Data& record) { \
      return holderCheck(record);                               \
    }                                                           \
    template <class V>                                          \
    static void fields(V& v, QMXGraph##Name##Data& r) {         \
      holderFields(v, r);                                       \
    }                                                           \
  };

namespace qmx {
QMX_FOR_EACH_CREATED_RECORD(QMX_HOLDER_ENTITY_TRAITS)
QMX_FOR_EACH_READ_ONLY_RECORD(QMX_HOLDER_ENTITY_TRAITS)
QMX_FOR_EACH_GLOBAL_RECORD(QMX_HOLDER_GLOBAL_TRAITS)
}  // namespace qmx

#undef QMX_HOLDER_ENTITY_TRAITS
#undef QMX_HOLDER_GLOBAL_TRAITS
