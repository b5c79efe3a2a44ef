// What views and their import rely on: markup layers, conditional styles, cutting planes,
// computations on matrices, planes and subtrees, segment searches and key paths.
#include "kit_fixture.h"

#include <cmath>

#include "KBaseView.h"
#include "KUtility.h"
#include "vorlan_geometry.h"
#include "vorlan_geometry_queries.h"
#include "vorlan_materials.h"

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class ViewKit : public KitTest {};

// A layer is known by the key of its segment, and -1 stands for no layer. The last two arguments
// of OpenMarkupLayer are create and make current.
TEST_F(ViewKit, MarkupLayersByNameWithTheirOwnSegments) {
    KBaseView view(KC_Create_Segment("/scene"));
    KMarkupManager& markup = *view.GetMarkupManager();
    EXPECT_EQ(markup.GetCurrentLayer(), -1);
    EXPECT_EQ(markup.OpenMarkupLayer("`A/B`", false, true), -1) << "not made without create";
    const KKey a = markup.OpenMarkupLayer("`A/B`", true, true);
    ASSERT_GE(a, 0);
    // The name holds a slash, so it must be quoted to remain one path component. Its own
    // backquotes are doubled and another pair goes round the whole, which turns `A/B` into
    // ```A/B```.
    EXPECT_EQ(SegmentPath(a), "/scene/markup/```A/B```");
    // The call acts on the layer that is current, which is a at this point. Layer b is made later
    // and keeps the flag false.
    markup.SetNoResetOnCameraChange();
    const KKey b = markup.OpenMarkupLayer("cad_default", true, false);
    EXPECT_EQ(markup.GetCurrentLayer(), a);
    EXPECT_EQ(markup.OpenMarkupLayer("`A/B`", true, false), a) << "found again by name";
    ASSERT_EQ(markup.GetLayers().size(), 2u);
    EXPECT_TRUE(markup.GetLayers()[0].noResetOnCameraChange);
    EXPECT_FALSE(markup.GetLayers()[1].noResetOnCameraChange);

    // Changes are announced only while the byte is set.
    markup.m_announceChanges = 0;
    markup.SetCurrentLayer(b, true);
    markup.m_announceChanges = 1;
    markup.SetCurrentLayer(a, false);
    // b is missing from the expected list because the byte was 0 during the switch to it.
    EXPECT_EQ(markup.GetAnnouncedChanges(), (std::vector<KKey>{a, a}));

    // Layer a was made current again above, so this deletes the current layer. The current layer
    // then becomes -1 and does not fall back to b, which keeps its key. A second deletion finds no
    // such name and returns false.
    EXPECT_TRUE(markup.DeleteMarkupLayer("`A/B`"));
    EXPECT_FALSE(markup.DeleteMarkupLayer("`A/B`"));
    EXPECT_EQ(markup.GetCurrentLayer(), -1);
    EXPECT_EQ(markup.FindLayer("cad_default"), b);
    char type[64] = {};
    KC_Show_Key_Type(a, type, sizeof type);
    EXPECT_STREQ(type, "invalid") << "its segment went with it";
}

TEST_F(ViewKit, ConditionalStylesAndCuttingPlanesAreItemsThatTheDumpShows) {
    const KKey style = KC_Create_Segment("?Style Library/reset_style/hide_all");
    EXPECT_EQ(SegmentPath(style), "/?Style Library/reset_style/hide_all");
    const KKey part = KC_Open_Segment("/part");
    // The style and the "cut" segment go into whichever segment is open, so the order of the open
    // and close calls decides that both end up under /part in the dump.
    const KKey item = KC_Conditional_Style_By_Key(style, "`View 1`");
    KC_Open_Segment("cut");
    const KKey plane = KC_Insert_Cutting_Plane(0, 0, 1, -2.5);
    KC_Close_Segment();
    KC_Close_Segment();
    EXPECT_EQ(vorlan::testing::DumpTree(part),
              "segment \"part\"\n"
              "  conditional style \"/?Style Library/reset_style/hide_all\" if \"`View 1`\"\n"
              "  segment \"cut\"\n"
              "    cutting plane 0.0000 0.0000 1.0000 -2.5000\n");
    char path[4096] = {}, condition[4096] = {};
    ASSERT_TRUE(KC_Show_Conditional_Style(item, path, sizeof path, condition, sizeof condition));
    EXPECT_STREQ(path, "/?Style Library/reset_style/hide_all");
    EXPECT_STREQ(condition, "`View 1`");
    float d = 0;
    // Null may be passed for the components that are not wanted; here only the offset is read.
    ASSERT_TRUE(KC_Show_Cutting_Plane(plane, nullptr, nullptr, nullptr, &d));
    EXPECT_EQ(d, -2.5f);
    // Found by a contents search as styles.
    KC_Open_Segment_By_Key(part);
    // The pattern "." is relative to the open segment, so /part has to be opened before the search
    // starts.
    KC_Begin_Contents_Search(".", "style");
    char kind[64];
    KKey found = -1;
    EXPECT_TRUE(KC_Find_Contents(kind, sizeof kind, &found));
    EXPECT_EQ(found, item);
    KC_End_Contents_Search();
    KC_Close_Segment();
}

TEST_F(ViewKit, MatricesVectorsAndPlanes) {
    const float move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    float product[16];
    // Points are row vectors, with the translation in elements 12 to 14. Scaling after the move
    // doubles the offsets, 3 to 6 and 5 to 10; the other order would leave 3 and 5.
    KC_Compute_Matrix_Product(move, scale, product);  // move first, then scale
    EXPECT_EQ(product[12], 6.0f);
    EXPECT_EQ(product[14], 10.0f);

    const float zero[3] = {0, 0, 0}, v[3] = {3, 0, 4};
    float unit[3] = {9, 9, 9};
    // A zero vector has no direction, so the call fails and leaves the output as it was. For (3,
    // 0, 4) the length is 5 and the last component becomes 4 / 5 = 0.8.
    EXPECT_FALSE(KC_Compute_Normalized_Vector(zero, unit));
    EXPECT_EQ(unit[0], 9.0f) << "untouched";
    ASSERT_TRUE(KC_Compute_Normalized_Vector(v, unit));
    EXPECT_FLOAT_EQ(unit[2], 0.8f);
    EXPECT_DOUBLE_EQ(KC_Compute_Vector_Length(v), 5.0);

    // The plane z = 1 through three points, counter-clockwise from above: normal +z.
    const float points[9] = {0, 0, 1, 1, 0, 1, 0, 1, 1};
    float plane[4];
    // The four numbers are a, b, c, d of ax + by + cz + d = 0, so z = 1 with normal +z gives c = 1
    // and d = -1.
    ASSERT_TRUE(KC_Compute_Polygon_Plane(3, points, "right", plane));
    EXPECT_FLOAT_EQ(plane[2], 1.0f);
    EXPECT_FLOAT_EQ(plane[3], -1.0f);
    const float line[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    // Points on one line fix no plane. The failing call is given the same output array, so the
    // plane is computed anew before it is used again.
    EXPECT_FALSE(KC_Compute_Polygon_Plane(3, line, "right", plane));
    // Moved by (3, 4, 5) the plane z = 1 becomes z = 6.
    ASSERT_TRUE(KC_Compute_Polygon_Plane(3, points, "right", plane));
    float moved[4];
    ASSERT_TRUE(KC_Compute_Transformed_Plane(plane, move, moved));
    EXPECT_FLOAT_EQ(moved[2], 1.0f);
    EXPECT_FLOAT_EQ(moved[3], -6.0f);
    // A matrix of zeros maps all points onto one, so no transformed plane exists and the call has
    // to report failure.
    const float singular[16] = {};
    EXPECT_FALSE(KC_Compute_Transformed_Plane(plane, singular, moved));
}

TEST_F(ViewKit, TransformsAlongAKeyPathAndUpToAView) {
    const KKey outer = KC_Open_Segment("/scene/outer");
    const float move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
    KC_Set_Modelling_Matrix(move);
    const KKey inner = KC_Open_Segment("inner");
    KC_Scale_Object(2, 2, 2);
    KC_Close_Segment();
    KC_Close_Segment();

    float net[16];
    // The path names just the inner segment, yet its owners are included: the scale by 2 comes
    // from inner and the offset of 10 from outer.
    KC_PShow_Net_Modelling_Matrix(1, &inner, net);
    EXPECT_EQ(net[0], 2.0f);
    EXPECT_EQ(net[14], 10.0f) << "the owners' matrices count";
    float toObject[16];
    ASSERT_TRUE(KC_Compute_Transform_By_Path(1, &inner, "world", "object", toObject));
    const float world[3] = {0, 0, 12};
    float local[3];
    // World to object undoes the net matrix: z = 12 less the offset 10, divided by the scale 2,
    // gives 1.
    KC_Compute_Transformed_Points(1, world, toObject, local);
    EXPECT_FLOAT_EQ(local[2], 1.0f);
    // A target space that the call does not support gives false and reports one error as well.
    EXPECT_FALSE(KC_Compute_Transform_By_Path(1, &inner, "world", "screen", toObject));
    EXPECT_EQ(TakeErrors().size(), 1u);

    KBaseView view(KC_Create_Segment("/scene"));
    KKey path[8];
    // The path runs from the innermost segment outwards and includes the scene segment of the
    // view: inner, outer, /scene. Without a view it goes on to the root, which makes four keys.
    ASSERT_EQ(KUtility::CalculateKeyPath(inner, &view, path, 8), 3);
    EXPECT_EQ(path[0], inner);
    EXPECT_EQ(path[1], outer);
    EXPECT_EQ(path[2], view.GetSceneKey());
    EXPECT_EQ(KUtility::CalculateKeyPath(inner, &view, path, 1), 1) << "cut to the room";
    EXPECT_EQ(KUtility::CalculateKeyPath(inner, nullptr, path, 8), 4) << "up to the root";
}

TEST_F(ViewKit, BoundsOfSubtreesAndOfEmptySegments) {
    KC_Open_Segment("/box");
    KC_Translate_Object(0, 0, 5);
    const float points[6] = {0, 0, 0, 2, 4, 0};
    KC_Insert_Polyline(2, points);
    KC_Close_Segment();
    float low[3], high[3];
    // The segment's own matrix counts, so the flat line from (0, 0, 0) to (2, 4, 0) has its lowest
    // z at 5.
    ASSERT_TRUE(KC_Compute_Circumcuboid("/box", low, high));
    EXPECT_EQ(low[2], 5.0f);
    EXPECT_EQ(high[1], 4.0f);
    float centre[3], radius = 0;
    KC_Compute_Circumsphere("/box", centre, &radius);
    // The radius is half the diagonal of the 2 by 4 by 0 box: sqrt(1 + 4).
    EXPECT_FLOAT_EQ(radius, std::sqrt(5.0f));

    const KKey empty = KC_Create_Segment("/empty");
    // With no geometry there are no bounds: the cuboid call returns false, while the sphere call
    // signals the same by radius -1 with its centre at 0.
    EXPECT_FALSE(KC_Compute_Circumcuboid_By_Key(empty, low, high));
    KC_Compute_Circumsphere("/empty", centre, &radius);
    EXPECT_EQ(radius, -1.0f);
    EXPECT_EQ(centre[0], 0.0f);
}

TEST_F(ViewKit, SegmentSearchesAndParsedNames) {
    KC_Create_Segment("/a/b/_pmi");
    KC_Create_Segment("/a/c");
    KC_Open_Segment("/a");
    char name[4096];
    std::vector<std::string> all, children;
    // "..." visits segments at every depth below the open one, a parent before its children, while
    // "*" stays with the direct children. The second search begins inside the first, so two end
    // calls are needed.
    KC_Begin_Segment_Search("...");
    while (KC_Find_Next_Segment(name, sizeof name)) all.push_back(name);
    KC_Begin_Segment_Search("*");
    while (KC_Find_Next_Segment(name, sizeof name)) children.push_back(name);
    KC_End_Segment_Search();
    KC_End_Segment_Search();
    char tiny[4];
    KC_Begin_Segment_Search("*");
    EXPECT_FALSE(KC_Find_Next_Segment(tiny, sizeof tiny)) << "names that do not fit are passed over";
    KC_End_Segment_Search();
    // A name that is too long does not end the search: "/a/b/_pmi" is skipped and "/a/c" after it
    // is still returned.
    char justRoom[5];  // "/a/b" and its end
    std::vector<std::string> fitting;
    KC_Begin_Segment_Search("...");
    while (KC_Find_Next_Segment(justRoom, sizeof justRoom)) fitting.push_back(justRoom);
    KC_End_Segment_Search();
    EXPECT_EQ(fitting, (std::vector<std::string>{"/a/b", "/a/c"}));
    KC_Close_Segment();
    EXPECT_EQ(all, (std::vector<std::string>{"/a/b", "/a/b/_pmi", "/a/c"}));
    EXPECT_EQ(children, (std::vector<std::string>{"/a/b", "/a/c"}));

    char field[16];
    // Field -1 counts from the end and gives the last one.
    EXPECT_TRUE(KC_Parse_String("/a/b/_pmi", "/", -1, field, sizeof field));
    EXPECT_STREQ(field, "_pmi");
    EXPECT_TRUE(KC_Parse_String("/a/b/_pmi", "/", 1, field, sizeof field));
    EXPECT_STREQ(field, "a");
    EXPECT_FALSE(KC_Parse_String("/a/b", "/", 7, field, sizeof field));
    // "longer than room" has 16 characters and needs 17 bytes with its end. It is refused as a
    // whole, leaving an empty string and not a cut one.
    EXPECT_FALSE(KC_Parse_String("/a/longer than room", "/", -1, field, sizeof field));
    EXPECT_STREQ(field, "");
}

}  // namespace
