// Model files built to break the import's walks, as damaged or hostile files may be: entities
// that list themselves, entities listed twice at every level of a deep graph (2^levels paths
// through a file that grows by a few entities a level), chains deeper than any real assembly,
// and ordinary instanced assemblies whose instances differ only in what they inherit. Shared by
// the import's tests, the kitio tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "SampleAnnotations.h"
#include "SampleDrawing.h"
#include "SampleModel.h"
#include "ViewSample.h"

namespace samples::hostile {

// Entity arrays that the library keeps as given (drawing and markup records) live here for the
// rest of the process.
inline std::vector<QMXEntity*>& Keep(std::vector<QMXEntity*> entities) {
  static std::deque<std::vector<QMXEntity*>> kept;
  kept.push_back(std::move(entities));
  return kept.back();
}

inline QMXEntity* AsEntity(void* entity) { return static_cast<QMXEntity*>(entity); }

// A model file of one top occurrence whose part holds the items.
inline QMXAsmModelFile* ModelOfItems(std::vector<QMXRiRepresentationItem*> items, const char* name,
                                     std::vector<QMXEntity*> annotations = {}, std::vector<QMXMkpView*> views = {}) {
  QMXAsmPartDefinition* part = MakePart(std::move(items), "Part", std::move(annotations), std::move(views));
  return MakeModelFile({MakeOccurrence({.m_name = "Top", .m_part = part})}, 1.0, name);
}

// ---- product occurrences ----

// Each level lists the next one twice; the bottom one has a tetrahedron (or, without geometry,
// an empty part).
inline QMXAsmProductOccurrence* SharedChildren(int levels, bool geometry = true) {
  QMXAsmPartDefinition* part =
      MakePart(geometry ? std::vector<QMXRiRepresentationItem*>{MakeBody(TetraMesh(1), "tip")}
                        : std::vector<QMXRiRepresentationItem*>{},
               "Tip");
  QMXAsmProductOccurrence* level = MakeOccurrence({.m_part = part});
  for (int i = 1; i < levels; ++i) level = MakeOccurrence({.m_children = {level, level}});
  return level;
}
inline QMXAsmModelFile* SharedChildrenModel(int levels, bool geometry = true) {
  return MakeModelFile({SharedChildren(levels, geometry)}, 1.0, "shared");
}

// A chain of occurrences, each the only child of the one above; the last has an empty part.
inline QMXAsmModelFile* ChainModel(int length) {
  QMXAsmProductOccurrence* chain = MakeOccurrence({.m_part = MakePart({}, "end")});
  for (int i = 0; i < length; ++i) chain = MakeOccurrence({.m_children = {chain}});
  return MakeModelFile({chain}, 1.0, "chain");
}

// An occurrence that is its own child and its own prototype, with a part of its own.
inline QMXAsmProductOccurrence* SelfReferringOccurrence() {
  QMXAsmPartDefinition* part = MakePart({MakeBody(TetraMesh(1), "tip")}, "Tip");
  QMXAsmProductOccurrence* self = MakeOccurrence({.m_name = "Self", .m_part = part});
  QMXAsmProductOccurrence* children[] = {self};
  QMXAsmProductOccurrenceData data{};
  data.m_size = sizeof data;
  data.m_childCount = 1;
  data.m_children = children;
  data.m_part = part;
  data.m_prototype = self;
  if (QMXStandInSetProductOccurrence(self, &data) != QMX_SUCCESS) return nullptr;
  return self;
}
inline QMXAsmModelFile* SelfReferringOccurrenceModel() { return MakeModelFile({SelfReferringOccurrence()}, 1.0, "self"); }

// The one "Bolt" occurrence (a tetrahedron) listed under two parents whose own graphics differ:
// the first parent's graphics given by `first` (style, behaviour), the second's by `second`.
struct Look {
  uint32_t m_style = 65535;
  uint16_t m_behaviour = 131;
};
inline QMXAsmModelFile* SharedChildOfTwoLooks(Look first, Look second, const char* name) {
  QMXAsmProductOccurrence* bolt =
      MakeOccurrence({.m_name = "Bolt", .m_part = MakePart({MakeBody(TetraMesh(10), "Bolt body")}, "Bolt part")});
  QMXAsmProductOccurrence* a = MakeOccurrence({.m_name = "First", .m_children = {bolt}});
  QMXAsmProductOccurrence* b =
      MakeOccurrence({.m_name = "Second", .m_children = {bolt}, .m_location = MakeTranslation({20, 0, 0})});
  SetGraphics(a, first.m_style, first.m_behaviour);
  SetGraphics(b, second.m_style, second.m_behaviour);
  return MakeModelFile({MakeOccurrence({.m_name = "Assembly", .m_children = {a, b}})}, 1.0, name);
}
// The first parent hidden, the second shown.
inline QMXAsmModelFile* HiddenThenShownModel() {
  return SharedChildOfTwoLooks({.m_behaviour = 130}, {.m_behaviour = 131}, "hidden then shown");
}
// Red under the first parent, blue under the second.
inline QMXAsmModelFile* TwoColourOverridesModel() {
  const uint32_t red = InsertStyle(InsertColor(1, 0, 0), false, 255);
  const uint32_t blue = InsertStyle(InsertColor(0, 0, 1), false, 255);
  return SharedChildOfTwoLooks({.m_style = red}, {.m_style = blue}, "two colours");
}

// A chain `depth` long whose last occurrence has `leaves` children, each with an empty part.
inline QMXAsmModelFile* DeepChainOverLeavesModel(int depth, int leaves) {
  QMXAsmPartDefinition* part = MakePart({}, "Leaf");
  std::vector<QMXAsmProductOccurrence*> children;
  for (int i = 0; i < leaves; ++i) children.push_back(MakeOccurrence({.m_part = part}));
  QMXAsmProductOccurrence* chain = MakeOccurrence({.m_children = children});
  for (int i = 1; i < depth; ++i) chain = MakeOccurrence({.m_children = {chain}});
  return MakeModelFile({chain}, 1.0, "deep over leaves");
}

// One occurrence with `count` children, each its own occurrence of one empty part.
inline QMXAsmModelFile* SiblingsModel(int count) {
  QMXAsmPartDefinition* part = MakePart({}, "Sibling");
  std::vector<QMXAsmProductOccurrence*> children;
  for (int i = 0; i < count; ++i) children.push_back(MakeOccurrence({.m_part = part}));
  return MakeModelFile({MakeOccurrence({.m_children = children})}, 1.0, "siblings");
}

// ---- representation items ----

// A set that lists itself besides a tetrahedron.
inline QMXAsmModelFile* SelfContainingItemSetModel() {
  QMXRiSetData data{};
  data.m_size = sizeof data;
  QMXRiSet* set = nullptr;
  if (QMXRiSetCreate(&data, &set) != QMX_SUCCESS) return nullptr;
  std::vector<QMXEntity*>& members = Keep({AsEntity(MakeBody(TetraMesh(1), "tip")), AsEntity(set)});
  data.m_itemCount = static_cast<uint32_t>(members.size());
  data.m_items = reinterpret_cast<QMXRiRepresentationItem**>(members.data());
  void* entity = set;
  if (QMXStandInCreateEntity("QMXRiSetGet", 0, &data, &entity) != QMX_SUCCESS) return nullptr;
  return ModelOfItems({reinterpret_cast<QMXRiRepresentationItem*>(set)}, "self set");
}

// Each set lists the next one `copies` times; the bottom one holds a tetrahedron.
inline QMXAsmModelFile* SharedItemSetsModel(int levels, int copies = 2) {
  QMXRiRepresentationItem* level = MakeBody(TetraMesh(1), "tip");
  for (int i = 0; i < levels; ++i) {
    std::vector<QMXRiRepresentationItem*> members(static_cast<size_t>(copies), level);
    QMXRiSetData data{};
    data.m_size = sizeof data;
    data.m_itemCount = static_cast<uint32_t>(members.size());
    data.m_items = members.data();
    QMXRiSet* set = nullptr;
    if (QMXRiSetCreate(&data, &set) != QMX_SUCCESS) return nullptr;
    level = reinterpret_cast<QMXRiRepresentationItem*>(set);
  }
  return ModelOfItems({level}, "shared sets");
}

// ---- annotations and views ----

inline QMXMkpAnnotationItem* NoteItem(const char* text) {
  MarkupStream stream;
  stream.Polyline({{0, 0, 0}, {1, 0, 0}}).Font(0, 3).Text(text, {0, 0, 0}, 3);
  return MakeAnnotationItem(MakeMarkup({.m_type = QMX_MARKUP_TEXT, .m_tessellation = MakeMarkupTessellation(stream)}));
}

// Each annotation set lists the next one `copies` times; the bottom one holds a note.
inline QMXEntity* SharedAnnotationSets(int levels, int copies = 2) {
  QMXEntity* level = AsEntity(NoteItem("shared"));
  for (int i = 0; i < levels; ++i)
    level = AsEntity(MakeAnnotationSet(Keep(std::vector<QMXEntity*>(static_cast<size_t>(copies), level))));
  return level;
}
inline QMXAsmModelFile* SharedAnnotationSetsModel(int levels, int copies = 2) {
  return ModelOfItems({MakeBody(TetraMesh(1), "tip")}, "shared annotations", {SharedAnnotationSets(levels, copies)});
}

// An annotation set that contains itself besides a note.
inline QMXEntity* SelfContainingAnnotationSet() {
  QMXMkpAnnotationSet* set = MakeAnnotationSet({});
  std::vector<QMXEntity*>& members = Keep({AsEntity(NoteItem("looped")), AsEntity(set)});
  QMXMkpAnnotationSetData data{};
  data.m_size = sizeof data;
  data.m_annotationCount = static_cast<uint32_t>(members.size());
  data.m_annotations = members.data();
  void* entity = set;
  if (QMXStandInCreateEntity("QMXMkpAnnotationSetGet", 0, &data, &entity) != QMX_SUCCESS) return nullptr;
  return AsEntity(set);
}

inline QMXAsmModelFile* SelfContainingAnnotationSetModel() {
  return ModelOfItems({MakeBody(TetraMesh(1), "tip")}, "self annotation set", {SelfContainingAnnotationSet()});
}

// A part whose annotations and whose one view hold the annotation.
inline QMXAsmModelFile* ViewOfAnnotationModel(QMXEntity* annotation, const char* name) {
  QMXMkpView* view = MakeView({.m_name = "Notes", .m_annotations = {annotation}, .m_defaultView = true});
  return ModelOfItems({MakeBody(TetraMesh(1), "tip")}, name, {annotation}, {view});
}
inline QMXAsmModelFile* SelfContainingViewSetModel() {
  return ViewOfAnnotationModel(SelfContainingAnnotationSet(), "self view set");
}
inline QMXAsmModelFile* SharedViewSetsModel(int levels, int copies = 2) {
  return ViewOfAnnotationModel(SharedAnnotationSets(levels, copies), "shared view sets");
}

// A view whose name is `length` characters long.
inline QMXAsmModelFile* LongViewNameModel(std::size_t length) {
  static std::deque<std::string> names;
  names.emplace_back(length, 'v');
  QMXMkpView* view = MakeView({.m_name = names.back().c_str(), .m_scene = MakeScene(nullptr, {})});
  return ModelOfItems({MakeBody(TetraMesh(1), "tip")}, "long view name", {}, {view});
}

// Picture patterns each of which draws the next one `copies` times; the last draws one line. A
// markup draws the first, then a line of its own. The patterns go into the library's table.
inline QMXAsmModelFile* SharedPatternsModel(int levels, int copies = 2) {
  using stream_words::Extra;
  uint32_t next = 0xFFFFFFFFu;
  for (int i = 0; i < levels; ++i) {
    MarkupStream stream;
    if (next == 0xFFFFFFFFu) {
      stream.Polyline({{0, 0, 0}, {1, 1, 0}});
    } else {
      for (int k = 0; k < copies; ++k) stream.m_codes.insert(stream.m_codes.end(), {Extra(9, 1), 0, next});
      stream.m_doubles = {0};  // a stream without doubles draws nothing
    }
    QMXGraphVPicturePatternData pattern{};
    pattern.m_size = sizeof pattern;
    pattern.m_markup = MakeMarkupTessellation(stream);
    QMXGlobalInsertGraphVPicturePattern(&pattern, &next);
  }
  MarkupStream top;
  top.m_codes.insert(top.m_codes.end(), {Extra(9, 1), 0, next});
  top.Polyline({{0, 0, 0}, {2, 0, 0}});
  QMXMkpMarkup* markup = MakeMarkup({.m_type = QMX_MARKUP_TEXT, .m_tessellation = MakeMarkupTessellation(top)});
  return ModelOfItems({MakeBody(TetraMesh(1), "tip")}, "shared patterns", {AsEntity(MakeAnnotationItem(markup))});
}

// ---- drawings ----

inline QMXEntity* BasicBlock(std::vector<QMXEntity*> entities, std::vector<QMXEntity*> blocks) {
  std::vector<QMXEntity*>& keptEntities = Keep(std::move(entities));
  std::vector<QMXEntity*>& keptBlocks = Keep(std::move(blocks));
  QMXDrawingBlockBasicData data{};
  data.m_size = sizeof data;
  data.m_entityCount = static_cast<uint32_t>(keptEntities.size());
  data.m_entities = keptEntities.empty() ? nullptr : keptEntities.data();
  data.m_blockCount = static_cast<uint32_t>(keptBlocks.size());
  data.m_blocks = keptBlocks.empty() ? nullptr : keptBlocks.data();
  QMXDrawingBlockBasic* block = nullptr;
  if (QMXDrawingBlockBasicCreate(&data, &block) != QMX_SUCCESS) return nullptr;
  return AsEntity(block);
}

inline QMXEntity* DrawingLine() {
  QMXDrawingCurveData curve{};
  curve.m_size = sizeof curve;
  curve.m_curve = MakeLine(0, 0, 10, 5);
  curve.m_interval = Interval(0, 1);
  QMXDrawingCurve* made = nullptr;
  if (QMXDrawingCurveCreate(&curve, &made) != QMX_SUCCESS) return nullptr;
  return AsEntity(made);
}

// A part of one drawing model with one sheet of the block.
inline QMXAsmPartDefinition* DrawingPartOf(QMXEntity* block) {
  QMXDrawingSheetData sheet{};
  sheet.m_size = sizeof sheet;
  sheet.m_sheetSize = DrawingPoint(100, 50);
  sheet.m_referencePoint = DrawingPoint(0, 0);
  sheet.m_scale = 1.0;
  sheet.m_firstStyleIndex = sheet.m_secondStyleIndex = 0xFFFF;
  std::vector<QMXEntity*>& blocks = Keep({block});
  sheet.m_blockCount = 1;
  sheet.m_blocks = blocks.data();
  QMXDrawingSheet* sheetEntity = nullptr;
  if (QMXDrawingSheetCreate(&sheet, &sheetEntity) != QMX_SUCCESS) return nullptr;
  std::vector<QMXEntity*>& sheets = Keep({AsEntity(sheetEntity)});
  QMXDrawingModelData model{};
  model.m_size = sizeof model;
  model.m_sheetCount = 1;
  model.m_sheets = reinterpret_cast<QMXDrawingSheet**>(sheets.data());
  QMXDrawingModel* modelEntity = nullptr;
  if (QMXDrawingModelCreate(&model, &modelEntity) != QMX_SUCCESS) return nullptr;
  std::vector<QMXEntity*>& models = Keep({AsEntity(modelEntity)});
  QMXAsmPartDefinitionData part{};
  part.m_size = sizeof part;
  part.m_box.m_size = sizeof part.m_box;
  part.m_box.m_min.m_size = part.m_box.m_max.m_size = sizeof part.m_box.m_min;
  part.m_drawingModelCount = 1;
  part.m_drawingModels = reinterpret_cast<QMXDrawingModel**>(models.data());
  QMXAsmPartDefinition* partEntity = nullptr;
  return QMXAsmPartDefinitionCreate(&part, &partEntity) == QMX_SUCCESS ? partEntity : nullptr;
}
inline QMXAsmModelFile* DrawingModelOf(QMXEntity* block, const char* name) {
  return MakeModelFile({MakeOccurrence({.m_name = "Drawing", .m_part = DrawingPartOf(block)})}, 1.0, name);
}

// A block that lists itself besides a line.
inline QMXAsmModelFile* SelfListingBlockModel() {
  QMXEntity* block = BasicBlock({DrawingLine()}, {});
  std::vector<QMXEntity*>& entities = Keep({DrawingLine()});
  std::vector<QMXEntity*>& blocks = Keep({block});
  QMXDrawingBlockBasicData data{};
  data.m_size = sizeof data;
  data.m_entityCount = 1;
  data.m_entities = entities.data();
  data.m_blockCount = 1;
  data.m_blocks = blocks.data();
  void* entity = block;
  if (QMXStandInCreateEntity("QMXDrawingBlockBasicGet", 0, &data, &entity) != QMX_SUCCESS) return nullptr;
  return DrawingModelOf(block, "self block");
}

// Each block lists the next one `copies` times; the bottom one holds a line.
inline QMXEntity* SharedBlocks(int levels, int copies = 2) {
  QMXEntity* level = BasicBlock({DrawingLine()}, {});
  for (int i = 0; i < levels; ++i) level = BasicBlock({}, std::vector<QMXEntity*>(static_cast<size_t>(copies), level));
  return level;
}
inline QMXAsmModelFile* SharedBlocksModel(int levels, int copies = 2) {
  return DrawingModelOf(SharedBlocks(levels, copies), "shared blocks");
}

// A drawing after occurrences without drawings: the search for the drawing to open first looks
// through those before it.
inline QMXAsmModelFile* DrawingAfterModel(QMXAsmProductOccurrence* before) {
  QMXAsmProductOccurrence* drawing = MakeOccurrence({.m_name = "Drawing", .m_part = DrawingPartOf(BasicBlock({DrawingLine()}, {}))});
  QMXAsmProductOccurrence* top = MakeOccurrence({.m_children = {before, drawing}});
  return MakeModelFile({top}, 1.0, "drawing after");
}
inline QMXAsmModelFile* DrawingAfterSharedChildrenModel(int levels) { return DrawingAfterModel(SharedChildren(levels, false)); }
// The drawing below a chain of occurrences, each the only child of the one above.
inline QMXAsmModelFile* DrawingBelowChainModel(int length) {
  QMXAsmProductOccurrence* chain =
      MakeOccurrence({.m_name = "Drawing", .m_part = DrawingPartOf(BasicBlock({DrawingLine()}, {}))});
  for (int i = 0; i < length; ++i) chain = MakeOccurrence({.m_children = {chain}});
  return MakeModelFile({chain}, 1.0, "drawing below chain");
}

}  // namespace samples::hostile
