// Placement in space: the bounding sphere of a subtree through its matrices and includes, the
// relative translation, and the precision test of matrix values.
#include "kit_fixture.h"

#include "KUtility.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

// Two points, (0,0,0) and (2,0,0). On its own the line has its centre at (1,0,0) and radius 1, and
// several cases below expect that sphere moved by a matrix.
const float kLine[6] = {0, 0, 0, 2, 0, 0};

// One row of the table. When found is false, centre and radius are not compared; the test checks
// instead that the outputs were left alone.
struct SphereCase {
    const char* name;
    std::function<KKey()> build;  // leaves nothing open; answers the key asked about
    bool found;
    double centre[3];
    double radius;
};

class Circumsphere : public KitTest, public ::testing::WithParamInterface<SphereCase> {};

TEST_P(Circumsphere, CentreAndRadiusInTheOwnersCoordinates) {
    const SphereCase& c = GetParam();
    const KKey key = c.build();
    // -7 matches no expected value, so an output that the query did not write can be recognised
    // below.
    float centre[3] = {-7, -7, -7};
    float radius = -7;
    ASSERT_EQ(KC_Filter_Circumsphere_By_Key(key, "", centre, &radius), c.found);
    if (!c.found) {
        EXPECT_EQ(centre[0], -7.0f);
        EXPECT_EQ(radius, -7.0f);
        return;
    }
    // The tolerance grows with the coordinate, because the answer is a float. At 1e9 neighbouring
    // floats are 64 apart, so 1e9 + 1 comes back as 1e9, within the allowance of about 1000. The
    // floor of 1.0 keeps 1e-6 for coordinates near zero.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(centre[i], c.centre[i], 1e-6 * std::max(1.0, std::fabs(c.centre[i]))) << i;
    // The radius gets no such allowance: even a billion units out it must be 1 to within 1e-5.
    EXPECT_NEAR(radius, c.radius, 1e-5);
}

// Builds one segment: fill runs while the segment is open, so relative paths and insertions inside
// it land there, and nested calls make children. fill must close whatever it opens itself, since
// the closing call here ends the innermost open segment. The key stays usable after the close.
KKey Segment(const char* path, const std::function<void()>& fill) {
    const KKey key = KC_Open_Segment(path);
    fill();
    KC_Close_Segment();
    return key;
}

// The expected spheres are worked out by hand from the box of the geometry. The name field becomes
// the suffix of the test's name, so it has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Circumsphere,
    ::testing::Values(
        SphereCase{"Polyline", [] { return Segment("/a", [] { KC_Insert_Polyline(2, kLine); }); }, true, {1, 0, 0}, 1},
        SphereCase{"NothingBelow", [] { return Segment("/a", [] { KC_Open_Segment("empty"); KC_Close_Segment(); }); },
                   false, {}, 0},
        SphereCase{"ShellAndMarkerInScaledChild",
                   [] {
                       return Segment("/a", [] {
                           // The box of the points runs from (0,0,0) to (1,1,0), and the scale
                           // makes it (2,2,0). Its centre is (1,1,0) and half its diagonal is
                           // sqrt(8) / 2 = sqrt(2). The marker sits on a corner of that box and
                           // leaves it unchanged.
                           Segment("child", [] {
                               const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
                               KC_Set_Modelling_Matrix(scale);
                               const float points[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
                               // No face list is given, so the bounds have to come from the
                               // points.
                               KC_Insert_Shell(3, points, 0, nullptr);
                               KC_Insert_Marker(1, 1, 0);
                           });
                       });
                   },
                   true, {1, 1, 0}, std::sqrt(2.0)},
        SphereCase{"OwnMatrixCounts",
                   [] {
                       return Segment("/a", [] {
                           // The matrix belongs to the very segment that is asked about, and it
                           // still applies: the centre moves from 1 to 11. The answer is thus in
                           // the coordinates around /a, not those inside it.
                           KC_Translate_Object(10, 0, 0);
                           KC_Insert_Polyline(2, kLine);
                       });
                   },
                   true, {11, 0, 0}, 1},
        SphereCase{"IncludeThroughTheIncludersMatrix",
                   [] {
                       // The shared part is built first because the include needs its key. It lies
                       // outside /a, so only the include can bring its line into the bounds.
                       const KKey shared = Segment("/library/part", [] { KC_Insert_Polyline(2, kLine); });
                       return Segment("/a", [shared] {
                           Segment("placed", [shared] {
                               // The translation of the including segment moves the included line,
                               // so the centre (1,0,0) becomes (1,5,0).
                               KC_Translate_Object(0, 5, 0);
                               KC_Include_Segment_By_Key(shared);
                           });
                       });
                   },
                   true, {1, 5, 0}, 1},
        SphereCase{"DoublePrecisionMatrixFarAway",
                   [] {
                       return Segment("/a", [] {
                           Segment("far", [] {
                               // The translation stands in elements 12 to 14. The line then runs
                               // from 1e9 to 1e9 + 2, two ends that would round to the same float;
                               // the radius of 1 survives only if the bounds are computed in
                               // double.
                               const double far[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1e9, 0, 0, 1};
                               KC_DSet_Modelling_Matrix(far);
                               KC_Insert_Polyline(2, kLine);
                           });
                       });
                   },
                   true, {1e9 + 1, 0, 0}, 1},
        // The child's box moved by its matrix: a quarter turn about z stands the line upright.
        SphereCase{"TurnedChild",
                   [] {
                       return Segment("/a", [] {
                           Segment("turned", [] {
                               // Points multiply from the left as rows, so the x axis goes to the
                               // first row, (0,1,0): the end (2,0,0) lands on (0,2,0), which puts
                               // the centre at (0,1,0).
                               const float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
                               KC_Set_Modelling_Matrix(turn);
                               KC_Insert_Polyline(2, kLine);
                           });
                       });
                   },
                   true, {0, 1, 0}, 1},
        // The sphere around the box: the points of a diamond lie nearer to its centre.
        SphereCase{"SphereAroundTheBox",
                   [] {
                       return Segment("/a", [] {
                           // The box is 2 by 2 and half its diagonal is sqrt(2), while the points
                           // are only 1 away from the centre (1,1,0). A sphere fitted to the
                           // points would answer 1 and fail.
                           const float diamond[15] = {1, 0, 0, 2, 1, 0, 1, 2, 0, 0, 1, 0, 1, 0, 0};
                           KC_Insert_Polyline(5, diamond);
                       });
                   },
                   true, {1, 1, 0}, std::sqrt(2.0)},
        // Segments that include each other end where the include comes back.
        SphereCase{"IncludeCycle",
                   [] {
                       const KKey a = Segment("/a", [] { KC_Insert_Polyline(2, kLine); });
                       // Seen from /b, the line of /a is moved up by 4, which gives the centre
                       // (1,4,0). Following the cycle further would add copies at 8, 12 and so on
                       // without end.
                       const KKey b = Segment("/b", [a] {
                           KC_Translate_Object(0, 4, 0);
                           KC_Include_Segment_By_Key(a);
                       });
                       // The cycle can only be closed now: /a had to exist before /b could include
                       // it, so /a is opened again to include /b.
                       KC_Open_Segment_By_Key(a);
                       KC_Include_Segment_By_Key(b);
                       KC_Close_Segment();
                       return b;
                   },
                   true, {1, 4, 0}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Each level includes the one below twice, the second time moved beside the first: 2^40 paths
// through 41 segments. The bounds are those of each segment once, moved along the includes.
TEST_F(KitTest, BoundsOfSharedSegmentsCostOncePerSegment) {
    // At this depth, visiting each path would mean about 1.1e12 visits, so the test finishes in
    // reasonable time only if the result for a shared segment is reused.
    constexpr int kLevels = 40;
    KKey below = Segment("/level0", [] { KC_Insert_Polyline(2, kLine); });
    // The extent in x of the segment called below. It starts with the 2 units of the line and must
    // be kept in step with it.
    double width = 2;
    for (int i = 1; i <= kLevels; ++i) {
        // Level 1 holds the line at 0 to 2 and again at 2 to 4; level 2 holds that pair at 0 to 4
        // and at 4 to 8. The second copy moves by the width of the level below, which is why width
        // is doubled only after the segment is built.
        below = Segment(("/level" + std::to_string(i)).c_str(), [below, width] {
            KC_Include_Segment_By_Key(below);
            Segment("beside", [below, width] {
                KC_Translate_Object(width, 0, 0);
                KC_Include_Segment_By_Key(below);
            });
        });
        width *= 2;
    }
    float low[3] = {};
    float high[3] = {};
    ASSERT_TRUE(KC_Compute_Circumcuboid_By_Key(below, low, high));
    // Exact comparison is possible because the extents are powers of two, ending at 2^41, and a
    // float holds these without rounding.
    EXPECT_EQ(low[0], 0.0f);
    EXPECT_EQ(high[0], static_cast<float>(width));
    EXPECT_EQ(high[1], 0.0f);
    float centre[3] = {};
    float radius = 0;
    KC_Open_Segment("/camera");
    KC_Open_Segment("");
    KC_Include_Segment_By_Key(below);
    KC_Close_Segment();
    // The same bounds are asked for by path this time, from the open /camera segment, whose child
    // includes the top level. Centre and radius are both half the width, 2^40.
    KC_Compute_Circumsphere(".", centre, &radius);
    KC_Close_Segment();
    EXPECT_EQ(centre[0], static_cast<float>(width / 2));
    EXPECT_EQ(radius, static_cast<float>(width / 2));
}

TEST_F(KitTest, CircumsphereOfAnUnknownKeyIsMisuse) {
    float centre[3];
    float radius = 0;
    // The result is false, as for a segment with nothing in it, but an unknown key must also
    // record one error.
    EXPECT_FALSE(KC_Filter_Circumsphere_By_Key(123456789, "", centre, &radius));
    EXPECT_EQ(TakeErrors().size(), 1u);
}

TEST_F(KitTest, TranslationAppendsInThePrecisionTheSegmentHas) {
    // Were the translation scaled as well, the last row would read 2 -4 6 instead of 1 -2 3.
    const KKey single = Segment("/single", [] {
        const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
        KC_Set_Modelling_Matrix(scale);
        KC_Translate_Object(1, -2, 3);
    });
    // M * T: the translation applies after the scale, unscaled.
    EXPECT_NE(vorlan::testing::DumpTree(single).find("modelling matrix 2 0 0 0 | 0 2 0 0 | 0 0 2 0 | 1 -2 3 1"),
              std::string::npos)
        << vorlan::testing::DumpTree(single);

    // A far double-precision placement is taken back exactly; a float matrix would lose it.
    const KKey precise = Segment("/double", [] {
        const double far[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 123456789.125, 0, 0, 1};
        KC_DSet_Modelling_Matrix(far);
        // Near 1.2e8 floats are 8 apart, so the distance must travel as a double too: rounded to a
        // float it would be 123456792, and the rest would come out as -2.875 instead of 0.125.
        KC_Translate_Object(-123456789.0, 0, 0);
    });
    EXPECT_NE(vorlan::testing::DumpTree(precise).find("modelling matrix (double) 1 0 0 0 | 0 1 0 0 | 0 0 1 0 | 0.125 0 0 1"),
              std::string::npos)
        << vorlan::testing::DumpTree(precise);

    KC_Translate_Object(1, 1, 1);  // nothing open
    EXPECT_EQ(TakeErrors().size(), 1u);
}

TEST(KitLayerTest, SinglePrecisionSafety) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The limits that the rows pin down: an ordinary value must stay below 1e7 in magnitude, a
    // translation below 1e5, and the limit itself already fails. 1e6 therefore passes as an
    // ordinary value but not as a translation. NaN and both infinities fail.
    const struct {
        double value;
        bool translation;
        bool safe;
    } values[] = {{0, false, true},       {9.9e6, false, true}, {-9.9e6, false, true}, {1e7, false, false},
                  {99999, true, true},    {-1e5, true, false},  {1e6, true, false},    {1e6, false, true},
                  {nan, false, false},    {inf, false, false},  {-inf, true, false}};
    for (const auto& v : values)
        EXPECT_EQ(KUtility::IsSafeForSinglePrecision(v.value, v.translation), v.safe) << v.value << " " << v.translation;

    const double fine[3] = {1, -2, 3};
    // One element out of range is enough to fail the array: 2e5 is too far for a translation, yet
    // fine when the same array is tested as ordinary values.
    const double oneFar[3] = {1, 2e5, 3};
    EXPECT_TRUE(KUtility::IsSafeForSinglePrecision(3, fine, true));
    EXPECT_FALSE(KUtility::IsSafeForSinglePrecision(3, oneFar, true));
    EXPECT_TRUE(KUtility::IsSafeForSinglePrecision(3, oneFar, false));
    // With a count of zero the null pointer is accepted; with a count of two it makes the answer
    // false.
    EXPECT_TRUE(KUtility::IsSafeForSinglePrecision(0, nullptr));
    EXPECT_FALSE(KUtility::IsSafeForSinglePrecision(2, nullptr));
}

}  // namespace
