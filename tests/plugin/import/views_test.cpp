// Views: names and view segments, markup layers with their cameras and cutting planes, the
// styles of linked items, the default display of "_pmi" markups and the default view's layer.
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "CameraOption.h"
#include "ImportFixture.h"
#include "KFolvoQuarixImporter.h"
#include "KBaseView.h"
#include "SampleModel.h"
#include "ViewSample.h"
#include "vorlan_kit.h"

namespace {

using kqtest::ImportFixture;

// Tests that build a part with views in memory, import it, and then check two results: the layers
// in the view's markup manager and the text dump of the segment tree. The helpers read whatever
// view_ holds at the time, so a test that puts a new view there starts again with no layers, while
// one that keeps it sees the layers of its imports add up.
class ViewImport : public ImportFixture {
 protected:
  void SetUp() override {
    ImportFixture::SetUp();
    view_ = std::make_unique<KBaseView>(KC_Create_Segment("/view"));
  }

  // One occurrence of a part with a box body and the views; with or without the kit view.
  KFileIOResult Import(std::vector<QMXMkpView*> views, bool withView = true) {
    // The corners 0 and 10 matter beyond this helper: the default camera test expects the centre
    // 5, 5, 5 and a radius worked out from this box.
    QMXRiRepresentationItem* body = samples::MakeBody(samples::BoxMesh({0, 0, 0}, {10, 10, 10}), "Box");
    return ImportItemsAndViews({body}, std::move(views), withView);
  }

  KFileIOResult ImportItemsAndViews(std::vector<QMXRiRepresentationItem*> items, std::vector<QMXMkpView*> views,
                                    bool withView = true) {
    // The views hang on the part, not on the occurrence, so the paths expected below run through
    // "Product Occurrence 00001/Part 00002".
    QMXAsmPartDefinition* partEntity = samples::MakePart(std::move(items), "Part", {}, std::move(views));
    kqtest::ModelFileRecipe recipe;
    recipe.occurrences = {samples::MakeOccurrence({.m_name = "Top", .m_part = partEntity})};
    KInputHandlerOptions options;
    // A null view is how a test asks for an import without a kit view; view_ itself still exists,
    // so its markup manager can be read afterwards.
    options.m_view = withView ? view_.get() : nullptr;
    return ImportModelFile(MakeModelFile(recipe), options);
  }

  KMarkupManager& Markup() { return *view_->GetMarkupManager(); }

  // An option that the layer does not have reads as "(none)", which the tests keep apart from the
  // value "no".
  std::string LayerOption(const std::string& layer, const char* name) { return kqtest::LayerOption(Markup(), layer, name); }

  // The tests index the result by the position of the view in the import, so the order of the
  // layers is part of what they check.
  std::vector<std::string> ViewLayers() { return kqtest::ModelLayers(Markup()); }

  static QMXGraphSceneDisplayParameters* Scene(QMXGraphCamera* camera) { return samples::MakeScene(camera, {}); }

  std::unique_ptr<KBaseView> view_;
};

// The number after the last blank of a layer name such as "`View_#3 17`".
int Counter(const std::string& layer) {
  // Reads the digits after the first '#'; atoi stops at the blank, so "`View_#3 17`" gives 3. A
  // name without '#' gives -1, which the caller's ASSERT_GE rejects.
  const size_t hash = layer.find('#');
  return hash == std::string::npos ? -1 : std::atoi(layer.c_str() + hash + 1);
}

TEST_F(ViewImport, UnnamedViewsAreNumberedByTheProcessWideCounterAcrossImports) {
  ASSERT_EQ(Import({samples::MakeView({}), samples::MakeView({})}), KFileIOResult::Success);
  std::vector<std::string> first = ViewLayers();
  ASSERT_EQ(first.size(), 2u);
  const int start = Counter(first[0]);
  ASSERT_GE(start, 0) << first[0];
  EXPECT_EQ(Counter(first[1]), start + 1) << first[1];
  // Compares the tails from the first blank on, such as " 17`", because the part before it already
  // differs by the counter.
  EXPECT_NE(first[0].substr(first[0].find(' ')), first[1].substr(first[1].find(' '))) << "unique numbers differ";

  // The new view has no layers yet, so index 0 below is the third unnamed view. Its number is
  // start + 2 only if the counter outlives both the view and the import.
  view_ = std::make_unique<KBaseView>(KC_Create_Segment("/view2"));
  ASSERT_EQ(Import({samples::MakeView({})}), KFileIOResult::Success);
  ASSERT_EQ(ViewLayers().size(), 1u);
  EXPECT_EQ(Counter(ViewLayers()[0]), start + 2);
}

TEST_F(ViewImport, NamesFollowIdentifiersReplacementsAndTheAnnotationPrefix) {
  vorlan::testing::ResetUniqueID(100);
  ASSERT_EQ(Import({samples::MakeView({.m_identifier = 12}), samples::MakeView({.m_persistentIdentifier = 7}),
                    samples::MakeView({.m_name = "Front [A], B/C"}), samples::MakeView({.m_name = "a*b&c@d(e)"}),
                    samples::MakeView({.m_name = "Notes 1", .m_annotationView = true})}),
            KFileIOResult::Success);
  const std::vector<std::string> layers = ViewLayers();
  ASSERT_EQ(layers.size(), 5u);
  // The numbers come from the kit's unique ids, which the walk draws from too: compare shapes.
  auto withoutNumber = [](const std::string& name) { return name.substr(0, name.find_last_of(' ')) + "`"; };
  // Only the last blank and what follows are cut, so the blank inside "View_id 12" stays. An
  // identifier is written after a blank, a persistent identifier without one.
  EXPECT_EQ(withoutNumber(layers[0]), "`View_id 12`");
  EXPECT_EQ(withoutNumber(layers[1]), "`View_id7`");
  // Brackets, comma and slash each become one '-', so "[A]," turns into "-A--" and the blank after
  // it is kept.
  EXPECT_EQ(withoutNumber(layers[2]), "`Front -A-- B-C`");
  // The asterisk becomes '0', while '&', '@' and both parentheses become '-'.
  EXPECT_EQ(withoutNumber(layers[3]), "`a0b-c-d-e-`");
  EXPECT_EQ(withoutNumber(layers[4]), "`Annotation view - Notes 1`");
  // The view segment is named by the quoted name and marked as a view.
  const std::string tree = Tree();
  // Drops the backquotes at both ends. The layer's name is quoted, but the segment and the
  // "condition" option carry the bare name.
  const std::string segmentName = layers[2].substr(1, layers[2].size() - 2);
  EXPECT_NE(tree.find("segment \"" + segmentName + "\"\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("user option \"pmi_type\" = \"view\""), std::string::npos);
  EXPECT_EQ(LayerOption(layers[2], "condition"), segmentName);
}

TEST_F(ViewImport, ARemovedViewLeavesNoTrace) {
  ASSERT_EQ(Import({samples::MakeView({.m_name = "Gone", .m_behaviour = 0x2001}), samples::MakeView({})}),
            KFileIOResult::Success);
  ASSERT_EQ(ViewLayers().size(), 1u);
  EXPECT_EQ(Tree().find("Gone"), std::string::npos);
  // The removed view did not count.
  ASSERT_EQ(Import({samples::MakeView({})}), KFileIOResult::Success);
  const std::vector<std::string> layers = ViewLayers();
  // Both imports went into the same view_, so the layer of the first import stands beside that of
  // the second.
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(Counter(layers[1]), Counter(layers[0]) + 1);
}

TEST_F(ViewImport, CamerasAsLayerOptions) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    QMXGraphCamera* camera;
    const char* camera_option;  // the option's value, or "(none)"
  };
  // The up vector of "Ortho" has length 2 and is written as length 1, and its 5 and 3 are doubled
  // to 10 and 6. For "Persp" the sizes are 0.5 and 0.25 times the distance of 10 to the target,
  // giving 5 and 2.5. "Parallel" looks along its own up vector and "NotFinite" has a NaN position;
  // neither gets a camera option.
  const Case cases[] = {
      {"Ortho", samples::MakeCamera(true, {0, 0, 100}, {0, 0, 0}, {0, 2, 0}, 5.0, 3.0),
       "0.000000 0.000000 100.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 10.000000 6.000000 orthographic"},
      {"Persp", samples::MakeCamera(false, {0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 0.5, 0.25),
       "0.000000 0.000000 10.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 5.000000 2.500000 perspective"},
      {"Parallel", samples::MakeCamera(true, {0, 0, 10}, {0, 0, 0}, {0, 0, 1}, 1, 1), "(none)"},
      {"NotFinite", samples::MakeCamera(false, {nan, 0, 10}, {0, 0, 0}, {0, 1, 0}, 1, 1), "(none)"},
  };
  std::vector<QMXMkpView*> views;
  // Views are added in the order of the cases, so layers[i] belongs to cases[i]. The two added
  // afterwards have no case and are checked by index 4 and 5.
  for (const Case& c : cases) views.push_back(samples::MakeView({.m_name = c.name, .m_scene = Scene(c.camera)}));
  views.push_back(samples::MakeView({.m_name = "NoCamera", .m_scene = Scene(nullptr)}));
  views.push_back(samples::MakeView({.m_name = "NoScene"}));
  ASSERT_EQ(Import(views), KFileIOResult::Success);
  const std::vector<std::string> layers = ViewLayers();
  ASSERT_EQ(layers.size(), 6u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(LayerOption(layers[i], "K_SET_CAMERA"), cases[i].camera_option);
    // The "camera" flag has to agree with the option: it is "yes" only where a camera was written,
    // so a refused camera reads like a missing one.
    EXPECT_EQ(LayerOption(layers[i], "camera"), std::string(cases[i].camera_option) == "(none)" ? "no" : "yes");
    EXPECT_EQ(LayerOption(layers[i], "cp"), "no");
  }
  EXPECT_EQ(LayerOption(layers[4], "camera"), "no");
  EXPECT_EQ(LayerOption(layers[4], "cp"), "no");
  EXPECT_EQ(LayerOption(layers[5], "camera"), "no");
  // A scene without planes gives "no", but a view without a scene does not get the "cp" option at
  // all.
  EXPECT_EQ(LayerOption(layers[5], "cp"), "(none)");
  EXPECT_EQ(LayerOption(layers[5], "owner_mdl"), "/target/model_root/Product Occurrence 00001/Part 00002");
  // Layers are made and switched without announcing the changes.
  EXPECT_TRUE(Markup().GetAnnouncedChanges().empty());
}

TEST_F(ViewImport, TheCameraOptionWritesPointsUnderADecimalCommaLocale) {
  // Copied into a string because a later setlocale call may overwrite the text that the returned
  // pointer refers to. The null argument only asks for the current locale.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // A failed setlocale changes nothing, so the test can leave here without restoring the locale.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no decimal-comma locale here";
  const float p[3] = {1.5f, 2.25f, -3.0f}, t[3] = {0, 0, 0}, u[3] = {0, 1, 0};
  char text[4096];
  const bool made = FormatCameraOption(p, t, u, 10.5f, 6.0f, "orthographic", text, sizeof text);
  // Restored before the first assertion: ASSERT_TRUE returns from the test when it fails, and the
  // decimal comma would then stay on for the tests after it.
  std::setlocale(LC_ALL, before.c_str());
  ASSERT_TRUE(made);
  EXPECT_STREQ(text,
               "K_SET_CAMERA = 1.500000 2.250000 -3.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 "
               "10.500000 6.000000 orthographic");
}

TEST_F(ViewImport, AClippingPlaneBecomesAConditionalCuttingPlane) {
  ASSERT_EQ(Import({samples::MakeView(
                {.m_name = "Cut", .m_scene = samples::MakeScene(nullptr, {samples::MakePlane({5, 0, 0}, {0, 1, 0}, {0, 0, 1})})})}),
            KFileIOResult::Success);
  const std::string layer = ViewLayers().at(0);
  EXPECT_EQ(LayerOption(layer, "cp"), "yes");
  const std::string tree = Tree();
  // The plane's axes are y and z, so its normal is x. Through the point 5, 0, 0 that gives 1x + 0y
  // + 0z - 5 = 0, the four numbers expected here.
  EXPECT_NE(tree.find("cutting plane 1.0000 0.0000 0.0000 -5.0000"), std::string::npos) << tree;
  // The segment path uses the bare view name, whereas the condition uses the layer's name with its
  // backquotes.
  EXPECT_NE(tree.find("conditional include \"/target/model_root/Product Occurrence 00001/Part 00002/" +
                      layer.substr(1, layer.size() - 2) + "/cutting plane\" if \"" + layer + "\""),
            std::string::npos)
      << tree;
  EXPECT_NE(tree.find("visibility \"cutting planes\" = \"off\""), std::string::npos);
}

TEST_F(ViewImport, LinkedItemsMoveShowOrHideAndUnreadableReferencesArePassedOver) {
  QMXRiRepresentationItem* moved = samples::MakeBody(samples::BoxMesh({0, 0, 0}, {1, 1, 1}), "Moved");
  QMXRiRepresentationItem* hidden = samples::MakeBody(samples::BoxMesh({2, 0, 0}, {3, 1, 1}), "Hidden");
  QMXRiRepresentationItem* plain = samples::MakeBody(samples::BoxMesh({4, 0, 0}, {5, 1, 1}), "Plain");
  const samples::Point lift{0, 0, 7};
  // A reference whose coordinate system is no coordinate system: that placement is passed over.
  QMXMiscMarkupLinkedItem* broken = samples::MakeLinkedItem(plain, nullptr, -1);
  QMXMiscEntityReferenceData reference{};
  reference.m_size = sizeof reference;
  reference.m_entity = plain;
  reference.m_coordinateSystem = samples::MakeTranslation({1, 1, 1});  // not a coordinate system
  EXPECT_NE(QMXMiscEntityReferenceSet(broken, &reference), QMX_SUCCESS);
  // The last argument chooses the display: 1 leads to "default_display", 0 to "hide_all", and -1
  // asks for neither. The fourth link names "Moved" again with 0, which contradicts the first
  // link, so the test can tell which of the two counts.
  QMXMkpView* view = samples::MakeView({.m_name = "Links",
                                        .m_linkedItems = {samples::MakeLinkedItem(moved, &lift, 1),
                                                          samples::MakeLinkedItem(hidden, nullptr, 0), broken,
                                                          samples::MakeLinkedItem(moved, &lift, 0)}});
  ASSERT_EQ(ImportItemsAndViews({moved, hidden, plain}, {view}), KFileIOResult::Success);
  const std::string layer = ViewLayers().at(0);
  const std::string tree = Tree();
  // Cuts out the dump from the item's name to the next representation item, or to the end for the
  // last one. An item that is not in the dump makes substr throw, so the test fails instead of
  // searching the wrong text.
  auto styleOf = [&](const char* item) {
    const size_t at = tree.find(std::string("\"") + item + "\\0\"");
    const size_t end = tree.find("segment \"Representation Item", at);
    return tree.substr(at, end == std::string::npos ? std::string::npos : end - at);
  };
  // The style's name is quoted as a whole, so the backquotes around the view's name inside it are
  // doubled. The number after "li #" counts the view's links from 0, and the fourth link would
  // therefore be #3.
  EXPECT_NE(styleOf("Moved").find("conditional style \"/?Style Library/reset_style/`style li #0 of view " +
                                  std::string("``") + layer.substr(1, layer.size() - 2) + "`` `\" if \"" + layer + "\""),
            std::string::npos)
      << tree;
  EXPECT_NE(styleOf("Moved").find("reset_style/default_display\" if"), std::string::npos);
  EXPECT_NE(styleOf("Hidden").find("reset_style/hide_all\" if"), std::string::npos);
  EXPECT_EQ(styleOf("Plain").find("conditional style"), std::string::npos) << "nothing to apply";
  // The second link of the same entity is passed over; the style segment carries the move.
  const std::string library = vorlan::testing::DumpTree(KC_Create_Segment("?Style Library/reset_style"));
  // The move by 0, 0, 7 stands in the last row of the matrix.
  EXPECT_NE(library.find("modelling matrix 1 0 0 0 | 0 1 0 0 | 0 0 1 0 | 0 0 7 1"), std::string::npos) << library;
  EXPECT_EQ(library.find("style li #3"), std::string::npos);
}

TEST_F(ViewImport, WithoutAKitViewTheViewSegmentsStayButNoLayersOrCuttingPlanes) {
  ASSERT_EQ(Import({samples::MakeView({.m_name = "Cut",
                                       .m_scene = samples::MakeScene(nullptr, {samples::MakePlane({5, 0, 0}, {0, 1, 0}, {0, 0, 1})})})},
                   false),
            KFileIOResult::Success);
  // Not even "cad_default" is made when the import gets no view.
  EXPECT_TRUE(Markup().GetLayers().empty());
  const std::string tree = Tree();
  EXPECT_NE(tree.find("user option \"pmi_type\" = \"view\""), std::string::npos);
  EXPECT_EQ(tree.find("cutting plane"), std::string::npos);
}

TEST_F(ViewImport, AQuotedNameOverTheConditionBufferIsCutBeforeItsNumber) {
  // Longer than the 1024 bytes that the layer names are checked against below.
  const std::string longName(1100, 'x');
  ASSERT_EQ(Import({samples::MakeView({.m_name = longName.c_str()}), samples::MakeView({.m_name = longName.c_str()})}),
            KFileIOResult::Success);
  const std::vector<std::string> layers = ViewLayers();
  ASSERT_EQ(layers.size(), 2u);
  for (const std::string& layer : layers) {
    EXPECT_LT(layer.size(), 1024u);
    EXPECT_EQ(layer.substr(0, 11), "`xxxxxxxxxx");
  }
  // Both views have the same name, so only the number at the end tells the layers apart. Were it
  // cut off, the two views would share one condition.
  EXPECT_NE(layers[0], layers[1]) << "the unique numbers survive the cut";

  // Cut once to the room, whole characters kept: a megabyte of name, and two-byte characters
  // beside backquotes, which the quoting doubles.
  std::string mixed;
  // Three bytes each time: a two-byte UTF-8 character and a backquote, which takes two bytes once
  // quoted. The name has 1200 bytes and would need 1600 in quoted form.
  for (int i = 0; i < 400; ++i) mixed += "\xC3\xA9`";
  for (const std::string& name : {std::string(1000000, 'y'), mixed}) {
    // A fresh view for each name, so that the layer at index 0 belongs to this import.
    view_ = std::make_unique<KBaseView>(KC_Create_Segment("/view2"));
    ASSERT_EQ(Import({samples::MakeView({.m_name = name.c_str()})}), KFileIOResult::Success);
    const std::string layer = ViewLayers().at(0);
    EXPECT_LT(layer.size(), 1024u);
    EXPECT_GE(layer.size(), 1024u - 4) << "no more than a character short of the room";
    // The layer quotes the name's start and the blank before the number.
    std::string unquoted;
    // Undoes the quoting: the loop leaves out the outer backquotes and, after each backquote
    // inside, skips its double.
    for (std::size_t i = 1; i + 1 < layer.size(); ++i) {
      unquoted += layer[i];
      if (layer[i] == '`') ++i;
    }
    // The last blank is the one before the number, so the stem is what was kept of the name.
    const std::string stem = unquoted.substr(0, unquoted.find_last_of(' '));
    EXPECT_EQ(name.compare(0, stem.size(), stem), 0);
    // Bytes of the form 10xxxxxx continue a UTF-8 character. If the first byte left out were one
    // of these, the cut would have split a character.
    EXPECT_NE(static_cast<unsigned char>(name[stem.size()]) & 0xC0, 0x80) << "cut inside a character";
  }
}

TEST_F(ViewImport, AnOwnerNameOverTheOptionBufferIsLeftOutOfTheLayer) {
  // A target segment whose path alone exceeds the kit's 4096-byte option text.
  target_ = KC_Create_Segment(("/" + std::string(4100, 't')).c_str());
  ASSERT_EQ(Import({samples::MakeView({.m_name = "Deep"})}), KFileIOResult::Success);
  const std::string layer = ViewLayers().at(0);
  // The option is dropped whole, not shortened to a path that names another segment, and the
  // options checked next are still set.
  EXPECT_EQ(LayerOption(layer, "owner_mdl"), "(none)");
  EXPECT_EQ(LayerOption(layer, "condition"), layer.substr(1, layer.size() - 2));
  EXPECT_EQ(LayerOption(layer, "camera"), "no");
}

TEST_F(ViewImport, TheDefaultLayerIsMadeCurrentEvenForAnEmptyModel) {
  // No items: the part imports nothing, the occurrence segment is empty (radius -1).
  kqtest::ModelFileRecipe recipe;
  recipe.occurrences = {samples::MakeOccurrence({.m_name = "Empty"})};
  KInputHandlerOptions options;
  options.m_view = view_.get();
  ASSERT_EQ(ImportModelFile(MakeModelFile(recipe), options), KFileIOResult::Success);
  ASSERT_EQ(Markup().GetLayers().size(), 1u);
  EXPECT_EQ(Markup().GetLayers()[0].name, "cad_default");
  EXPECT_EQ(Markup().GetCurrentLayer(), Markup().FindLayer("cad_default"));
  EXPECT_EQ(LayerOption("cad_default", "condition"), "cad_default");
  EXPECT_EQ(LayerOption("cad_default", "owner_mdl"), "/target/model_root/Product Occurrence 00001");
  // Without any extent there is nothing to aim a camera at, and the flag is absent here rather
  // than "no".
  EXPECT_EQ(LayerOption("cad_default", "camera"), "(none)");
  EXPECT_EQ(Markup().FindLayer("cad_default_temp"), -1) << "the helper layer is removed again";
  // The whole list is compared, so an extra fit or update, or another order, fails the test.
  EXPECT_EQ(view_->GetCalls(), (std::vector<std::string>{"FitWorld()", "Update(false)"}));
}

TEST_F(ViewImport, TheDefaultLayerCameraLooksAtTheModelFromTheFixedOrientation) {
  ASSERT_EQ(Import({}), KFileIOResult::Success);
  const std::string option = LayerOption("cad_default", "K_SET_CAMERA");
  float v[11] = {};
  char projection[32] = {};
  // Eleven numbers and one word make 12 conversions. The numbers are position, target and up
  // vector, then the two sizes; %31s leaves room for the terminating null in the 32 characters.
  ASSERT_EQ(std::sscanf(option.c_str(), "%f %f %f %f %f %f %f %f %f %f %f %31s", &v[0], &v[1], &v[2], &v[3], &v[4],
                        &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], projection),
            12)
      << option;
  EXPECT_STREQ(projection, "orthographic");
  // Half the diagonal of a cube with side 10, about 8.66. The width below then comes to about 10
  // and the distance from camera to target to about 17.32.
  const float radius = std::sqrt(3.0f) * 5.0f;  // box 0..10
  for (int i = 3; i < 6; ++i) EXPECT_NEAR(v[i], 5.0f, 1e-3f) << "the target is the centre";
  EXPECT_NEAR(v[6], 0.192772359f, 1e-5f);
  EXPECT_NEAR(v[8], 0.978147626f, 1e-5f);
  EXPECT_NEAR(v[9], 2 * radius * 0.57735027f, 1e-3f);
  const float d[3] = {v[0] - v[3], v[1] - v[4], v[2] - v[5]};
  EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 2 * radius, 1e-3f);
}

TEST_F(ViewImport, PmiMarkupsGetTheDefaultDisplayByTheirViewAssociation) {
  struct Case {
    bool defaultView;
    const char* options;
    bool styled;
  };
  // With "view_assoc=yes" a markup is styled only while no view is the default one; with
  // "default_view" it is the other way round. "no" is styled here beside a default view, and a
  // segment without "pmi_type" is left alone.
  const Case cases[] = {
      {false, "pmi_type=note, view_assoc=yes, default_visibility=on", true},
      {true, "pmi_type=note, view_assoc=yes, default_visibility=on", false},
      {true, "pmi_type=note, view_assoc=default_view, default_visibility=off", true},
      {true, "pmi_type=note, view_assoc=no, default_visibility=on", true},
      {false, "pmi_type=note, view_assoc=default_view, default_visibility=off", false},
      {false, "view_assoc=yes, default_visibility=on", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // The segments are built by hand, each inside the one opened before it, so four closes lead
    // back out. The styles are then tested without an import.
    const KKey occurrence = KC_Open_Segment("/target/occurrence");
    KC_Open_Segment("part");
    KC_Set_User_Options("vqmx_type=part");
    KC_Open_Segment("_pmi");
    const KKey markup = KC_Open_Segment("Markup 00001");
    KC_Set_User_Options(c.options);
    KC_Close_Segment();
    KC_Close_Segment();
    KC_Close_Segment();
    KC_Close_Segment();
    std::vector<QMXMkpView*> views = {samples::MakeView({.m_name = "Other"}),
                                      samples::MakeView({.m_name = "Home", .m_defaultView = c.defaultView})};
    {
      KFolvoQuarixImporter importer(nullptr);
      importer.ApplyViewStyles(occurrence, views.data(), 2);
      importer.ApplyViewStyles(occurrence, views.data(), 2);  // a styled markup stays as it is
    }
    const std::string tree = Tree(markup);
    const size_t first = tree.find("conditional style \"/?Style Library/reset_style/default_display\" if \"cad_default\"");
    EXPECT_EQ(first != std::string::npos, c.styled) << tree;
    // Searching on from just after the first hit shows that the second call added no further
    // style.
    if (first != std::string::npos) EXPECT_EQ(tree.find("conditional style", first + 1), std::string::npos) << tree;
    // The next case opens the same path and must not find this case's markup and styles there.
    KC_Delete_By_Key(occurrence);
  }
}

// The "_pmi" segment that gets the styles is the first one in a search of every segment below
// the key, or a part's own "_pmi" met before it (though a deeper one of the part comes first in
// the search); asking for the segments below first, level by level as the walk does, gives the
// same answer.
TEST_F(ViewImport, ViewStylesTakeTheFirstPmiBelowTheKey) {
  for (const bool deepFirst : {true, false}) {
    SCOPED_TRACE(deepFirst ? "a deep one first" : "the part's own");
    vorlan::testing::ResetDatabase();
    const KKey top = KC_Open_Segment("/target/top");
    std::vector<KKey> chain;
    KKey deep = -1;
    if (deepFirst) {
      // Each segment is opened inside the previous one, so the "_pmi" made next lies 300 levels
      // below "top". The keys are collected from the outermost inwards.
      for (int i = 0; i < 300; ++i) chain.push_back(KC_Open_Segment(("l" + std::to_string(i)).c_str()));
      deep = KC_Create_Segment("_pmi");
      for (size_t i = 0; i < chain.size(); ++i) KC_Close_Segment();
    }
    // Created after the chain, so a search from "top" comes to the deep "_pmi" first whenever
    // there is one.
    const KKey part = KC_Open_Segment("part");
    KC_Set_User_Options("vqmx_type=part");
    // This "_pmi" is made before the part's own and lies deeper; the part's own must still be the
    // answer.
    const KKey inner = KC_Open_Segment("x");
    KC_Create_Segment("_pmi");
    KC_Close_Segment();
    const KKey own = KC_Create_Segment("_pmi");
    KC_Close_Segment();
    KC_Close_Segment();

    KFolvoQuarixImporter once(nullptr);
    EXPECT_EQ(once.FirstPmiSegment(top), deepFirst ? deep : own);
    // A separate importer, so that nothing from the single question above can help. The keys are
    // asked from the innermost outwards, with "top" last, and the answer may not depend on those
    // earlier questions.
    KFolvoQuarixImporter levels(nullptr);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) levels.FirstPmiSegment(*it);
    levels.FirstPmiSegment(inner);
    levels.FirstPmiSegment(part);
    EXPECT_EQ(levels.FirstPmiSegment(top), deepFirst ? deep : own);
  }
}

}  // namespace
