// What the import leaves in segments beside options: geometry and includes as the dump shows
// them, one user option read through the kit's object, and the topology beside the shells.
#include "kit_fixture.h"

#include <array>
#include <cmath>

#include "BREP_Topology.h"
#include "KUserOptions.h"
#include "vorlan_geometry_queries.h"
#include "vorlan_materials.h"

namespace {

// Scenes are built through the kit's calls and then read back as a text dump, through the show
// calls, or as errors collected by TakeErrors. Opening a segment or a piece of geometry makes it
// the target of the calls that follow until it is closed, so the order of calls decides what a
// key, attribute or query belongs to. Insert calls return a key, or -1 when they refuse their
// input. The last test needs no kit and checks the topology objects alone.
TEST_F(KitTest, DumpShowsGeometryAndIncludesInCreationOrder) {
    const KKey shared = KC_Open_Segment("/library/part");
    KC_Close_Segment();
    const KKey gone = KC_Open_Segment("/library/gone");
    KC_Close_Segment();
    const KKey scene = KC_Open_Segment("/scene");
    const float points[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // Each face is its vertex count followed by that many point numbers, so two triangles take 8
    // integers. The length passed to the kit counts integers, not faces.
    const int faces[8] = {3, 0, 1, 2, 3, 0, 2, 3};
    const KKey shell = KC_Insert_Shell(4, points, 8, faces);
    const float normals[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    KC_MSet_Vertex_Normals(shell, 0, 4, normals);
    const float parameters[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    // Two numbers a vertex, hence 8 for four points.
    KC_MSet_Vertex_Parameters(shell, 0, 4, 2, parameters);
    const float colours[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
    KC_MSet_Vertex_Colors_By_Value(shell, "face", 0, "rgb", 4, colours);
    // Points without faces still make a shell, with a null list of length 0.
    KC_Insert_Shell(1, points, 0, nullptr);
    KC_Insert_Polyline(2, points);
    const double far[6] = {1e9, 0.5, 0, -1e9, -0.25, 0};
    KC_DInsert_Polyline(2, far);
    // The negative zero must print as 0.0000, without its sign, so that equal scenes give equal
    // text.
    KC_Insert_Marker(1, -0.0, 2.5);
    KC_Include_Segment_By_Key(shared);
    KC_Conditional_Include_By_Key(gone, "sheet_1");
    KC_Close_Segment();
    // Deleted only after the scene has included it. The include stays in place and the dump shows
    // it as missing, with its condition.
    KC_Delete_By_Key(gone);

    EXPECT_EQ(vorlan::testing::DumpTree(scene),
              "segment \"scene\"\n"
              "  shell 4 points 2 faces\n"
              "    vertex 0.0000 0.0000 0.0000 normal 0.0000 0.0000 1.0000 parameter 0.0000 0.0000 face color 1.0000 0.0000 0.0000\n"
              "    vertex 1.0000 0.0000 0.0000 normal 0.0000 0.0000 1.0000 parameter 1.0000 0.0000 face color 0.0000 1.0000 0.0000\n"
              "    vertex 1.0000 1.0000 0.0000 normal 0.0000 0.0000 1.0000 parameter 1.0000 1.0000 face color 0.0000 0.0000 1.0000\n"
              "    vertex 0.0000 1.0000 0.0000 normal 0.0000 0.0000 1.0000 parameter 0.0000 1.0000 face color 1.0000 1.0000 1.0000\n"
              "    face 0 1 2\n"
              "    face 0 2 3\n"
              "  shell 1 points 0 faces\n"
              "    vertex 0.0000 0.0000 0.0000\n"
              "  polyline (0.0000 0.0000 0.0000) (1.0000 0.0000 0.0000)\n"
              "  polyline (double) (1000000000.0000 0.5000 0.0000) (-1000000000.0000 -0.2500 0.0000)\n"
              "  marker 1.0000 0.0000 2.5000\n"
              "  include \"/library/part\"\n"
              "  conditional include (missing) if \"sheet_1\"\n");
}

TEST_F(KitTest, BadGeometryIsRefusedAsMisuse) {
    KC_Open_Segment("/scene");
    const float points[6] = {0, 0, 0, 1, 0, 0};
    // Two points allow the numbers 0 and 1, so 2 is the first one past the end.
    const int pastTheEnd[4] = {3, 0, 1, 2};
    EXPECT_EQ(KC_Insert_Shell(2, points, 4, pastTheEnd), -1);
    EXPECT_EQ(KC_Include_Segment_By_Key(987654321), -1);
    KC_Close_Segment();
    // One error for each refused call. They are collected for the test to take, and the segment
    // stays open and usable in between.
    EXPECT_EQ(TakeErrors().size(), 2u);
}

// A list with one bad face is refused as a whole, wherever in the list that face is. With four
// points, the valid vertex numbers are 0 to 3.
TEST_F(KitTest, ShellFaceListsAreCheckedWhole) {
    KC_Open_Segment("/scene");
    const float points[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    struct Case {
        const char* what;
        std::vector<int> faces;
        bool good;
    };
    // The first row mixes runs of triangles with a quad. In the second the bad face sits between
    // good ones, so looking at the ends of a run would not find it. The last uses the largest int
    // as a vertex count, which would overflow if it were added to a position in the list.
    const Case cases[] = {
        {"triangles, a quad, a triangle", {3, 0, 1, 2, 3, 0, 2, 3, 4, 0, 1, 2, 3, 3, 1, 2, 3}, true},
        {"a vertex past the points in a run of triangles", {3, 0, 1, 2, 3, 0, 4, 3, 3, 0, 1, 2}, false},
        {"a negative vertex", {3, 0, 1, 2, 3, -1, 2, 3}, false},
        {"a vertex past the points in a quad", {4, 0, 1, 2, 4}, false},
        {"a face of no vertices", {3, 0, 1, 2, 0}, false},
        {"a last triangle cut short", {3, 0, 1, 2, 3, 0, 1}, false},
        {"a face count far past the end", {3, 0, 1, 2, 2147483647, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KKey shell = KC_Insert_Shell(4, points, static_cast<int>(c.faces.size()), c.faces.data());
        EXPECT_EQ(shell >= 0, c.good);
        // TakeErrors also empties the collection: a good row that follows a bad one would
        // otherwise not count 0.
        EXPECT_EQ(TakeErrors().size(), c.good ? 0u : 1u);
    }
    KC_Close_Segment();
}

TEST_F(KitTest, ABigShellIsKeptWhole) {
    // Big enough that the kit copies it in slices at once.
    KC_Open_Segment("/scene");
    constexpr int kPoints = 1'200'000;
    std::vector<float> points(3 * std::size_t(kPoints));
    // The values repeat every 1009 floats, so a slice put in the wrong place shows, unless it is
    // off by a multiple of that. Halves are exact in a float, so the copy can be compared with ==.
    for (std::size_t i = 0; i < points.size(); ++i) points[i] = static_cast<float>(i % 1009) * 0.5f;
    std::vector<int> faces;
    // 400,000 triangles that share no points, 1,600,000 integers in all.
    for (int v = 0; v + 2 < kPoints; v += 3) faces.insert(faces.end(), {3, v, v + 1, v + 2});
    const KKey shell = KC_Insert_Shell(kPoints, points.data(), static_cast<int>(faces.size()), faces.data());
    ASSERT_GE(shell, 0);
    int pointCount = 0, stripLength = 0, faceLength = 0;
    // The sizes come first, so that the arrays for the second call can be made to fit.
    KC_Show_Shell_By_Tristrips_Size(shell, &pointCount, &stripLength, &faceLength);
    ASSERT_EQ(pointCount, kPoints);
    // Each separate triangle comes back as a strip of three in the same form, a count and then its
    // vertices, so the strips equal the face list number for number.
    ASSERT_EQ(stripLength, static_cast<int>(faces.size()));
    std::vector<float> shown(points.size());
    std::vector<int> strips(static_cast<std::size_t>(stripLength)), faceNumbers(static_cast<std::size_t>(faceLength));
    KC_Show_Shell_By_Tristrips(shell, &pointCount, shown.data(), &stripLength, strips.data(), &faceLength, faceNumbers.data());
    EXPECT_TRUE(shown == points);
    EXPECT_TRUE(strips == faces);
    KC_Close_Segment();
}

TEST_F(KitTest, ShellsComeAsStripsWithFaceNumbers) {
    KC_Open_Segment("/scene");
    // A pentagon zig-zags into one strip of three triangles; a face with a repeated point gives
    // a degenerate triangle.
    const float points[15] = {0, 0, 0, 1, 0, 0, 2, 1, 0, 1, 2, 0, 0, 1, 0};
    // A face of five vertices, then one of three that names point 0 twice: 6 + 4 = 10 integers.
    const int faces[10] = {5, 0, 1, 2, 3, 4, 3, 0, 0, 1};
    const KKey shell = KC_Insert_Shell(5, points, 10, faces);
    int pointCount = 0, stripLength = 0, faceLength = 0;
    KC_Show_Shell_By_Tristrips_Size(shell, &pointCount, &stripLength, &faceLength);
    std::vector<int> strips(static_cast<size_t>(stripLength)), faceNumbers(static_cast<size_t>(faceLength));
    // The points are not wanted here, so null is passed in their place.
    KC_Show_Shell_By_Tristrips(shell, &pointCount, nullptr, &stripLength, strips.data(), &faceLength,
                               faceNumbers.data());
    // The strip 0 1 4 2 3 alternates between the two sides of the pentagon and covers it with the
    // triangles 0 1 4, 1 4 2 and 4 2 3.
    EXPECT_EQ(strips, (std::vector<int>{5, 0, 1, 4, 2, 3, 3, 0, 0, 1}));
    // One number for each triangle, not for each strip: three from the pentagon and one from the
    // degenerate face.
    EXPECT_EQ(faceNumbers, (std::vector<int>{0, 0, 0, 1}));

    // Strips as given, with triangles of no face; each face's normal is its own once set.
    const int given[9] = {3, 0, 1, 4, 4, 1, 2, 4, 3};
    // The strips of 3 and 4 vertices give one triangle and two, so three numbers. -1 marks a
    // triangle that belongs to no face, which leaves one face in the count below.
    const int numbers[3] = {-1, 0, 0};
    const KKey stripped = KC_Insert_Shell_By_Tristrips(5, points, 9, given, 3, numbers);
    int faceCount = 0;
    KC_Show_Shell_Face_Count(stripped, &faceCount);
    EXPECT_EQ(faceCount, 1);
    KC_Show_Shell_By_Tristrips_Size(stripped, &pointCount, &stripLength, &faceLength);
    EXPECT_EQ(stripLength, 9);
    EXPECT_EQ(faceLength, 3);
    float n[3] = {};
    KC_Open_Geometry(stripped);
    // The normal is asked of what is open, so the geometry is opened first and the face inside it,
    // and they are closed in reverse.
    KC_Open_Face(0);
    KC_Show_Net_Normal(&n[0], &n[1], &n[2]);
    // Face 0 starts with the triangle 1 2 4, at (1,0), (2,1) and (0,1). It runs counter-clockwise
    // seen from above, so its normal points up.
    EXPECT_FLOAT_EQ(n[2], 1.0f) << "from the face's first triangle";
    KC_Close_Face();
    KC_Close_Geometry();
    const float down[3] = {0, 0, -1};
    // Sets one normal starting at face 0. From now on it takes the place of the one from the
    // triangle.
    KC_MSet_Face_Normals(stripped, 0, 1, down);
    KC_Open_Geometry(stripped);
    KC_Open_Face(0);
    KC_Show_Net_Normal(&n[0], &n[1], &n[2]);
    EXPECT_FLOAT_EQ(n[2], -1.0f);
    KC_Close_Face();
    KC_Close_Geometry();

    struct Bad {
        std::vector<int> strips, numbers;
    };
    // In turn: a strip cut short, a strip of fewer than three vertices, a vertex past the five
    // points, two numbers for one triangle, a face 1 where no triangle has face 0, and a number
    // below -1.
    for (const Bad& bad : {Bad{{3, 0, 1}, {}}, Bad{{2, 0, 1}, {}}, Bad{{3, 0, 1, 9}, {}}, Bad{{3, 0, 1, 2}, {0, 0}},
                           Bad{{3, 0, 1, 2}, {1}}, Bad{{3, 0, 1, 2}, {-2}}}) {
        EXPECT_EQ(KC_Insert_Shell_By_Tristrips(5, points, static_cast<int>(bad.strips.size()), bad.strips.data(),
                                               static_cast<int>(bad.numbers.size()), bad.numbers.data()),
                  -1);
        EXPECT_EQ(TakeErrors().size(), 1u);
    }
    KC_Close_Segment();
}

// A vertex's normal, without normals of the shell's own, is the normalised sum of the normals
// of the faces that hold it, each face once; the kit keeps what it derived until the shell
// changes.
TEST_F(KitTest, DerivedVertexNormalsFollowTheShellsChanges) {
    KC_Open_Segment("/scene");
    // A triangle in the plane z = 0 and one in x = 0 share the edge 0-1; the second names
    // point 2 twice.
    const float points[12] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1};
    // The second face lists the vertices 0, 3, 1, 1, so its count is 4 although it has only three
    // distinct points.
    const int faces[9] = {3, 0, 1, 2, 4, 0, 3, 1, 1};
    const KKey shell = KC_Insert_Shell(4, points, 9, faces);
    // The shell is opened and closed again at each call, so a value read after an edit shows
    // whether the kit dropped what it had derived before.
    auto normalOf = [&](int vertex) {
        std::array<float, 3> n{};
        KC_Open_Geometry(shell);
        KC_Open_Vertex(vertex);
        KC_Show_Net_Normal(&n[0], &n[1], &n[2]);
        KC_Close_Vertex();
        KC_Close_Geometry();
        return n;
    };
    // The faces' normals are (0, 0, -1) and (-1, 0, 0). Their sum (-1, 0, -1) has length sqrt(2),
    // which leaves -sqrt(0.5) in x and z.
    const float half = std::sqrt(0.5f);
    EXPECT_EQ(normalOf(0), (std::array<float, 3>{-half, 0, -half})) << "two faces";
    // Vertex 1 appears twice in the second face. Counted twice, the sum would be (-2, 0, -1) and
    // the result would lean towards x.
    EXPECT_EQ(normalOf(1), (std::array<float, 3>{-half, 0, -half})) << "two faces, the second counted once";
    EXPECT_EQ(normalOf(2), (std::array<float, 3>{0, 0, -1}));
    EXPECT_EQ(normalOf(3), (std::array<float, 3>{-1, 0, 0}));

    // Moved points turn the first face over.
    const float moved[3] = {1, 0, 0};
    const float back[3] = {0, 1, 0};
    // Points 1 and 2 change places in two edits of one point each. The normals were read before,
    // so values already derived have to be given up here.
    KC_Edit_Shell_Points(shell, 1, 1, moved);
    KC_Edit_Shell_Points(shell, 2, 1, back);
    EXPECT_EQ(normalOf(2), (std::array<float, 3>{0, 0, 1}));
    // Normals given to the faces count instead of their geometry.
    const float given[6] = {0, 1, 0, 0, 1, 0};
    // Both faces get (0, 1, 0). Vertex 0 lies on both, and the sum (0, 2, 0) normalises to the
    // same direction.
    KC_MSet_Face_Normals(shell, 0, 2, given);
    EXPECT_EQ(normalOf(0), (std::array<float, 3>{0, 1, 0}));
    // A copy keeps its own: changing it leaves the shell as it is.
    const KKey copy = KC_Copy_Geometry(shell, ".");
    // Moves a point of the copy only; the check below reads the first shell again.
    KC_Edit_Shell_Points(copy, 0, 1, moved);
    EXPECT_EQ(normalOf(0), (std::array<float, 3>{0, 1, 0}));
    KC_Close_Segment();
}

TEST_F(KitTest, OpenedGeometryHoldsUserDataAndAReferenceMatrix) {
    KC_Open_Segment("/scene");
    const float points[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int faces[4] = {3, 0, 1, 2};
    const KKey shell = KC_Insert_Shell(3, points, 4, faces);
    const KKey reference = KC_Reference_Geometry_By_Key(shell);
    // What is set now belongs to the reference, not to the shell it refers to or to the segment.
    KC_Open_Geometry(reference);
    // The answer is how many of the listed kinds are present, so it goes from 0 to 2 below.
    EXPECT_EQ(KC_Show_Existence("modelling matrix, user data"), 0);
    // The translation stands in the last row: 4 along z.
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 4, 1};
    KC_Set_Modelling_Matrix(matrix);
    // Three bytes: the two letters and the terminator.
    KC_Set_User_Data(7, "ab", 3);
    EXPECT_EQ(KC_Show_Existence("modelling matrix, user data"), 2);
    // With no room for the data, the result is its size as a negative number, here -3.
    EXPECT_EQ(KC_Show_One_User_Data(7, nullptr, 0), -3);
    KC_Close_Geometry();
    EXPECT_EQ(KC_Show_Existence("modelling matrix, user data"), 0) << "the segment has none of its own";
    // The reference leads back to the key of the original shell, while a copy, made next, is
    // geometry with a key of its own.
    EXPECT_EQ(KC_Show_Reference_Geometry(reference), shell);
    const KKey copy = KC_Copy_Geometry(shell, ".");
    EXPECT_NE(copy, shell);
    KC_Close_Segment();
    const std::string dump = vorlan::testing::DumpTree(KC_Find_Segment("/scene"));
    EXPECT_NE(dump.find("reference shell matrix"), std::string::npos) << dump;
}

TEST_F(KitTest, LookupsAndShowCallsRespectTheirLimits) {
    const KKey scene = KC_Open_Segment("/scene");
    KC_Set_Marker_Symbol(std::string(300, 'x').c_str());
    const float map[6] = {1, 0, 0, 0, 0, 1};
    KC_Set_Color_Map_By_Value("rgb", 2, map);
    KC_Set_Color("faces = red");
    KC_Close_Segment();
    // The whole tree from the root is taken, so a segment made by a failed lookup would show
    // wherever it landed.
    const std::string before = vorlan::testing::DumpTree(KC_Find_Segment("/"));
    EXPECT_EQ(KC_Find_Segment("/scene"), scene);
    EXPECT_EQ(KC_Find_Segment("/scene/missing"), -1);
    EXPECT_EQ(vorlan::testing::DumpTree(KC_Find_Segment("/")), before) << "a lookup creates nothing";

    // Filled beforehand, so the empty string expected below proves that the call cleared the
    // buffer.
    char small[16] = "untouched";
    // Returns the full length, 300, although 16 bytes cannot hold it. The caller can tell from
    // this that the symbol did not fit.
    EXPECT_EQ(KC_PShow_Net_Marker_Symbol(1, &scene, small, sizeof small), 300);
    EXPECT_STREQ(small, "") << "a symbol that does not fit is not written";
    char colour[64] = {};
    EXPECT_GT(KC_PShow_Net_Color(1, &scene, colour, sizeof colour), 0);
    EXPECT_NE(std::string(colour).find("red"), std::string::npos);
    int entries = 0;
    KC_PShow_Net_Color_Map_Count(1, &scene, &entries);
    // Entries are colours, not floats: six floats make two.
    EXPECT_EQ(entries, 2);
}

TEST_F(KitTest, UserOptionObjectReadsOneOptionOfTheOpenSegment) {
    KC_Open_Segment("/s");
    // Back quotes make the character after them plain text. The quoted comma stays inside the
    // value of note, while the bare one begins the next option.
    KC_Set_User_Options("transparency_minimum = 0.25, note = `(`a`,`b`)`, flag");
    // Replaces this option alone; note and flag keep what they had.
    KC_Set_User_Options("transparency_minimum = 0.5");
    KUserOptions options;
    EXPECT_FALSE(options.IsValid());
    EXPECT_EQ(options.GetData(), nullptr);
    const struct {
        const char* which;
        const char* value;  // null: absent
    } cases[] = {{"transparency_minimum", "0.5"}, {"note", "(a,b)"}, {"missing", nullptr}, {"flag", ""}};
    // One object serves all rows, so the absent option must clear the value left by note. The last
    // row then separates an option without a value, which is valid and gives an empty string, from
    // one that is absent and gives null.
    for (const auto& c : cases) {
        EXPECT_EQ(options.Show_One_User_Option(c.which), c.value != nullptr) << c.which;
        EXPECT_EQ(options.IsValid(), c.value != nullptr) << c.which;
        if (c.value) EXPECT_STREQ(options.GetData(), c.value) << c.which;
        else EXPECT_EQ(options.GetData(), nullptr) << c.which;
    }
    KC_Close_Segment();
}

TEST(KitLayerTest, TopologyKeepsFacesAndCoEdgesInOrder) {
    BREP_Topology topology;
    // Only the addresses are used, as the identity of each edge, so the values need not be set.
    int edges[2];
    BREP_Face* first = topology.AddFace(11);
    BREP_Face* second = topology.AddFace(12);
    BREP_CoEdge* a = first->AddCoEdge(&topology, &edges[0], 21);
    BREP_CoEdge* b = first->AddCoEdge(&topology, &edges[1], 22);
    // Only the start is set, to show that the end stays at -1, the mark of a vertex not given.
    a->m_startVertex = 31;
    ASSERT_EQ(topology.Faces().size(), 2u);
    // The pointers returned by AddFace belong to the topology. The first is still good after a
    // second face was added.
    EXPECT_EQ(topology.Faces()[0].get(), first);
    EXPECT_EQ(topology.Faces()[1]->Shell(), 12);
    // Co-edges added to the first face do not appear in the second.
    EXPECT_TRUE(second->CoEdges().empty());
    ASSERT_EQ(first->CoEdges().size(), 2u);
    EXPECT_EQ(first->CoEdges()[0].get(), a);
    EXPECT_EQ(a->m_edge, &edges[0]);
    EXPECT_EQ(a->m_polyline, 21);
    EXPECT_EQ(a->m_startVertex, 31);
    EXPECT_EQ(a->m_endVertex, -1);
    EXPECT_EQ(b->m_edge, &edges[1]);
    EXPECT_EQ(b->m_startVertex, -1);
}

}  // namespace
