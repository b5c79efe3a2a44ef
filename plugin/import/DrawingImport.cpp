// 2D drawings: drawing models, their sheets (shared segments under "model_include" included
// under a condition, each with a markup layer and an orthographic camera), blocks, markups,
// views and clip frames. The entities inside blocks are in DrawingEntities.cpp.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CameraOption.h"
#include "DrawingSegments.h"
#include "FormattedText.h"
#include "KBaseView.h"
#include "KFolvoQuarixImporter.h"
#include "KMarkupManager.h"
#include "ModelTreeWalk.h"
#include "QuarixBinding.h"
#include "QuarixHolders.h"
#include "UnicodeText.h"
#include "vorlan.h"
#include "vorlan_materials.h"

// ---- guards ----

BaseSegment::~BaseSegment() {
  // A key of -1 marks a guard that never got a segment, so nothing is closed for it. The close
  // call takes no key and acts on whichever segment is open at that moment, so guards must be
  // destroyed in the reverse order of their creation.
  if (m_key != -1) KC_Close_Segment();
}

UniqueSegment::UniqueSegment(const char* prefix) {
  // The number comes from the database's unique ID source and is padded to five digits, so ID 42
  // with the prefix "drawing_view" gives "drawing_view_00042".
  m_key = KC_Open_Segment(FormattedText("%s_%05d", prefix, KDB::GetUniqueID()).Text());
}

ConnectorSegment::ConnectorSegment(const char* prefix, KIOConnector* connector, const void* entity)
    : UniqueSegment(prefix) {
  // The link from the new segment to the source entity is optional: without a connector the
  // segment is still opened and used.
  if (connector != nullptr) connector->AddConnection(m_key, const_cast<void*>(entity));
}

DrawingEntitySegment::DrawingEntitySegment(const char* prefix, std::uint32_t number) {
  m_key = KC_Open_Segment(FormattedText("%s_%u", prefix, number).Text());
}

LineAttributeSegment::LineAttributeSegment(std::uint32_t pattern, std::uint32_t weight) {
  // The name depends on nothing but the two values, so pattern 3 with weight 2 always yields
  // "pattern_3_width_2", and equal pairs under one parent share a name.
  m_key = KC_Open_Segment(FormattedText("pattern_%u_width_%u", pattern, weight).Text());
}

DrawingAttributes::DrawingAttributes(const void* entity, QMXMiscCascadedAttributes* parent) : m_entity(entity) {
  // The record and its nested style each carry their own size field; both have to be filled in
  // after the clearing and before the record is passed to the library.
  std::memset(static_cast<void*>(&m_record), 0, sizeof m_record);
  m_record.m_size = sizeof m_record;
  m_record.m_style.m_size = sizeof m_record.m_style;
  if (QuarixFunctions.QMXMiscCascadedAttributesCreate(&m_object) != QMX_SUCCESS) {
    m_object = nullptr;
    return;
  }
  // If the push fails, the object is kept so that the destructor can delete it, but no record is
  // read and m_valid is not set.
  if (QuarixFunctions.QMXMiscCascadedAttributesPush(m_object, static_cast<const QMXEntity*>(entity), parent) !=
      QMX_SUCCESS)
    return;
  m_valid = QuarixFunctions.QMXMiscCascadedAttributesGet(m_object, &m_record) == QMX_SUCCESS;
}

DrawingAttributes::~DrawingAttributes() {
  // A record that was read is given back through the same getter, called with a null object, and
  // this happens before the attribute object is deleted.
  if (m_valid) QuarixFunctions.QMXMiscCascadedAttributesGet(nullptr, &m_record);
  if (m_object != nullptr) QuarixFunctions.QMXMiscCascadedAttributesDelete(m_object);
}

// ---- segment names ----

namespace {

std::vector<char> CutAtZero(std::vector<char> text) {
  // The added zero guarantees that strlen stops inside the buffer. The result then ends at the
  // first zero and holds exactly one terminator: the characters a, b, zero, c become a, b, zero,
  // and an empty input becomes a single zero.
  text.push_back('\0');
  text.resize(std::strlen(text.data()) + 1);
  return text;
}

}  // namespace

std::vector<char> GetSegmentName(KKey key) {
  int length = 0;
  KC_Show_Segment_Name_Length(key, &length);
  // One extra character leaves room for the terminator, and a negative length counts as zero. The
  // result is therefore never an empty vector, and its data() can be used as a C string.
  std::vector<char> text(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, '\0');
  KC_Show_Segment_Name(key, text.data());
  text.pop_back();
  return CutAtZero(std::move(text));
}

// Works like GetSegmentName but returns the path of the segment rather than its name alone; the
// sheet camera options need both forms.
std::vector<char> GetSegmentPath(KKey key) {
  int length = 0;
  KC_Show_Segment_Length(key, &length);
  std::vector<char> text(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, '\0');
  KC_Show_Segment(key, text.data());
  text.pop_back();
  return CutAtZero(std::move(text));
}

// ---- drawing model and sheets ----

namespace {

void SetDrawingNameUserData(KFolvoQuarixImporter& importer, const void* entity, const char* word,
                            std::uint32_t index) {
  // Indices count from zero while the displayed names count from one, so the sheet with index 0 is
  // called "Sheet 1".
  importer.SetNameUserData(static_cast<const QMXEntity*>(entity),
                           K_UTF8(FormattedText("%s %u", word, index + 1).Text()));
}

// Imports every block of an array; null entries are passed over.
template <class Import>
void ForEachEntry(QMXEntity* const* array, std::uint32_t count, Import&& import) {
  // A null array is treated as empty whatever its count says.
  if (array == nullptr) return;
  for (std::uint32_t i = 0; i < count; ++i)
    if (array[i] != nullptr) import(array[i]);
}

}  // namespace

// The state of one sheet; its destruction finishes the sheet (also when left by an exception).
struct DrawingSheetContext {
  // Construct this before opening the target, "model_include" and sheet segments: the destructor
  // runs FinishDrawingSheet, which closes exactly those three.
  DrawingSheetContext(KFolvoQuarixImporter& importer, const void* sheet, std::uint32_t index)
      : m_importer(importer), m_sheet(sheet), m_connector(importer.m_connector), m_index(index) {}
  ~DrawingSheetContext() { m_importer.FinishDrawingSheet(*this); }
  DrawingSheetContext(const DrawingSheetContext&) = delete;
  DrawingSheetContext& operator=(const DrawingSheetContext&) = delete;

  KFolvoQuarixImporter& m_importer;
  KKey m_sheetKey = -1;
  const void* m_sheet;
  KIOConnector* m_connector;
  std::uint32_t m_index;
  // The segment that was open before the sheet moved to the target, which is the drawing model's
  // own segment. Its path is later written into the markup layer's options.
  KKey m_ownerKey = -1;
  // Stays null when the importer has no view; the sheet then gets no markup layer or camera but is
  // still included in the model.
  KMarkupManager* m_markupManager = nullptr;
};

void KFolvoQuarixImporter::ImportDrawingModel(const QMXDrawingModel* model, std::uint32_t index,
                                              QMXMiscCascadedAttributes* parentAttributes) {
  Query::DrawingModel record(model);
  if (!record.m_valid) return;
  // Attributes cascade downwards: this object is the parent for each sheet, the sheet's object is
  // the parent for its blocks and views, and so on. It has to outlive the sheet loop.
  DrawingAttributes attributes(model, parentAttributes);
  if (!attributes.Usable()) return;
  ConnectorSegment segment("drawing_model", m_connector, model);
  SetDrawingNameUserData(*this, model, "Drawing", index);
  if (record.m_record.m_sheets == nullptr) return;
  for (std::uint32_t i = 0; i < record.m_record.m_sheetCount; ++i)
    ImportDrawingSheet(record.m_record.m_sheets[i], i, attributes.m_object);
}

void KFolvoQuarixImporter::ImportDrawingSheet(const QMXDrawingSheet* sheet, std::uint32_t index,
                                              QMXMiscCascadedAttributes* parentAttributes) {
  Query::DrawingSheet record(sheet);
  if (!record.m_valid) return;
  DrawingAttributes attributes(sheet, parentAttributes);
  if (!attributes.Usable()) return;
  const QMXDrawingSheetData& data = record.m_record;

  DrawingSheetContext context(*this, sheet, index);
  // The key of the current segment must be taken here, before the target is opened, because
  // afterwards "." would mean another segment.
  context.m_ownerKey = KC_Create_Segment(".");
  if (m_view != nullptr) context.m_markupManager = m_view->GetMarkupManager();
  KC_Open_Segment_By_Key(m_targetKey);
  KC_Open_Segment("model_include");
  context.m_sheetKey = KC_Open_Segment(FormattedText("drawing_sheet_%05d", KDB::GetUniqueID()).Text());

  // The translation and the scale accumulate on the sheet segment, so swapping them would change
  // whether the scale also acts on the reference point. Depth is left unscaled.
  KC_Translate_Object(data.m_referencePoint.m_x, data.m_referencePoint.m_y, 0.0);
  KC_Scale_Object(data.m_scale, data.m_scale, 1.0);
  SetDrawingNameUserData(*this, sheet, "Sheet", index);
  ApplySheetStyle(data, attributes.m_record);

  if (data.m_hasFormat != 0) {
    Query::DrawingSheetFormat format(data.m_format);
    // The size of the format wins if its record can be read; otherwise the sheet's own size is
    // used.
    double w = format.m_valid ? format.m_record.m_formatSize.m_x : data.m_sheetSize.m_x;
    double h = format.m_valid ? format.m_record.m_formatSize.m_y : data.m_sheetSize.m_y;
    // The frame lies inside the sheet segment and is scaled with it, so the size is divided by the
    // scale beforehand. A width of 420 at scale 2 is stored as 210 and drawn as 420.
    w /= data.m_scale;
    h /= data.m_scale;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // Five points for four corners: the first is repeated at the end to close the rectangle.
    const float points[15] = {0, 0, 0, fw, 0, 0, fw, fh, 0, 0, fh, 0, 0, 0, 0};
    KC_Open_Segment("frame");
    KC_Set_Visibility("everything = off, lines = on");
    KC_Insert_Polyline(5, points);
    KC_Close_Segment();
  }

  if (data.m_firstBlock != nullptr) ImportDrawingBlock(data.m_firstBlock, attributes.m_object);
  ForEachEntry(data.m_blocks, data.m_blockCount,
               [&](const QMXEntity* block) { ImportDrawingBlock(block, attributes.m_object); });
  if (data.m_views != nullptr)
    for (std::uint32_t i = 0; i < data.m_viewCount; ++i) ImportDrawingView(data.m_views[i], i, attributes.m_object);
}

// Runs from the context's destructor. After the three closes the drawing model's segment is open
// again, and the conditional include at the end must land there, so the closes come first.
void KFolvoQuarixImporter::FinishDrawingSheet(DrawingSheetContext& context) {
  KC_Close_Segment();  // the sheet
  KC_Close_Segment();  // "model_include"
  KC_Close_Segment();  // the target
  if (KMarkupManager* manager = context.m_markupManager) {
    // Change announcements are switched off while the layer is created and given its options, then
    // put back to their earlier value rather than simply switched on.
    const unsigned char saved = manager->m_announceChanges;
    manager->m_announceChanges = 0;
    const KKey layer = CreateSheetMarkupLayer(context);
    if (layer != -1) SetSheetCameraOptions(context, layer);
    manager->SetNoResetOnCameraChange();
    manager->m_announceChanges = saved;
  }
  // The sheet's own segment name serves as its include condition. SetSheetCameraOptions writes the
  // same name into the layer's "condition" option, and the two must stay identical for the layer
  // to refer to this sheet.
  const std::vector<char> condition = GetSegmentName(context.m_sheetKey);
  KC_Conditional_Include_By_Key(context.m_sheetKey, condition.data());
}

KKey KFolvoQuarixImporter::CreateSheetMarkupLayer(DrawingSheetContext& context) {
  Query::RootBase base(context.m_sheet);
  std::string name;
  // A sheet without a readable name is named by position, so index 2 gives "Sheet 3".
  if (base.m_valid && base.m_record.m_name != nullptr) name = base.m_record.m_name;
  else name = FormattedText("Sheet %u", context.m_index + 1).Text();
  const std::string layerName = "`" + name + "`";
  const KKey key = context.m_markupManager->OpenMarkupLayer(layerName.c_str(), true, true);
  // The layer is linked to the same sheet entity, but only if it could be opened; -1 goes back to
  // the caller, which then skips the camera options.
  if (key != -1 && context.m_connector != nullptr)
    context.m_connector->AddConnection(key, const_cast<void*>(context.m_sheet));
  return key;
}

void KFolvoQuarixImporter::SetSheetCameraOptions(DrawingSheetContext& context, KKey layer) {
  KC_Open_Segment_By_Key(layer);
  KC_Set_User_Options((std::string("owner_mdl = ") + GetSegmentPath(context.m_ownerKey).data()).c_str());
  KC_Set_User_Options((std::string("condition = ") + GetSegmentName(context.m_sheetKey).data()).c_str());
  const float big = 3.4028235e38f;
  // The box starts inside out, with the minimum above the maximum. If the computation succeeds
  // without finding any geometry and leaves the values alone, the comparison below recognises the
  // box as empty.
  float min[3] = {big, big, big};
  float max[3] = {-big, -big, -big};
  if (!KC_Compute_Circumcuboid_By_Key(context.m_sheetKey, min, max)) {
    KC_Set_User_Options("camera = no");
  } else {
    const bool empty = min[0] > max[0] || min[1] > max[1] || min[2] > max[2];
    float d[3] = {0, 0, 0};
    float r = -1.0f;
    if (!empty) {
      for (int i = 0; i < 3; ++i) d[i] = max[i] - min[i];
      // The box diagonal is at least as long as either side, so using it for both field width and
      // height fits the whole sheet.
      r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    // The camera aims at the centre of the sheet's box, so that a sheet whose box does not
    // start at the origin is framed as well.
    float target[3] = {0.0f, 0.0f, 0.0f};
    if (!empty) {
      target[0] = 0.5f * (min[0] + max[0]);
      target[1] = 0.5f * (min[1] + max[1]);
    }
    // The camera stands 2.5 diagonals in front of the target along z. A flat box from (0, 0) to
    // (300, 400) has a diagonal of 500, so the target is (150, 200, 0) and the position (150, 200,
    // 1250).
    const float position[3] = {target[0], target[1], target[2] + 2.5f * r};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    // Writes "camera = yes" with the camera option.
    if (!SetCameraOption(position, target, up, r, r, "orthographic")) KC_Set_User_Options("camera = no");
  }
  KC_Close_Segment();
}

void KFolvoQuarixImporter::ApplySheetStyle(const QMXDrawingSheetData& sheet,
                                           const QMXMiscCascadedAttributesData& attributes) {
  // The first readable style wins: the sheet's first style, then its second, then the cascaded
  // style. If the cascaded colour index is all ones, the geometry is painted black instead.
  Query::GraphStyle first(sheet.m_firstStyleIndex);
  Query::GraphStyle second(sheet.m_secondStyleIndex);
  if (first.m_valid) {
    ApplyMaterial(first.m_record);
  } else if (second.m_valid) {
    ApplyMaterial(second.m_record);
  } else if (attributes.m_style.m_colorIndex == 0xFFFFFFFFu) {
    const float black[3] = {0.0f, 0.0f, 0.0f};
    KC_Set_Explicit_Color("geometry", "diffuse color", black, nullptr, nullptr);
  } else {
    ApplyMaterial(attributes.m_style);
  }
}

// ---- blocks and markups ----

namespace {

// The three arrays of a block record, whichever kind it is.
struct BlockContent {
  std::uint32_t entityCount;
  QMXEntity* const* entities;
  std::uint32_t markupCount;
  QMXEntity* const* markups;
  std::uint32_t blockCount;
  QMXEntity* const* blocks;
};

template <class R>
BlockContent ContentOf(const R& r) {
  return {r.m_entityCount, r.m_entities, r.m_markupCount, r.m_markups, r.m_blockCount, r.m_blocks};
}

}  // namespace

void KFolvoQuarixImporter::ImportDrawingBlock(const QMXEntity* block, QMXMiscCascadedAttributes* parentAttributes) {
  if (block == nullptr) return;
  QMXTypeCode type = 0;
  if (QuarixFunctions.QMXEntityGetType(block, &type) != QMX_SUCCESS) return;
  const bool basic = type == QMX_TYPE_DRAWING_BLOCK_BASIC;
  if (!basic && type != QMX_TYPE_DRAWING_BLOCK_OPERATOR) return;
  // Just one of the two queries receives the block and the other gets null, so every later choice
  // must test the same flag.
  Query::DrawingBlockBasic basicRecord(basic ? block : nullptr);
  Query::DrawingBlockOperator operatorRecord(basic ? nullptr : block);
  if (basic ? !basicRecord.m_valid : !operatorRecord.m_valid) return;
  const BlockContent content = basic ? ContentOf(basicRecord.m_record) : ContentOf(operatorRecord.m_record);
  // Blocks nest as deep as the file says and may list themselves; a block met again with the
  // look it was imported with is included.
  const std::uint32_t look = m_looks.LookOf(parentAttributes);
  if (const KKey shared = m_shared.Find(kWalkDrawingBlock, block, look); shared != -1) {
    KC_Include_Segment_By_Key(shared);
    return;
  }
  // A block is recorded as shared only once its content is complete, so one that contains itself
  // is not found by the lookup above. The guard covers that case and ends the recursion.
  WalkGuard guard(*this, kWalkDrawingBlock, block);
  if (!guard.entered()) return;
  DrawingAttributes attributes(block, parentAttributes);
  if (!attributes.Usable()) return;
  KKey key = -1;
  {
    UniqueSegment segment(basic ? "drawing_block_basic" : "drawing_block_operator");
    key = segment.m_key;
    ApplyBlockCoordinateSystem(block);
    ForEachEntry(content.entities, content.entityCount,
                 [&](const QMXEntity* entity) { ImportDrawingEntity(entity, attributes.m_object); });
    ForEachEntry(content.blocks, content.blockCount,
                 [&](const QMXEntity* child) { ImportDrawingBlock(child, attributes.m_object); });
    if (content.markups != nullptr)
      for (std::uint32_t i = 0; i < content.markupCount; ++i) ImportDrawingMarkup(content.markups[i], attributes.m_object);
  }
  m_shared.Record(kWalkDrawingBlock, block, look, key);
}

void KFolvoQuarixImporter::ApplyBlockCoordinateSystem(const QMXEntity* block) {
  // A block without a readable representation item gets no coordinate system of its own here.
  Query::RiRepresentationItem item(block);
  if (item.m_valid) ApplyCoordinateSystem(item.m_record.m_coordinateSystem);
}

void KFolvoQuarixImporter::ImportDrawingMarkup(const QMXEntity* markup, QMXMiscCascadedAttributes* parentAttributes) {
  if (markup == nullptr) return;
  Query::MkpMarkup record(markup);
  if (!record.m_valid) return;
  DrawingAttributes attributes(markup, parentAttributes);
  if (!attributes.Visible()) return;
  QMXTypeCode type = 0;
  if (QuarixFunctions.QMXEntityGetType(markup, &type) != QMX_SUCCESS) return;
  if (type == QMX_TYPE_MARKUP_RICH_TEXT) {
    // Rich text without tessellation codes takes its own import path. The query sits in an inner
    // scope so that it is released before that path starts.
    bool tessellated = false;
    {
      Query::TessMarkup tessellation(record.m_record.m_tessellation);
      tessellated = tessellation.m_valid && tessellation.m_record.m_codes != nullptr;
    }
    if (!tessellated) {
      ImportDrawingRichText(markup);
      return;
    }
  }
  // A markup with no leaders, no linked items and no tessellated coordinates has nothing to show,
  // so no segment is opened for it.
  if (record.m_record.m_leaderCount == 0 && record.m_record.m_linkedItemCount == 0) {
    Query::TessBase base(record.m_record.m_tessellation);
    if (base.m_record.m_coordinateCount == 0) return;
  }
  KC_Open_Segment("markup");
  KC_Set_Visibility("everything = off, text = on, lines = on, faces = on");
  ImportMarkup(reinterpret_cast<const QMXMkpMarkup*>(markup), &attributes.m_record, nullptr);
  KC_Close_Segment();
  ClearViewEntities();
}

// ---- views and clip frames ----

void KFolvoQuarixImporter::ImportDrawingView(const QMXDrawingView* view, std::uint32_t index,
                                             QMXMiscCascadedAttributes* parentAttributes) {
  Query::DrawingView record(view);
  if (!record.m_valid) return;
  const QMXDrawingViewData& data = record.m_record;
  if (data.m_blockCount == 0 && data.m_firstBlock == nullptr) return;
  DrawingAttributes attributes(view, parentAttributes);
  if (!attributes.Usable()) return;
  ConnectorSegment segment("drawing_view", m_connector, view);
  SetDrawingNameUserData(*this, view, "View", index);
  // These four calls build up one transformation and their order is significant: rotation, sheet
  // offset, scale, then the view's origin. Unlike the sheet, the view scales depth too.
  KC_Rotate_Object(0.0, 0.0, data.m_angle);
  KC_Translate_Object(data.m_offset.m_x, data.m_offset.m_y, 0.0);
  KC_Scale_Object(data.m_scale, data.m_scale, data.m_scale);
  KC_Translate_Object(data.m_origin.m_x, data.m_origin.m_y, 0.0);
  // With a clip frame, the blocks are placed inside its segment so that the clip region applies to
  // them; with -1 they go straight into the view's segment.
  const KKey clip = ImportDrawingClipFrame(data.m_clipFrame);
  if (clip != -1) KC_Open_Segment_By_Key(clip);
  if (data.m_firstBlock != nullptr) ImportDrawingBlock(data.m_firstBlock, attributes.m_object);
  ForEachEntry(data.m_blocks, data.m_blockCount,
               [&](const QMXEntity* block) { ImportDrawingBlock(block, attributes.m_object); });
  if (clip != -1) KC_Close_Segment();
  m_progressDone += 1;
  // A total of zero means there is nothing to measure against, and the check also prevents a
  // division by zero.
  if (m_inputHandler != nullptr && m_progressTotal != 0)
    m_inputHandler->ReportInputPercentProgress(static_cast<float>(m_progressDone) / static_cast<float>(m_progressTotal));
}

std::vector<float> ClipFrameOutline(const QMXDrawingClipFrameData& record) {
  std::vector<float> points;
  // Kind 1 is a rectangle given by two opposite corners. Corners (0, 0) and (4, 3) give (0, 0),
  // (4, 0), (4, 3), (0, 3) and (0, 0) again. Kind 2 is sampled from a curve, and any other kind
  // yields no points, which the caller treats as no clipping.
  if (record.m_outlineKind == 1) {
    const float x1 = static_cast<float>(record.m_corner1.m_x), y1 = static_cast<float>(record.m_corner1.m_y);
    const float x2 = static_cast<float>(record.m_corner2.m_x), y2 = static_cast<float>(record.m_corner2.m_y);
    points = {x1, y1, 0, x2, y1, 0, x2, y2, 0, x1, y2, 0, x1, y1, 0};
  } else if (record.m_outlineKind == 2) {
    AppendCurvePoints(record.m_outlineCurve, nullptr, points);
  }
  return points;
}

// Must be called with the view's segment open, since both the visible border and the clip segment
// are created under it. Returns -1 if the view is not to be clipped.
KKey KFolvoQuarixImporter::ImportDrawingClipFrame(const QMXDrawingClipFrame* frame) {
  if (frame == nullptr) return -1;
  Query::DrawingClipFrame record(frame);
  if (!record.m_valid || record.m_record.m_active == 0) return -1;
  const std::vector<float> points = ClipFrameOutline(record.m_record);
  // Each point takes three floats, so the 15 values of a rectangle make 5 points.
  const int count = static_cast<int>(points.size() / 3);
  if (count == 0) return -1;
  // The border is inserted in the view's segment, outside "clip_frame", so the clip region set
  // below does not apply to it.
  if (record.m_record.m_drawFrame != 0) {
    KC_Set_Visibility("everything = off, lines = on");
    KC_Insert_Polyline(count, points.data());
    Query::GraphStyle style(record.m_record.m_styleIndex);
    if (style.m_valid) ApplyMaterial(style.m_record);
  }
  // The segment is closed again here and only its key is returned; the view reopens it by that key
  // to fill it.
  const KKey key = KC_Open_Segment("clip_frame");
  KC_Set_Polygonal_Clip_Region(count, points.data(), "object space, type = clip");
  KC_Close_Segment();
  return key;
}
