// 2D drawings: drawing models and sheets with their names, frames, layers and cameras, blocks,
// views and clip frames, and the segment guards.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <deque>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "DrawingSegments.h"
#include "ImportFixture.h"
#include "KBaseView.h"
#include "KFolvoQuarixImporter.h"
#include "SampleDrawing.h"
#include "SampleModel.h"
#include "vorlan_kit.h"

namespace {

using kqtest::ImportFixture;

// Builds a drawing from the inside out: blocks and clip frames go into views, views into sheets,
// sheets into models. Import then wraps the models in a part and runs the plug-in's entry with
// view_, after which the tests read the tree dump and the markup layers of that view.
class DrawingImport : public ImportFixture {
 protected:
  void SetUp() override {
    ImportFixture::SetUp();
    // Made after the base SetUp, because that one resets the database in which this segment lives.
    view_ = std::make_unique<KBaseView>(KC_Create_Segment("/view"));
  }

  // The library keeps drawing records as the bytes it was given: the arrays they point to
  // live as long as the test.
  template <class T>
  T** Array(std::vector<T*> entries) {
    // Each call stores a new inner vector that is not resized afterwards, so the pointer returned
    // for it stays valid. The entries are kept as void* and handed back under their own pointer
    // type.
    arrays_.emplace_back(entries.begin(), entries.end());
    return reinterpret_cast<T**>(arrays_.back().data());
  }

  static QMXDrawingPointData Point(double x, double y) { return samples::DrawingPoint(x, y); }

  QMXEntity* Block(std::vector<QMXEntity*> blocks = {}) {
    // As in the other helpers, the record starts zeroed and gets its size before the create call,
    // so whatever a helper leaves out reads as zero or null.
    QMXDrawingBlockBasicData data{};
    data.m_size = sizeof data;
    data.m_blockCount = static_cast<uint32_t>(blocks.size());
    data.m_blocks = Array(blocks);
    QMXDrawingBlockBasic* block = nullptr;
    EXPECT_EQ(QMXDrawingBlockBasicCreate(&data, &block), QMX_SUCCESS);
    return reinterpret_cast<QMXEntity*>(block);
  }

  QMXDrawingClipFrame* ClipFrame(double x1, double y1, double x2, double y2, bool active = true) {
    QMXDrawingClipFrameData data{};
    data.m_size = sizeof data;
    data.m_boxSize = 56;
    data.m_corner1 = Point(x1, y1);
    data.m_corner2 = Point(x2, y2);
    data.m_outlineKind = 1;
    // An inactive frame is still created and linked to its view; the importer has to look at this
    // flag to leave it out.
    data.m_active = active ? 1 : 0;
    data.m_styleIndex = 0xFFFF;
    QMXDrawingClipFrame* frame = nullptr;
    EXPECT_EQ(QMXDrawingClipFrameCreate(&data, &frame), QMX_SUCCESS);
    return frame;
  }

  QMXDrawingView* View(std::vector<QMXEntity*> blocks, QMXDrawingClipFrame* clip = nullptr, double scale = 1.0) {
    QMXDrawingViewData data{};
    data.m_size = sizeof data;
    data.m_origin = Point(0, 0);
    data.m_offset = Point(0, 0);
    data.m_scale = scale;
    data.m_clipFrame = clip;
    data.m_blockCount = static_cast<uint32_t>(blocks.size());
    data.m_blocks = Array(blocks);
    QMXDrawingView* view = nullptr;
    EXPECT_EQ(QMXDrawingViewCreate(&data, &view), QMX_SUCCESS);
    return view;
  }

  // hasFormat and format are separate so that a test can announce a format without supplying one,
  // which makes the importer fall back to the sheet size.
  struct SheetRecipe {
    const char* name = nullptr;
    double width = 420, height = 297, scale = 1.0;
    bool hasFormat = false;
    QMXDrawingSheetFormat* format = nullptr;
    std::vector<QMXEntity*> blocks;
    std::vector<QMXDrawingView*> views;
  };

  QMXDrawingSheet* Sheet(const SheetRecipe& recipe) {
    QMXDrawingSheetData data{};
    data.m_size = sizeof data;
    data.m_sheetSize = Point(recipe.width, recipe.height);
    data.m_referencePoint = Point(0, 0);
    data.m_scale = recipe.scale;
    data.m_hasFormat = recipe.hasFormat ? 1 : 0;
    data.m_format = recipe.format;
    data.m_firstStyleIndex = data.m_secondStyleIndex = 0xFFFF;
    data.m_blockCount = static_cast<uint32_t>(recipe.blocks.size());
    data.m_blocks = Array(recipe.blocks);
    data.m_viewCount = static_cast<uint32_t>(recipe.views.size());
    data.m_views = Array(recipe.views);
    QMXDrawingSheet* sheet = nullptr;
    EXPECT_EQ(QMXDrawingSheetCreate(&data, &sheet), QMX_SUCCESS);
    // The name is not part of the sheet record, so it is set on the finished entity. A sheet left
    // without one is numbered by the importer.
    if (recipe.name != nullptr) samples::SetName(sheet, recipe.name);
    return sheet;
  }

  QMXDrawingModel* Model(std::vector<QMXDrawingSheet*> sheets) {
    QMXDrawingModelData data{};
    data.m_size = sizeof data;
    data.m_sheetCount = static_cast<uint32_t>(sheets.size());
    data.m_sheets = Array(sheets);
    QMXDrawingModel* model = nullptr;
    EXPECT_EQ(QMXDrawingModelCreate(&data, &model), QMX_SUCCESS);
    return model;
  }

  KFileIOResult Import(std::vector<QMXDrawingModel*> models) {
    QMXAsmPartDefinitionData part{};
    part.m_size = sizeof part;
    part.m_box.m_size = sizeof part.m_box;
    // The nested box and both of its points carry sizes of their own, which are filled in like
    // that of the record around them.
    part.m_box.m_min.m_size = part.m_box.m_max.m_size = sizeof part.m_box.m_min;
    part.m_drawingModelCount = static_cast<uint32_t>(models.size());
    part.m_drawingModels = Array(models);
    QMXAsmPartDefinition* partEntity = nullptr;
    EXPECT_EQ(QMXAsmPartDefinitionCreate(&part, &partEntity), QMX_SUCCESS);
    kqtest::ModelFileRecipe recipe;
    recipe.occurrences = {samples::MakeOccurrence({.m_name = "Top", .m_part = partEntity})};
    KInputHandlerOptions options;
    // The sheet layers that the tests read back end up in the markup manager of this view.
    options.m_view = view_.get();
    return ImportModelFile(MakeModelFile(recipe), options);
  }

  KMarkupManager& Markup() { return *view_->GetMarkupManager(); }

  std::string LayerOption(const std::string& layer, const char* name) { return kqtest::LayerOption(Markup(), layer, name); }

  std::vector<std::string> SheetLayers() { return kqtest::ModelLayers(Markup()); }

  static size_t Count(const std::string& text, const std::string& word) {
    size_t n = 0;
    // The search resumes one character after each hit, so the heading of a nested segment is
    // counted as well as that of its parent.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  }

  // Growing a deque at its end leaves the existing elements where they are. As a member it is also
  // destroyed after TearDown, so the arrays outlast the library reset done there.
  std::deque<std::vector<void*>> arrays_;
  std::unique_ptr<KBaseView> view_;
};

TEST_F(DrawingImport, ModelsAndSheetsAreNamedAndNumberedAndSheetsGetLayers) {
  // The first model holds a named and an unnamed sheet. The unnamed one becomes "Sheet 2", so
  // named sheets take a number too, while the count starts again at 1 in the second model.
  QMXDrawingModel* first = Model({Sheet({.name = "Main `A`"}), Sheet({})});
  QMXDrawingModel* second = Model({Sheet({})});
  ASSERT_EQ(Import({first, second}), KFileIOResult::Success);
  const std::string tree = Tree();
  EXPECT_EQ(Count(tree, "segment \"drawing_model_"), 2u) << tree;
  EXPECT_EQ(Count(tree, "segment \"drawing_sheet_"), 3u) << tree;
  EXPECT_NE(tree.find("Drawing 1"), std::string::npos) << tree;
  EXPECT_NE(tree.find("Drawing 2"), std::string::npos) << tree;
  EXPECT_NE(tree.find("Sheet 2"), std::string::npos) << tree;
  // The backquote inside the name stays single; unnamed sheets count per drawing model.
  EXPECT_EQ(SheetLayers(), (std::vector<std::string>{"`Main `A``", "`Sheet 2`", "`Sheet 1`"}));
  const std::string condition = LayerOption("`Sheet 2`", "condition");
  // rfind with position 0 can match at the start alone, so this is a prefix test: the layer's
  // condition begins with the name of a sheet segment.
  EXPECT_EQ(condition.rfind("drawing_sheet_", 0), 0u) << condition;
  EXPECT_NE(tree.find("include"), std::string::npos);
  EXPECT_NE(LayerOption("`Sheet 2`", "owner_mdl").find("drawing_model_"), std::string::npos);
}

TEST_F(DrawingImport, TheFrameComesFromTheFormatOrTheSheetSizeDividedByTheScale) {
  QMXDrawingSheetFormatData formatData{};
  formatData.m_size = sizeof formatData;
  formatData.m_formatSize = Point(420, 297);
  QMXDrawingSheetFormat* format = nullptr;
  ASSERT_EQ(QMXDrawingSheetFormatCreate(&formatData, &format), QMX_SUCCESS);
  // Both sheets have scale 2. The first takes its format, 420 / 2 = 210 by 297 / 2 = 148.5; the
  // second announces a format but has none, so its own size counts, 100 / 2 = 50 by 60 / 2 = 30.
  ASSERT_EQ(Import({Model({Sheet({.width = 100, .height = 60, .scale = 2, .hasFormat = true, .format = format}),
                           Sheet({.width = 100, .height = 60, .scale = 2, .hasFormat = true})})}),
            KFileIOResult::Success);
  const std::string tree = Tree();
  // The text looked for is the upper edge of the frame, from (width, height) to (0, height), so
  // both dimensions are checked at once.
  EXPECT_NE(tree.find("(210.0000 148.5000 0.0000) (0.0000 148.5000 0.0000)"), std::string::npos) << tree;
  EXPECT_NE(tree.find("(50.0000 30.0000 0.0000) (0.0000 30.0000 0.0000)"), std::string::npos) << tree;  // unreadable format: the sheet's size
  EXPECT_EQ(Count(tree, "segment \"frame\""), 2u);
}

TEST_F(DrawingImport, TheSheetCameraFramesTheCentreOfTheSheetBox) {
  // A frame from (0, 0) to (20, 40) moved by the reference point (10, 20).
  QMXDrawingSheet* sheet = Sheet({.width = 20, .height = 40, .hasFormat = true});
  QMXDrawingSheetData data{};
  data.m_size = sizeof data;
  // The two nested points need their sizes before the get as well, not just the record itself.
  data.m_sheetSize.m_size = data.m_referencePoint.m_size = 24;
  ASSERT_EQ(QMXDrawingSheetGet(sheet, &data), QMX_SUCCESS);
  // The record is copied first, because the next call, a get with a null entity, gives the data
  // back to the library. Without that release TearDown would report a live get.
  QMXDrawingSheetData moved = data;
  QMXDrawingSheetGet(nullptr, &data);
  moved.m_referencePoint = Point(10, 20);
  QMXDrawingSheet* placed = nullptr;
  ASSERT_EQ(QMXDrawingSheetCreate(&moved, &placed), QMX_SUCCESS);
  ASSERT_EQ(Import({Model({placed})}), KFileIOResult::Success);
  EXPECT_EQ(LayerOption("`Sheet 1`", "camera"), "yes");
  // The frame centre (10, 20) plus the reference point (10, 20) gives the target (20, 40). The
  // field is the frame's diagonal, sqrt(20 * 20 + 40 * 40) = 44.721359, and the camera stands 2.5
  // times that above the sheet, at 111.803398.
  EXPECT_EQ(LayerOption("`Sheet 1`", "K_SET_CAMERA"),
            "20.000000 40.000000 111.803398 20.000000 40.000000 0.000000 0.000000 1.000000 0.000000 "
            "44.721359 44.721359 orthographic");
}

TEST_F(DrawingImport, ViewsPutTheirBlocksIntoTheClipFrameOrStraightIntoTheView) {
  // The nested block shows that blocks within blocks are followed, and the scale of 2 differs from
  // the default so that its effect on the clip corners would be visible.
  QMXDrawingView* clipped = View({Block({Block()})}, ClipFrame(0, 0, 100, 50), 2.0);
  QMXDrawingView* open = View({Block()});
  QMXDrawingView* inactive = View({Block()}, ClipFrame(0, 0, 1, 1, false));
  QMXDrawingView* empty = View({});
  ASSERT_EQ(Import({Model({Sheet({.blocks = {Block()}, .views = {clipped, open, inactive, empty}})})}),
            KFileIOResult::Success);
  const std::string tree = Tree();
  // Four views give three segments: the view without blocks leaves none. The inactive clip frame
  // is ignored but its view is kept, as "View 3".
  EXPECT_EQ(Count(tree, "segment \"drawing_view_"), 3u) << tree;
  EXPECT_EQ(Count(tree, "segment \"clip_frame\""), 1u) << tree;
  // Five points because the outline repeats its first corner. The corners appear as they were
  // given, not multiplied by the view's scale of 2.
  EXPECT_NE(tree.find("clip region 5 points (0.0000 0.0000 0.0000) (100.0000 0.0000 0.0000) (100.0000 50.0000 0.0000) "
                      "(0.0000 50.0000 0.0000) (0.0000 0.0000 0.0000) \"object space, type = clip\""),
            std::string::npos)
      << tree;
  // One block on the sheet, two in the clipped view (outer and nested), and one each in the open
  // and the inactive view: 1 + 2 + 1 + 1 = 5.
  EXPECT_EQ(Count(tree, "segment \"drawing_block_basic_"), 5u) << tree;
  EXPECT_NE(tree.find("View 3"), std::string::npos) << tree;
  // The clipped view's blocks sit inside its clip frame.
  const size_t clip = tree.find("segment \"clip_frame\"");
  ASSERT_NE(clip, std::string::npos);
  EXPECT_NE(tree.find("drawing_block_basic_", clip), std::string::npos);
}

// Bytes of a record that the library serves as plain data.
template <class R>
R Bytes(std::initializer_list<std::pair<size_t, std::vector<unsigned char>>> fields) {
  // The record is zeroed and sized first, then the listed bytes are laid over it. Offsets count
  // from the start of the record, and offset plus length has to stay within sizeof(R), since
  // memcpy does not check it.
  R record{};
  record.m_size = sizeof record;
  for (const auto& [offset, bytes] : fields) std::memcpy(reinterpret_cast<unsigned char*>(&record) + offset, bytes.data(), bytes.size());
  return record;
}
// The bytes of a value in the machine's own order. The type sets how many are written:
// Of<uint16_t>(24) gives two and Of(5.0) eight, so the type has to match the field at that offset.
template <class T>
std::vector<unsigned char> Of(T value) {
  std::vector<unsigned char> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

TEST_F(DrawingImport, PicturesAndVerticesOfABlockAndFilledAreasThatMakeNothing) {
  // Image index 7, placed at (5, 7), 3 wide and 2 high; these are the numbers that the tree is
  // searched for below.
  auto picture = Bytes<QMXDrawingPictureData>({{4, Of<uint32_t>(7)}, {8, Of<uint16_t>(24)}, {16, Of(5.0)},
                                               {24, Of(7.0)}, {32, Of<uint16_t>(24)}, {40, Of(3.0)}, {48, Of(2.0)}});
  QMXDrawingPicture* pictureEntity = nullptr;
  ASSERT_EQ(QMXDrawingPictureCreate(&picture, &pictureEntity), QMX_SUCCESS);
  // The vertices record holds just the address of this array, and the library keeps the record's
  // bytes as given, so the points have to outlive the block that sets them up. Static storage sees
  // to that.
  static QMXDrawingPointData points[2];
  points[0] = Point(1, 2);
  points[1] = Point(3, 4);
  auto vertices = Bytes<QMXDrawingVerticesData>({{4, Of<uint32_t>(2)}, {8, Of(&points[0])}});
  QMXDrawingVertices* verticesEntity = nullptr;
  ASSERT_EQ(QMXDrawingVerticesCreate(&vertices, &verticesEntity), QMX_SUCCESS);
  auto solid = Bytes<QMXDrawingFilledAreaData>({{4, Of<int32_t>(1)}, {8, Of<uint32_t>(0)}});
  auto unpatterned = Bytes<QMXDrawingFilledAreaData>({{4, Of<int32_t>(2)}, {8, Of<uint32_t>(0xFFFFFFFFu)}});
  QMXDrawingFilledArea* solidEntity = nullptr;
  QMXDrawingFilledArea* unpatternedEntity = nullptr;
  ASSERT_EQ(QMXDrawingFilledAreaCreate(&solid, &solidEntity), QMX_SUCCESS);
  ASSERT_EQ(QMXDrawingFilledAreaCreate(&unpatterned, &unpatternedEntity), QMX_SUCCESS);
  // A hatched area whose one loop is no curve: the loop gives no points, so the area bounds
  // nothing and draws nothing (no clip region of a loop without points).
  QMXGraphHatchingLineData line{};
  line.m_size = sizeof line;
  line.m_origin = samples::DrawingPoint(0, 0);
  line.m_offset = samples::DrawingPoint(0, 1);
  QMXGraphHatchingPatternData pattern{};
  pattern.m_size = sizeof pattern;
  pattern.m_lineCount = 1;
  pattern.m_lines = &line;
  uint32_t patternIndex = 0;
  // The pattern itself is valid, which leaves the loop without points as the reason why this area
  // draws nothing.
  ASSERT_EQ(QMXGlobalInsertGraphHatchingPattern(&pattern, &patternIndex), QMX_SUCCESS);
  QMXEntity* notACurve[1] = {static_cast<QMXEntity*>(pictureEntity)};
  QMXDrawingFilledAreaData pointless{};
  pointless.m_size = sizeof pointless;
  pointless.m_fillKind = QMX_FILL_HATCHING;
  pointless.m_hatchingPattern = patternIndex;
  pointless.m_loopCount = 1;
  pointless.m_loops = notACurve;
  QMXDrawingFilledArea* pointlessEntity = nullptr;
  ASSERT_EQ(QMXDrawingFilledAreaCreate(&pointless, &pointlessEntity), QMX_SUCCESS);

  QMXDrawingBlockBasicData data{};
  data.m_size = sizeof data;
  // The null entry comes first on purpose: it has to be skipped without ending the walk, or none
  // of the entities after it would reach the tree.
  data.m_entities = Array<QMXEntity>({nullptr, static_cast<QMXEntity*>(pictureEntity), static_cast<QMXEntity*>(verticesEntity),
                                      static_cast<QMXEntity*>(solidEntity), static_cast<QMXEntity*>(unpatternedEntity),
                                      static_cast<QMXEntity*>(pointlessEntity)});
  // Has to match the list above, with the null entry counted.
  data.m_entityCount = 6;
  QMXDrawingBlockBasic* block = nullptr;
  ASSERT_EQ(QMXDrawingBlockBasicCreate(&data, &block), QMX_SUCCESS);
  ASSERT_EQ(Import({Model({Sheet({.blocks = {static_cast<QMXEntity*>(block)}})})}), KFileIOResult::Success);
  const std::string tree = Tree();
  EXPECT_NE(tree.find("segment \"pictures\""), std::string::npos) << tree;
  // The picture's position goes into the matrix, in the translation row 5 7 0, while the corners
  // checked next stay local to the picture.
  EXPECT_NE(tree.find("modelling matrix 1 0 0 0 | 0 1 0 0 | 0 0 1 0 | 5 7 0 1"), std::string::npos) << tree;
  // The right edge of the image rectangle: x is the width 3, y runs from 0 to the height 2, and
  // the texture parameters go from (1, 0) to (1, 1).
  EXPECT_NE(tree.find("vertex 3.0000 0.0000 0.0000 parameter 1.0000 0.0000\n"
                      "              vertex 3.0000 2.0000 0.0000 parameter 1.0000 1.0000"),
            std::string::npos)
      << tree;
  EXPECT_NE(tree.find("image 7"), std::string::npos) << tree;
  EXPECT_EQ(tree.find("filled_area_"), std::string::npos) << tree;
  // 4294967295 is 0xFFFFFFFF; the vertices entity was created without any style or colour.
  EXPECT_NE(tree.find("segment \"vertices_4294967295\""), std::string::npos) << tree;
  EXPECT_NE(tree.find("marker 3.0000 4.0000 0.0000"), std::string::npos) << tree;
}

TEST_F(DrawingImport, CurvesOfOneColourShareASegmentWithOneSegmentPerPatternAndWeight) {
  const uint32_t dashed = samples::InsertLinePattern({2, 1}), dotted = samples::InsertLinePattern({0.5, 0.5});
  const uint32_t blue = samples::InsertColor(0, 0, 1);
  // Both styles share the colour but differ in pattern and width. Width 0 is raised to weight 1
  // and 0.35 becomes 3, as the segment names below show.
  const uint32_t plain = samples::InsertLineStyle(blue, dashed, 0), dots = samples::InsertLineStyle(blue, dotted, 0.35);
  const auto line = [](double y) { return samples::MakeLine(0, y, 10, y); };
  QMXDrawingBlockBasicData data{};
  data.m_size = sizeof data;
  // The first and third curves have the same style and have to meet in one segment, although a
  // curve of another style lies between them.
  data.m_entities = Array<QMXEntity>({samples::MakeDrawingCurve(line(0), samples::Interval(0, 1), plain),
                                      samples::MakeDrawingCurve(line(1), samples::Interval(0, 0.5), dots),
                                      samples::MakeDrawingCurve(line(2), samples::Interval(0, 1), plain)});
  data.m_entityCount = 3;
  QMXDrawingBlockBasic* block = nullptr;
  ASSERT_EQ(QMXDrawingBlockBasicCreate(&data, &block), QMX_SUCCESS);
  ASSERT_EQ(Import({Model({Sheet({.blocks = {static_cast<QMXEntity*>(block)}})})}), KFileIOResult::Success);
  const std::string tree = Tree();
  EXPECT_EQ(Count(tree, "segment \"curve_" + std::to_string(blue) + "\""), 1u) << tree;
  EXPECT_EQ(Count(tree, "segment \"pattern_"), 2u) << tree;
  const size_t plainAt = tree.find("segment \"pattern_" + std::to_string(dashed) + "_width_1\"");
  const size_t dotsAt = tree.find("segment \"pattern_" + std::to_string(dotted) + "_width_3\"");
  ASSERT_NE(plainAt, std::string::npos) << tree;
  ASSERT_NE(dotsAt, std::string::npos) << tree;
  // The drawing curve's interval is the part drawn.
  EXPECT_NE(tree.find("polyline (0.0000 1.0000 0.0000) (5.0000 1.0000 0.0000)", dotsAt), std::string::npos) << tree;
  // Cuts out this segment alone, up to the next heading. The search starts one character on
  // because the text at plainAt is itself a heading. If no other follows, npos - plainAt is still
  // large enough for substr to run to the end.
  const std::string plainSegment = tree.substr(plainAt, tree.find("segment", plainAt + 1) - plainAt);
  EXPECT_EQ(Count(plainSegment, "polyline ("), 2u) << tree;
  EXPECT_NE(plainSegment.find("(0.0000 2.0000 0.0000) (10.0000 2.0000 0.0000)"), std::string::npos) << tree;
}

// Kinds 13 and 18 have no interval of their own to copy: their wire edge goes without one (and
// the library takes the curve's own); the kinds of the table copy theirs.
TEST_F(DrawingImport, CurvesOfKindsWithoutAnIntervalGetAWireEdgeWithoutOne) {
  // The same circle record is stored under each type code, so any difference in the wire edge
  // comes from the code alone.
  for (const QMXTypeCode type : std::initializer_list<QMXTypeCode>{13, 18, QMX_TYPE_CRV_CIRCLE}) {
    SCOPED_TRACE(type);
    const auto circle = [] {
      auto record = samples::CurveRecord<QMXCrvCircleData>(0, 0, 0, std::numbers::pi / 2);
      record.m_radius = 2;
      return record;
    }();
    void* curve = nullptr;
    ASSERT_EQ(QMXStandInCreateEntity("QMXCrvCircleGet", type, &circle, &curve), QMX_SUCCESS);
    // The item made here is the caller's to delete, which the end of each round does.
    QMXRiRepresentationItem* item = TessellateDrawingCurve(static_cast<QMXEntity*>(curve), nullptr);
    ASSERT_NE(item, nullptr);
    QMXRiCurveData itemRecord{};
    itemRecord.m_size = sizeof itemRecord;
    ASSERT_EQ(QMXRiCurveGet(item, &itemRecord), QMX_SUCCESS);
    QMXTopoSingleWireBodyData body{};
    body.m_size = sizeof body;
    // The way to the interval leads from the item to its body and on to the wire edge. Each get
    // uses an entity found in the record before it, so the earlier records stay held until the
    // edge has been read.
    ASSERT_EQ(QMXTopoSingleWireBodyGet(itemRecord.m_body, &body), QMX_SUCCESS);
    QMXTopoWireEdgeData edge{};
    edge.m_size = sizeof edge;
    edge.m_intervalSize = 24;
    ASSERT_EQ(QMXTopoWireEdgeGet(body.m_wireEdge, &edge), QMX_SUCCESS);
    EXPECT_EQ(edge.m_hasInterval, type == QMX_TYPE_CRV_CIRCLE ? 1 : 0);
    EXPECT_EQ(edge.m_intervalSize, 24);
    // Where no interval was copied the field stays at 0, so a stray interval would show even with
    // the flag unset.
    EXPECT_EQ(edge.m_intervalMax, type == QMX_TYPE_CRV_CIRCLE ? std::numbers::pi / 2 : 0.0);
    // Gets with a null entity release the records, innermost first, once all values have been
    // checked.
    QMXTopoWireEdgeGet(nullptr, &edge);
    QMXTopoSingleWireBodyGet(nullptr, &body);
    QMXRiCurveGet(nullptr, &itemRecord);
    // Either way the quarter circle is drawn, ending where it ends.
    std::vector<float> points;
    AppendCurvePoints(static_cast<QMXEntity*>(curve), nullptr, points);
    ASSERT_GE(points.size(), 6u);
    // The points lie flat as x, y, z, so size - 2 is the y of the last one. A quarter circle of
    // radius 2 that starts at (2, 0) ends at (0, 2).
    EXPECT_FLOAT_EQ(points[points.size() - 2], 2.0f);
    EXPECT_EQ(QMXEntityDelete(item), QMX_SUCCESS);
  }
}

// Two loops, an outer square and a full circle inside it (closed: its first point again), give
// a clip region of two loops; each hatch line family goes to the segment of its style.
TEST_F(DrawingImport, AFilledAreaClipsItsHatchLinesToItsLoops) {
  const uint32_t first = samples::InsertLineStyle(samples::InsertColor(0, 0, 0), 0xFFFFFFFFu, 0);
  const uint32_t second = samples::InsertLineStyle(samples::InsertColor(0, 1, 0), 0xFFFFFFFFu, 0);
  QMXGraphHatchingLineData lines[2] = {};
  for (QMXGraphHatchingLineData& line : lines) {
    line.m_size = sizeof line;
    line.m_origin = samples::DrawingPoint(0, 0);
    line.m_offset = samples::DrawingPoint(0, 4);
  }
  lines[0].m_styleIndex = first;
  lines[1].m_styleIndex = second;
  // The second family is turned by a right angle, so its offset points along x instead of y.
  lines[1].m_angle = std::numbers::pi / 2;
  lines[1].m_offset = samples::DrawingPoint(4, 0);
  QMXGraphHatchingPatternData pattern{};
  pattern.m_size = sizeof pattern;
  pattern.m_lineCount = 2;
  pattern.m_lines = lines;
  uint32_t patternIndex = 0;
  ASSERT_EQ(QMXGlobalInsertGraphHatchingPattern(&pattern, &patternIndex), QMX_SUCCESS);
  // The square repeats its first corner to close itself, and the arc runs through a full turn
  // about (10, 10) with radius 5.
  std::vector<QMXEntity*> loops = {samples::MakePolyLine({0, 0, 20, 0, 20, 20, 0, 20, 0, 0}),
                                   samples::MakeArc(10, 10, 5, 0, 2 * std::numbers::pi)};
  QMXDrawingFilledAreaData area{};
  area.m_size = sizeof area;
  area.m_fillKind = QMX_FILL_HATCHING;
  area.m_hatchingPattern = patternIndex;
  area.m_loopCount = 2;
  area.m_loops = loops.data();
  QMXDrawingFilledArea* areaEntity = nullptr;
  ASSERT_EQ(QMXDrawingFilledAreaCreate(&area, &areaEntity), QMX_SUCCESS);
  QMXDrawingBlockBasicData data{};
  data.m_size = sizeof data;
  data.m_entities = Array<QMXEntity>({static_cast<QMXEntity*>(areaEntity)});
  data.m_entityCount = 1;
  QMXDrawingBlockBasic* block = nullptr;
  ASSERT_EQ(QMXDrawingBlockBasicCreate(&data, &block), QMX_SUCCESS);
  ASSERT_EQ(Import({Model({Sheet({.blocks = {static_cast<QMXEntity*>(block)}})})}), KFileIOResult::Success);
  const std::string tree = Tree();
  EXPECT_EQ(Count(tree, "segment \"filled_area_"), 1u) << tree;
  // The dump sets each loop in its own brackets. The later searches start from this position, so
  // the circle has to follow the square within the same clip region.
  const size_t clip = tree.find("clip region 2 loops [(0.0000 0.0000 0.0000) (20.0000 0.0000 0.0000)");
  ASSERT_NE(clip, std::string::npos) << tree;
  // The circle's loop starts and ends at (15, 10).
  const size_t circle = tree.find("] [(15.0000 10.0000 0.0000)", clip);
  ASSERT_NE(circle, std::string::npos) << tree;
  EXPECT_NE(tree.find("(15.0000 10.0000 0.0000)] \"object space, type = clip\"", circle), std::string::npos) << tree;
  // Box (0, 0) to (20, 20): R = 14.142136, offset 4: four pairs per family.
  for (const uint32_t style : {first, second}) {
    const size_t at = tree.find("segment \"pattern_lines_" + std::to_string(style) + "\"");
    ASSERT_NE(at, std::string::npos) << tree;
    const std::string segment = tree.substr(at, tree.find("segment", at + 1) - at);
    // The base line and four pairs, 1 + 2 * 4 = 9. Since 14.142136 / 4 is about 3.54, the number
    // of pairs is rounded up.
    EXPECT_EQ(Count(segment, "line ("), 9u) << segment;
  }
  // The base line runs through the box centre (10, 10) and reaches R to either side: 10 - 14.1421
  // = -4.1421 and 10 + 14.1421 = 24.1421. It extends past the box, and the clip region trims it.
  EXPECT_NE(tree.find("line (-4.1421 10.0000 0.0000) (24.1421 10.0000 0.0000)"), std::string::npos) << tree;
}

TEST_F(DrawingImport, TheBundledDrawingSampleGivesTheReviewedTree) {
  KInputHandlerOptions options;
  options.m_view = view_.get();
  ASSERT_EQ(RunImport(kqtest::SamplePath("drawing.prc"), &options), KFileIOResult::Success);
  const std::string tree = Tree();
  // With KQ_WRITE_TREE set, the dump goes to that path before the comparison, so the new tree can
  // be had even when the test fails. A missing golden file reads as empty text and does not match.
  if (const char* out = std::getenv("KQ_WRITE_TREE")) std::ofstream(out) << tree;
  EXPECT_EQ(tree, kqtest::Golden("drawing_sample.txt"));
  EXPECT_EQ(SheetLayers(), (std::vector<std::string>{"`Layout`", "`Sheet 2`"}));
  // The centre (148.5, 105) belongs to a sheet of 297 by 210. Its diagonal is 363.743042, and 2.5
  // times that gives the height 909.357605.
  EXPECT_EQ(LayerOption("`Layout`", "K_SET_CAMERA"),
            "148.500000 105.000000 909.357605 148.500000 105.000000 0.000000 0.000000 1.000000 0.000000 "
            "363.743042 363.743042 orthographic");
}

TEST(DrawingSegments, GuardsCloseOnceOnEveryPathAndNotAtAll) {
  vorlan::testing::ResetDatabase();
  KC_Open_Segment("/guards");
  // The depth with /guards open is the mark to return to. A guard that closed twice would bring it
  // below this, one that forgot to close would leave it above.
  const int depth = vorlan::testing::OpenDepth();
  const auto early = [](bool leave) {
    UniqueSegment outer("outer");
    DrawingEntitySegment colour("curve", 3);
    // Returning here ends the scope with two guards alive; the third is constructed on the other
    // path alone. Both paths have to come back to the same depth.
    if (leave) return;
    LineAttributeSegment line(2, 5);
  };
  early(true);
  EXPECT_EQ(vorlan::testing::OpenDepth(), depth);
  early(false);
  EXPECT_EQ(vorlan::testing::OpenDepth(), depth);
  try {
    ConnectorSegment connected("thrown", nullptr, nullptr);
    // The exception leaves the scope while the guard is alive, so the segment is closed by stack
    // unwinding.
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(vorlan::testing::OpenDepth(), depth);
  { BaseSegment none; }
  // A default-made guard has opened nothing and may close nothing; otherwise it would close
  // /guards and the depth would drop by one.
  EXPECT_EQ(vorlan::testing::OpenDepth(), depth);
  // "." stands for the open segment, so the dump has to be taken before /guards is closed. The
  // guards close their segments without deleting them, which is why the names can still be found.
  const std::string tree = vorlan::testing::DumpTree(KC_Create_Segment("."));
  EXPECT_NE(tree.find("\"curve_3\""), std::string::npos) << tree;
  EXPECT_NE(tree.find("\"pattern_2_width_5\""), std::string::npos) << tree;
  KC_Close_Segment();
  vorlan::testing::ResetDatabase();
}

TEST(DrawingSegments, LongSegmentNamesAreReadWhole) {
  vorlan::testing::ResetDatabase();
  // Long enough to overrun a small fixed buffer. Building a string from data() reads up to the
  // zero byte, so the comparison covers the terminator as well as the length.
  const std::string name(5000, 'n');
  const KKey key = KC_Create_Segment(("/" + name).c_str());
  EXPECT_EQ(std::string(GetSegmentName(key).data()), name);
  EXPECT_EQ(std::string(GetSegmentPath(key).data()), "/" + name);
  vorlan::testing::ResetDatabase();
}

}  // namespace

namespace {

TEST(DrawingEntities, LineWeightIsTenTimesTheWidthTruncatedAndAtLeastOne) {
  const struct {
    double width;
    std::uint32_t weight;
  } cases[] = {{0.25, 2}, {0.05, 1}, {0.0, 1}, {-3.0, 1}, {0.35, 3}, {1e300, 0xFFFFFFFFu}};
  // 0.25 gives 2.5, cut to 2; 0.05 gives 0.5, cut to 0 and raised to 1, as are zero and negative
  // widths. 1e300 is held at the largest 32-bit value, since converting a double beyond that range
  // is undefined.
  for (const auto& c : cases) EXPECT_EQ(DrawingLineWeight(c.width), c.weight) << c.width;
}

// Calls InsertHatchLine directly, without an import. It draws into the open segment, so /hatch
// stays open for the whole test and lines from several calls add up in it.
class HatchLines : public ::testing::Test {
 protected:
  void SetUp() override {
    vorlan::testing::ResetDatabase();
    key_ = KC_Open_Segment("/hatch");
  }
  void TearDown() override {
    KC_Close_Segment();
    vorlan::testing::ResetDatabase();
  }
  size_t Lines() {
    const std::string tree = vorlan::testing::DumpTree(key_);
    size_t n = 0;
    // "polyline (" would match too, so the count holds as long as the segment contains nothing but
    // hatch lines.
    for (size_t at = tree.find("line ("); at != std::string::npos; at = tree.find("line (", at + 1)) ++n;
    return n;
  }
  std::string Tree() { return vorlan::testing::DumpTree(key_); }
  KKey key_ = -1;
};

TEST_F(HatchLines, ReachTheHalfDiagonalOnBothSides) {
  // Box (0, 0, 0) to (10, 10, 0): centre (5, 5, 0), R = 7.0710678; offset (0, 2): four pairs.
  const float centre[3] = {5, 5, 0};
  InsertHatchLine(centre, 7.0710678f, 0, 0, 0, 2, 0);
  EXPECT_EQ(Lines(), 9u) << Tree();
  const std::string tree = Tree();
  // The lines lie at 5, then 5 +/- 2, 4, 6 and 8, so the outermost are at 13 and -3. Each starts
  // at x = 5 - 7.0711 = -2.0711.
  for (const char* y : {"5.0000", "7.0000", "3.0000", "13.0000", "-3.0000"})
    EXPECT_NE(tree.find(std::string("-2.0711 ") + y), std::string::npos) << y << "\n" << tree;
  // A fifth pair would put a line at 5 + 10 = 15.
  EXPECT_EQ(tree.find("15.0000"), std::string::npos) << tree;
}

TEST_F(HatchLines, AZeroOrNotFiniteOffsetDrawsTheBaseLineAlone) {
  const float centre[3] = {5, 5, 0};
  const double nan = std::nan("");
  // 1e-30 is finite and not zero, but stepping across the radius with it would take about 7e30
  // pairs, so it has to be treated like a zero offset.
  const double cases[][2] = {{0, 0}, {nan, 1}, {1, nan}, {INFINITY, 0}, {1e-30, 0}};
  size_t expected = 0;
  for (const auto& offset : cases) {
    InsertHatchLine(centre, 7.0710678f, 0, 0, offset[0], offset[1], 0.5);
    // Each call adds exactly one line to those already in the segment, so the expected total rises
    // by one per case.
    EXPECT_EQ(Lines(), ++expected) << offset[0] << " " << offset[1];
  }
  // An empty area: one line at the float maximum, never repeated.
  const float far[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
  InsertHatchLine(far, -0.5f, 0, 0, 0, 2, 0);
  EXPECT_EQ(Lines(), expected + 1);
}

}  // namespace
