// B-rep topology of body items: faces, edges and vertices read from the library and found again
// in the kit's topology, the scale and physical properties of bodies, and topologies that do
// not hold together.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <unistd.h>

#include "BREP_Topology.h"
#include "ImportFixture.h"
#include "KFolvoQuarixImporter.h"
#include "KIOConnector.h"
#include "VListFunctions.h"

namespace {

using kqtest::ImportFixture;

// Every builder below hands its filled record to this helper, which takes it by value, so the size
// can be set on the copy. A failed create is reported but does not stop the test, and the builder
// then returns the null it started from.
template <class Record, class Create>
void* Make(Create create, Record record) {
  // Only the outer record gets its size here. Records nested inside it, such as points, boxes and
  // domains, carry a size of their own that the builder must set first.
  record.m_size = sizeof record;
  void* made = nullptr;
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so does not
  // compile in a function that returns one.
  EXPECT_EQ(create(&record, &made), QMX_SUCCESS);
  return made;
}

void* UniqueVertex(double x, double y, double z) {
  QMXTopoUniqueVertexData vertex{};
  vertex.m_point.m_size = sizeof vertex.m_point;
  vertex.m_point.m_x = x;
  vertex.m_point.m_y = y;
  vertex.m_point.m_z = z;
  return Make(QMXTopoUniqueVertexCreate, vertex);
}

// Takes the points by value so that it can write each one's size; callers may leave that field 0.
// An empty list is allowed and gives a vertex with a point count of 0.
void* MultipleVertex(std::vector<QMXVector3dData> points) {
  for (QMXVector3dData& p : points) p.m_size = sizeof p;
  QMXTopoMultipleVertexData vertex{};
  vertex.m_pointCount = static_cast<uint32_t>(points.size());
  vertex.m_points = points.data();
  return Make(QMXTopoMultipleVertexCreate, vertex);
}

// The vertices are passed as handles, so two edges given the same handle meet in one CAD vertex
// instead of in two with equal coordinates.
void* Edge(void* start, void* end) {
  QMXTopoEdgeData edge{};
  edge.m_intervalSize = 24;
  edge.m_startVertex = start;
  edge.m_endVertex = end;
  return Make(QMXTopoEdgeCreate, edge);
}

void* CoEdge(void* edge) {
  QMXTopoCoEdgeData coEdge{};
  coEdge.m_edge = edge;
  return Make(QMXTopoCoEdgeCreate, coEdge);
}

// Entries go through unchecked. The malformed cases rely on this to place repeated, null or
// wrong-kind handles in a loop; the face, shell, connex and body builders pass their lists on in
// the same way.
void* Loop(std::vector<void*> coEdges) {
  QMXTopoLoopData loop{};
  loop.m_coEdgeCount = static_cast<uint32_t>(coEdges.size());
  loop.m_coEdges = coEdges.data();
  return Make(QMXTopoLoopCreate, loop);
}

// The domain keeps its zero limits; only the sizes of the domain and of its two nested points are
// filled in.
void* Face(std::vector<void*> loops) {
  QMXTopoFaceData face{};
  face.m_domain.m_size = sizeof face.m_domain;
  face.m_domain.m_min.m_size = sizeof face.m_domain.m_min;
  face.m_domain.m_max.m_size = sizeof face.m_domain.m_max;
  face.m_loopCount = static_cast<uint32_t>(loops.size());
  face.m_loops = loops.data();
  return Make(QMXTopoFaceCreate, face);
}

// The closed flag decides whether the imported tree mentions backplane culling: the same square
// has it as a closed shell and lacks it as an open one.
void* Shell(std::vector<void*> faces, bool closed) {
  QMXTopoShellData shell{};
  shell.m_closed = closed ? 1 : 0;
  shell.m_faceCount = static_cast<uint32_t>(faces.size());
  shell.m_faces = faces.data();
  return Make(QMXTopoShellCreate, shell);
}

void* Connex(std::vector<void*> shells) {
  QMXTopoConnexData connex{};
  connex.m_shellCount = static_cast<uint32_t>(shells.size());
  connex.m_shells = shells.data();
  return Make(QMXTopoConnexCreate, connex);
}

void* BrepData(std::vector<void*> connexes) {
  QMXTopoBrepDataData data{};
  data.m_box.m_size = sizeof data.m_box;
  data.m_box.m_min.m_size = sizeof data.m_box.m_min;
  data.m_box.m_max.m_size = sizeof data.m_box.m_max;
  data.m_connexCount = static_cast<uint32_t>(connexes.size());
  data.m_connexes = connexes.data();
  return Make(QMXTopoBrepDataCreate, data);
}

// A unit square in z = 0: two triangles and one two-point wire per side, in side order.
QMXTess3D* SquareTessellation() {
  // Twelve numbers make four corners. The indexes below count single coordinates, not points, so
  // corner n starts at 3 * n: corner 2 is index 6, which is (1, 1, 0).
  std::vector<double> points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  std::vector<double> normals = {0, 0, 1};
  // Pairs of normal index and point index. Points 0, 3, 6 form the first triangle, corners 0, 1,
  // 2; points 0, 6, 9 form the second, corners 0, 2, 3. The one normal at index 0 serves both.
  std::vector<uint32_t> stream = {0, 0, 0, 3, 0, 6, 0, 0, 0, 6, 0, 9};
  // Each side is a pair of point indexes, and the last pair, 9 and 0, closes the square. The order
  // matches the edges of SquareTopology, so wire i lies on edge i.
  std::vector<uint32_t> wires = {0, 3, 3, 6, 6, 9, 9, 0};
  std::vector<uint32_t> sizes = {2};
  std::vector<uint32_t> wireSizes = {2, 2, 2, 2};
  QMXTessFaceData face{};
  face.m_size = sizeof face;
  face.m_variants = QMX_FACE_TRIANGLE;
  face.m_sizeCount = 1;
  face.m_sizes = sizes.data();
  face.m_wireCount = 4;
  face.m_wireSizes = wireSizes.data();
  QMXTess3DData data{};
  data.m_size = sizeof data;
  data.m_normalCount = 3;
  data.m_normals = normals.data();
  data.m_triangulatedCount = static_cast<uint32_t>(stream.size());
  data.m_triangulatedIndexes = stream.data();
  data.m_wireIndexCount = static_cast<uint32_t>(wires.size());
  data.m_wireIndexes = wires.data();
  data.m_faceCount = 1;
  data.m_faces = &face;
  QMXTess3D* made = nullptr;
  EXPECT_EQ(QMXTess3DCreate(&data, &made), QMX_SUCCESS);
  // The coordinates are not part of the record above; they are set in a second call on the
  // tessellation just made, through its base data.
  QMXTessBaseData base{};
  base.m_size = sizeof base;
  base.m_coordinateCount = static_cast<uint32_t>(points.size());
  base.m_coordinates = points.data();
  EXPECT_EQ(QMXTessBaseSet(made, &base), QMX_SUCCESS);
  return made;
}

// A B-rep body item with the given topology and the square's tessellation.
void* BrepBody(void* brepData) {
  // The topology goes in when the item is created, while the tessellation is attached afterwards
  // through the representation item record. That is why a body can also be built with topology and
  // no tessellation, as the properties test does.
  QMXRiBrepModelData model{};
  model.m_brepData = brepData;
  void* item = Make(QMXRiBrepModelCreate, model);
  QMXRiRepresentationItemData record{};
  record.m_size = sizeof record;
  record.m_tessellation = SquareTessellation();
  EXPECT_EQ(QMXRiRepresentationItemSet(item, &record), QMX_SUCCESS);
  return item;
}

// The square's topology: four corners, four edges, one co-edge per edge.
struct SquareTopology {
  void* vertices[4];
  void* edges[4];
  void* coEdges[4];
  // Vertices come first, then edges, then co-edges, since each step uses the handles of the one
  // before. The modulo closes the ring: edge 3 runs from vertex 3 back to vertex 0.
  SquareTopology() {
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) vertices[i] = UniqueVertex(corners[i][0], corners[i][1], 0);
    for (int i = 0; i < 4; ++i) edges[i] = Edge(vertices[i], vertices[(i + 1) % 4]);
    for (int i = 0; i < 4; ++i) coEdges[i] = CoEdge(edges[i]);
  }
  // The co-edges in side order, as a sound loop lists them; the malformed cases write out their
  // own lists instead.
  std::vector<void*> Ring() const { return {coEdges[0], coEdges[1], coEdges[2], coEdges[3]}; }
};

// Makes the tree comparable with the golden text whatever number the body's name holds: "Body 17
// becomes "Body #, and numbers elsewhere stay as they are.
std::string WithoutNameNumbers(const std::string& tree) {
  static const std::regex number("(\"Body )[0-9]+");
  return std::regex_replace(tree, number, "$1#");
}

// The search resumes one character after each hit. Callers pass words with a trailing space, such
// as "shell ", so that longer words beginning the same way are not counted.
size_t Count(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

class TopologyTest : public ImportFixture {
 protected:
  // A model file of one occurrence whose part holds the item.
  QMXAsmModelFile* ModelOf(void* item) { return MakeModelFileOfItem(item); }

  // Imports the item's model file with the test's topology and connector; answers the tree.
  std::string ImportBody(void* item, bool skipTopology = false, bool properties = false) {
    // The options get plain pointers; the fixture keeps ownership of the topology and the
    // connector, so a test can inspect both after the import.
    KInputHandlerOptions options;
    options.m_topology = topology_.get();
    options.m_connector = &connector_;
    options.m_skipTopology = skipTopology;
    options.m_computeBrepProperties = properties;
    EXPECT_EQ(ImportModelFile(ModelOf(item), options), KFileIOResult::Success);
    return Tree();
  }

  // Runs the capture and the item's import on an importer of the test's own, so that its
  // members can be read afterwards.
  std::string ImportItem(void* item, KFolvoQuarixImporter& importer) {
    // Sets by hand the state the item's import works with: the topology and connector, an open
    // segment, a face list and a starting scale.
    importer.m_topology = topology_.get();
    importer.m_connector = &connector_;
    KC_Open_Segment_By_Key(target_);
    // The item lands in an unnamed segment below the target, and both stay open during the import.
    // The two closes at the end match these two opens, and the answer covers this segment only.
    const KKey part = KC_Open_Segment("");
    importer.m_faceList = VListCreate(std::malloc, std::free);
    // A starting value that a scale read from the body replaces; the skip test finds 2.0 here
    // after the import.
    importer.m_brepScale = -1.0;
    QMXMiscCascadedAttributes* root = nullptr;
    EXPECT_EQ(QMXMiscCascadedAttributesCreate(&root), QMX_SUCCESS);
    importer.ImportRepresentationItem(item, root);
    QMXMiscCascadedAttributesDelete(root);
    // The list belongs to this function, not to the importer, so it is deleted here and the member
    // cleared to keep the importer from holding a dangling pointer.
    VListDelete(importer.m_faceList);
    importer.m_faceList = nullptr;
    KC_Close_Segment();
    KC_Close_Segment();
    return Tree(part);
  }

  // Answers the kit keys linked to a CAD entity, in list order. An entity without links gives an
  // empty vector.
  std::vector<KKey> Connected(void* entity) const {
    vlist_s* list = VListCreate(std::malloc, std::free);
    connector_.GetVorlanEntities(entity, list);
    std::vector<KKey> keys;
    // Peeking reads at the cursor, so the cursor is put at the head first. A null entry marks the
    // end of the list.
    VListResetCursor(list);
    for (void* key; (key = VListPeekCursor(list)) != nullptr; VListAdvanceCursor(list))
      keys.push_back(reinterpret_cast<KKey>(key));
    VListDelete(list);
    return keys;
  }

  // Held by pointer so that tests with several passes can swap in an empty topology for each. The
  // connector is not replaced and keeps its links for the whole test.
  std::unique_ptr<BREP_Topology> topology_ = std::make_unique<BREP_Topology>();
  KIOConnector connector_;
};

// A box has 6 faces with 4 co-edges each, 24 in all, and every edge is shared by two faces, which
// leaves 12 edges and 8 corners. The counts below follow from this.
TEST_F(TopologyTest, BoxFacesEdgesAndVerticesReachTheKitTopology) {
  const double low[3] = {0, 0, 0}, high[3] = {1, 2, 3};
  void* box = nullptr;
  ASSERT_EQ(QMXStandInCreateBoxBodyWithTopology(low, high, 0.0, &box), QMX_SUCCESS);
  const std::string tree = ImportBody(box);

  ASSERT_EQ(topology_->Faces().size(), 6u) << tree;
  // Maps each CAD edge to the marker keys of its start and end. The first co-edge met fills the
  // entry and the second is compared with it, so both must give the ends in the same order.
  std::map<void*, std::pair<long long, long long>> edgeVertices;
  std::set<long long> polylines;
  for (const auto& face : topology_->Faces()) {
    ASSERT_EQ(face->CoEdges().size(), 4u);
    for (const auto& coEdge : face->CoEdges()) {
      ASSERT_NE(coEdge->m_edge, nullptr);
      // The value -1 stands for no key, so these lines require a marker at both ends.
      EXPECT_NE(coEdge->m_startVertex, -1);
      EXPECT_NE(coEdge->m_endVertex, -1);
      // Both co-edges of an edge show the same vertex markers.
      const auto [at, fresh] = edgeVertices.emplace(coEdge->m_edge, std::make_pair(coEdge->m_startVertex, coEdge->m_endVertex));
      if (!fresh) EXPECT_EQ(at->second, std::make_pair(coEdge->m_startVertex, coEdge->m_endVertex));
      EXPECT_TRUE(polylines.insert(coEdge->m_polyline).second) << "each wire is its own polyline";
      EXPECT_EQ(Connected(coEdge->m_edge).size(), 2u) << "an edge shows in the polylines of both its faces";
    }
  }
  // The 24 co-edges fall on 12 map entries, one for each edge of the box.
  EXPECT_EQ(edgeVertices.size(), 12u);

  // Eight markers, one per corner, each connected to its CAD vertex.
  ASSERT_EQ(topology_->Vertices().size(), 8u);
  // Exact float comparison works here because the coordinates are small whole numbers, which a
  // float holds without rounding.
  std::set<std::vector<float>> corners;
  for (const BREP_Vertex& vertex : topology_->Vertices()) {
    corners.insert({vertex.m_position.x, vertex.m_position.y, vertex.m_position.z});
    EXPECT_EQ(Connected(vertex.m_vertex), std::vector<KKey>{vertex.m_marker});
  }
  // Two values per axis give the 8 corners. Together with the count of 8 vertices, this shows that
  // no corner is missing or doubled.
  for (float x : {0.0f, 1.0f})
    for (float y : {0.0f, 2.0f})
      for (float z : {0.0f, 3.0f}) EXPECT_EQ(corners.count({x, y, z}), 1u) << x << " " << y << " " << z;

  EXPECT_EQ(Count(tree, "marker "), 8u) << tree;
  EXPECT_EQ(Count(tree, "polyline "), 24u) << tree;
  EXPECT_NE(tree.find("backplane culling"), std::string::npos) << tree;

  const std::string golden = WithoutNameNumbers(tree);
  EXPECT_EQ(golden, kqtest::Golden("topology_box.txt"));
  // With the variable set to a directory, the current tree is written there as a new golden text.
  // The comparison above does not end the test on a mismatch, so the file is written then too.
  if (const char* out = std::getenv("KQ_WRITE_GOLDEN")) std::ofstream(std::string(out) + "/topology_box.txt") << golden;
}

// The scale of 2 must be read and the properties computed in both passes; only the faces, the
// vertices and the culling depend on the skip flag.
TEST_F(TopologyTest, SkipTopologyStillReadsTheScaleAndComputesProperties) {
  const double low[3] = {0, 0, 0}, high[3] = {1, 2, 3};
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    // A new topology for each pass, so that the face count of the second is not added to the
    // first.
    topology_ = std::make_unique<BREP_Topology>();
    void* box = nullptr;
    ASSERT_EQ(QMXStandInCreateBoxBodyWithTopology(low, high, 2.0, &box), QMX_SUCCESS);
    KFolvoQuarixImporter importer(nullptr);
    importer.m_skipTopology = skip;
    importer.m_computeBrepProperties = true;
    const std::string tree = ImportItem(box, importer);
    EXPECT_EQ(importer.m_brepScale, 2.0);
    // Figures for the unscaled 1 by 2 by 3 box: area 2 * (2 + 6 + 3) = 22, volume 1 * 2 * 3 = 6,
    // then the centre (0.5, 1, 1.5). The scale of 2 does not enter them.
    EXPECT_NE(tree.find("\"brep_properties\" = \"22.000000 6.000000 0.500000 1.000000 1.500000\""), std::string::npos)
        << tree;
    EXPECT_EQ(importer.m_itemHasTopology, !skip);
    EXPECT_EQ(topology_->Faces().size(), skip ? 0u : 6u);
    // Comparing the absence of the text with the flag covers both passes: it must be missing when
    // topology is skipped and present when it is not.
    EXPECT_EQ(tree.find("segment \"vertices\"") == std::string::npos, skip) << tree;
    EXPECT_EQ(tree.find("backplane culling") == std::string::npos, skip) << tree;
    // The scale applies to the exact vertices, not to the tessellation.
    if (!skip) {
      // The far corner (1, 2, 3) times the scale of 2 must show up as (2, 4, 6).
      std::set<std::vector<float>> corners;
      for (const BREP_Vertex& vertex : topology_->Vertices())
        corners.insert({vertex.m_position.x, vertex.m_position.y, vertex.m_position.z});
      EXPECT_EQ(corners.count({2.0f, 4.0f, 6.0f}), 1u);
    }
    // Without topology the wires are drawn in their shells and the shells merge.
    if (skip) EXPECT_EQ(Count(tree, "polyline "), 24u) << tree;
  }
}

// Separates asking for properties from getting them: the library is called only when asked and
// when there is a B-rep model record, and the attribute appears only when the call has something
// to measure.
TEST_F(TopologyTest, PropertiesOnlyWhenAskedAndOnlyWhenComputed) {
  const double low[3] = {0, 0, 0}, high[3] = {1, 2, 3};
  void* withTessellation = nullptr;
  ASSERT_EQ(QMXStandInCreateBoxBodyWithTopology(low, high, 0.0, &withTessellation), QMX_SUCCESS);
  void* exactOnly = nullptr;  // no B-rep model record: the capture ends at once
  ASSERT_EQ(QMXStandInCreateBoxBody(low, high, &exactOnly), QMX_SUCCESS);
  QMXRiBrepModelData model{};
  model.m_brepData = BrepData({});
  void* untessellated = Make(QMXRiBrepModelCreate, model);  // nothing to weigh
  const struct {
    void* item;
    bool ask;
    // The expected number of library calls. The untessellated body has one call but no attribute,
    // which tells a call without a result from no call at all.
    uint32_t calls;
    bool expected;
  } cases[] = {{withTessellation, false, 0, false},
               {withTessellation, true, 1, true},
               {exactOnly, true, 0, false},
               {untessellated, true, 1, false}};
  for (const auto& c : cases) {
    KFolvoQuarixImporter importer(nullptr);
    importer.m_computeBrepProperties = c.ask;
    // The counter runs on from case to case, so each case looks at the difference rather than the
    // total.
    const uint32_t before = QMXStandInCallCount("QMXComputePhysicalProperties");
    const std::string tree = ImportItem(c.item, importer);
    EXPECT_EQ(QMXStandInCallCount("QMXComputePhysicalProperties") - before, c.calls);
    EXPECT_EQ(tree.find("brep_properties") != std::string::npos, c.expected) << tree;
  }
}

TEST_F(TopologyTest, VerticesAreMadeOncePerCadVertex) {
  KC_Open_Segment_By_Key(target_);
  const KKey vertices = KC_Create_Segment("vertices");
  KC_Close_Segment();
  // The order of the points matters to the halving checked below: 0, 2, 4 gives 2.5, whereas 4, 2,
  // 0 would give ((4 + 2) / 2 + 0) / 2 = 1.5.
  void* multiple = MultipleVertex({{0, {}, 0, 0, 0}, {0, {}, 2, 0, 0}, {0, {}, 4, 0, 0}});
  void* empty = MultipleVertex({});
  void* unique = UniqueVertex(1, 2, 3);

  const KKey first = KFolvoQuarixImporter::AddTopologyVertex(multiple, 1.0, vertices, topology_.get(), &connector_);
  ASSERT_NE(first, -1);
  // A running halving, not the mean: ((0 + 2) / 2 + 4) / 2.
  EXPECT_EQ(topology_->Vertices().back().m_position.x, 2.5f);
  // A second call with the same CAD vertex answers the first marker's key and adds nothing, which
  // is how edges that meet in a corner come to share one marker.
  EXPECT_EQ(KFolvoQuarixImporter::AddTopologyVertex(multiple, 1.0, vertices, topology_.get(), &connector_), first);
  // Without points there is no position to mark: the answer is -1 and no vertex is registered.
  EXPECT_EQ(KFolvoQuarixImporter::AddTopologyVertex(empty, 1.0, vertices, topology_.get(), &connector_), -1);
  // The connector is optional. With null the marker is still made and registered, and the scale of
  // 10 turns (1, 2, 3) into (10, 20, 30).
  const KKey scaled = KFolvoQuarixImporter::AddTopologyVertex(unique, 10.0, vertices, topology_.get(), nullptr);
  ASSERT_NE(scaled, -1);
  EXPECT_TRUE(topology_->Vertices().back().m_position.Equal(KPoint(10, 20, 30), 0.0f));
  // Four calls leave two vertices, since the repeated one and the empty one add none.
  EXPECT_EQ(topology_->Vertices().size(), 2u);
  EXPECT_EQ(Connected(multiple), std::vector<KKey>{first});
  EXPECT_EQ(Count(Tree(vertices), "marker "), 2u) << Tree(vertices);
}

// Repeated entities cost the item its whole topology, while null or wrong-kind entries cost only
// part of it. In every case the item itself is still imported.
TEST_F(TopologyTest, TopologiesThatDoNotHoldTogether) {
  struct Case {
    const char* name;
    // A function rather than a finished handle, so that each case builds its B-rep from a square
    // of its own inside the loop.
    std::function<void*(const SquareTopology&)> brep;
    bool topology;      // the item keeps its topology
    size_t coEdges;     // co-edges registered with the kit
    // Independent of the topology flag: a closed shell with a co-edge cycle loses its topology but
    // keeps culling, and an open square does the reverse.
    bool culling;
  };
  const Case cases[] = {
      {"square", [](const SquareTopology& s) { return BrepData({Connex({Shell({Face({Loop(s.Ring())})}, true)})}); },
       true, 4, true},
      {"open shell", [](const SquareTopology& s) { return BrepData({Connex({Shell({Face({Loop(s.Ring())})}, false)})}); },
       true, 4, false},
      {"no connex", [](const SquareTopology&) { return BrepData({}); }, false, 0, false},
      {"co-edge cycle",
       [](const SquareTopology& s) {
         // The same two co-edge handles come round again in one loop, so the walk never reaches
         // four different ones.
         return BrepData({Connex({Shell({Face({Loop({s.coEdges[0], s.coEdges[1], s.coEdges[0], s.coEdges[1]})})}, true)})});
       },
       false, 0, true},
      {"loop twice in a face",
       [](const SquareTopology& s) {
         void* loop = Loop(s.Ring());
         return BrepData({Connex({Shell({Face({loop, loop})}, true)})});
       },
       false, 0, true},
      {"face twice in a body",
       [](const SquareTopology& s) {
         // One face handle under two shells. Each shell is sound by itself; the repetition shows
         // only across the whole body.
         void* face = Face({Loop(s.Ring())});
         return BrepData({Connex({Shell({face}, true), Shell({face}, true)})});
       },
       false, 0, true},
      // Entries of the wrong kind cannot be read: the branch ends, the rest is kept.
      {"edge in place of a co-edge",
       [](const SquareTopology& s) {
         // The second slot holds an edge handle. The co-edges before and after it are still
         // registered, which leaves 3 of 4.
         return BrepData({Connex({Shell({Face({Loop({s.coEdges[0], s.edges[1], s.coEdges[2], s.coEdges[3]})})}, true)})});
       },
       true, 3, true},
      {"face in place of a shell",
       [](const SquareTopology& s) { return BrepData({Connex({Face({Loop(s.Ring())})})}); }, true, 0, false},
      // Null entries end only their branch, as unreadable ones do.
      {"null co-edge in a loop",
       [](const SquareTopology& s) {
         // The co-edges after the null must be read as well: stopping at the null would register
         // 1, not 3.
         return BrepData({Connex({Shell({Face({Loop({s.coEdges[0], nullptr, s.coEdges[2], s.coEdges[3]})})}, true)})});
       },
       true, 3, true},
      {"null loop in a face",
       [](const SquareTopology& s) { return BrepData({Connex({Shell({Face({nullptr, Loop(s.Ring())})}, true)})}); },
       true, 4, true},
      {"null face in a shell",
       [](const SquareTopology& s) { return BrepData({Connex({Shell({nullptr, Face({Loop(s.Ring())})}, true)})}); },
       true, 0, true},
      {"null shell in a connex",
       [](const SquareTopology& s) { return BrepData({Connex({nullptr, Shell({Face({Loop(s.Ring())})}, true)})}); },
       true, 4, true},
      {"null connex",
       [](const SquareTopology& s) { return BrepData({nullptr, Connex({Shell({Face({Loop(s.Ring())})}, true)})}); },
       true, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    topology_ = std::make_unique<BREP_Topology>();
    const SquareTopology square;
    void* item = BrepBody(c.brep(square));
    KFolvoQuarixImporter importer(nullptr);
    const std::string tree = ImportItem(item, importer);
    EXPECT_EQ(tree.find("segment \"edges\"") != std::string::npos, c.topology) << tree;
    // A body without a connex has no topology but does not count as failed. The name is wrapped in
    // a string because comparing two char pointers would compare addresses, not text.
    EXPECT_EQ(importer.m_failedTopologies, !c.topology && std::string(c.name) != "no connex" ? 1u : 0u);
    size_t coEdges = 0;
    // Sums over all faces, so a face that is registered without co-edges adds 0.
    for (const auto& face : topology_->Faces()) coEdges += face->CoEdges().size();
    EXPECT_EQ(coEdges, c.coEdges) << tree;
    EXPECT_EQ(tree.find("backplane culling") != std::string::npos, c.culling) << tree;
    // The tessellation is imported in every case.
    EXPECT_EQ(Count(tree, "shell "), 1u) << tree;
    // One polyline for each side of the square, even where only 3 co-edges or none were
    // registered.
    EXPECT_EQ(Count(tree, "polyline "), 4u) << tree;
  }
}

// A body without a scale of its own takes the scale of the body before it in the same part; the
// next part starts without one.
TEST_F(TopologyTest, BrepScaleCarriesOverBodiesAndIsResetPerPart) {
  // Makes a unit cube with its low corner at (at, at, at). A scale of 0.0 stands for a body that
  // has none of its own.
  auto box = [](double at, double scale) {
    const double low[3] = {at, at, at}, high[3] = {at + 1, at + 1, at + 1};
    void* item = nullptr;
    EXPECT_EQ(QMXStandInCreateBoxBodyWithTopology(low, high, scale, &item), QMX_SUCCESS);
    return static_cast<QMXRiRepresentationItem*>(item);
  };
  kqtest::ModelFileRecipe recipe;
  // The order of the boxes carries the test: in the first part the scaled box comes before the one
  // without a scale, and the second part holds only a box without one.
  recipe.occurrences = {MakeOccurrenceOfItems({box(0, 2.0), box(10, 0.0)}), MakeOccurrenceOfItems({box(50, 0.0)})};
  KInputHandlerOptions options;
  options.m_topology = topology_.get();
  ASSERT_EQ(ImportModelFile(MakeModelFile(recipe), options), KFileIOResult::Success);

  // The x values tell the cases apart: 0 and 1 become 0 and 2, 10 and 11 become 20 and 22, and 50
  // and 51 stay. Without the carry-over 10 and 11 would appear; without the reset, 100 and 102.
  std::set<float> coordinates;
  for (const BREP_Vertex& vertex : topology_->Vertices()) coordinates.insert(vertex.m_position.x);
  EXPECT_EQ(coordinates, (std::set<float>{0, 2, 20, 22, 50, 51})) << "scaled 2, carried over, reset";
}

// The topology goes into the library's container and comes back; a count that the file's
// arrays do not hold refuses the load.
TEST_F(TopologyTest, TopologySurvivesTheContainerAndBadCountsRefuseIt) {
  const double low[3] = {0, 0, 0}, high[3] = {1, 2, 3};
  void* box = nullptr;
  ASSERT_EQ(QMXStandInCreateBoxBodyWithTopology(low, high, 0.0, &box), QMX_SUCCESS);
  QMXAsmModelFile* modelFile = ModelOf(box);
  // The process id keeps test runs that share the temporary directory from writing to the same
  // file.
  const std::string path = ::testing::TempDir() + "topology_box_" + std::to_string(getpid()) + ".qmx";
  ASSERT_EQ(QMXStandInSaveModelFile(modelFile, path.c_str()), QMX_SUCCESS);
  ASSERT_EQ(QMXAsmModelFileDelete(modelFile), QMX_SUCCESS);
  // Starting from zero live entities lets the same check after each refused load show that the
  // load left nothing behind.
  ASSERT_EQ(QMXStandInLiveEntities(), 0u) << "the topology is deleted with its model file";

  KInputHandlerOptions options;
  options.m_topology = topology_.get();
  options.m_importerDeletesModelFile = true;
  ASSERT_EQ(RunImport(path, &options), KFileIOResult::Success);
  EXPECT_EQ(topology_->Faces().size(), 6u);
  EXPECT_EQ(topology_->Vertices().size(), 8u);
  // Compared with the same golden text as the box imported from memory, so saving and loading must
  // not change the tree.
  EXPECT_EQ(WithoutNameNumbers(Tree()), kqtest::Golden("topology_box.txt"));

  // The shell record: size word 24, closed, six faces, its face array written apart.
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // The length is given because the pattern contains zero bytes; without it the string would end
  // after the first byte. The count takes the last four bytes, low byte first.
  const std::string shell("\x18\x00\x01\x00\x06\x00\x00\x00", 8);
  const size_t at = bytes.find(shell);
  ASSERT_NE(at, std::string::npos);
  // The pattern must occur once only, or the bytes changed below might belong to some other
  // record.
  ASSERT_EQ(bytes.find(shell, at + 1), std::string::npos);
  // 7 is just one more than the six faces stored, 0x7FFFFFFF is the largest signed 32-bit value
  // and 0xFFFFFFFF the largest unsigned one, so both a near miss and huge counts are tried.
  for (const uint32_t count : {7u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    // Each pass starts from the intact bytes, so the count at offset 4 of the shell record is the
    // only difference from a file that loads.
    std::string bad = bytes;
    std::memcpy(&bad[at + 4], &count, sizeof count);
    // The unnamed stream is closed at the end of this statement, so the whole file is on disk
    // before the import opens it.
    std::ofstream(path, std::ios::binary) << bad;
    // Each load gets an empty target. The member takes the new key because the old one no longer
    // names a segment.
    KC_Delete_By_Key(target_);
    target_ = KC_Open_Segment("/target");
    KC_Close_Segment();
    // No topology is asked for here, so the refusal must come whether or not the caller wants one.
    KInputHandlerOptions reload;
    reload.m_importerDeletesModelFile = true;
    EXPECT_EQ(RunImport(path, &reload), KFileIOResult::Failure) << count;
    EXPECT_EQ(QMXStandInLiveEntities(), 0u);
  }
  std::remove(path.c_str());
}

}  // namespace
