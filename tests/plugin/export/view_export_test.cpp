// Views of the exported tree: the annotation-view flag from the name, the camera from the kit
// view's markup layer (found under the plain or the quoted name, read in the "C" locale) and
// the clipping plane of the "frame" polyline when there is no camera.
#include <locale.h>

#include <cstring>
#include <string>

#include "ExportContext.h"
#include "ExportFixture.h"
#include "KBaseView.h"
#include "vorlan_geometry.h"

namespace kqtest {
namespace {

// Holds copies, so the checks can run after ReadView has handed the library's records back. An
// annotation of -1 means that the view could not be read, so it fails an expectation of either 0
// or 1.
struct ViewRead {
  std::string name;
  int annotation = -1;
  bool hasCamera = false;
  QMXGraphCameraData camera{};
  bool hasPlane = false;
  QMXMiscCartesianTransformationData frame{};
};

// Goes from the view record to its display parameters and on to the camera. Each record got by a
// successful Get is given back by a Get on a null entity, once its values are copied and nothing
// inside it is needed any more. That is why the camera goes back before the display record that
// names it, and the view record last.
ViewRead ReadView(const void* entity) {
  ViewRead out;
  out.name = NameOf(entity);
  QMXMkpViewData view{};
  view.m_size = sizeof view;
  if (QMXMkpViewGet(static_cast<const QMXMkpView*>(entity), &view) != QMX_SUCCESS) return out;
  out.annotation = view.m_isAnnotationView;
  if (view.m_displayParameters != nullptr) {
    QMXGraphSceneDisplayParametersData display{};
    display.m_size = sizeof display;
    display.m_rotationCentre.m_size = sizeof display.m_rotationCentre;
    if (QMXGraphSceneDisplayParametersGet(view.m_displayParameters, &display) == QMX_SUCCESS) {
      QMXGraphCameraData camera{};
      camera.m_size = sizeof camera;
      // One size serves all three vectors, which holds as long as location, target and up share a
      // type.
      camera.m_location.m_size = camera.m_lookAt.m_size = camera.m_up.m_size = sizeof camera.m_up;
      if (display.m_camera != nullptr && QMXGraphCameraGet(display.m_camera, &camera) == QMX_SUCCESS) {
        out.hasCamera = true;
        out.camera = camera;
        QMXGraphCameraGet(nullptr, &camera);
      }
      QMXGraphSceneDisplayParametersGet(nullptr, &display);
    }
  }
  // The plane is read whether or not a camera was found, so a view can report both, as the
  // annotation view below must.
  if (view.m_annotationPlane != nullptr) {
    QMXSurfPlaneData plane{};
    plane.m_size = sizeof plane;
    QMXMiscCartesianTransformationData& t = plane.m_transformation;
    t.m_size = sizeof t;
    t.m_origin.m_size = t.m_xAxis.m_size = t.m_yAxis.m_size = t.m_scale.m_size = sizeof t.m_origin;
    plane.m_parameterization.m_size = sizeof plane.m_parameterization;
    plane.m_parameterization.m_domain.m_size = sizeof plane.m_parameterization.m_domain;
    plane.m_parameterization.m_domain.m_min.m_size = plane.m_parameterization.m_domain.m_max.m_size =
        sizeof plane.m_parameterization.m_domain.m_min;
    // The cast checks nothing by itself. The Get result decides whether there is a plane, and a
    // failure leaves hasPlane false.
    if (QMXSurfPlaneGet(reinterpret_cast<const QMXSurfPlane*>(view.m_annotationPlane), &plane) == QMX_SUCCESS) {
      out.hasPlane = true;
      out.frame = plane.m_transformation;
      QMXSurfPlaneGet(nullptr, &plane);
    }
  }
  QMXMkpViewGet(nullptr, &view);
  return out;
}

class ViewExport : public ExportFixture {
 protected:
  // The model goes before the base fixture's own teardown. The null check covers tests that
  // stopped before building a model or that delete their own.
  void TearDown() override {
    if (model_ != nullptr) QMXAsmModelFileDelete(model_);
    ExportFixture::TearDown();
  }

  // A view segment below the open segment, with a "frame" polyline of the given points.
  static void AddView(const char* name, int framePoints) {
    // The name is relative, so the caller must have the parent segment open, and the closing call
    // below returns to that parent.
    KC_Open_Segment(name);
    KC_Set_User_Options("pmi_type = view");
    // The array holds four points of three coordinates, so framePoints may be at most 4. They are
    // the corners of a 2 by 1 rectangle at z = 0; passing 3 drops the last corner, and 0 makes no
    // "frame" segment at all.
    if (framePoints > 0) {
      const float points[12] = {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0};
      KC_Open_Segment("frame");
      KC_Insert_Polyline(framePoints, points);
      KC_Close_Segment();
    }
    KC_Close_Segment();
  }

  // The camera goes on the layer's segment as a user option. A full text gives position, target
  // and up vector, then the two fields and the projection. The layer is opened by key, so no
  // segment has to be open here.
  void AddLayer(KBaseView& view, const char* layerName, const char* camera) {
    const KKey layer = view.GetMarkupManager()->OpenMarkupLayer(layerName, true, false);
    KC_Open_Segment_By_Key(layer);
    KC_Set_User_Options((std::string("K_SET_CAMERA = ") + camera).c_str());
    KC_Close_Segment();
  }

  // Owned by the fixture once set: TearDown deletes it, so a test that stores its model here must
  // not delete it too.
  QMXAsmModelFile* model_ = nullptr;
};

TEST_F(ViewExport, ViewsTakeTheirCameraOrElseTheFramePlane) {
  KBaseView view(KC_Create_Segment("/scene"));
  const KKey root = KC_Open_Segment("/root");
  // The order matters, because the views are read back by index below. "Plain 3" gets no layer,
  // "Three 4" has one point too few, "Bad 5" gets a camera text that cannot be read, and "Bare 6"
  // has neither layer nor frame.
  AddView("Front 1", 4);
  AddView("Annotation view - Notes 2", 4);
  AddView("Plain 3", 4);
  AddView("Three 4", 3);
  AddView("Bad 5", 4);
  AddView("Bare 6", 0);
  KC_Close_Segment();
  AddLayer(view, "Front 1", "0 0 10 0 0 0 0 1 0 4 2 orthographic");
  AddLayer(view, "`Annotation view - Notes 2`", "0 0 10 0 0 0 0 1 0 5 2.5 perspective");
  // The third entry is no number and the rest are absent, so this view must fall back to its frame
  // just as "Plain 3" does.
  AddLayer(view, "Bad 5", "1 2 x");

  // A user locale that writes numbers with a decimal comma must not change what is read.
  locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  // uselocale changes the calling thread alone and returns the locale to put back. Where the
  // German locale is not installed, newlocale gives null and the export runs under the current
  // locale.
  const locale_t previous = comma != nullptr ? uselocale(comma) : nullptr;
  KOutputHandlerOptions options;
  options.m_view = &view;
  {
    // The context ends with this block, so the checks below read a model that has outlived it.
    ExportContext context(&handler_);
    model_ = static_cast<QMXAsmModelFile*>(context.BuildModel(root, &options));
  }
  if (comma != nullptr) {
    // The old locale must be back in place before the new one is freed, since a locale still in
    // use by a thread may not be freed.
    uselocale(previous);
    freelocale(comma);
  }

  const std::vector<void*> tops = TopOccurrences(model_);
  ASSERT_EQ(tops.size(), 1u);
  Occurrence occurrence(tops[0]);
  ASSERT_TRUE(occurrence.valid);
  EXPECT_EQ(occurrence.record.m_childCount, 0u) << "views are no children";
  ASSERT_EQ(occurrence.record.m_viewCount, 6u);
  const ViewRead front = ReadView(occurrence.record.m_views[0]);
  const ViewRead notes = ReadView(occurrence.record.m_views[1]);
  const ViewRead plain = ReadView(occurrence.record.m_views[2]);
  const ViewRead three = ReadView(occurrence.record.m_views[3]);
  const ViewRead bad = ReadView(occurrence.record.m_views[4]);
  const ViewRead bare = ReadView(occurrence.record.m_views[5]);

  EXPECT_EQ(front.name, "Front 1");
  EXPECT_EQ(front.annotation, 0);
  ASSERT_TRUE(front.hasCamera);
  EXPECT_FALSE(front.hasPlane) << "the camera wins over the frame";
  EXPECT_EQ(front.camera.m_orthographic, 1);
  EXPECT_EQ(front.camera.m_location.m_z, 10.0);
  EXPECT_EQ(front.camera.m_up.m_y, 1.0);
  // Read back as the import reads it: twice the orthographic fields.
  EXPECT_DOUBLE_EQ(front.camera.m_xFov * 2, 4.0);
  // The stored values are thus 2 and 1, half of the 4 and 2 in the camera text.
  EXPECT_DOUBLE_EQ(front.camera.m_yFov * 2, 2.0);

  EXPECT_EQ(notes.annotation, 1);
  ASSERT_TRUE(notes.hasCamera) << "found under the quoted name";
  EXPECT_TRUE(notes.hasPlane) << "an annotation view keeps its frame plane for its camera";
  EXPECT_EQ(notes.camera.m_orthographic, 0);
  // Perspective fields are read back over the distance to the target (10).
  EXPECT_DOUBLE_EQ(notes.camera.m_xFov * 10, 5.0);
  // The fields 5 and 2.5 at distance 10 are stored as 0.5 and 0.25. Had the decimal comma locale
  // cut 2.5 down to 2, the stored value would be 0.2 and this check would fail.
  EXPECT_DOUBLE_EQ(notes.camera.m_yFov * 10, 2.5);

  // The first frame edge runs from (0,0,0) to (2,0,0), so its length of 2 must be divided out to
  // give the unit X axis, while the scale stays 1.
  for (const ViewRead* framed : {&plain, &bad}) {
    EXPECT_FALSE(framed->hasCamera) << framed->name;
    ASSERT_TRUE(framed->hasPlane) << framed->name;
    EXPECT_EQ(framed->frame.m_origin.m_x, 0.0);
    EXPECT_EQ(framed->frame.m_xAxis.m_x, 1.0);
    EXPECT_EQ(framed->frame.m_yAxis.m_y, 1.0);
    EXPECT_EQ(framed->frame.m_scale.m_z, 1.0);
  }
  EXPECT_FALSE(three.hasCamera || three.hasPlane) << "three frame points make no plane";
  EXPECT_FALSE(bare.hasCamera || bare.hasPlane);
  // The count of 1 is the view segment itself. Opening a segment that does not exist creates it,
  // so an export that simply opened "frame" to look for points would leave a second one behind.
  KC_Open_Segment("/root/Bare 6");
  EXPECT_EQ(KC_Show_Existence("segment"), 1) << "the view gained an empty frame";
  KC_Close_Segment();
}

TEST_F(ViewExport, WithoutAKitViewTheFrameDecides) {
  const KKey root = KC_Open_Segment("/root");
  AddView("Front 1", 4);
  KC_Close_Segment();
  // m_view is left unset, so there is no markup manager to ask for a layer and the frame is the
  // one source left.
  KOutputHandlerOptions options;
  ExportContext context(&handler_);
  model_ = static_cast<QMXAsmModelFile*>(context.BuildModel(root, &options));
  Occurrence occurrence(TopOccurrences(model_).at(0));
  ASSERT_EQ(occurrence.record.m_viewCount, 1u);
  const ViewRead front = ReadView(occurrence.record.m_views[0]);
  EXPECT_FALSE(front.hasCamera);
  EXPECT_TRUE(front.hasPlane);
}

// With names taken from user data, a view goes back under the CAD name the import kept, not
// under its segment name with the unique number; the annotation flag still comes from the
// segment name, and a view read without a name goes back without one.
TEST_F(ViewExport, ViewsAreNamedAfterTheirNameUserData) {
  // The index under which the names are stored must be the one given in the options, or the export
  // would not find them.
  constexpr long long kNameIndex = 0x656D616E;
  const KKey root = KC_Open_Segment("/root");
  AddView("Annotation view - Notes 22", 0);
  AddView("View_#2 25", 0);
  AddView("Front 19", 0);
  KC_Open_Segment("Annotation view - Notes 22");
  // The size counts the closing zero: five letters and one more byte.
  KC_Set_User_Data(kNameIndex, "Notes", 6);
  KC_Close_Segment();
  KC_Open_Segment("View_#2 25");
  KC_Set_User_Data(kNameIndex, "", 1);
  KC_Close_Segment();
  KC_Close_Segment();

  // Both passes export the same segments, and the index is set in both, so the flag alone accounts
  // for the different names. The annotation flag must be 1 in both, even where the exported name
  // is just "Notes".
  for (const bool fromUserData : {true, false}) {
    SCOPED_TRACE(fromUserData ? "names from user data" : "names from segments");
    KOutputHandlerOptions options;
    options.m_nameFromUserData = fromUserData;
    options.m_nameUserDataIndex = kNameIndex;
    ExportContext context(&handler_);
    QMXAsmModelFile* model = static_cast<QMXAsmModelFile*>(context.BuildModel(root, &options));
    Occurrence occurrence(TopOccurrences(model).at(0));
    ASSERT_EQ(occurrence.record.m_viewCount, 3u);
    const ViewRead notes = ReadView(occurrence.record.m_views[0]);
    const ViewRead unnamed = ReadView(occurrence.record.m_views[1]);
    const ViewRead front = ReadView(occurrence.record.m_views[2]);
    EXPECT_EQ(notes.name, fromUserData ? "Notes" : "Annotation view - Notes 22");
    EXPECT_EQ(notes.annotation, 1);
    EXPECT_EQ(unnamed.name, fromUserData ? "" : "View_#2 25");
    EXPECT_EQ(front.name, "Front 19") << "without name user data the segment names the view";
    EXPECT_EQ(front.annotation, 0);
    // Each pass has its own model and deletes it here, after ReadView has copied what is compared.
    // model_ stays null, so TearDown does not delete anything twice.
    QMXAsmModelFileDelete(model);
  }
}

}  // namespace
}  // namespace kqtest

namespace kqtest {
namespace {

// A view deep in a tree, with a long name, has a path far beyond any fixed buffer (a tree that
// the export itself wrote can be 130 levels deep): the view is still read by its whole name.
TEST_F(ViewExport, ADeepViewWithALongNameIsReadByItsWholePath) {
  for (const std::size_t length : {std::size_t{600}, std::size_t{5000}}) {
    SCOPED_TRACE(length);
    vorlan::testing::ResetDatabase();
    const KKey root = KC_Open_Segment("/root");
    for (int level = 0; level < 130; ++level) KC_Open_Segment(("level " + std::to_string(level)).c_str());
    const std::string name = "Annotation view - " + std::string(length, 'v');
    AddView(name.c_str(), 4);
    for (int level = 0; level < 131; ++level) KC_Close_Segment();
    KOutputHandlerOptions options;
    {
      ExportContext context(&handler_);
      model_ = static_cast<QMXAsmModelFile*>(context.BuildModel(root, &options));
    }
    void* occurrence = TopOccurrences(model_).at(0);
    for (int level = 0; level < 130; ++level) {
      const std::vector<void*> children = Children(occurrence);
      ASSERT_EQ(children.size(), 1u) << level;
      occurrence = children[0];
    }
    Occurrence deepest(occurrence);
    ASSERT_EQ(deepest.record.m_viewCount, 1u);
    const ViewRead view = ReadView(deepest.record.m_views[0]);
    EXPECT_EQ(view.annotation, 1);
    EXPECT_EQ(view.name, name);
    QMXAsmModelFileDelete(model_);
    model_ = nullptr;
  }
}

}  // namespace
}  // namespace kqtest
