// The drawing sample: one drawing model with two sheets (the first named, with a format; the
// second unnamed), blocks with a picture and a rich-text note, and a view with a
// rectangular clip frame and a scale.
#pragma once

#include <cstring>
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

// `withUnsupported` adds the vertices and the filled area to the sheet's block (tests only:
// the container refuses them).
inline QMXAsmModelFile* MakeDrawingModelFile(bool withUnsupported = false) {
  // The library keeps drawing records as given until the file is saved: the arrays live here.
  static std::vector<QMXEntity*> sheetBlocks, viewBlocks, entities, subBlocks, markups;
  static std::vector<QMXDrawingView*> views;
  static std::vector<QMXDrawingSheet*> sheets;
  static std::vector<QMXDrawingModel*> models;
  static QMXDrawingPointData vertexPoints[3] = {DrawingPoint(10, 10), DrawingPoint(20, 10), DrawingPoint(30, 10)};
  static unsigned char hatchLines[72] = {};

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

  QMXDrawingVerticesData vertices{};
  vertices.m_size = sizeof vertices;
  PutField(vertices, 4, uint32_t{3});
  PutField(vertices, 8, &vertexPoints[0]);
  QMXDrawingVertices* verticesEntity = nullptr;
  QMXDrawingVerticesCreate(&vertices, &verticesEntity);

  // One hatch line at 45 degrees, 5 apart.
  uint16_t lineSize = 72;
  std::memcpy(hatchLines, &lineSize, sizeof lineSize);
  const double offsetX = 0.0, offsetY = 5.0, angle = 0.7853981633974483;
  std::memcpy(hatchLines + 40, &offsetX, 8);
  std::memcpy(hatchLines + 48, &offsetY, 8);
  std::memcpy(hatchLines + 56, &angle, 8);
  QMXGraphHatchingPatternData pattern{};
  pattern.m_size = sizeof pattern;
  PutField(pattern, 4, uint32_t{1});
  PutField(pattern, 8, static_cast<unsigned char*>(hatchLines));
  uint32_t patternIndex = 0;
  QMXGlobalInsertGraphHatchingPattern(&pattern, &patternIndex);
  QMXDrawingFilledAreaData area{};
  area.m_size = sizeof area;
  PutField(area, 4, int32_t{2});
  PutField(area, 8, patternIndex);
  QMXDrawingFilledArea* areaEntity = nullptr;
  QMXDrawingFilledAreaCreate(&area, &areaEntity);

  // The container does not follow the point and loop arrays of vertices and filled areas yet:
  // the sample keeps them out of the file.
  entities = {static_cast<QMXEntity*>(pictureEntity)};
  if (withUnsupported) {
    entities.push_back(reinterpret_cast<QMXEntity*>(verticesEntity));
    entities.push_back(reinterpret_cast<QMXEntity*>(areaEntity));
  }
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
