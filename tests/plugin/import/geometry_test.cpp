// Representation items, their tessellations and transformations, on an importer run directly
// with a segment open, and whole imports against golden trees.
#include <cstring>
#include <fstream>
#include <regex>

#include "ImportFixture.h"
#include "KFolvoQuarixImporter.h"
#include "ShellTessellation.h"

namespace {

using kqtest::ImportFixture;

// Adds the points to a tessellation that already exists and returns the same handle, so calls can
// be nested. The count is in doubles, not points: two points make 6. The vector ends with this
// call, so the library has to take the values during it.
QMXTessBase* WithCoordinates(void* tessellation, std::vector<double> coordinates) {
  QMXTessBaseData base{};
  base.m_size = sizeof base;
  base.m_coordinateCount = static_cast<uint32_t>(coordinates.size());
  base.m_coordinates = coordinates.data();
  EXPECT_EQ(QMXTessBaseSet(tessellation, &base), QMX_SUCCESS);
  return tessellation;
}

// A face over the shared stream: its first position, its sizes and its wires.
struct FaceRecipe {
  // Counted in stream entries, not triangles. A triangle takes 6 entries, a normal and a point for
  // each corner, so a face that follows two triangles starts at 12.
  uint32_t start = 0;
  // For plain triangles this is one number, the triangle count. For strips it is the number of
  // strips followed by the points of each, so {1, 4} is one strip of four points.
  std::vector<uint32_t> sizes;
  uint32_t wireStart = 0;
  // One entry for each wire, holding its number of indexes and possibly flag bits such as
  // QMX_WIRE_FLAG_A.
  std::vector<uint32_t> wires;
  uint16_t variants = QMX_FACE_TRIANGLE;
};

// The stream alternates between a normal and a point. Both are offsets into arrays of doubles and
// therefore multiples of 3: point 5 is written as 15. Nothing is checked here, which lets the
// tests build broken tessellations on purpose.
QMXTessBase* Tessellation(const std::vector<double>& points, const std::vector<double>& normals,
                          const std::vector<uint32_t>& stream, const std::vector<uint32_t>& wireIndexes,
                          std::vector<FaceRecipe> faces) {
  std::vector<QMXTessFaceData> records;
  // By reference, because the records keep pointers into the vectors of each recipe. With a copy
  // for each round those pointers would dangle by the time the tessellation is created.
  for (FaceRecipe& f : faces) {
    QMXTessFaceData face{};
    face.m_size = sizeof face;
    face.m_variants = f.variants;
    face.m_triangulatedStart = f.start;
    face.m_sizeCount = static_cast<uint32_t>(f.sizes.size());
    face.m_sizes = f.sizes.data();
    face.m_wireStart = f.wireStart;
    face.m_wireCount = static_cast<uint32_t>(f.wires.size());
    face.m_wireSizes = f.wires.data();
    records.push_back(face);
  }
  QMXTess3DData data{};
  data.m_size = sizeof data;
  data.m_normalCount = static_cast<uint32_t>(normals.size());
  data.m_normals = const_cast<double*>(normals.data());
  data.m_triangulatedCount = static_cast<uint32_t>(stream.size());
  data.m_triangulatedIndexes = const_cast<uint32_t*>(stream.data());
  data.m_wireIndexCount = static_cast<uint32_t>(wireIndexes.size());
  data.m_wireIndexes = const_cast<uint32_t*>(wireIndexes.data());
  data.m_faceCount = static_cast<uint32_t>(records.size());
  data.m_faces = records.data();
  QMXTess3D* made = nullptr;
  EXPECT_EQ(QMXTess3DCreate(&data, &made), QMX_SUCCESS);
  // The points belong to the base data that all tessellations share, so they are set in a second
  // step on the finished entity.
  return WithCoordinates(made, points);
}

// Two faces of a unit cube corner: the bottom (two triangles, one wire) and the front (a strip).
QMXTessBase* TwoFaceTessellation() {
  // The bottom uses normal 0 and the points 0, 1, 2 and 0, 2, 3, which fills 12 entries. The front
  // starts at 12 with normal 3 and strips through points 0, 1, 4 and 5. Each wire has five indexes
  // and repeats its first point at the end; the second wire starts at index 5.
  return Tessellation({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1}, {0, 0, -1, 0, -1, 0},
                      {0, 0, 0, 3, 0, 6, 0, 0, 0, 6, 0, 9, 3, 0, 3, 3, 3, 12, 3, 15},
                      {0, 3, 6, 9, 0, 0, 3, 15, 12, 0},
                      {{0, {2}, 0, {5}}, {12, {1, 4}, 5, {5 | QMX_WIRE_FLAG_A}, QMX_FACE_STRIPE}});
}

// Creates any kind of item from its own record and then sets the part common to all items. The
// record comes by value, so a temporary will do and its size field is filled in here. A null
// tessellation or coordinate system leaves the item without one.
template <class Create, class Record>
void* Item(Create create, Record record, QMXTessBase* tessellation = nullptr, void* csys = nullptr) {
  record.m_size = sizeof record;
  void* item = nullptr;
  EXPECT_EQ(create(&record, &item), QMX_SUCCESS);
  QMXRiRepresentationItemData data{};
  data.m_size = sizeof data;
  data.m_tessellation = tessellation;
  data.m_coordinateSystem = csys;
  EXPECT_EQ(QMXRiRepresentationItemSet(item, &data), QMX_SUCCESS);
  return item;
}

void* Body(QMXTessBase* tessellation) { return Item(QMXRiPolyBrepModelCreate, QMXRiPolyBrepModelData{}, tessellation); }

void Hide(void* entity) {
  QMXGraphicsData graphics{};
  graphics.m_size = sizeof graphics;
  graphics.m_layerIndex = graphics.m_styleIndex = 0xFFFF;
  // With no behaviour bit set, the importer takes the entity as hidden.
  graphics.m_behaviour = 0;
  QMXGraphics* made = nullptr;
  // A failing ASSERT leaves only this helper, not the test that called it, and it requires the
  // helper to return void.
  ASSERT_EQ(QMXGraphicsCreate(&graphics, &made), QMX_SUCCESS);
  QMXRootBaseWithGraphicsData link{};
  link.m_size = sizeof link;
  link.m_graphics = made;
  ASSERT_EQ(QMXRootBaseWithGraphicsSet(entity, &link), QMX_SUCCESS);
}

// The parameter is a reference to an array of 16, so sizeof gives all 128 bytes. With a plain
// pointer parameter the copy below would take only the size of a pointer.
void* GeneralTransformation(const double (&matrix)[16]) {
  QMXMiscGeneralTransformationData data{};
  data.m_size = sizeof data;
  std::memcpy(data.m_matrix, matrix, sizeof matrix);
  QMXMiscGeneralTransformation* made = nullptr;
  EXPECT_EQ(QMXMiscGeneralTransformationCreate(&data, &made), QMX_SUCCESS);
  return made;
}

// Typed default names carry a process-wide number that depends on the tests run before.
std::string WithoutNameNumbers(const std::string& tree) {
  // The group keeps the opening quote, the word and the blank, so "Body 17 becomes "Body # and
  // numbers elsewhere in the tree stay as they are.
  static const std::regex number("(\"(Body|Curve|Set|Point|CSYS|Axis|Plane|node) )[0-9]+");
  return std::regex_replace(tree, number, "$1#");
}

class GeometryTest : public ImportFixture {
 protected:
  // Compares the target's tree with a golden file; KQ_WRITE_GOLDEN names a folder to write to.
  void ExpectGolden(const std::string& name) {
    const std::string tree = WithoutNameNumbers(Tree());
    // Only the tree has its numbers replaced, so the golden file must already contain the # forms,
    // as the files written below do. The comparison comes first, so a run that writes a new file
    // still fails if the old one differs.
    EXPECT_EQ(tree, kqtest::Golden(name));
    if (const char* out = std::getenv("KQ_WRITE_GOLDEN")) std::ofstream(std::string(out) + "/" + name) << tree;
  }
  // Imports one item into a fresh segment below the target; answers that segment's dump.
  std::string ImportItem(const void* item, KFolvoQuarixImporter& importer) {
    KC_Open_Segment_By_Key(target_);
    // A new unnamed segment for each call keeps the items of one test apart. It stays open during
    // the import, because the importer writes into the open segment.
    const KKey part = KC_Open_Segment("");
    // An item inherits attributes from its parents. This empty set stands for having none, and it
    // must be deleted again after the import.
    QMXMiscCascadedAttributes* root = nullptr;
    EXPECT_EQ(QMXMiscCascadedAttributesCreate(&root), QMX_SUCCESS);
    importer.ImportRepresentationItem(item, root);
    QMXMiscCascadedAttributesDelete(root);
    KC_Close_Segment();
    KC_Close_Segment();
    return Tree(part);
  }
  // For tests that look only at the tree. Those that set members of the importer or read its
  // failure counters pass their own.
  std::string ImportItem(const void* item) {
    KFolvoQuarixImporter importer(nullptr);
    return ImportItem(item, importer);
  }
  // Upper and lower case differ, so "shell " and "Shell " are counted separately, and the tests
  // use both.
  static size_t Count(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  }
};

// By default a hidden item leaves nothing in the tree. With m_importHidden it arrives complete,
// one shell for each of its two faces, but with its geometry switched off and a mark that tells
// why.
TEST_F(GeometryTest, HiddenItemsOnlyWithImportHidden) {
  for (bool importHidden : {false, true}) {
    void* item = Body(TwoFaceTessellation());
    Hide(item);
    KFolvoQuarixImporter importer(nullptr);
    importer.m_importHidden = importHidden;
    const std::string tree = ImportItem(item, importer);
    EXPECT_EQ(Count(tree, "Representation Item"), importHidden ? 1u : 0u) << tree;
    if (importHidden) {
      EXPECT_NE(tree.find("visibility \"geometry\" = \"off\""), std::string::npos) << tree;
      EXPECT_NE(tree.find("\"prc_hidden\" = \"true\""), std::string::npos) << tree;
      EXPECT_EQ(Count(tree, "shell "), 2u) << tree;
    }
  }
}

TEST_F(GeometryTest, TessellationIsComputedForBodiesAndCurvesOnly) {
  const double low[3] = {0, 0, 0}, high[3] = {1, 2, 3};
  void* box = nullptr;
  ASSERT_EQ(QMXStandInCreateBoxBody(low, high, &box), QMX_SUCCESS);
  // The box body and the curve bring no tessellation, so the library is asked once for each; the
  // box gives one shell for each of its 6 faces. A poly-brep or point set without one is left as
  // it is, since there is no exact geometry to compute from.
  struct Case {
    void* item;
    uint32_t computed;
    size_t shells;
  } cases[] = {
      {box, 1, 6},
      {Item(QMXRiCurveCreate, QMXRiCurveData{}), 1, 0},
      {Item(QMXRiPolyBrepModelCreate, QMXRiPolyBrepModelData{}), 0, 0},
      {Item(QMXRiPointSetCreate, QMXRiPointSetData{}), 0, 0},
  };
  for (const Case& c : cases) {
    // The call counter runs on through the whole test, so each row is measured as a difference.
    const uint32_t before = QMXStandInCallCount("QMXRiRepresentationItemComputeTessellation");
    const std::string tree = ImportItem(c.item);
    EXPECT_EQ(QMXStandInCallCount("QMXRiRepresentationItemComputeTessellation") - before, c.computed) << tree;
    EXPECT_EQ(Count(tree, "shell "), c.shells) << tree;
  }
}

TEST_F(GeometryTest, WireHeadersCloseAndContinuePolylines) {
  std::vector<uint32_t> indexes = {
      3 | QMX_WIRE_CLOSED, 0, 3, 6,      // closed triangle: four points
      2, 0, 9,                           // open wire
      1 | QMX_WIRE_CONTINUES, 3,         // continues the open wire
      2, 6, 9};                          // last wire, open, nothing after it
  QMXTess3DWireData wire{};
  wire.m_size = sizeof wire;
  wire.m_indexCount = static_cast<uint32_t>(indexes.size());
  wire.m_indexes = indexes.data();
  QMXTess3DWire* tessellation = nullptr;
  ASSERT_EQ(QMXTess3DWireCreate(&wire, &tessellation), QMX_SUCCESS);
  WithCoordinates(tessellation, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
  const std::string tree = ImportItem(Item(QMXRiPolyWireCreate, QMXRiPolyWireData{}, tessellation));
  // The closed flag repeats the first point at the end, which turns three indexes into four
  // points.
  EXPECT_NE(tree.find("polyline (double) (0.0000 0.0000 0.0000) (1.0000 0.0000 0.0000) (1.0000 1.0000 0.0000) (0.0000 0.0000 0.0000)\n"), std::string::npos) << tree;
  // The open wire has points 0 and 3, and the continuing header adds point 1 to the same line.
  // Four headers therefore give three polylines, as the count below confirms.
  EXPECT_NE(tree.find("polyline (double) (0.0000 0.0000 0.0000) (0.0000 1.0000 0.0000) (1.0000 0.0000 0.0000)\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("polyline (double) (1.0000 1.0000 0.0000) (0.0000 1.0000 0.0000)\n"), std::string::npos) << tree;
  EXPECT_EQ(Count(tree, "polyline"), 3u);

  // An index past the coordinates draws nothing of that tessellation.
  indexes[2] = 300;
  // The record still points at the changed vector, so the same record now describes the broken
  // wires. There are 12 coordinates and the index is 300.
  ASSERT_EQ(QMXTess3DWireCreate(&wire, &tessellation), QMX_SUCCESS);
  WithCoordinates(tessellation, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
  KFolvoQuarixImporter importer(nullptr);
  // The later wires are sound but are not drawn either: the whole tessellation is given up and
  // counted as one failure.
  EXPECT_EQ(Count(ImportItem(Item(QMXRiPolyWireCreate, QMXRiPolyWireData{}, tessellation), importer), "polyline"), 0u);
  EXPECT_EQ(importer.m_failedWires, 1u);
}

// Mode 2 decides by the size of the numbers: 10, 20, 30 stay in single precision, 3.0e7 needs
// double, as a float no longer holds every whole number above 16777216. Mode 3 stays single even
// for the large matrix and mode 1 uses double even for the small one.
TEST_F(GeometryTest, PrecisionModeDecidesTheMatrixPrecision) {
  const double small[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  const double large[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3.0e7, 0, 0, 1};
  struct Case {
    int mode;
    const double (*matrix)[16];
    bool doublePrecision;
  } cases[] = {{2, &small, false}, {2, &large, true}, {3, &large, false}, {1, &small, true}};
  for (const Case& c : cases) {
    QMXRiCoordinateSystemData csys{};
    csys.m_size = sizeof csys;
    csys.m_transformation = GeneralTransformation(*c.matrix);
    QMXRiCoordinateSystem* system = nullptr;
    ASSERT_EQ(QMXRiCoordinateSystemCreate(&csys, &system), QMX_SUCCESS);
    KFolvoQuarixImporter importer(nullptr);
    importer.m_precisionMode = c.mode;
    const std::string tree = ImportItem(Item(QMXRiPolyBrepModelCreate, QMXRiPolyBrepModelData{}, TwoFaceTessellation(), system), importer);
    // The flag on the importer and the matrix in the tree have to agree; either could be wrong
    // alone.
    EXPECT_EQ(importer.m_usedDoublePrecision, c.doublePrecision) << c.mode;
    EXPECT_EQ(tree.find("modelling matrix (double)") != std::string::npos, c.doublePrecision) << tree;
  }
}

TEST_F(GeometryTest, CartesianMirrorGivesALeftHandedFrame) {
  for (uint8_t behaviour : {uint8_t(0), uint8_t(QMX_TRANSFORMATION_MIRROR)}) {
    QMXMiscCartesianTransformationData data{};
    data.m_size = sizeof data;
    // Each nested vector is a library record of its own and needs its own size, besides that of
    // the outer record.
    for (QMXVector3dData* v : {&data.m_origin, &data.m_xAxis, &data.m_yAxis, &data.m_scale}) v->m_size = sizeof *v;
    data.m_xAxis.m_x = 1;
    data.m_yAxis.m_y = 1;
    data.m_scale.m_x = data.m_scale.m_y = data.m_scale.m_z = 1;
    data.m_origin.m_x = 5;
    data.m_behaviour = behaviour;
    QMXMiscCartesianTransformation* made = nullptr;
    ASSERT_EQ(QMXMiscCartesianTransformationCreate(&data, &made), QMX_SUCCESS);
    KC_Open_Segment_By_Key(target_);
    // Removes the matrix left by the round before, so that the values read below can only come
    // from this transformation.
    KC_UnSet_Modelling_Matrix();
    KFolvoQuarixImporter importer(nullptr);
    importer.ApplyTransformation(made);
    float matrix[16];
    KC_Show_Modelling_Matrix(matrix);
    KC_Close_Segment();
    // The X and Y axes are the unit axes, so their cross product gives a Z axis of +1 in element
    // 10. The mirror flag turns it to -1, while the origin in element 12 stays at 5.
    EXPECT_EQ(matrix[10], behaviour ? -1.0f : 1.0f);
    EXPECT_EQ(matrix[12], 5.0f);
  }
  // A transformation that cannot be read sets no matrix.
  KC_Open_Segment_By_Key(target_);
  KC_UnSet_Modelling_Matrix();
  KFolvoQuarixImporter importer(nullptr);
  // The address of a plain int is not an entity, so the library cannot tell its kind. The importer
  // must count one failure and leave the matrix unset.
  int bogus = 0;
  importer.ApplyTransformation(&bogus);
  KC_Close_Segment();
  EXPECT_EQ(importer.m_failedTransformations, 1u);
  EXPECT_EQ(Tree().find("modelling matrix"), std::string::npos);
}

TEST_F(GeometryTest, HostileTessellationFailsItsFacesOnly) {
  // Face 0 is sound; face 1 indexes past the points, face 2 past the stream, face 3 past the
  // wire indexes, face 4 asks for more triangles than there are.
  QMXTessBase* tessellation = Tessellation(
      {0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 0, 1}, {0, 0, 0, 3, 0, 6, 0, 0, 0, 3, 0, 900}, {0, 3, 6},
      {{0, {1}, 0, {3}}, {6, {1}}, {4000000000u, {1}}, {0, {1}, 2, {0x3FFF}}, {0, {50}}});
  KFolvoQuarixImporter importer(nullptr);
  const std::string tree = ImportItem(Body(tessellation), importer);
  EXPECT_EQ(Count(tree, "Shell "), 1u) << tree;
  // There are 9 coordinates, 12 stream entries and 3 wire indexes. Face 1 reads index 900, face 2
  // starts at 4000000000, face 3 wants 16383 wire indexes and face 4 needs 300 entries for its 50
  // triangles. Face 3 has a good triangle, yet its bad wire fails the face as a whole.
  EXPECT_EQ(importer.m_failedFaces, 4u);
}

// A large face fails on a bad index far into it as a small one does, and the face after it is
// imported whole.
TEST_F(GeometryTest, LargeFaceWithABadIndexFarIntoItFailsAlone) {
  const uint32_t triangles = 33768;
  std::vector<double> points;
  // The points zigzag between y 0 and y 1, so any three in a row form a real triangle.
  for (uint32_t p = 0; p < triangles + 2; ++p) points.insert(points.end(), {double(p), double(p % 2), 0});
  std::vector<uint32_t> stream;
  // Writes the same triangles twice, one copy for each face, so that damage to the second copy
  // cannot reach the first.
  for (int run = 0; run < 2; ++run)
    for (uint32_t t = 0; t < triangles; ++t)
      for (uint32_t k = 0; k < 3; ++k) stream.insert(stream.end(), {0, 3 * (t + k)});
  // Going back five triangles of 6 entries and one entry on gives the first point of the fifth
  // triangle from the end. Its new value is 3 times the number of points, exactly one past the
  // last coordinate.
  stream[stream.size() - 6 * 5 + 1] = 3 * (triangles + 2);  // a point past the points, near the end
  const uint32_t bad = 6 * triangles;
  // The damaged copy is the first face, so the sound one is imported after the failure.
  QMXTessBase* tessellation = Tessellation(points, {0, 0, 1}, stream, {}, {{bad, {triangles}}, {0, {triangles}}});
  KFolvoQuarixImporter importer(nullptr);
  const std::string tree = ImportItem(Body(tessellation), importer);
  EXPECT_EQ(importer.m_failedFaces, 1u);
  EXPECT_EQ(Count(tree, "Shell "), 1u);
  // Neighbouring triangles share their points: 101304 corners have to come down to 33770 points in
  // the shell.
  EXPECT_NE(tree.find("shell " + std::to_string(triangles + 2) + " points"), std::string::npos);
}

TEST_F(GeometryTest, PointsOnlyTessellationAndMarkers) {
  // Without a stream or faces there is nothing to build a surface from, so the points are kept as
  // a shell with no faces.
  QMXTessBase* points = Tessellation({1, 2, 3, 4, 5, 6}, {}, {}, {}, {});
  std::string tree = ImportItem(Body(points));
  EXPECT_NE(tree.find("shell 2 points 0 faces"), std::string::npos) << tree;

  std::vector<QMXVector3dData> markers = {{32, {}, 1, 2, 3}, {32, {}, 4, 5, 6}};
  QMXRiPointSetData set{};
  set.m_pointCount = 2;
  set.m_points = markers.data();
  tree = ImportItem(Item(QMXRiPointSetCreate, set));
  EXPECT_NE(tree.find("marker 1.0000 2.0000 3.0000\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("marker 4.0000 5.0000 6.0000\n"), std::string::npos) << tree;
}

// One part holding a set of the two-face body and a curve, imported through the plug-in.
TEST_F(GeometryTest, MultiFaceBodyMatchesGoldenTree) {
  void* body = Body(TwoFaceTessellation());
  QMXRiRepresentationItem* members[] = {body};
  QMXRiSetData setData{};
  setData.m_itemCount = 1;
  setData.m_items = members;
  void* set = Item(QMXRiSetCreate, setData);
  KInputHandlerOptions options;
  // Runs a whole import instead of ImportItem, so the golden tree also fixes the segments that the
  // import puts around the item.
  ASSERT_EQ(ImportModelFile(MakeModelFileOfItem(set), options), KFileIOResult::Success);
  ExpectGolden("geometry_body.txt");
}

TEST_F(GeometryTest, StlMatchesGoldenTree) {
  KInputHandlerOptions options;
  ASSERT_EQ(RunImport(kqtest::SamplePath("bracket.stl"), &options), KFileIOResult::Success);
  // Asked separately, so that a golden text without any shell cannot make the test pass.
  EXPECT_NE(Tree().find("shell "), std::string::npos);
  ExpectGolden("geometry_stl.txt");
}

// A normal of length 0 gives no direction, so a shell with nothing else goes without normals. The
// second row has length 2: a normal need not be of unit length to count.
TEST_F(GeometryTest, AllZeroNormalsGiveAShellWithoutNormals) {
  const std::vector<double> points = {0, 0, 0, 1, 0, 0, 1, 1, 0};
  const std::vector<uint32_t> stream = {0, 0, 0, 3, 0, 6};
  struct {
    std::vector<double> normals;
    bool expected;
  } cases[] = {{{0, 0, 0}, false}, {{0, 0, 2}, true}};
  for (const auto& c : cases) {
    const std::string tree = ImportItem(Body(Tessellation(points, c.normals, stream, {}, {{0, {1}, 0, {}}})));
    // Shows first that the dump lists vertices at all. Otherwise a missing " normal " would prove
    // nothing in the row that expects none.
    ASSERT_NE(tree.find("vertex "), std::string::npos) << tree;
    EXPECT_EQ(tree.find(" normal ") != std::string::npos, c.expected) << tree;
  }
}

TEST_F(GeometryTest, FaceShellsMergeOnlyWithConnectFacesOff) {
  for (bool connect : {false, true}) {
    // Drops the calls of the previous round and of earlier tests, as the log is searched from its
    // start.
    vorlan::testing::ClearCallLog();
    KFolvoQuarixImporter importer(nullptr);
    importer.m_connectFaces = connect;
    ImportItem(Body(TwoFaceTessellation()), importer);
    size_t merges = 0;
    // The merge is looked for in the calls and not in the tree, so the test depends on what the
    // importer requests and not on what the kit makes of it.
    for (const auto& call : vorlan::testing::CallLog())
      if (call.function == "KC_Optimize_Segment_Tree" && call.text.find("merge shells = on") != std::string::npos)
        ++merges;
    EXPECT_EQ(merges, connect ? 0u : 1u) << "connect faces " << connect;
  }
}

}  // namespace
