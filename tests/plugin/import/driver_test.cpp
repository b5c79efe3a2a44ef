// The import driver: ownership of model files, the target segment's options, the prototype
// library, the root segment and the re-centring of large coordinates.
#include <locale.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include "ImportFixture.h"
#include "KFolvoQuarixImporter.h"
#include "ProgressRelay.h"

namespace {

using kqtest::ImportFixture;
using kqtest::ModelFileRecipe;

class Driver : public ImportFixture {
 protected:
  // Asks the library for the entity's type instead of reading through the pointer. The tests also
  // pass pointers whose model file has been deleted, and for those the library has to answer with
  // something other than QMX_SUCCESS.
  bool Live(const void* modelFile) {
    QMXTypeCode type = QMX_TYPE_UNKNOWN;
    return QMXEntityGetType(static_cast<const QMXEntity*>(modelFile), &type) == QMX_SUCCESS;
  }
  // The path is resolved below the target, because the target is the open segment when
  // KC_Create_Segment runs. The key outlives the closing call, so the dump is taken with nothing
  // left open.
  std::string SegmentText(const char* path) {
    KKey key = -1;
    KC_Open_Segment_By_Key(target_);
    key = KC_Create_Segment(path);
    KC_Close_Segment();
    return Tree(key);
  }
};

// The four ways a model file can come and go, load only included.
struct OwnershipCase {
  const char* name;
  // True when the test builds the model file and hands it in through the options; false when the
  // importer loads the sample itself.
  bool supplied;
  bool importerDeletes;
  // Holds back the tree only for a file the importer loads. SuppliedKept sets it too and still
  // expects the tree to be written.
  bool loadOnly;
  bool optionsKeepFile;
  // Expected only where the importer loaded the file and leaves it alive, so that the caller has a
  // way to delete it. A supplied file never comes back with a callback.
  bool callbackSet;
  // Whether the file is already gone when the import returns, before the test does any deleting of
  // its own.
  bool deleted;
  // Whether the target's tree holds "model_root" after the import.
  bool written;
};

class Ownership : public Driver, public ::testing::WithParamInterface<OwnershipCase> {};

// Each row runs one import and then releases whatever is still alive by the route that row
// promises: the importer, the callback or the test itself. The count of live entities at the end
// shows that exactly one of them did it.
TEST_P(Ownership, OptionsCallbackDeletionAndTree) {
  const OwnershipCase& c = GetParam();
  KInputHandlerOptions options;
  options.m_importerDeletesModelFile = c.importerDeletes;
  options.m_loadOnly = c.loadOnly;
  // Stays null in the rows where the importer both loads and deletes the file, since the test
  // never sees that handle. The check of Live is skipped there and the final count covers it.
  void* file = nullptr;
  if (c.supplied) {
    file = MakeModelFile({});
    options.m_modelFile = file;
  }
  ASSERT_EQ(RunImport(kqtest::SamplePath("bracket.stl"), &options), KFileIOResult::Success);
  // A file loaded by the importer is known to the test only through the options, so its handle is
  // taken from there before the callback clears it.
  if (!c.supplied && c.optionsKeepFile) file = options.m_modelFile;
  EXPECT_EQ(options.m_modelFile != nullptr, c.optionsKeepFile);
  if (c.supplied && c.optionsKeepFile) EXPECT_EQ(options.m_modelFile, file);
  EXPECT_EQ(options.m_modelFileReleaseCallback != nullptr, c.callbackSet);
  if (file != nullptr) EXPECT_EQ(Live(file), !c.deleted);
  EXPECT_EQ(Tree().find("model_root") != std::string::npos, c.written) << Tree();
  // The callback gets the address of the options' pointer, not the pointer itself. It has to
  // delete the file, set the pointer to null and answer 0; the separate copy in file is what makes
  // the last check possible.
  if (c.callbackSet) {
    EXPECT_EQ(options.m_modelFileReleaseCallback(&options.m_modelFile), 0);
    EXPECT_EQ(options.m_modelFile, nullptr);
    EXPECT_FALSE(Live(file));
  } else if (c.supplied && !c.deleted) {
    // A supplied file that the importer was not told to delete still belongs to the test. Without
    // this call the SuppliedKept row would end with live entities.
    QMXAsmModelFileDelete(static_cast<QMXAsmModelFile*>(file));
  }
  // Holds for every row, whoever deleted the file, and also catches entities other than the model
  // file that an import might leave.
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
}

// Deletion wins over keeping: each row with deletes set expects no file in the options and no
// callback. For loaded files, load only changes just the last column, as LoadedKept against
// LoadedLoadOnly and LoadedDeleted against LoadedDeletedLoadOnly show.
INSTANTIATE_TEST_SUITE_P(Table, Ownership,
                         ::testing::Values(
                             // name, supplied, deletes, load only, kept, callback, deleted, written
                             OwnershipCase{"SuppliedKept", true, false, true, true, false, false, true},
                             OwnershipCase{"SuppliedDeleted", true, true, false, false, false, true, true},
                             OwnershipCase{"LoadedKept", false, false, false, true, true, false, true},
                             OwnershipCase{"LoadedLoadOnly", false, false, true, true, true, false, false},
                             OwnershipCase{"LoadedDeleted", false, true, false, false, false, true, true},
                             OwnershipCase{"LoadedDeletedLoadOnly", false, true, true, false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Driver, ReleaseCallbackReportsSuccessOnlyForDeletion) {
  void* nothing = nullptr;
  // The address is valid but the pointer behind it is null, so there is nothing to delete, and
  // that must not be reported as success.
  EXPECT_NE(KFolvoQuarixImporter::ModelFileReleaseCallback(&nothing), 0);
  QMXAsmModelFile* file = MakeModelFile({});
  void* held = file;
  QMXStandInFailFunction("QMXAsmModelFileDelete", -256);  // narrows to 0 as a byte
  // As 32 bits, -256 is 0xFFFFFF00, whose lowest byte is 00. A callback that passed the library's
  // status on through a narrower type would answer 0 here and claim a deletion that did not
  // happen.
  EXPECT_NE(KFolvoQuarixImporter::ModelFileReleaseCallback(&held), 0);
  // Setting the function's result back to QMX_SUCCESS ends the forced failure, so the next line
  // can really delete the file.
  QMXStandInFailFunction("QMXAsmModelFileDelete", QMX_SUCCESS);
  QMXAsmModelFileDelete(file);
}

// With null options there is no place to hand back a loaded file or a callback, so the importer
// has to delete the file itself before it returns.
TEST_F(Driver, DefaultOptionsReleaseTheirLoadedModelFile) {
  EXPECT_EQ(RunImport(kqtest::SamplePath("bracket.stl"), nullptr), KFileIOResult::Success);
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
}

struct UnitCase {
  const char* name;
  // Decides whether the recipe's unit counts at all: the NoUnit row gives 10 as the unit and still
  // expects no option and no matrix.
  bool hasUnit;
  double unit;
  // The unit the model is to be scaled to; 0 asks for no scaling.
  float target;
  const char* unitOption;  // null: none
  const char* matrix;      // null: none
};

class Units : public Driver, public ::testing::WithParamInterface<UnitCase> {};

// A null expectation is checked as strictly as a text: then the option name, or any modelling
// matrix, must be missing from the whole tree.
TEST_P(Units, ModelUnitsAndRootScale) {
  const UnitCase& c = GetParam();
  KInputHandlerOptions options;
  options.m_importerDeletesModelFile = true;
  options.m_targetUnit = c.target;
  ModelFileRecipe recipe;
  recipe.hasUnit = c.hasUnit;
  recipe.unit = c.unit;
  ASSERT_EQ(ImportModelFile(MakeModelFile(recipe), options), KFileIOResult::Success);
  const std::string tree = Tree();
  if (c.unitOption) EXPECT_NE(tree.find(c.unitOption), std::string::npos) << tree;
  else EXPECT_EQ(tree.find("model_units"), std::string::npos) << tree;
  if (c.matrix) EXPECT_NE(tree.find(c.matrix), std::string::npos) << tree;
  else EXPECT_EQ(tree.find("modelling matrix"), std::string::npos) << tree;
}

// With a unit of 25.4 and a target of 1, the three scale entries of the diagonal become 25.4 and
// the last stays 1. Without a target unit the option is still written but no matrix is. A unit of
// 0 is handled like a missing one, although the model file claims to have a unit.
INSTANTIATE_TEST_SUITE_P(
    Table, Units,
    ::testing::Values(UnitCase{"InchToMillimetre", true, 25.4, 1.0f, "\"model_units\" = \"25.400000\"",
                               "modelling matrix 25.4 0 0 0 | 0 25.4 0 0 | 0 0 25.4 0 | 0 0 0 1"},
                      UnitCase{"NoTargetUnit", true, 25.4, 0.0f, "\"model_units\" = \"25.400000\"", nullptr},
                      UnitCase{"UnitZeroIsNoUnit", true, 0.0, 1.0f, nullptr, nullptr},
                      UnitCase{"NoUnit", false, 10.0, 1.0f, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Driver, ExistingModelUnitsAreKept) {
  KC_Open_Segment_By_Key(target_);
  KC_Set_User_Options("model_units = 7");
  KC_Close_Segment();
  KInputHandlerOptions options;
  options.m_importerDeletesModelFile = true;
  ModelFileRecipe recipe;
  recipe.unit = 25.4;
  ASSERT_EQ(ImportModelFile(MakeModelFile(recipe), options), KFileIOResult::Success);
  EXPECT_NE(Tree().find("\"model_units\" = \"7\""), std::string::npos) << Tree();
  EXPECT_EQ(Tree().find("25.4"), std::string::npos) << Tree();
}

TEST_F(Driver, ModellerTypesHandednessAndCreaseAngle) {
  for (int type : {49, 34, 0}) {
    // Emptying the database between rounds keeps one type's attributes from showing up in the
    // next. It also invalidates the old target key, so the target is opened again at once.
    vorlan::testing::ResetDatabase();
    target_ = KC_Open_Segment("/target");
    KC_Close_Segment();
    KFolvoQuarixImporter importer(nullptr);
    importer.m_targetKey = target_;
    ModelFileRecipe recipe;
    recipe.modellerType = type;
    QMXAsmModelFile* file = MakeModelFile(recipe);
    // Runs the importer without the input handler, because the crease cosine is a member of the
    // importer and could not be read after a whole import. The file therefore stays with the test,
    // which deletes it.
    importer.ImportModelFile(file);
    QMXAsmModelFileDelete(file);
    EXPECT_EQ(Tree().find("handedness right") != std::string::npos, type == 49) << type;
    // 0.8660254 is the cosine of 30 degrees and 0.9998477 that of 1 degree. Type 34 gets the wide
    // angle; 49 and 0 get the narrow one, so an unknown type shares the default.
    EXPECT_FLOAT_EQ(importer.m_creaseCosine, type == 34 ? 0.8660254f : 0.9998477f) << type;
  }
}

TEST_F(Driver, PrototypeLibraryAndProgressTexts) {
  KInputHandlerOptions options;
  options.m_importerDeletesModelFile = true;
  ASSERT_EQ(ImportModelFile(MakeModelFile({}), options), KFileIOResult::Success);
  // The prototype segment is dumped on its own, so the three attributes are known to sit in it or
  // below it and not elsewhere in the target.
  const std::string include = SegmentText("model_include");
  EXPECT_NE(include.find("visibility \"off\""), std::string::npos) << include;
  EXPECT_NE(include.find("heuristics \"exclude bounding\""), std::string::npos) << include;
  EXPECT_NE(include.find("rendering option \"attribute lock\" = \"visibility\""), std::string::npos) << include;
  std::vector<std::string> texts;
  for (const KIOEvent& e : InputEvents())
    if (e.kind == KIOEvent::Kind::Text) texts.push_back(e.text);
  // The whole list is compared, so an additional text, a missing one or a changed order fails, not
  // just different wording.
  EXPECT_EQ(texts, (std::vector<std::string>{"Importing model file into Lumora.", "Model file import completed."}));
}

TEST_F(Driver, TransparencyMinimumFromTheTarget) {
  // The value comes from the target's user option. A text that is not a number and a missing
  // option both have to end at 0.
  struct {
    const char* option;
    double expected;
  } cases[] = {{"transparency_minimum = 0.25", 0.25}, {"transparency_minimum = abc", 0.0}, {nullptr, 0.0}};
  for (const auto& c : cases) {
    vorlan::testing::ResetDatabase();
    target_ = KC_Open_Segment("/target");
    if (c.option) KC_Set_User_Options(c.option);
    KC_Close_Segment();
    // The value is a global that outlives each import. Starting from -1, which no row expects,
    // proves that the import really stored the result, even when that result is 0.
    TransparencyMinimum = -1;
    KInputHandlerOptions options;
    options.m_importerDeletesModelFile = true;
    ASSERT_EQ(ImportModelFile(MakeModelFile({}), options), KFileIOResult::Success);
    EXPECT_DOUBLE_EQ(TransparencyMinimum, c.expected) << (c.option ? c.option : "none");
  }
}

TEST_F(Driver, ProgressFractionIsBoundedAndNeverDividesByZero) {
  KFolvoQuarixImporter importer(&handler_);
  importer.m_progressTotal = 0;
  importer.m_progressDone = 3;
  importer.ReportImportProgress();
  importer.m_progressTotal = 2;
  importer.ReportImportProgress();
  std::vector<float> fractions;
  for (const KIOEvent& e : InputEvents())
    if (e.kind == KIOEvent::Kind::Percent) fractions.push_back(e.fraction);
  EXPECT_EQ(fractions, std::vector<float>{1.0f});
}

// Items recorded with translations, below a target whose points give the scene radius.
class Recentre : public Driver {
 protected:
  // Makes an empty unnamed segment below the target and records the translation for it, as input
  // for RecentreLargeCoordinates. No matrix is set on the segment, so the recorded numbers alone
  // decide what is moved.
  KKey AddItem(KFolvoQuarixImporter& importer, double x, double y, double z) {
    KC_Open_Segment_By_Key(target_);
    const KKey key = KC_Open_Segment("");
    KC_Close_Segment();
    KC_Close_Segment();
    importer.m_translatedItems.push_back({x, y, z, key});
    return key;
  }
  // Answers false when the segment holds nothing to enclose, in which case the radius must not be
  // used.
  static bool Sphere(KKey key, float* radius) {
    float centre[3];
    return KC_Filter_Circumsphere_By_Key(key, "", centre, radius);
  }
};

TEST_F(Recentre, NoPointsMovesNothing) {
  KFolvoQuarixImporter importer(nullptr);
  importer.m_targetKey = target_;
  const KKey far = AddItem(importer, 1e9, 0, 0);
  float radius = 0;
  // Checks the precondition of the test: without geometry there is no scene radius. The item lies
  // at 1e9 and would otherwise be a clear candidate for moving.
  ASSERT_FALSE(Sphere(target_, &radius));
  importer.RecentreLargeCoordinates();
  EXPECT_EQ(Tree(far).find("extracted"), std::string::npos);
}

TEST_F(Recentre, ReadBackTranslationsThatConflictStartAgain) {
  KC_Open_Segment("/previous");
  KC_Open_Segment("a");
  KC_Set_User_Options("extracted translation = (5.000000, 0.000000, 0.000000)");
  KC_Close_Segment();
  KC_Close_Segment();
  // The segment exists by now, so this only fetches its key.
  const KKey previous = KC_Create_Segment("/previous");
  KFolvoQuarixImporter importer(nullptr);
  importer.m_previousImportKey = previous;
  importer.ReadBackExtractedTranslation();
  // A single recorded translation below the earlier import is taken over as it is.
  EXPECT_EQ(importer.m_extractedTranslation[0], 5.0);
  KC_Open_Segment("/previous/b");
  KC_Set_User_Options("extracted translation = (6.000000, 0.000000, 0.000000)");
  KC_Close_Segment();
  // Cleared so that the second read starts fresh; otherwise the 5 from the first read would still
  // be there and hide what the second one did.
  importer.m_extractedTranslation[0] = 0;
  importer.ReadBackExtractedTranslation();
  // Segment a says 5 and b says 6. Neither is preferred: the result stays 0, which leaves the next
  // import to choose a translation anew.
  EXPECT_EQ(importer.m_extractedTranslation[0], 0.0);
}

// The target holds a line from -1 to 1 (radius 1) or a single marker (radius 0).
static void FillTarget(KKey target, bool extent) {
  KC_Open_Segment_By_Key(target);
  if (extent) {
    const float line[6] = {-1, 0, 0, 1, 0, 0};
    KC_Insert_Polyline(2, line);
  } else {
    // A marker gives the scene a point without any extent. That differs from NoPointsMovesNothing,
    // where no sphere is found at all, and it needs its own check because a radius of 0 makes
    // every distance look large.
    KC_Insert_Marker(0, 0, 0);
  }
  KC_Close_Segment();
}

// The distance counts relative to the radius, here 1, and regardless of sign: 1e9 and -1e9 both
// move, 100 does not. The first far item sets the translation for the whole import, so the second
// one, although at 2e9, is expected to carry the first one's values.
TEST_F(Recentre, FarItemsMoveByMagnitudeAndShareOneTranslation) {
  struct {
    const char* name;
    double first[3];
    double second[3];
    bool extent;
    bool moves;
  } cases[] = {{"positive", {1e9, 0, 0}, {2e9, 0, 0}, true, true},
               {"negative", {0, -1e9, 0}, {0, 0, -2e9}, true, true},
               {"near", {100, -100, 0}, {0, 0, 100}, true, false},
               {"radius 0", {1e9, 0, 0}, {-1e9, 0, 0}, false, false}};
  for (const auto& c : cases) {
    vorlan::testing::ResetDatabase();
    target_ = KC_Open_Segment("/target");
    KC_Close_Segment();
    KFolvoQuarixImporter importer(nullptr);
    importer.m_targetKey = target_;
    const KKey first = AddItem(importer, c.first[0], c.first[1], c.first[2]);
    const KKey second = AddItem(importer, c.second[0], c.second[1], c.second[2]);
    FillTarget(target_, c.extent);
    importer.RecentreLargeCoordinates();
    char expected[128];
    // Built from the first item for both segments. For the positive row the text reads
    // (1000000000.000000, 0.000000, 0.000000), with the six decimals that %f writes.
    std::snprintf(expected, sizeof expected, "\"extracted translation\" = \"(%f, %f, %f)\"", c.first[0], c.first[1], c.first[2]);
    for (KKey item : {first, second}) {
      const std::string tree = Tree(item);
      EXPECT_EQ(tree.find(expected) != std::string::npos, c.moves) << c.name << "\n" << tree;
      // The looser word matters in the rows that do not move: it also catches a translation with
      // other values, which the exact text above would miss.
      EXPECT_EQ(tree.find("extracted") != std::string::npos, c.moves) << c.name << "\n" << tree;
    }
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(importer.m_extractedTranslation[i], c.moves ? c.first[i] : 0.0) << c.name;
  }
}

// RecentreLargeCoordinates has to fetch the earlier translation itself, as the test never calls
// ReadBackExtractedTranslation. The item lies at 9e9 but must get the 5000000 of the earlier
// import, so that both imports stay in the same frame.
TEST_F(Recentre, TranslationReadBackFromAnEarlierImport) {
  KC_Open_Segment("/previous/a");
  KC_Set_User_Options("extracted translation = (5000000.000000, 0.000000, 0.000000)");
  KC_Close_Segment();
  KFolvoQuarixImporter importer(nullptr);
  importer.m_previousImportKey = KC_Create_Segment("/previous");
  importer.m_targetKey = target_;
  const KKey item = AddItem(importer, 9e9, 0, 0);
  // The line goes into the item, which lies below the target, so the target still has a radius to
  // compare with.
  FillTarget(item, true);
  importer.RecentreLargeCoordinates();
  EXPECT_NE(Tree(item).find("\"extracted translation\" = \"(5000000.000000, 0.000000, 0.000000)\""), std::string::npos)
      << Tree(item);
  EXPECT_EQ(importer.m_extractedTranslation[0], 5e6);
}

// The read-back takes the translation as it was written, with ".", whatever the user's locale.
TEST_F(Recentre, TranslationReadBackIgnoresTheUserLocale) {
  KC_Open_Segment("/previous/a");
  KC_Set_User_Options("extracted translation = (2.500000, -0.250000, 0.000000)");
  KC_Close_Segment();
  KFolvoQuarixImporter importer(nullptr);
  importer.m_previousImportKey = KC_Create_Segment("/previous");
  // Answers null where the locale is not installed; the test is then skipped instead of passing
  // without having tested anything.
  const locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  if (comma == nullptr) GTEST_SKIP() << "no locale with a decimal comma";
  // uselocale changes the locale of this thread only and returns the one in force before. That one
  // is put back before the new locale is freed, since a locale must not be freed while it is in
  // use.
  const locale_t previous = uselocale(comma);
  importer.ReadBackExtractedTranslation();
  uselocale(previous);
  freelocale(comma);
  // A parser that followed the locale would stop at the point and read 2 and 0. Both values are
  // exact in binary, so plain equality is enough.
  EXPECT_EQ(importer.m_extractedTranslation[0], 2.5);
  EXPECT_EQ(importer.m_extractedTranslation[1], -0.25);
}

TEST_F(Driver, StartUpFailureTouchesNothing) {
  // The variant runs of the binding tests cover 2 and 8 at start-up; here the options stay as
  // they were when the library cannot be bound.
  KInputHandlerOptions options;
  // Drops the functions bound earlier, which forces the import to bind and initialise the library
  // again and so to meet the failure set up in the next line.
  ClearQuarixFunctions();
  QMXStandInFailFunction("QMXDllInitialize", QMX_ERROR);
  const KFileIOResult result = RunImport(kqtest::SamplePath("bracket.stl"), &options);
  // Lifted before the first check, so the forced failure does not reach beyond this import.
  QMXStandInFailFunction("QMXDllInitialize", QMX_SUCCESS);
  EXPECT_EQ(result, KFileIOResult::VersionFailure);
  EXPECT_EQ(options.m_modelFile, nullptr);
  EXPECT_EQ(options.m_modelFileReleaseCallback, nullptr);
  // The shared prefix covers model_root, model_include and model_units at once.
  EXPECT_EQ(Tree().find("model_"), std::string::npos);
}

TEST_F(Driver, StlEndToEndMatchesGolden) {
  // Restarts the numbering of unique IDs, so that the dump does not depend on the tests that ran
  // before.
  vorlan::testing::ResetUniqueID();
  ASSERT_EQ(RunImport(kqtest::SamplePath("bracket.stl"), nullptr), KFileIOResult::Success);
  const std::string expected = kqtest::Golden("driver_bracket_stl.txt");
  // An empty golden text is treated as missing: the current dump is saved for a person to look at,
  // and the test fails rather than accepting it.
  if (expected.empty()) {
    std::ofstream(std::string("/tmp/driver_bracket_stl.txt")) << Tree();
    FAIL() << "no golden text; the dump is in /tmp/driver_bracket_stl.txt for review";
  }
  // Generated item names count across the whole process: compare them by pattern.
  const std::regex numbered("\"Body [0-9]+");
  EXPECT_EQ(std::regex_replace(Tree(), numbered, "\"Body #"), std::regex_replace(expected, numbered, "\"Body #"));
}

TEST_F(Driver, UnreadableFilesFailWithoutTouchingTheOptions) {
  const std::string folder = ::testing::TempDir();
  // In count.stl the four bytes after the 80-byte header are a little-endian triangle count of
  // 0x0FFFFFFF, 268435455, with data for one triangle. At 50 bytes each that would be 13421772750
  // bytes, more than 32 bits can hold. short.stl announces 2 triangles and holds one, text.stl has
  // a word for a coordinate, and empty.stl is well formed but has no facet.
  struct {
    const char* name;
    std::string bytes;
  } files[] = {{"missing.stl", ""},
               {"text.stl", "solid x\n facet normal 0 0 1\n outer loop\n vertex 0 0 zero\n"},
               {"count.stl", std::string(80, 'h') + std::string("\xff\xff\xff\x0f", 4) + std::string(50, '\0')},
               {"short.stl", std::string(80, 'h') + std::string("\x02\0\0\0", 4) + std::string(50, '\0')},
               {"empty.stl", "solid e\nendsolid e\n"},
               {"model.unknown", "anything"}};
  for (const auto& f : files) {
    const std::string path = folder + "/" + f.name;
    // Written in binary mode so that the bytes arrive unchanged. The missing file is deliberately
    // not created.
    if (std::string(f.name) != "missing.stl") std::ofstream(path, std::ios::binary) << f.bytes;
    KInputHandlerOptions options;
    EXPECT_EQ(RunImport(path, &options), KFileIOResult::Failure) << f.name;
    EXPECT_EQ(options.m_modelFile, nullptr) << f.name;
    EXPECT_EQ(options.m_modelFileReleaseCallback, nullptr) << f.name;
    std::remove(path.c_str());
  }
  // Checked after all files, so an entity left behind by any of the broken loads shows up here.
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
}

}  // namespace

namespace {

class OutOfMemory : public Driver {
 protected:
  // Which of the two allocators is cut off. Only one is limited in a run, as the two kinds of
  // failure have different outcomes.
  enum class Where { Kit, Library };

  // One import of the sample with memory running out after `after` allocations of the kit or
  // the library; false when the import needed fewer.
  bool ImportRunningOut(const std::string& sample, Where where, uint32_t after, KFileIOResult& result) {
    // Every run starts from the same state, so that a given count hits the same allocation each
    // time and counting upwards reaches them one after the other.
    vorlan::testing::ResetDatabase();
    vorlan::testing::ResetUniqueID();
    QMXStandInReset();
    QMXStandInWatchWrites(1);
    // Done before a limit is set, so that only allocations made by the import itself are counted.
    EXPECT_EQ(InitializeQuarix(), KFileIOResult::Success);
    target_ = KC_Open_Segment("/target");
    KC_Close_Segment();
    // The caller judges the last two texts, so those of the previous run have to be gone.
    static_cast<KInputHandler&>(handler_).ClearInputEvents();
    if (where == Where::Kit)
      vorlan::testing::RunOutOfMemoryAfter(after);
    else
      QMXStandInFailAllocation(after);
    KInputHandlerOptions options;
    options.m_importerDeletesModelFile = true;
    result = RunImport(kqtest::SamplePath(sample), &options);
    // Read while the limit is still set. Both limits are lifted afterwards, whichever was in use,
    // so that the caller's dumps and checks can allocate freely.
    const bool failed = where == Where::Kit ? vorlan::testing::RanOutOfMemory() : QMXStandInAllocationFailed() != 0;
    vorlan::testing::RunOutOfMemoryAfter(-1);
    QMXStandInFailAllocation(0xFFFFFFFFu);
    EXPECT_EQ(options.m_modelFile, nullptr);
    return failed;
  }
};

}  // namespace

// Memory that runs out anywhere in an import ends the import, never the host: memory that the
// kit cannot find stops the import with its message and "failed" (result 3); memory that the CAD
// library cannot find fails that one call, which the import treats as any failed call. Either way
// the import leaves no get and no entity of the library, nothing open in the kit and no misuse.
// Every allocation of each bundled sample's import fails once.
TEST_F(OutOfMemory, AnImportThatRunsOutOfMemoryEndsCleanly) {
  for (const char* sample : {"annotated.prc", "assembly.prc", "drawing.prc", "styled.prc", "bracket.stl"}) {
    for (const Where where : {Where::Kit, Where::Library}) {
      SCOPED_TRACE(std::string(sample) + (where == Where::Kit ? " (kit)" : " (library)"));
      uint32_t failures = 0;
      // The loop has no upper bound and ends with the first import that never reaches the limit.
      // An import with 10 allocations fails for 0 to 9 and completes at 10.
      for (uint32_t after = 0;; ++after) {
        KFileIOResult result = KFileIOResult::Success;
        const bool failed = ImportRunningOut(sample, where, after, result);
        // These checks assert, which leaves the test at the first broken run. The state it left
        // behind would otherwise spoil the following runs and bury the cause.
        ASSERT_EQ(QMXStandInLiveGets(), 0u) << after;
        ASSERT_EQ(QMXStandInLiveEntities(), 0u) << "the model file or part of the walk stays, " << after;
        ASSERT_EQ(vorlan::testing::OpenDepth(), 0) << after;
        ASSERT_EQ(vorlan::testing::SearchDepth(), 0) << after;
        const std::vector<std::string> errors = vorlan::testing::Errors();
        ASSERT_TRUE(errors.empty()) << after << ": " << errors.front();
        // The limit was not reached, so this was an undisturbed import and it has to succeed.
        if (!failed) {
          EXPECT_EQ(result, KFileIOResult::Success);
          break;
        }
        ++failures;
        std::vector<std::string> texts;
        for (const KIOEvent& e : InputEvents())
          if (e.kind == KIOEvent::Kind::Text) texts.push_back(e.text);
        if (where == Where::Kit) {
          ASSERT_EQ(result, KFileIOResult::Failure) << after;
          // Guards the index below: the size is unsigned, so subtracting 2 from a shorter list
          // would wrap round.
          ASSERT_GE(texts.size(), 2u);
          EXPECT_EQ(texts[texts.size() - 2], "Error: the import ran out of memory and was stopped.");
          EXPECT_EQ(texts.back(), "failed");
        } else if (result == KFileIOResult::Failure) {
          // Only the load fails the import; the library's words on it are reported.
          ASSERT_GE(texts.size(), 2u);
          EXPECT_EQ(texts[texts.size() - 2], "the library ran out of memory");
        }
      }
      // If the limits had no effect, the first run would complete and the loop would pass without
      // testing anything. At least four failures are required for each sample and allocator.
      EXPECT_GT(failures, 3u);
    }
  }
}
