// The drawing sample: one drawing model with two sheets (the first named, with a format; the
// second unnamed), blocks with lines, an arc and a polyline in two colours and two line
// patterns, a hatched filled area, vertices, a picture and a rich-text note, and a view with a
// rectangular clip frame and a scale.
#pragma once

#include <cstring>
#include <numbers>
#include <vector>

#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "SampleModel.h"

namespace samples {

inline QMXDrawingPointData DrawingPoint(double x, double y) {
  QMXDrawingPointData p{};
  p.m_size = sizeof p;
  p.m_x = x;
  p.m_y = y;
  return p;
}

template <class R, class T>
void PutField(R& record, std::size_t offset, T value) {
  std::memcpy(reinterpret_cast<unsigned char*>(&record) + offset, &value, sizeof value);
}

inline QMXVector3dData Vector3(double x, double y, double z) {
  QMXVector3dData v{};
  v.m_size = sizeof v;
  v.m_x = x;
  v.m_y = y;
  v.m_z = z;
  return v;
}

// A curve record whose frame has its origin at (x, y, 0), the given x axis, the y axis a
// quarter turn from it and scale 1, over the interval [tMin, tMax].
template <class R>
R CurveRecord(double x, double y, double tMin, double tMax, double axisX = 1.0, double axisY = 0.0) {
  R record{};
  record.m_size = sizeof record;
  QMXMiscCartesianTransformationData& frame = record.m_transformation;
  frame.m_size = sizeof frame;
  frame.m_origin = Vector3(x, y, 0);
  frame.m_xAxis = Vector3(axisX, axisY, 0);
  frame.m_yAxis = Vector3(-axisY, axisX, 0);
  frame.m_scale = Vector3(1, 1, 1);
  record.m_parameterization.m_size = sizeof record.m_parameterization;
  record.m_parameterization.m_interval.m_size = sizeof record.m_parameterization.m_interval;
  record.m_parameterization.m_interval.m_min = tMin;
  record.m_parameterization.m_interval.m_max = tMax;
  return record;
}

// The line from (x0, y0) to (x1, y1): the x axis of its frame over [0, 1].
inline QMXEntity* MakeLine(double x0, double y0, double x1, double y1) {
  const auto record = CurveRecord<QMXCrvLineData>(x0, y0, 0, 1, x1 - x0, y1 - y0);
  QMXCrvLine* line = nullptr;
  QMXCrvLineCreate(&record, &line);
  return static_cast<QMXEntity*>(line);
}

inline QMXEntity* MakeArc(double x, double y, double radius, double from, double to) {
  auto record = CurveRecord<QMXCrvCircleData>(x, y, from, to);
  record.m_radius = radius;
  QMXCrvCircle* circle = nullptr;
  QMXCrvCircleCreate(&record, &circle);
  return static_cast<QMXEntity*>(circle);
}

// Through the points (x, y pairs), over its whole length.
inline QMXEntity* MakePolyLine(const std::vector<double>& xy) {
  std::vector<QMXVector3dData> points;
  for (size_t i = 0; i + 1 < xy.size(); i += 2) points.push_back(Vector3(xy[i], xy[i + 1], 0));
  auto record = CurveRecord<QMXCrvPolyLineData>(0, 0, 0, static_cast<double>(points.size()) - 1);
  record.m_pointCount = static_cast<uint32_t>(points.size());
  record.m_points = points.data();
  QMXCrvPolyLine* polyline = nullptr;
  QMXCrvPolyLineCreate(&record, &polyline);
  return static_cast<QMXEntity*>(polyline);
}

inline QMXIntervalData Interval(double min, double max) {
  QMXIntervalData interval{};
  interval.m_size = sizeof interval;
  interval.m_min = min;
  interval.m_max = max;
  return interval;
}

// A drawing curve over the interval, drawn in the style (65535 for none).
inline QMXEntity* MakeDrawingCurve(QMXEntity* curve, QMXIntervalData interval, uint32_t style) {
  QMXDrawingCurveData record{};
  record.m_size = sizeof record;
  record.m_curve = curve;
  record.m_interval = interval;
  QMXDrawingCurve* made = nullptr;
  if (QMXDrawingCurveCreate(&record, &made) != QMX_SUCCESS) return nullptr;
  SetGraphics(made, style, 131);
  return static_cast<QMXEntity*>(made);
}

// A style of a colour and a line pattern, with a line width (0 for none).
inline uint32_t InsertLineStyle(uint32_t color, uint32_t linePattern, double width) {
  QMXGraphStyleData style{};
  style.m_size = sizeof style;
  PutField(style, 8, width);
  style.m_linePatternIndex = linePattern;
  style.m_colorIndex = color;
  style.m_opacity = 255;
  uint32_t index = 0xFFFFFFFFu;
  QMXGlobalInsertGraphStyle(&style, &index);
  return index;
}

inline uint32_t InsertLinePattern(std::vector<double> lengths) {
  QMXGraphLinePatternData pattern{};
  pattern.m_size = sizeof pattern;
  pattern.m_lengthCount = static_cast<uint32_t>(lengths.size());
  pattern.m_lengths = lengths.data();
  uint32_t index = 0xFFFFFFFFu;
  QMXGlobalInsertGraphLinePattern(&pattern, &index);
  return index;
}

// The curves of the sheet's block: two lines and an arc in the first colour (the lines dashed,
// the arc dotted: two pattern segments in one colour segment), and a polyline in the second
// colour, dashed and 0.25 wide (weight 2).
inline std::vector<QMXEntity*> MakeDrawingCurves(uint32_t& firstStyle) {
  const uint32_t dashed = InsertLinePattern({2, 1});
  const uint32_t dotted = InsertLinePattern({0.2, 0.8});
  const uint32_t black = InsertColor(0, 0, 0), red = InsertColor(0.8, 0, 0);
  firstStyle = InsertLineStyle(black, dashed, 0);
  const uint32_t arcStyle = InsertLineStyle(black, dotted, 0);
  const uint32_t wide = InsertLineStyle(red, dashed, 0.25);
  constexpr double kQuarter = std::numbers::pi / 2;
  return {MakeDrawingCurve(MakeLine(10, 10, 110, 10), Interval(0, 1), firstStyle),
          MakeDrawingCurve(MakeLine(10, 10, 10, 80), Interval(0, 1), firstStyle),
          MakeDrawingCurve(MakeArc(10, 10, 70, 0, kQuarter), Interval(0, kQuarter), arcStyle),
          MakeDrawingCurve(MakePolyLine({140, 20, 170, 60, 200, 20, 230, 60}), Interval(0, 3), wide)};
}

// A square area hatched at 45 degrees, lines 10 apart in the style.
inline QMXEntity* MakeHatchedArea(uint32_t style) {
  std::vector<QMXEntity*> loops = {MakePolyLine({150, 100, 210, 100, 210, 160, 150, 160, 150, 100})};
  QMXGraphHatchingLineData line{};
  line.m_size = sizeof line;
  line.m_origin = DrawingPoint(0, 0);
  line.m_offset = DrawingPoint(-7.0710678118654755, 7.0710678118654755);
  line.m_angle = std::numbers::pi / 4;
  line.m_styleIndex = style;
  QMXGraphHatchingPatternData pattern{};
  pattern.m_size = sizeof pattern;
  pattern.m_lineCount = 1;
  pattern.m_lines = &line;
  uint32_t patternIndex = 0;
  QMXGlobalInsertGraphHatchingPattern(&pattern, &patternIndex);
  QMXDrawingFilledAreaData area{};
  area.m_size = sizeof area;
  area.m_fillKind = QMX_FILL_HATCHING;
  area.m_hatchingPattern = patternIndex;
  area.m_loopCount = static_cast<uint32_t>(loops.size());
  area.m_loops = loops.data();
  QMXDrawingFilledArea* made = nullptr;
  QMXDrawingFilledAreaCreate(&area, &made);
  return static_cast<QMXEntity*>(made);
}

// Three points shown as markers in the style.
inline QMXEntity* MakeVertices(uint32_t style) {
  QMXDrawingPointData points[3] = {DrawingPoint(10, 100), DrawingPoint(20, 100), DrawingPoint(30, 100)};
  QMXDrawingVerticesData vertices{};
  vertices.m_size = sizeof vertices;
  vertices.m_pointCount = 3;
  vertices.m_points = points;
  QMXDrawingVertices* made = nullptr;
  if (QMXDrawingVerticesCreate(&vertices, &made) != QMX_SUCCESS) return nullptr;
  SetGraphics(made, style, 131);
  return static_cast<QMXEntity*>(made);
}

// A rich-text note centred at (150, 180): a bold italic red field in Arial 14, a plain field in
// Courier New 10 and a hidden field, which the import leaves out.
inline QMXEntity* MakeRichTextNote() {
  static const char kRichText[] =
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
      "{\\colortbl;\\red204\\green0\\blue51;}"
      "\\f0\\fs28\\b\\i\\cf1 Rev. B{\\plain\\f1\\fs20  checked}{\\v  draft}}";
  QMXMarkupRichTextData richText{};
  richText.m_size = sizeof richText;
  richText.m_richText = const_cast<char*>(kRichText);
  QMXMarkupRichText* note = nullptr;
  if (QMXMarkupRichTextCreate(&richText, &note) != QMX_SUCCESS) return nullptr;
  QMXMkpMarkupData markup{};
  markup.m_size = sizeof markup;
  void* entity = note;
  QMXStandInCreateEntity("QMXMkpMarkupGet", 0, &markup, &entity);
  QMXMDPosition2DData position{};
  position.m_size = sizeof position;
  position.m_point = DrawingPoint(150, 180);
  void* positionEntity = nullptr;
  QMXStandInCreateEntity("QMXMDPosition2DGet", 0, &position, &positionEntity);
  QMXMarkupDefinitionData definition{};
  definition.m_size = sizeof definition;
  definition.m_position = positionEntity;
  definition.m_alignment = 11;
  QMXStandInCreateEntity("QMXMarkupDefinitionGet", 0, &definition, &entity);
  return static_cast<QMXEntity*>(note);
}

inline QMXAsmModelFile* MakeDrawingModelFile() {
  // The library keeps blocks, views, sheets and models as given until the file is saved: their
  // arrays live here.
  static std::vector<QMXEntity*> sheetBlocks, viewBlocks, entities, subBlocks, markups;
  static std::vector<QMXDrawingView*> views;
  static std::vector<QMXDrawingSheet*> sheets;
  static std::vector<QMXDrawingModel*> models;

  QMXDrawingPictureData picture{};
  picture.m_size = sizeof picture;
  PutField(picture, 4, uint32_t{0});
  PutField(picture, 8, uint16_t{24});
  PutField(picture, 16, 40.0);
  PutField(picture, 24, 30.0);
  PutField(picture, 32, uint16_t{24});
  PutField(picture, 40, 30.0);
  PutField(picture, 48, 20.0);
  QMXDrawingPicture* pictureEntity = nullptr;
  QMXDrawingPictureCreate(&picture, &pictureEntity);

  uint32_t lineStyle = 0;
  entities = MakeDrawingCurves(lineStyle);
  entities.push_back(MakeHatchedArea(lineStyle));
  entities.push_back(MakeVertices(lineStyle));
  entities.push_back(static_cast<QMXEntity*>(pictureEntity));
  QMXDrawingBlockBasicData inner{};
  inner.m_size = sizeof inner;
  QMXDrawingBlockBasic* innerBlock = nullptr;
  QMXDrawingBlockBasicCreate(&inner, &innerBlock);
  subBlocks = {static_cast<QMXEntity*>(innerBlock)};
  QMXDrawingBlockBasicData block{};
  block.m_size = sizeof block;
  block.m_entityCount = static_cast<uint32_t>(entities.size());
  block.m_entities = entities.data();
  block.m_blockCount = 1;
  block.m_blocks = subBlocks.data();
  markups = {MakeRichTextNote()};
  block.m_markupCount = 1;
  block.m_markups = markups.data();
  QMXDrawingBlockBasic* blockEntity = nullptr;
  QMXDrawingBlockBasicCreate(&block, &blockEntity);

  QMXDrawingBlockOperatorData viewBlock{};
  viewBlock.m_size = sizeof viewBlock;
  QMXDrawingBlockOperator* viewBlockEntity = nullptr;
  QMXDrawingBlockOperatorCreate(&viewBlock, &viewBlockEntity);
  viewBlocks = {static_cast<QMXEntity*>(viewBlockEntity)};

  QMXDrawingClipFrameData clip{};
  clip.m_size = sizeof clip;
  clip.m_styleIndex = 0xFFFF;
  clip.m_drawFrame = 1;
  clip.m_active = 1;
  clip.m_outlineKind = 1;
  clip.m_boxSize = 56;
  clip.m_corner1 = DrawingPoint(0, 0);
  clip.m_corner2 = DrawingPoint(100, 50);
  QMXDrawingClipFrame* clipEntity = nullptr;
  QMXDrawingClipFrameCreate(&clip, &clipEntity);
  QMXDrawingViewData view{};
  view.m_size = sizeof view;
  view.m_clipFrame = clipEntity;
  view.m_origin = DrawingPoint(20, 20);
  view.m_offset = DrawingPoint(0, 0);
  view.m_scale = 0.5;
  view.m_blockCount = 1;
  view.m_blocks = viewBlocks.data();
  QMXDrawingView* viewEntity = nullptr;
  QMXDrawingViewCreate(&view, &viewEntity);
  views = {viewEntity};

  QMXDrawingSheetFormatData format{};
  format.m_size = sizeof format;
  format.m_formatSize = DrawingPoint(297, 210);
  QMXDrawingSheetFormat* formatEntity = nullptr;
  QMXDrawingSheetFormatCreate(&format, &formatEntity);

  sheetBlocks = {static_cast<QMXEntity*>(blockEntity)};
  QMXDrawingSheetData first{};
  first.m_size = sizeof first;
  first.m_sheetSize = DrawingPoint(297, 210);
  first.m_referencePoint = DrawingPoint(0, 0);
  first.m_scale = 1.0;
  first.m_hasFormat = 1;
  first.m_format = formatEntity;
  first.m_firstStyleIndex = first.m_secondStyleIndex = 0xFFFF;
  first.m_blockCount = 1;
  first.m_blocks = sheetBlocks.data();
  first.m_viewCount = 1;
  first.m_views = views.data();
  QMXDrawingSheet* firstSheet = nullptr;
  QMXDrawingSheetCreate(&first, &firstSheet);
  SetName(firstSheet, "Layout");
  QMXDrawingSheetData second = first;
  second.m_hasFormat = 0;
  second.m_format = nullptr;
  second.m_blockCount = 0;
  second.m_blocks = nullptr;
  second.m_viewCount = 0;
  second.m_views = nullptr;
  QMXDrawingSheet* secondSheet = nullptr;
  QMXDrawingSheetCreate(&second, &secondSheet);
  sheets = {firstSheet, secondSheet};

  QMXDrawingModelData model{};
  model.m_size = sizeof model;
  model.m_sheetCount = 2;
  model.m_sheets = sheets.data();
  QMXDrawingModel* modelEntity = nullptr;
  QMXDrawingModelCreate(&model, &modelEntity);
  models = {modelEntity};

  QMXAsmPartDefinitionData part{};
  part.m_size = sizeof part;
  part.m_box.m_size = sizeof part.m_box;
  part.m_box.m_min.m_size = part.m_box.m_max.m_size = sizeof part.m_box.m_min;
  part.m_drawingModelCount = 1;
  part.m_drawingModels = models.data();
  QMXAsmPartDefinition* partEntity = nullptr;
  if (QMXAsmPartDefinitionCreate(&part, &partEntity) != QMX_SUCCESS) return nullptr;
  QMXAsmProductOccurrence* top = MakeOccurrence({.m_name = "Drawing", .m_part = partEntity});
  QMXAsmModelFileData file{};
  file.m_size = sizeof file;
  file.m_hasUnit = 1;
  file.m_unit = 1.0;
  file.m_occurrenceCount = 1;
  file.m_occurrences = &top;
  QMXAsmModelFile* modelFile = nullptr;
  return QMXAsmModelFileCreate(&file, &modelFile) == QMX_SUCCESS ? modelFile : nullptr;
}

}  // namespace samples
