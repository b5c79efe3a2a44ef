// The library's own model-file container: a saved assembly loads back as the same entity
// graph, and damaged files fail without leaving anything behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "SampleAnnotations.h"
#include "SampleDrawing.h"
#include "SampleModel.h"
#include "StandInFixture.h"

namespace {

// Fixture that gives each test its own file path on top of a freshly initialised library. The
// inherited TearDown fails a test that leaves a get unreleased, so each record filled through the
// helpers below has to be given back before the test body ends.
class Container : public StandInTest {
 protected:
  void SetUp() override {
    // The base goes first because it resets and initialises the library. If that initialisation
    // fails fatally, GoogleTest skips the test body but still runs TearDown.
    StandInTest::SetUp();
    // The process id keeps runs of two builds at the same time apart.
    path_ = ::testing::TempDir() + "container_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    // The results are ignored on purpose: a test that stopped early or saved only once has no such
    // file to remove.
    std::remove(path_.c_str());
    std::remove((path_ + ".2").c_str());
    StandInTest::TearDown();
  }

  // Reads in binary so that two saves can be compared byte for byte. A file that cannot be opened
  // gives an empty string, so the comparisons rest on the saves asserted just before them.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  static void Write(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // next Load sees the complete file. Truncation keeps the tail of a longer earlier file from
    // surviving.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Nested records carry their own m_size, so both inner ones are set beside the outer one;
  // everything else stays zero.
  static QMXRWParamsLoadData Parameters() {
    QMXRWParamsLoadData params{};
    params.m_size = sizeof params;
    params.m_tessellation.m_size = sizeof params.m_tessellation;
    params.m_configuration.m_size = sizeof params.m_configuration;
    return params;
  }
  // Passes the status through unchecked, since many tests expect a refusal. Callers set *model to
  // null beforehand so that they can tell whether a failed load stored anything.
  static QMXStatus Load(const std::string& path, QMXAsmModelFile** model) {
    const QMXRWParamsLoadData params = Parameters();
    return QMXAsmModelFileLoadFromFile(path.c_str(), &params, model);
  }
  // Takes a void pointer so that entities of different types can be asked without a cast at the
  // call. A failed get or a null name comes back as a marker text, which then shows up in the
  // caller's comparison instead of crashing it.
  static std::string NameOf(const void* entity) {
    QMXRootBaseData base{};
    base.m_size = sizeof base;
    if (QMXRootBaseGet(static_cast<const QMXEntity*>(entity), &base) != QMX_SUCCESS) return "<no root base>";
    // The name is copied into a std::string before the release, because m_name points into what
    // the get handed out.
    const std::string name = base.m_name ? base.m_name : "<null>";
    // A get called with a null entity and the filled record is the release of that record.
    QMXRootBaseGet(nullptr, &base);
    return name;
  }
  // The returned record is still held: the caller must pass it to Release once it has finished
  // with the arrays and pointers in it. The check is an EXPECT because GoogleTest's ASSERT macros
  // cannot be used in a function that returns a value.
  static QMXAsmProductOccurrenceData Occurrence(const void* entity) {
    QMXAsmProductOccurrenceData data{};
    data.m_size = sizeof data;
    EXPECT_EQ(QMXAsmProductOccurrenceGet(static_cast<const QMXAsmProductOccurrence*>(entity), &data), QMX_SUCCESS);
    return data;
  }
  static void Release(QMXAsmProductOccurrenceData& data) { QMXAsmProductOccurrenceGet(nullptr, &data); }

  // The annotated part's views as its sample makes them: cameras, planes, identifiers and the
  // coordinate system of a linked item read as an entity reference.
  static void ExpectAnnotatedViews(const QMXAsmPartDefinitionData& part) {
    // A fatal assertion below leaves only this helper; the calling test carries on and still makes
    // its own releases. The part record must stay held by the caller during the call, as m_views
    // is read from it.
    QMXMkpViewData view{};
    view.m_size = sizeof view;
    ASSERT_EQ(QMXMkpViewGet(part.m_views[0], &view), QMX_SUCCESS);
    EXPECT_EQ(NameOf(part.m_views[0]), "Front [A], B/C");
    ASSERT_EQ(view.m_linkedItemCount, 2u);
    QMXGraphSceneDisplayParametersData scene{};
    scene.m_size = sizeof scene;
    scene.m_rotationCentre.m_size = sizeof scene.m_rotationCentre;
    ASSERT_EQ(QMXGraphSceneDisplayParametersGet(view.m_displayParameters, &scene), QMX_SUCCESS);
    EXPECT_EQ(scene.m_clippingPlaneCount, 1u);
    QMXGraphCameraData camera{};
    camera.m_size = sizeof camera;
    camera.m_location.m_size = sizeof camera.m_location;
    // Only the location is sized so far, so the get has to refuse. Once m_lookAt and m_up have
    // sizes too, the same record is accepted. The refused get takes no release; the single one
    // below answers the single success.
    EXPECT_EQ(QMXGraphCameraGet(scene.m_camera, &camera), QMX_WRONG_SIZE) << "the look-at record is not sized";
    camera.m_lookAt.m_size = sizeof camera.m_lookAt;
    camera.m_up.m_size = sizeof camera.m_up;
    ASSERT_EQ(QMXGraphCameraGet(scene.m_camera, &camera), QMX_SUCCESS);
    EXPECT_EQ(camera.m_location.m_y, -300.0);
    EXPECT_EQ(camera.m_xFov, 0.5);
    QMXMiscEntityReferenceData reference{};
    reference.m_size = sizeof reference;
    ASSERT_EQ(QMXMiscEntityReferenceGet(view.m_linkedItems[0], &reference), QMX_SUCCESS);
    EXPECT_NE(reference.m_coordinateSystem, nullptr);
    // Released from the innermost record outwards, since each inner entity was reached through a
    // pointer in the record around it.
    QMXMiscEntityReferenceGet(nullptr, &reference);
    QMXGraphCameraGet(nullptr, &camera);
    QMXGraphSceneDisplayParametersGet(nullptr, &scene);
    QMXMkpViewGet(nullptr, &view);

    // The view record is filled again without setting m_size anew, so this also relies on the
    // release leaving the size in place.
    ASSERT_EQ(QMXMkpViewGet(part.m_views[1], &view), QMX_SUCCESS);
    EXPECT_EQ(view.m_isAnnotationView, 1);
    QMXSurfPlaneData plane{};
    plane.m_size = sizeof plane;
    // Setting the outer size alone is not enough for a plane. The refusal is the expected answer,
    // and there is nothing to release after it.
    EXPECT_EQ(QMXSurfPlaneGet(view.m_annotationPlane, &plane), QMX_WRONG_SIZE);
    QMXMkpViewGet(nullptr, &view);
    ASSERT_EQ(QMXMkpViewGet(part.m_views[3], &view), QMX_SUCCESS);
    EXPECT_EQ(view.m_isDefaultView, 1);
    QMXMkpViewGet(nullptr, &view);
  }

  // Base name of the test's files. TearDown removes this path and the one with ".2" added; a test
  // that uses another suffix must remove that file itself.
  std::string path_;
};

// Annotations travel with the part that lists them: sets, items, markups, leaders, linked
// items and references on topology with their face indices; deleting the model files leaves
// nothing behind.
TEST_F(Container, AnnotatedPartRoundTripsWithItsMarkupsAndViews) {
  QMXAsmModelFile* original = samples::MakeAnnotatedModel();
  ASSERT_NE(original, nullptr);
  ASSERT_EQ(QMXStandInSaveModelFile(original, path_.c_str()), QMX_SUCCESS);
  // Counted while only the original exists. The load has to add exactly as many again, so with N
  // entities here the count afterwards is 2N.
  const uint32_t entities = QMXStandInLiveEntities();
  QMXAsmModelFile* loaded = nullptr;
  ASSERT_EQ(Load(path_, &loaded), QMX_SUCCESS);
  EXPECT_EQ(QMXStandInLiveEntities(), 2 * entities);
  ASSERT_EQ(QMXStandInSaveModelFile(loaded, (path_ + ".2").c_str()), QMX_SUCCESS);
  EXPECT_EQ(Read(path_), Read(path_ + ".2"));

  QMXAsmModelFileData model{};
  model.m_size = sizeof model;
  ASSERT_EQ(QMXAsmModelFileGet(loaded, &model), QMX_SUCCESS);
  QMXAsmProductOccurrenceData occurrence = Occurrence(model.m_occurrences[0]);
  QMXAsmPartDefinitionData part{};
  part.m_size = sizeof part;
  part.m_box.m_size = sizeof part.m_box;
  // Both corners of the box are of the same record type, so one sizeof serves for the two.
  part.m_box.m_min.m_size = part.m_box.m_max.m_size = sizeof part.m_box.m_min;
  ASSERT_EQ(QMXAsmPartDefinitionGet(occurrence.m_part, &part), QMX_SUCCESS);
  ASSERT_EQ(part.m_annotationCount, 4u);  // the set, the note again, a free text and a callout
  // Views keep cameras, planes, identifiers and the coordinate system of a linked item read as
  // an entity reference.
  ASSERT_EQ(part.m_viewCount, 4u);

  // Called while the part record is held, because the view pointers come from its array.
  ExpectAnnotatedViews(part);

  QMXMkpAnnotationSetData set{};
  set.m_size = sizeof set;
  ASSERT_EQ(QMXMkpAnnotationSetGet(part.m_annotations[0], &set), QMX_SUCCESS);
  ASSERT_EQ(set.m_annotationCount, 5u);
  QMXMkpAnnotationItemData first{}, again{}, datumItem{};
  first.m_size = again.m_size = datumItem.m_size = sizeof first;
  ASSERT_EQ(QMXMkpAnnotationItemGet(set.m_annotations[0], &first), QMX_SUCCESS);
  ASSERT_EQ(QMXMkpAnnotationItemGet(part.m_annotations[1], &again), QMX_SUCCESS);
  // Compares the pointers, not the contents: two equal copies of the markup would fail here, which
  // a check of the text alone would let through.
  EXPECT_EQ(first.m_markup, again.m_markup) << "the note listed twice stays one markup";
  ASSERT_EQ(QMXMkpAnnotationItemGet(set.m_annotations[2], &datumItem), QMX_SUCCESS);
  QMXMkpMarkupData datum{};
  datum.m_size = sizeof datum;
  ASSERT_EQ(QMXMkpMarkupGet(datumItem.m_markup, &datum), QMX_SUCCESS);
  EXPECT_EQ(datum.m_type, QMX_MARKUP_DATUM);
  ASSERT_EQ(datum.m_linkedItemCount, 1u);
  QMXMiscMarkupLinkedItemData link{};
  link.m_size = sizeof link;
  ASSERT_EQ(QMXMiscMarkupLinkedItemGet(datum.m_linkedItems[0], &link), QMX_SUCCESS);
  QMXTypeCode type = 0;
  // The link's reference is a general entity pointer, so its type is checked before it is read as
  // a reference on topology.
  ASSERT_EQ(QMXEntityGetType(link.m_reference, &type), QMX_SUCCESS);
  EXPECT_EQ(type, QMX_TYPE_MISC_REFERENCE_ON_TOPOLOGY);
  QMXMiscReferenceOnTopologyData faces{};
  faces.m_size = sizeof faces;
  ASSERT_EQ(QMXMiscReferenceOnTopologyGet(link.m_reference, &faces), QMX_SUCCESS);
  ASSERT_EQ(faces.m_indexCount, 2u);
  // The indices 0 and 2 leave a gap, so a load that merely numbered the faces 0 and 1 would be
  // noticed.
  EXPECT_EQ(faces.m_indices[0], 0u);
  EXPECT_EQ(faces.m_indices[1], 2u);
  QMXMiscReferenceOnTopologyGet(nullptr, &faces);
  QMXMiscMarkupLinkedItemGet(nullptr, &link);
  QMXMkpMarkupGet(nullptr, &datum);
  // Three gets were made into three records, so three releases are due, even though two of the
  // items share a markup.
  for (auto* record : {&first, &again, &datumItem}) QMXMkpAnnotationItemGet(nullptr, record);
  QMXMkpAnnotationSetGet(nullptr, &set);
  QMXAsmPartDefinitionGet(nullptr, &part);
  Release(occurrence);
  QMXAsmModelFileGet(nullptr, &model);

  // The deletes wait until all records are released. Zero at the end shows that neither file left
  // an entity behind and that the two graphs shared none.
  EXPECT_EQ(QMXAsmModelFileDelete(loaded), QMX_SUCCESS);
  EXPECT_EQ(QMXAsmModelFileDelete(original), QMX_SUCCESS);
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
}

// Saving the loaded graph again gives the same bytes: same entities, same records, same
// sharing. The reads below then check what the bytes mean.
TEST_F(Container, AssemblyRoundTripsWithSharedPrototypesAndTessellation) {
  QMXAsmModelFile* original = samples::MakeAssembly();
  ASSERT_NE(original, nullptr);
  ASSERT_EQ(QMXStandInSaveModelFile(original, path_.c_str()), QMX_SUCCESS);
  const uint32_t entities = QMXStandInLiveEntities();

  QMXAsmModelFile* loaded = nullptr;
  ASSERT_EQ(Load(path_, &loaded), QMX_SUCCESS);
  ASSERT_NE(loaded, nullptr);
  // The load must build a new graph and not hand back the one already in memory.
  EXPECT_NE(loaded, original);
  EXPECT_EQ(QMXStandInLiveEntities(), 2 * entities - 0) << "the load makes one entity per saved one";
  ASSERT_EQ(QMXStandInSaveModelFile(loaded, (path_ + ".2").c_str()), QMX_SUCCESS);
  EXPECT_EQ(Read(path_), Read(path_ + ".2"));

  QMXAsmModelFileData model{};
  model.m_size = sizeof model;
  ASSERT_EQ(QMXAsmModelFileGet(loaded, &model), QMX_SUCCESS);
  EXPECT_EQ(model.m_unit, 1.0);
  ASSERT_EQ(model.m_occurrenceCount, 1u);
  EXPECT_EQ(NameOf(loaded), "assembly");
  QMXAsmProductOccurrenceData root = Occurrence(model.m_occurrences[0]);
  ASSERT_EQ(root.m_childCount, 2u);
  QMXAsmProductOccurrenceData frame1 = Occurrence(root.m_children[0]);
  QMXAsmProductOccurrenceData frame2 = Occurrence(root.m_children[1]);
  EXPECT_EQ(NameOf(root.m_children[1]), "Frame.2");
  ASSERT_NE(frame1.m_prototype, nullptr);
  // Both occurrences must point to the very same entity. A loader that made one copy per use would
  // still give the right names but different pointers.
  EXPECT_EQ(frame1.m_prototype, frame2.m_prototype) << "a shared prototype stays one entity";
  EXPECT_EQ(frame1.m_location, nullptr);
  QMXMiscCartesianTransformationData location{};
  location.m_size = sizeof location;
  // The sizes are literals here, 32 for each vector record, and below 72 for the box and 32 for
  // its corners. Where other tests take sizeof, these have to be changed by hand if the record
  // layouts change.
  location.m_origin.m_size = location.m_xAxis.m_size = location.m_yAxis.m_size = location.m_scale.m_size = 32;
  ASSERT_EQ(QMXMiscCartesianTransformationGet(frame2.m_location, &location), QMX_SUCCESS);
  EXPECT_EQ(location.m_origin.m_z, 100.0);
  QMXMiscCartesianTransformationGet(nullptr, &location);

  // The children are read from the shared prototype, not from frame1, which refers to them only
  // through it.
  QMXAsmProductOccurrenceData frame = Occurrence(frame1.m_prototype);
  ASSERT_EQ(frame.m_childCount, 3u);
  QMXAsmProductOccurrenceData plate = Occurrence(frame.m_children[2]);
  QMXAsmPartDefinitionData part{};
  part.m_size = sizeof part;
  part.m_box.m_size = 72;
  part.m_box.m_min.m_size = part.m_box.m_max.m_size = 32;
  ASSERT_EQ(QMXAsmPartDefinitionGet(plate.m_part, &part), QMX_SUCCESS);
  ASSERT_EQ(part.m_itemCount, 1u);
  EXPECT_EQ(NameOf(part.m_items[0]), "Plate body");
  QMXRiRepresentationItemData item{};
  item.m_size = sizeof item;
  ASSERT_EQ(QMXRiRepresentationItemGet(part.m_items[0], &item), QMX_SUCCESS);
  QMXTessBaseData base{};
  base.m_size = sizeof base;
  ASSERT_EQ(QMXTessBaseGet(item.m_tessellation, &base), QMX_SUCCESS);
  // Taken three to a point, 24 coordinates make 8 points, so index 21 (7 * 3) is the x of the last
  // point. Checking it shows that the array arrived to its end.
  ASSERT_EQ(base.m_coordinateCount, 24u);
  EXPECT_EQ(base.m_coordinates[21], 100.0);
  QMXTess3DData tess{};
  tess.m_size = sizeof tess;
  // The same tessellation entity is read twice, once as the base for its coordinates and once as a
  // 3D tessellation for its faces. Each get fills its own record and needs its own release.
  ASSERT_EQ(QMXTess3DGet(reinterpret_cast<const QMXTess3D*>(item.m_tessellation), &tess), QMX_SUCCESS);
  ASSERT_EQ(tess.m_faceCount, 1u);
  ASSERT_EQ(tess.m_faces[0].m_sizeCount, 1u);
  EXPECT_EQ(tess.m_faces[0].m_sizes[0], 12u);
  // The face's size entry is 12 and the index array holds 72 entries, six for each of those 12.
  EXPECT_EQ(tess.m_triangulatedCount, 72u);
  QMXTess3DGet(nullptr, &tess);
  QMXTessBaseGet(nullptr, &base);
  QMXRiRepresentationItemGet(nullptr, &item);
  QMXAsmPartDefinitionGet(nullptr, &part);
  // Handed back in the reverse of the order in which they were obtained.
  for (QMXAsmProductOccurrenceData* data : {&plate, &frame, &frame2, &frame1, &root}) Release(*data);
  QMXAsmModelFileGet(nullptr, &model);

  // Each model file goes with everything it holds.
  EXPECT_EQ(QMXAsmModelFileDelete(loaded), QMX_SUCCESS);
  // Back to the count taken before the load: deleting the loaded file must take its own entities
  // and none of the original's.
  EXPECT_EQ(QMXStandInLiveEntities(), entities);
  EXPECT_EQ(QMXAsmModelFileDelete(original), QMX_SUCCESS);
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
}

// The format is chosen by the magic bytes: a container named .stl loads, an STL named .prc
// does not pass for a container.
TEST_F(Container, FormatIsChosenByContentNotExtension) {
  QMXAsmModelFile* original = samples::MakeAssembly();
  // This name has a suffix that TearDown does not know, hence the remove further down.
  const std::string stlName = path_ + ".stl";
  ASSERT_EQ(QMXStandInSaveModelFile(original, stlName.c_str()), QMX_SUCCESS);
  QMXAsmModelFile* loaded = nullptr;
  EXPECT_EQ(Load(stlName, &loaded), QMX_SUCCESS);
  if (loaded) QMXAsmModelFileDelete(loaded);
  std::remove(stlName.c_str());
  Write(path_, "solid x\nendsolid x\n");
  // The pointer may still hold the deleted model, so it is cleared; otherwise the null check after
  // the refused load would prove nothing.
  loaded = nullptr;
  EXPECT_EQ(Load(path_, &loaded), QMX_BAD_FILE);
  EXPECT_EQ(loaded, nullptr);
  QMXAsmModelFileDelete(original);
}

// Every prefix of a file is refused, and every single damaged byte either loads (a value
// changed) or is refused; nothing is left behind either way.
TEST_F(Container, TruncatedAndCorruptedFilesFailCleanly) {
  QMXAsmModelFile* original = samples::MakeAssembly();
  ASSERT_EQ(QMXStandInSaveModelFile(original, path_.c_str()), QMX_SUCCESS);
  // The original is deleted before the loops so that zero live entities is the right count after
  // every load below.
  ASSERT_EQ(QMXAsmModelFileDelete(original), QMX_SUCCESS);
  const std::string bytes = Read(path_);
  // Both loops change their step inside the file, at 200 and at 600; a file of more than 1000
  // bytes makes sure that the dense and the sparse part are both run.
  ASSERT_GT(bytes.size(), 1000u);

  // Cuts at each length from 8 to 200, then at 207, 214 and so on. The load is a full one each
  // time, so the wider step keeps the number of runs down.
  for (size_t cut = 8; cut < bytes.size(); cut += (cut < 200 ? 1 : 7)) {
    Write(path_, bytes.substr(0, cut));
    QMXAsmModelFile* model = nullptr;
    ASSERT_EQ(Load(path_, &model), QMX_BAD_FILE) << "cut at " << cut;
    EXPECT_EQ(model, nullptr);
    // Stops at the first leak, because the count is cumulative: entities left by one cut would
    // make every later cut fail too.
    ASSERT_EQ(QMXStandInLiveEntities(), 0u) << "cut at " << cut;
  }
  // One byte more than was saved must be refused as well, so the loader has to end exactly at the
  // end of the file.
  Write(path_, bytes + "x");
  QMXAsmModelFile* model = nullptr;
  EXPECT_EQ(Load(path_, &model), QMX_BAD_FILE) << "trailing bytes";

  // Every byte of the head and the first entities, then a spread over the rest.
  for (size_t at = 8; at < bytes.size(); at += (at < 600 ? 1 : 5)) {
    // 0xFF inverts the whole byte and 0x80 only its top bit: 0x01 becomes 0xFE and 0x81. Between
    // them they give both large and small changes to counts, sizes and values.
    for (unsigned char flip : {0xFFu, 0x80u}) {
      std::string damaged = bytes;
      damaged[at] = static_cast<char>(damaged[at] ^ flip);
      Write(path_, damaged);
      model = nullptr;
      const QMXStatus status = Load(path_, &model);
      // Damage to a plain value, such as a coordinate, can still give a readable file. Then there
      // must be a model, and deleting it must bring the count back to zero, which is checked after
      // both branches.
      if (status == QMX_SUCCESS) {
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
      } else {
        EXPECT_EQ(status, QMX_BAD_FILE) << "byte " << at;
        EXPECT_EQ(model, nullptr);
      }
      ASSERT_EQ(QMXStandInLiveEntities(), 0u) << "byte " << at << " flip " << int(flip);
    }
  }
}

// A saved graph must be whole: a reference to an entity deleted since makes the save fail.
TEST_F(Container, SaveRefusesDanglingReferencesAndNonModelFiles) {
  QMXAsmProductOccurrence* child = samples::MakeOccurrence({.m_name = "child"});
  QMXAsmProductOccurrence* top = samples::MakeOccurrence({.m_name = "top", .m_children = {child}});
  QMXAsmModelFile* model = samples::MakeModelFile({top}, 1.0, nullptr);
  // Deleting the child directly leaves top still listing it, which is the dangling reference the
  // save has to find.
  ASSERT_EQ(QMXEntityDelete(reinterpret_cast<QMXEntity*>(child)), QMX_SUCCESS);
  EXPECT_EQ(QMXStandInSaveModelFile(model, path_.c_str()), QMX_BAD_ENTITY);
  // An occurrence is not a model file, so it is refused with the same status.
  EXPECT_EQ(QMXStandInSaveModelFile(top, path_.c_str()), QMX_BAD_ENTITY);
  // Both the graph and the folder are bad here, and the graph's status must win. The whole model
  // below gets QMX_FILE_NO_FOLDER for the same path, which shows that the entities are checked
  // before the file is opened.
  EXPECT_EQ(QMXStandInSaveModelFile(model, "/nonexistent-folder/x.prc"), QMX_BAD_ENTITY);
  QMXAsmModelFile* whole = samples::MakeModelFile({}, 1.0, nullptr);
  EXPECT_EQ(QMXStandInSaveModelFile(whole, "/nonexistent-folder/x.prc"), QMX_FILE_NO_FOLDER);
}

// A record filled by a get, handed to `use`, released again.
template <class R, class F>
void With(QMXStatus (*get)(const void*, R*), const void* entity, R record, F use) {
  // The record is taken by value with its sizes already set by the caller. If the get fails, `use`
  // is not called and nothing is released; the failure itself is recorded.
  ASSERT_EQ(get(entity, &record), QMX_SUCCESS);
  // The record is passed by reference and held only during this call, so whatever must last longer
  // has to be copied out. A fatal assertion inside a lambda returns from that lambda alone, so the
  // release still follows.
  use(record);
  get(nullptr, &record);
}
template <class R>
R Sized() {
  // Sets the outer size only; a record with nested records needs their sizes set by the caller
  // before it goes to a get.
  R record{};
  record.m_size = sizeof record;
  return record;
}

// The entities and markups of the drawing sample's first block, as a loaded file holds them.
struct BlockContents {
  // Plain pointers to entities of the loaded model, which must not be used after that model is
  // deleted.
  std::vector<QMXEntity*> entities, markups;
};
// Goes down from the model file through its first occurrence, part, drawing model and sheet to the
// first block, holding each record while the next one is read from it. If a get fails on the way
// the vectors stay empty, so callers check their sizes before indexing.
BlockContents FirstBlock(const QMXAsmModelFile* model) {
  BlockContents contents;
  With(QMXAsmModelFileGet, model, Sized<QMXAsmModelFileData>(), [&](auto& file) {
    QMXAsmProductOccurrenceData occurrence = Sized<QMXAsmProductOccurrenceData>();
    ASSERT_EQ(QMXAsmProductOccurrenceGet(file.m_occurrences[0], &occurrence), QMX_SUCCESS);
    QMXAsmPartDefinitionData part = Sized<QMXAsmPartDefinitionData>();
    part.m_box.m_size = sizeof part.m_box;
    part.m_box.m_min.m_size = part.m_box.m_max.m_size = sizeof part.m_box.m_min;
    With(QMXAsmPartDefinitionGet, occurrence.m_part, part, [&](auto& p) {
      With(QMXDrawingModelGet, p.m_drawingModels[0], Sized<QMXDrawingModelData>(), [&](auto& drawing) {
        auto sheet = Sized<QMXDrawingSheetData>();
        sheet.m_sheetSize.m_size = sheet.m_referencePoint.m_size = 24;
        With(QMXDrawingSheetGet, drawing.m_sheets[0], sheet, [&](auto& first) {
          With(QMXDrawingBlockBasicGet, first.m_blocks[0], Sized<QMXDrawingBlockBasicData>(), [&](auto& block) {
            // Copies the pointers out, as the block's own array is given back when this lambda
            // returns.
            contents.entities.assign(block.m_entities, block.m_entities + block.m_entityCount);
            contents.markups.assign(block.m_markups, block.m_markups + block.m_markupCount);
          });
        });
      });
    });
    // Reached even if something failed further in, because those assertions leave only their own
    // function.
    QMXAsmProductOccurrenceGet(nullptr, &occurrence);
  });
  return contents;
}

// Drawing curves, vertices, filled areas and their hatching patterns travel with their arrays:
// the loaded drawing holds the same curves, points, loops and hatch lines as the one saved.
TEST_F(Container, DrawingEntitiesRoundTripWithTheirArrays) {
  QMXAsmModelFile* original = samples::MakeDrawingModelFile();
  ASSERT_NE(original, nullptr);
  ASSERT_EQ(QMXStandInSaveModelFile(original, path_.c_str()), QMX_SUCCESS);
  ASSERT_EQ(QMXAsmModelFileDelete(original), QMX_SUCCESS);
  // Part of a made drawing outlives the delete of its model file, so the library is reset and
  // initialised again. Without that, the count at the end could not be 0 and the load would not
  // start from an empty library.
  QMXStandInReset();
  ASSERT_EQ(QMXDllInitialize(25, 5), QMX_SUCCESS);
  QMXAsmModelFile* model = nullptr;
  ASSERT_EQ(Load(path_, &model), QMX_SUCCESS);
  const std::vector<QMXEntity*> entities = FirstBlock(model).entities;
  // The checks below pick entities by position, 3 for the polyline, 4 for the filled area and 5
  // for the vertices, so the sample's order matters as much as its count.
  ASSERT_EQ(entities.size(), 7u);  // four curves, the filled area, the vertices, the picture

  auto drawingCurve = Sized<QMXDrawingCurveData>();
  drawingCurve.m_interval.m_size = sizeof drawingCurve.m_interval;
  With(QMXDrawingCurveGet, entities[3], drawingCurve, [](auto& curve) {
    // The polyline has four points and so three segments, which matches an interval that ends at
    // 3.
    EXPECT_EQ(curve.m_interval.m_max, 3.0);
    With(QMXCrvPolyLineGet, curve.m_curve, samples::CurveRecord<QMXCrvPolyLineData>(0, 0, 0, 0), [](auto& polyline) {
      ASSERT_EQ(polyline.m_pointCount, 4u);
      EXPECT_EQ(polyline.m_points[3].m_x, 230.0);
      EXPECT_EQ(polyline.m_points[3].m_y, 60.0);
    });
  });
  With(QMXDrawingFilledAreaGet, entities[4], Sized<QMXDrawingFilledAreaData>(), [](auto& area) {
    EXPECT_EQ(area.m_fillKind, QMX_FILL_HATCHING);
    ASSERT_EQ(area.m_loopCount, 1u);
    With(QMXCrvPolyLineGet, area.m_loops[0], samples::CurveRecord<QMXCrvPolyLineData>(0, 0, 0, 0),
         [](auto& loop) { EXPECT_EQ(loop.m_pointCount, 5u); });
    // A hatching pattern is found by its index in a global table, not by an entity pointer, so
    // With does not fit. Its release is a call with the index 0xFFFFFFFF and the same record.
    QMXGraphHatchingPatternData pattern = Sized<QMXGraphHatchingPatternData>();
    ASSERT_EQ(QMXGlobalGetGraphHatchingPatternData(area.m_hatchingPattern, &pattern), QMX_SUCCESS);
    ASSERT_EQ(pattern.m_lineCount, 1u);
    // The angle is pi/4, or 45 degrees, and the offset's y is 10/sqrt(2), the 10 units between
    // lines turned by that angle.
    EXPECT_DOUBLE_EQ(pattern.m_lines[0].m_angle, 0.7853981633974483);
    EXPECT_DOUBLE_EQ(pattern.m_lines[0].m_offset.m_y, 7.0710678118654755);
    QMXGlobalGetGraphHatchingPatternData(0xFFFFFFFFu, &pattern);
  });
  With(QMXDrawingVerticesGet, entities[5], Sized<QMXDrawingVerticesData>(), [](auto& vertices) {
    ASSERT_EQ(vertices.m_pointCount, 3u);
    EXPECT_EQ(vertices.m_points[2].m_x, 30.0);
    EXPECT_EQ(vertices.m_points[2].m_y, 100.0);
  });
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
}

// A count that runs past the file, or one element too many, is refused like any other damage.
TEST_F(Container, ADamagedDrawingCountIsRefused) {
  QMXAsmModelFile* original = samples::MakeDrawingModelFile();
  ASSERT_EQ(QMXStandInSaveModelFile(original, path_.c_str()), QMX_SUCCESS);
  ASSERT_EQ(QMXAsmModelFileDelete(original), QMX_SUCCESS);
  const uint32_t before = QMXStandInLiveEntities();  // a made drawing outlives its model file
  const std::string bytes = Read(path_);
  const struct {
    const char* kind;
    size_t countAt;  // in the record
  } cases[] = {{"DrawingVertices", 4}, {"DrawingFilledArea", 16}, {"CrvPolyLine", 200}};
  for (const auto& c : cases) {
    const size_t name = bytes.find(c.kind);
    ASSERT_NE(name, std::string::npos) << c.kind;
    // Behind the type name stands one 32-bit word and then the record. For DrawingVertices the
    // count is therefore 15 + 4 + 4 = 23 bytes after the start of the name. A change to the record
    // layout or the file format moves these offsets.
    const size_t count = name + std::strlen(c.kind) + sizeof(uint32_t) + c.countAt;
    uint32_t original = 0;
    // Copied with memcpy because the count can stand at any byte offset, where reading through a
    // uint32_t pointer could be misaligned.
    std::memcpy(&original, bytes.data() + count, sizeof original);
    // One too many, such as 4 for 3 vertices, may still fit in the file and must be noticed from
    // the bytes that follow. The two large values are the signed and unsigned maximum, where count
    // times element size no longer fits in 32 bits.
    for (const uint32_t damaged : {original + 1, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
      std::string file = bytes;
      std::memcpy(file.data() + count, &damaged, sizeof damaged);
      Write(path_, file);
      QMXAsmModelFile* model = nullptr;
      EXPECT_EQ(Load(path_, &model), QMX_BAD_FILE) << c.kind << " count " << damaged;
      EXPECT_EQ(model, nullptr);
      EXPECT_EQ(QMXStandInLiveEntities(), before);
    }
  }
}

// The drawing sample's note comes back with its rich text, its definition and its position.
TEST_F(Container, DrawingNoteRoundTripsWithItsRichTextDefinitionAndPosition) {
  QMXEntity* note = samples::MakeRichTextNote();
  ASSERT_NE(note, nullptr);
  QMXMarkupRichTextData original{};
  original.m_size = sizeof original;
  ASSERT_EQ(QMXMarkupRichTextGet(note, &original), QMX_SUCCESS);
  // Kept as a std::string because both the release below and the later library reset come before
  // the comparison.
  const std::string text = original.m_richText;
  QMXMarkupRichTextGet(nullptr, &original);

  QMXAsmModelFile* saved = samples::MakeDrawingModelFile();
  ASSERT_EQ(QMXStandInSaveModelFile(saved, path_.c_str()), QMX_SUCCESS);
  // The same calls as in the fixture's SetUp give a fresh library, so the note that is read below
  // can only come from the file. The entities made above are not used again.
  QMXStandInReset();
  QMXStandInWatchWrites(1);
  ASSERT_EQ(QMXDllInitialize(25, 5), QMX_SUCCESS);
  QMXAsmModelFile* model = nullptr;
  ASSERT_EQ(Load(path_, &model), QMX_SUCCESS);

  const std::vector<QMXEntity*> markups = FirstBlock(model).markups;
  ASSERT_EQ(markups.size(), 1u);
  const QMXEntity* loaded = markups[0];

  QMXMarkupRichTextData richText{};
  richText.m_size = sizeof richText;
  ASSERT_EQ(QMXMarkupRichTextGet(loaded, &richText), QMX_SUCCESS);
  EXPECT_EQ(std::string(richText.m_richText), text);
  QMXMarkupDefinitionData definition{};
  definition.m_size = sizeof definition;
  // The loaded note answers to two gets, one for its rich text and one for its definition, and
  // each record is released on its own. The position is in turn an entity named by the definition.
  ASSERT_EQ(QMXMarkupDefinitionGet(loaded, &definition), QMX_SUCCESS);
  EXPECT_EQ(definition.m_alignment, 11);
  QMXMDPosition2DData position{};
  position.m_size = sizeof position;
  position.m_point.m_size = sizeof position.m_point;
  ASSERT_EQ(QMXMDPosition2DGet(definition.m_position, &position), QMX_SUCCESS);
  EXPECT_EQ(position.m_point.m_x, 150.0);
  EXPECT_EQ(position.m_point.m_y, 180.0);
  QMXTypeCode type = 0;
  ASSERT_EQ(QMXEntityGetType(loaded, &type), QMX_SUCCESS);
  EXPECT_EQ(type, 10112);
  QMXMDPosition2DGet(nullptr, &position);
  QMXMarkupDefinitionGet(nullptr, &definition);
  QMXMarkupRichTextGet(nullptr, &richText);
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
}

// A rich text whose length runs past the end of the file, or a file cut inside the text, is
// refused and leaves nothing behind.
TEST_F(Container, ADamagedRichTextIsRefused) {
  QMXAsmModelFile* saved = samples::MakeDrawingModelFile();
  ASSERT_EQ(QMXStandInSaveModelFile(saved, path_.c_str()), QMX_SUCCESS);
  QMXStandInReset();
  QMXStandInWatchWrites(1);
  ASSERT_EQ(QMXDllInitialize(25, 5), QMX_SUCCESS);
  const std::string bytes = Read(path_);
  const size_t at = bytes.find("{\\rtf1");
  ASSERT_NE(at, std::string::npos);
  // The length word is read from the four bytes before the text; with a smaller offset the
  // unsigned subtraction would wrap.
  ASSERT_GE(at, 4u);
  uint32_t length = 0;
  std::memcpy(&length, bytes.data() + at - 4, sizeof length);
  ASSERT_GT(length, 20u) << "the text's length word stands before it";

  // The first value runs far past the end, the second would wrap if a position were added to it in
  // 32 bits, and the third is the whole file's size. That last one looks plausible but is still
  // too long: with the text at byte 900 of 1000, only 100 bytes remain.
  for (const uint32_t bad : {length + 1000000u, 0xFFFFFFFEu, static_cast<uint32_t>(bytes.size())}) {
    std::string damaged = bytes;
    std::memcpy(damaged.data() + at - 4, &bad, sizeof bad);
    Write(path_, damaged);
    QMXAsmModelFile* model = nullptr;
    EXPECT_EQ(Load(path_, &model), QMX_BAD_FILE) << bad;
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(QMXStandInLiveEntities(), 0u);
  }
  // Here the length word is intact and the text is short: a length of 40 would leave only 20 bytes
  // of it in the file.
  Write(path_, bytes.substr(0, at + length / 2));
  QMXAsmModelFile* model = nullptr;
  EXPECT_EQ(Load(path_, &model), QMX_BAD_FILE);
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
}

}  // namespace

namespace {

// Fetches the global record and releases it at once. Only the counts in the returned copy may be
// used, since its pointers belong to a get that has already been given back.
QMXGlobalData TableCounts() {
  QMXGlobal* global = nullptr;
  QMXGlobalData data{};
  data.m_size = sizeof data;
  EXPECT_EQ(QMXGlobalGetPointer(&global), QMX_SUCCESS);
  EXPECT_EQ(QMXGlobalGet(global, &data), QMX_SUCCESS);
  const QMXGlobalData copy = data;
  QMXGlobalGet(nullptr, &data);
  return copy;
}

// The graphics tables travel with the file: a load puts them back (with the picture's bytes
// and the material behind a texture application), they go with the loaded model's delete,
// and a cut through them fails like any other damage.
TEST_F(Container, GraphicsTablesTravelWithTheModelFile) {
  QMXAsmModelFile* original = samples::MakeStyled();
  ASSERT_EQ(QMXStandInSaveModelFile(original, path_.c_str()), QMX_SUCCESS);
  ASSERT_EQ(QMXAsmModelFileDelete(original), QMX_SUCCESS);
  QMXStandInReset();
  ASSERT_EQ(QMXDllInitialize(25, 5), QMX_SUCCESS);
  // Shows that the reset emptied the tables, so the counts after the load can only come from the
  // file.
  ASSERT_EQ(TableCounts().m_pictureCount, 0u);

  QMXAsmModelFile* model = nullptr;
  ASSERT_EQ(Load(path_, &model), QMX_SUCCESS);
  EXPECT_EQ(TableCounts().m_pictureCount, 1u);
  EXPECT_EQ(TableCounts().m_textureDefinitionCount, 1u);
  QMXGraphPictureData picture{};
  picture.m_size = sizeof picture;
  ASSERT_EQ(QMXGlobalGetGraphPictureData(0, &picture), QMX_SUCCESS);
  EXPECT_EQ(picture.m_format, 0);
  ASSERT_GT(picture.m_byteCount, 8u);
  // A PNG file starts with an eight-byte signature whose first byte is 0x89, followed by the
  // letters PNG, hence the offset of one and the byte count checked first.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(picture.m_bytes) + 1, 3), "PNG");
  QMXGlobalGetGraphPictureData(0xFFFFFFFFu, &picture);
  // Somewhere in the shared index space sits the texture application with its material.
  uint32_t textured = 0;
  // Indices that hold something else, or nothing, must answer false, so the total comes to exactly
  // one.
  for (uint32_t i = 0; i < 32; ++i)
    if (QMXGlobalIsMaterialTexture(i)) ++textured;
  EXPECT_EQ(textured, 1u);
  QMXEntity* material = nullptr;
  EXPECT_EQ(QMXMiscPointerFromIndexGet(1, QMX_TYPE_GRAPH_MATERIAL, &material), QMX_SUCCESS);

  // Saved again, the file is the same.
  ASSERT_EQ(QMXStandInSaveModelFile(model, (path_ + ".2").c_str()), QMX_SUCCESS);
  EXPECT_EQ(Read(path_ + ".2"), Read(path_));
  ASSERT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
  EXPECT_EQ(TableCounts().m_pictureCount, 0u) << "the tables went with their model file";
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);

  // path_ still holds the first save, as the second went to the name with ".2" added.
  const std::string bytes = Read(path_);
  // Tries each of the last 400 cut lengths one by one. The start is an unsigned subtraction, so
  // the file has to be longer than that.
  for (size_t cut = bytes.size() - 400; cut < bytes.size(); ++cut) {
    Write(path_, bytes.substr(0, cut));
    model = nullptr;
    ASSERT_EQ(Load(path_, &model), QMX_BAD_FILE) << "cut at " << cut;
    ASSERT_EQ(QMXStandInLiveEntities(), 0u) << "cut at " << cut;
  }
}

// Views keep their records through the container: camera, clipping plane, annotation plane,
// identifiers, and the coordinate system of a linked item read as an entity reference.
TEST_F(Container, ViewsRoundTripWithCamerasPlanesAndLinkedItems) {
  QMXAsmModelFile* model = samples::MakeAnnotatedModel();
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(QMXStandInSaveModelFile(model, path_.c_str()), QMX_SUCCESS);
  // The original is gone before the load, so the views read below stand on the loaded file alone.
  QMXAsmModelFileDelete(model);
  QMXAsmModelFile* loaded = nullptr;
  ASSERT_EQ(Load(path_, &loaded), QMX_SUCCESS);
  ASSERT_EQ(QMXStandInSaveModelFile(loaded, (path_ + ".2").c_str()), QMX_SUCCESS);
  EXPECT_EQ(Read(path_), Read(path_ + ".2"));

  QMXAsmModelFileData file{};
  file.m_size = sizeof file;
  ASSERT_EQ(QMXAsmModelFileGet(loaded, &file), QMX_SUCCESS);
  QMXAsmProductOccurrenceData occurrence = Occurrence(file.m_occurrences[0]);
  QMXAsmPartDefinitionData part{};
  part.m_size = sizeof part;
  part.m_box.m_size = sizeof part.m_box;
  part.m_box.m_min.m_size = part.m_box.m_max.m_size = sizeof part.m_box.m_min;
  ASSERT_EQ(QMXAsmPartDefinitionGet(occurrence.m_part, &part), QMX_SUCCESS);
  ASSERT_EQ(part.m_viewCount, 4u);

  ExpectAnnotatedViews(part);

  QMXAsmPartDefinitionGet(nullptr, &part);
  Release(occurrence);
  QMXAsmModelFileGet(nullptr, &file);
  QMXAsmModelFileDelete(loaded);
}

}  // namespace
