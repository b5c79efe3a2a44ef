// Segment geometry as representation items: shells with normals and texture coordinates,
// wires merged by the threshold, markers, empty shells, the tessellation failure notice, and
// an STL shell that survives import, export and import again.
#include <algorithm>
#include <sstream>

#include "ExportContext.h"
#include "ExportFixture.h"
#include "vorlan_geometry_queries.h"
#include "vorlan_materials.h"

namespace kqtest {
namespace {

// Holds one built model at a time. A test that calls ItemsOf again must first delete the model and
// set model_ to null, because ItemsOf overwrites the pointer and TearDown then deletes just the
// last one.
class GeometryExport : public ExportFixture {
 protected:
  void TearDown() override {
    // The model goes before the base class tears down. A null pointer means that no model was
    // built, or that the test has already deleted it.
    if (model_ != nullptr) QMXAsmModelFileDelete(model_);
    // WireMergeThreshold outlives the fixture, so a value set by one test would change how the
    // next one merges its wires. The reset stands here so that it also happens after a failed
    // assertion.
    WireMergeThreshold = 100;
    ExportFixture::TearDown();
  }

  // Builds the model of the tree under the key and answers the items of its root's part.
  std::vector<void*> ItemsOf(KKey root) {
    // The context ends with this call while the model stays in model_, so the returned items
    // remain usable until that model is deleted.
    ExportContext context(&handler_);
    model_ = static_cast<QMXAsmModelFile*>(context.BuildModel(root, nullptr));
    const std::vector<void*> tops = TopOccurrences(model_);
    // An empty answer therefore has two possible causes: there was not exactly one top occurrence,
    // or its part gave no items.
    if (tops.size() != 1) return {};
    return PartItems(tops[0]);
  }

  QMXAsmModelFile* model_ = nullptr;
};

// A tessellation read back: its 3D record (when it is one), wire record, and coordinates.
struct Tess {
  // Copies what the tests compare into vectors of its own, so nothing here points into a record
  // after its release. If a read fails, the fields it would have filled keep their zero or empty
  // defaults, and the tests check for those.
  explicit Tess(const void* item) {
    QMXRiRepresentationItemData data{};
    data.m_size = sizeof data;
    if (QMXRiRepresentationItemGet(item, &data) != QMX_SUCCESS) return;
    entity = data.m_tessellation;
    // A get with a null entity gives back what the previous get put into the record. The
    // tessellation pointer is taken out first, as the record is not to be read after this.
    QMXRiRepresentationItemGet(nullptr, &data);
    if (entity == nullptr) return;
    QMXTess3DData t{};
    t.m_size = sizeof t;
    // The 3D and the wire getter are both tried on the same entity, and the one that succeeds
    // tells which kind it is. A wire leaves is3D false, and a 3D tessellation leaves wires empty.
    if (QMXTess3DGet(entity, &t) == QMX_SUCCESS) {
      is3D = true;
      normals.assign(t.m_normals, t.m_normals + t.m_normalCount);
      indexes.assign(t.m_triangulatedIndexes, t.m_triangulatedIndexes + t.m_triangulatedCount);
      textures.assign(t.m_textures, t.m_textures + t.m_textureCount);
      // Face details are read for a tessellation of exactly one face. With no face, as for
      // markers, or with several, variants and triangles stay 0 and colors stays empty.
      if (t.m_faceCount == 1) {
        variants = t.m_faces[0].m_variants;
        // The first size is the triangle count when it is the sole entry. A face with more size
        // entries reads as 0 triangles, which makes a count check fail instead of comparing a
        // partial number.
        triangles = t.m_faces[0].m_sizeCount == 1 ? t.m_faces[0].m_sizes[0] : 0;
        colors.assign(t.m_faces[0].m_colors, t.m_faces[0].m_colors + t.m_faces[0].m_colorByteCount);
      }
      faceCount = t.m_faceCount;
      QMXTess3DGet(nullptr, &t);
    }
    QMXTess3DWireData w{};
    w.m_size = sizeof w;
    if (QMXTess3DWireGet(entity, &w) == QMX_SUCCESS) {
      wires.assign(w.m_indexes, w.m_indexes + w.m_indexCount);
      QMXTess3DWireGet(nullptr, &w);
    }
    // The coordinates belong to the base record that both kinds share, so they are read whichever
    // of the two getters succeeded.
    QMXTessBaseData b{};
    b.m_size = sizeof b;
    if (QMXTessBaseGet(entity, &b) == QMX_SUCCESS) {
      coordinates.assign(b.m_coordinates, b.m_coordinates + b.m_coordinateCount);
      QMXTessBaseGet(nullptr, &b);
    }
  }
  // Stays null when the item has no tessellation, which is how the tests recognise an empty or a
  // refused shell.
  const void* entity = nullptr;
  bool is3D = false;
  std::vector<double> normals, textures, coordinates;
  std::vector<std::uint32_t> indexes, wires;
  std::vector<std::uint8_t> colors;
  std::uint32_t variants = 0, triangles = 0, faceCount = 0;
};

// A unit square of two triangles, normals up, parameters u = x, v = y.
KKey InsertSquare() {
  const float points[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  // Each face is its corner count followed by its vertices, so two triangles take 8 integers. They
  // share the diagonal from vertex 0 to vertex 2.
  const int faces[] = {3, 0, 1, 2, 3, 0, 2, 3};
  const KKey shell = KC_Insert_Shell(4, points, 8, faces);
  const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  KC_MSet_Vertex_Normals(shell, 0, 4, normals);
  const float parameters[] = {0, 0, 1, 0, 1, 1, 0, 1};
  KC_MSet_Vertex_Parameters(shell, 0, 4, 2, parameters);
  return shell;
}

TEST_F(GeometryExport, ShellGivesTrianglesWithNormalsTexturesAndColours) {
  const KKey root = KC_Open_Segment("/root");
  const KKey shell = InsertSquare();
  const float rgb[] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f};
  // Colours are given per vertex but exported per triangle corner: the 4 colours here become 2
  // triangles x 3 corners x 4 bytes = 24 bytes.
  KC_MSet_Vertex_Colors_By_Value(shell, "face", 0, "rgb", 4, rgb);
  KC_Close_Segment();

  const std::vector<void*> items = ItemsOf(root);
  ASSERT_EQ(items.size(), 1u);
  const Tess t(items[0]);
  ASSERT_TRUE(t.is3D);
  EXPECT_EQ(t.coordinates, (std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
  EXPECT_EQ(t.normals.size(), 12u);
  // Element 11 is the z of the last vertex's normal, as 4 normals of 3 numbers fill places 0 to
  // 11.
  EXPECT_DOUBLE_EQ(t.normals[11], 1.0);
  EXPECT_EQ(t.textures, (std::vector<double>{0, 0, 1, 0, 1, 1, 0, 1}));
  EXPECT_EQ(t.variants, 512u);
  EXPECT_EQ(t.triangles, 2u);
  // normal 3v, texture 2v, point 3v per vertex; the winding agrees with the normals.
  EXPECT_EQ(t.indexes, (std::vector<std::uint32_t>{0, 0, 0, 3, 2, 3, 6, 4, 6, 0, 0, 0, 6, 4, 6, 9, 6, 9}));
  ASSERT_EQ(t.colors.size(), 24u);
  // The first two corners are vertices 0 and 1, red and green, and each colour is followed by an
  // opacity byte of 255.
  EXPECT_EQ(std::vector<std::uint8_t>(t.colors.begin(), t.colors.begin() + 8),
            (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
  // Byte 12 starts the second triangle, whose corners are vertices 0, 2 and 3. Its third corner
  // starts 8 bytes later, so byte 20 is the red of the grey vertex 3.
  EXPECT_EQ(t.colors[12 + 8], 127);  // 0.5 * 255 truncated
}

TEST_F(GeometryExport, ShellWindingAndHiddenFaces) {
  const KKey root = KC_Open_Segment("/root");
  const KKey shell = InsertSquare();
  // Normals against the face order turn every triangle over.
  const float down[] = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
  // Just the vertex normals are reversed, and no face normal is set. The strip cases further down
  // show that triangles turn when the face normal and the vertex normals both oppose them.
  KC_MSet_Vertex_Normals(shell, 0, 4, down);
  const char visibility[] = {1, 0};
  KC_MSet_Face_Visibilities(shell, 0, 2, visibility);
  KC_Close_Segment();

  const std::vector<void*> items = ItemsOf(root);
  ASSERT_EQ(items.size(), 1u);
  const Tess t(items[0]);
  // Normals of the kit's face (from the geometry) still point up, so the order stays; the
  // hidden second face drops its triangle.
  EXPECT_EQ(t.triangles, 1u);
  // Dividing the point offsets 0, 3 and 6 by 3 gives vertices 0, 1 and 2, which is the first face
  // in its inserted order.
  EXPECT_EQ(t.indexes, (std::vector<std::uint32_t>{0, 0, 0, 3, 2, 3, 6, 4, 6}));
  EXPECT_TRUE(t.colors.empty());
}

// The vertex of each emitted triangle corner: every index entry is (normal 3v, point 3v)
// without texture coordinates.
std::vector<std::uint32_t> Corners(const Tess& t) {
  std::vector<std::uint32_t> out;
  // Starts at 1 and steps by 2 to pick the point offset of each pair, so 3, 3 gives vertex 1. A
  // shell with texture coordinates has three entries per corner and can't be read this way, which
  // rules out the shells of InsertSquare.
  for (std::size_t i = 1; i < t.indexes.size(); i += 2) out.push_back(t.indexes[i] / 3);
  return out;
}

TEST_F(GeometryExport, StripWindingParityDegenerateAndFacelessTriangles) {
  // s0 (0,0) s1 (1,0) s2 (0,1) s3 (1,1) s4 (2,0) s5 (2,1), all at z 0.
  const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 0, 0, 2, 1, 0};
  const std::vector<float> up(18, 0), down(18, 0);
  struct Case {
    const char* name;
    // A strip is its vertex count followed by its vertices. The faces list has one entry per
    // triangle, n - 2 for a strip of n vertices, and -1 marks a triangle that belongs to no face.
    std::vector<int> strips, faces;
    std::vector<float> faceNormals, vertexNormals;
    std::vector<std::uint32_t> corners;
  };
  // n normals (0, 0, value).
  auto z = [](float value, int n) {
    std::vector<float> out(3 * static_cast<std::size_t>(n), 0.0f);
    for (std::size_t i = 2; i < out.size(); i += 3) out[i] = value;
    return out;
  };
  // In a strip, the odd triangles run backwards. Strip 0 1 2 3 holds 0 1 2 and 1 2 3, and the
  // second is written 3 2 1 to keep the same winding. Turning the shell reverses both, to 2 1 0
  // and 1 2 3. One decision holds for the whole shell, so degenerate and faceless triangles are
  // turned along with the rest.
  const Case cases[] = {
      {"one strip of four agrees with its normals", {4, 0, 1, 2, 3}, {0, 0}, {}, {}, {0, 1, 2, 3, 2, 1}},
      {"face and vertex normals against the strip turn every triangle", {4, 0, 1, 2, 3}, {0, 0}, z(-1, 1), z(-1, 6),
       {2, 1, 0, 1, 2, 3}},
      {"a face normal alone does not turn them", {4, 0, 1, 2, 3}, {0, 0}, z(-1, 1), z(1, 6), {0, 1, 2, 3, 2, 1}},
      // The first triangle is degenerate; the second, odd one decides and is drawn clockwise.
      {"a degenerate first triangle passes the test on", {5, 0, 0, 1, 2, 3}, {0, 0, 0}, z(1, 1), z(1, 6),
       {1, 0, 0, 0, 1, 2, 3, 2, 1}},
      {"a strip of degenerate triangles keeps the order", {3, 0, 0, 1}, {0}, z(-1, 1), z(-1, 6), {0, 0, 1}},
      // The faceless first strip is passed over; the second strip's normals turn both.
      {"a triangle of no face passes the test to the next strip", {3, 0, 1, 2, 4, 1, 4, 3, 5}, {-1, 0, 0}, z(-1, 1),
       z(-1, 6), {2, 1, 0, 3, 4, 1, 4, 3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case builds its own /root, so the database is emptied first; otherwise the shell of
    // the previous case would still be in the segment.
    vorlan::testing::ResetDatabase();
    const KKey root = KC_Open_Segment("/root");
    const KKey shell = KC_Insert_Shell_By_Tristrips(6, points, static_cast<int>(c.strips.size()), c.strips.data(),
                                                    static_cast<int>(c.faces.size()), c.faces.data());
    // An empty list sets nothing, which leaves the shell with the normals that the kit works out
    // itself. That differs from setting normals that point up.
    if (!c.faceNormals.empty()) KC_MSet_Face_Normals(shell, 0, 1, c.faceNormals.data());
    if (!c.vertexNormals.empty()) KC_MSet_Vertex_Normals(shell, 0, 6, c.vertexNormals.data());
    KC_Close_Segment();
    const std::vector<void*> items = ItemsOf(root);
    ASSERT_EQ(items.size(), 1u);
    const Tess t(items[0]);
    EXPECT_EQ(t.triangles, c.corners.size() / 3);
    EXPECT_EQ(Corners(t), c.corners);
    // Deleted inside the loop because the next ItemsOf replaces the pointer. The null keeps
    // TearDown from deleting the last model a second time.
    QMXAsmModelFileDelete(model_);
    model_ = nullptr;
  }
}

TEST_F(GeometryExport, HiddenFaceDropsEveryTriangleOfItsStrip) {
  const KKey root = KC_Open_Segment("/root");
  const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 0, 0, 2, 1, 0};
  // Two quads and a triangle, 5 + 5 + 4 = 14 integers. A quad counts as two triangles, so hiding
  // the second face has to remove both of its triangles.
  const int faces[] = {4, 0, 1, 3, 2, 4, 1, 4, 5, 3, 3, 4, 5, 3};
  const KKey shell = KC_Insert_Shell(6, points, 14, faces);
  const char visibility[] = {1, 0};  // the third face has no explicit visibility
  KC_MSet_Face_Visibilities(shell, 0, 2, visibility);
  KC_Close_Segment();
  const std::vector<void*> items = ItemsOf(root);
  ASSERT_EQ(items.size(), 1u);
  const Tess t(items[0]);
  EXPECT_EQ(t.triangles, 3u) << "two of the first quad, none of the hidden one, one of the triangle";
  // The quad 0 1 3 2 comes out as the strip 0 1 2 3, hence the corners 0 1 2 and 3 2 1. The last
  // three corners are the triangle face, which counts as visible.
  EXPECT_EQ(Corners(t), (std::vector<std::uint32_t>{0, 1, 2, 3, 2, 1, 4, 5, 3}));
}

TEST_F(GeometryExport, ColourMapIndicesBlendNeighbouringEntries) {
  const KKey root = KC_Open_Segment("/root");
  const float map[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  KC_Set_Color_Map_By_Value("rgb", 3, map);
  const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const int faces[] = {3, 0, 1, 2};
  const KKey shell = KC_Insert_Shell(3, points, 4, faces);
  // The whole part of an index picks an entry and the fraction blends towards the next. 1.5 lies
  // halfway between green and blue, and 0.5 * 255 is cut to 127, giving 0, 127, 127.
  const float indices[] = {0, 1.5f, 2.5f};  // the last blends the end of the map with entry 0
  KC_MSet_Vertex_Colors_By_FIndex(shell, "faces", 0, 3, indices);
  KC_Close_Segment();
  const std::vector<void*> items = ItemsOf(root);
  ASSERT_EQ(items.size(), 1u);
  const Tess t(items[0]);
  EXPECT_EQ(t.colors, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 127, 127, 255, 127, 0, 127, 255}));
}

TEST_F(GeometryExport, ShellReferencesCarryTheirMatrixIntoThePoints) {
  const KKey temp = KC_Open_Segment("/temp");  // a user's own segment of that name
  KC_Open_Segment("kept");
  KC_Close_Segment();
  KC_Close_Segment();
  const KKey library = KC_Open_Segment("/library");
  const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const int faces[] = {3, 0, 1, 2};
  const KKey shell = KC_Insert_Shell(3, points, 4, faces);
  const KKey marker = KC_Insert_Marker(0, 0, 0);
  KC_Close_Segment();
  // Both trees are dumped before the export so that a change made while resolving the references
  // would show up in the comparison at the end.
  const std::string libraryBefore = vorlan::testing::DumpTree(library);
  const std::string tempBefore = vorlan::testing::DumpTree(temp);

  const KKey root = KC_Open_Segment("/root");
  const KKey moved = KC_Reference_Geometry_By_Key(shell);
  // Opening the reference puts the matrix on the reference itself and not on the shared shell,
  // which the next reference shows at its original place.
  KC_Open_Geometry(moved);
  // The translation stands in the last row: the matrix doubles the point and then adds 4 to z, so
  // (1, 0, 0) becomes (2, 0, 4).
  const float matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 4, 1};
  KC_Set_Modelling_Matrix(matrix);
  KC_Close_Geometry();
  KC_Reference_Geometry_By_Key(shell);   // no matrix: the shell where it is
  KC_Reference_Geometry_By_Key(marker);  // not a shell: nothing
  KC_Close_Segment();
  // A segment beside /root and not below it, so that the first export does not take it in.
  const KKey linesOnly = KC_Open_Segment("/lines only");
  KC_Set_Visibility("faces = off");
  KC_Reference_Geometry_By_Key(shell);
  KC_Close_Segment();

  const std::vector<void*> items = ItemsOf(root);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(Tess(items[0]).coordinates, (std::vector<double>{0, 0, 4, 2, 0, 4, 0, 2, 4}));
  EXPECT_EQ(Tess(items[1]).coordinates, (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(Tess(items[0]).triangles, 1u);
  QMXAsmModelFileDelete(model_);
  model_ = nullptr;
  EXPECT_TRUE(ItemsOf(linesOnly).empty()) << "a reference is a surface, which lines-only segments leave out";

  EXPECT_EQ(vorlan::testing::DumpTree(library), libraryBefore) << "the referenced shell stays as it was";
  EXPECT_EQ(vorlan::testing::DumpTree(temp), tempBefore) << "the user's /temp is not the export's";
  KC_Open_Segment("/");
  int segments = 0;
  KC_Begin_Contents_Search(".", "segments");
  KC_Show_Contents_Count(&segments);
  KC_End_Contents_Search();
  KC_Close_Segment();
  // The four are /temp, /library, /root and /lines only. The search covers the direct children of
  // the top segment, so kept, which lies below /temp, is not counted.
  EXPECT_EQ(segments, 4) << "no scratch segment is left behind";
}

TEST_F(GeometryExport, PolylinesMergeFromTheThreshold) {
  struct Case {
    std::int64_t threshold;
    int lines;
    std::size_t items;
    bool merged;
  };
  // Merging starts when the number of lines reaches the threshold: 99 of 100 stay separate and 100
  // become one item. A threshold of 0 gives a wire item even without lines, and -1 turns merging
  // off.
  const Case cases[] = {{100, 99, 99, false}, {100, 100, 1, true}, {3, 2, 2, false}, {2, 2, 1, true},
                        {0, 0, 1, true},      {-1, 3, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("threshold " + std::to_string(c.threshold) + ", lines " + std::to_string(c.lines));
    vorlan::testing::ResetDatabase();
    const KKey root = KC_Open_Segment("/root");
    for (int i = 0; i < c.lines; ++i) {
      const float points[] = {0, 0, static_cast<float>(i), 1, 0, static_cast<float>(i), 1, 1, static_cast<float>(i)};
      // Three-point polylines alternate with two-point lines, so that the merged index list has to
      // deal with wires of different lengths.
      if (i % 2 == 0) KC_Insert_Polyline(3, points);
      else KC_Insert_Line(0, 0, i, 2, 0, i);
    }
    if (c.lines == 0) KC_Insert_Marker(0, 0, 0);  // something to make a part of
    KC_Close_Segment();
    WireMergeThreshold = c.threshold;
    const std::vector<void*> items = ItemsOf(root);
    // The marker that stands in for missing lines adds an item of its own. It comes before the
    // wire, so the wire is read from the back of the list.
    const std::size_t expected = c.items + (c.lines == 0 ? 1 : 0);
    ASSERT_EQ(items.size(), expected);
    const Tess wire(items.back());
    if (c.merged) {
      // One wire per geometry: [3, s, s+3, s+6] for a polyline, [2, s, s+3] for a line.
      std::vector<std::uint32_t> expectedWires;
      std::uint32_t s = 0;
      // For two geometries the list is 3, 0, 3, 6, 2, 9, 12. The offsets count single numbers and
      // not points, so s grows by 9 for a polyline and by 6 for a line and ends as the coordinate
      // count, 15.
      for (int i = 0; i < c.lines; ++i) {
        const std::uint32_t n = i % 2 == 0 ? 3 : 2;
        expectedWires.push_back(n);
        for (std::uint32_t k = 0; k < n; ++k) expectedWires.push_back(s + 3 * k);
        s += 3 * n;
      }
      EXPECT_EQ(wire.wires, expectedWires);
      EXPECT_EQ(wire.coordinates.size(), s);
    } else if (c.lines > 0) {
      EXPECT_TRUE(wire.wires.empty());
      // The last item comes from the last geometry. With an even number of lines that is a
      // two-point line with 6 coordinates, otherwise a polyline with 9.
      EXPECT_EQ(wire.coordinates.size(), c.lines % 2 == 0 ? 6u : 9u);
    }
    QMXAsmModelFileDelete(model_);
    model_ = nullptr;
  }
}

TEST_F(GeometryExport, WiresFollowLineVisibility) {
  const KKey root = KC_Open_Segment("/root");
  InsertSquare();
  KC_Insert_Line(0, 0, 0, 1, 1, 1);
  // Visibility belongs to the segment, so it also covers the line that was inserted before it was
  // set. The square stays because faces are not switched off.
  KC_Set_Visibility("lines = off");
  KC_Close_Segment();
  const std::vector<void*> items = ItemsOf(root);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(Tess(items[0]).is3D);
}

TEST_F(GeometryExport, MarkersBecomeAPointSetOrAPointTessellation) {
  // A symbol longer than any buffer is drawn as the default symbol, which is no point.
  const std::string longSymbol(600, 'x');
  for (const char* symbol : {".", "x", longSymbol.c_str()}) {
    SCOPED_TRACE(std::string(symbol).substr(0, 8));
    vorlan::testing::ResetDatabase();
    const KKey root = KC_Open_Segment("/root");
    KC_Set_Marker_Symbol(symbol);
    KC_Insert_Marker(1, 2, 3);
    KC_Insert_Marker(4, 5, 6);
    KC_Insert_Line(0, 0, 0, 1, 0, 0);
    KC_Close_Segment();
    const std::vector<void*> items = ItemsOf(root);
    ASSERT_EQ(items.size(), 2u);  // the marker item comes first
    if (std::string(symbol) == ".") {
      QMXRiPointSetData set{};
      set.m_size = sizeof set;
      ASSERT_EQ(QMXRiPointSetGet(items[0], &set), QMX_SUCCESS);
      ASSERT_EQ(set.m_pointCount, 2u);
      EXPECT_DOUBLE_EQ(set.m_points[1].m_x, 4.0);
      EXPECT_DOUBLE_EQ(set.m_points[1].m_z, 6.0);
      QMXRiPointSetGet(nullptr, &set);
    } else {
      const Tess t(items[0]);
      ASSERT_TRUE(t.is3D);
      EXPECT_EQ(t.coordinates, (std::vector<double>{1, 2, 3, 4, 5, 6}));
      // One zero normal serves the whole tessellation, which has points but no faces.
      EXPECT_EQ(t.normals, (std::vector<double>{0, 0, 0}));
      EXPECT_EQ(t.faceCount, 0u);
    }
    QMXAsmModelFileDelete(model_);
    model_ = nullptr;
  }
}

TEST_F(GeometryExport, EmptyShellGivesAnItemWithoutTessellation) {
  const KKey root = KC_Open_Segment("/root");
  KC_Insert_Shell(0, nullptr, 0, nullptr);
  KC_Close_Segment();
  const std::vector<void*> items = ItemsOf(root);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(Tess(items[0]).entity, nullptr);
}

TEST_F(GeometryExport, RefusedTessellationIsReportedAndSkipped) {
  const KKey root = KC_Open_Segment("/root");
  InsertSquare();
  KC_Close_Segment();
  // Set before the model is built, so that the creation of the shell's tessellation fails. The
  // item is still expected in the part, just without a tessellation.
  QMXStandInFailFunction("QMXTess3DCreate", QMX_ERROR);
  const std::vector<void*> items = ItemsOf(root);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(Tess(items[0]).entity, nullptr);
  bool reported = false;
  for (const KIOEvent& event : OutputEvents())
    reported |= event.text == "Failed to generate tessellation for shell. Skipping this entity.\n";
  EXPECT_TRUE(reported);
}

// The shell lines of a dump (its vertices and faces), in order.
std::string ShellLines(const std::string& dump) {
  std::istringstream in(dump);
  std::string line, out;
  bool inShell = false;
  std::size_t shellIndent = 0;
  while (std::getline(in, line)) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    // Tested before the end of a block, so that a shell directly after another one starts a new
    // block instead of merely closing the first.
    if (line.compare(indent, 6, "shell ") == 0) {
      inShell = true;
      shellIndent = indent;
    } else if (inShell && indent <= shellIndent) {
      inShell = false;
    }
    // The shell's own indentation is removed, so shells at different depths of two trees compare
    // equal. Lines inside a block are indented further than the shell, so the cut takes nothing
    // but spaces.
    if (inShell) out += line.substr(shellIndent) + "\n";
  }
  return out;
}

TEST_F(GeometryExport, StlShellSurvivesExportAndImport) {
  const std::string sample = std::string(KQ_SAMPLES_DIR) + "/bracket.stl";
  // Opened and closed at once: this creates the segment and gives the key under which the file is
  // imported.
  const KKey first = KC_Open_Segment("/first");
  KC_Close_Segment();
  ASSERT_EQ(static_cast<KInputHandler&>(handler_).FileInputByKey(sample.c_str(), first, nullptr),
            KFileIOResult::Success);
  const std::string before = ShellLines(vorlan::testing::DumpTree(first));
  // Without this check, two imports that found no shell would compare equal and the test would
  // pass on nothing.
  ASSERT_FALSE(before.empty());

  const std::string prc = TempFile("bracket.prc");
  ASSERT_EQ(Export(prc, first, nullptr), KFileIOResult::Success);
  const KKey second = KC_Open_Segment("/second");
  KC_Close_Segment();
  ASSERT_EQ(static_cast<KInputHandler&>(handler_).FileInputByKey(prc.c_str(), second, nullptr),
            KFileIOResult::Success);
  // The whole trees may differ after passing through the other format, so just the vertices and
  // faces of the shells are compared.
  EXPECT_EQ(ShellLines(vorlan::testing::DumpTree(second)), before);
}

}  // namespace
}  // namespace kqtest
