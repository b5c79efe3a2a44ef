// The export driver: output types by extension, the writers' parameter records, the wire-merge
// threshold, progress texts and the ownership of model files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "ExportContext.h"
#include "ExportFixture.h"

namespace kqtest {
namespace {

// Gives each test a scene of two segments, /scene and its child part, with root_ as the key of the
// outer one. The base set-up has to run first because it resets the database. The child matters to
// the progress test, whose fractions depend on the number of segments.
class Driver : public ExportFixture {
 protected:
  void SetUp() override {
    ExportFixture::SetUp();
    root_ = KC_Open_Segment("/scene");
    KC_Open_Segment("part");
    KC_Close_Segment();
    KC_Close_Segment();
    threshold_ = WireMergeThreshold;
  }
  void TearDown() override {
    WireMergeThreshold = threshold_;  // process-wide: a PRC export with options changes it
    ExportFixture::TearDown();
  }
  KKey root_ = -1;
  std::int64_t threshold_ = 100;
};

// Binary mode keeps the bytes as they are on disk, which the comparison of two written files
// needs. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// R must be the record type that belongs to the named writer, as its size is passed along with it.
// If the query fails, the test is marked as failed and the zeroed record is returned.
template <class R>
R LastParameters(const char* writer) {
  R record{};
  EXPECT_EQ(QMXStandInLastExportParameters(writer, &record, sizeof record), QMX_SUCCESS) << writer;
  return record;
}

// Which options a case passes: none, options without model files, only the PRC field, only the
// field of the other outputs.
enum class Given { NoOptions, Empty, PrcModel, ModelToWrite };

TEST_F(Driver, OutputTypeByExtensionWithoutRegardToCase) {
  struct Case {
    const char* name;
    Given given;
    KFileIOResult expected;
    const char* writer;  // the writer that must have run once, or null for none
  };
  // PRC needs no model file from the caller, whereas the other types fail unless
  // m_modelFileToWrite is set; m_prcModelFile does not serve for them, as "k.stl" shows. The
  // spellings igs and stp are not known types. In "dir.prc/o" the dot belongs to the folder, so
  // the file has no extension.
  const Case cases[] = {
      {"a.prc", Given::NoOptions, KFileIOResult::Success, "QMXAsmModelFileExportToPrcFile"},
      {"b.PRC", Given::Empty, KFileIOResult::Success, "QMXAsmModelFileExportToPrcFile"},
      {"c.Prc", Given::PrcModel, KFileIOResult::Success, "QMXAsmModelFileExportToPrcFile"},
      {"d.iges", Given::ModelToWrite, KFileIOResult::Success, "QMXAsmModelFileExportToIgesFile"},
      {"e.STEP", Given::ModelToWrite, KFileIOResult::Success, "QMXAsmModelFileExportToStepFile"},
      {"f.x_t", Given::ModelToWrite, KFileIOResult::Success, "QMXAsmModelFileExportToParasolidFile"},
      {"g.stl", Given::ModelToWrite, KFileIOResult::Success, "QMXAsmModelFileExportToStlFile"},
      {"h.iges", Given::NoOptions, KFileIOResult::Failure, nullptr},
      {"i.step", Given::Empty, KFileIOResult::Failure, nullptr},
      {"j.x_t", Given::Empty, KFileIOResult::Failure, nullptr},
      {"k.stl", Given::PrcModel, KFileIOResult::Failure, nullptr},
      {"l.igs", Given::ModelToWrite, KFileIOResult::Failure, nullptr},
      {"m.stp", Given::ModelToWrite, KFileIOResult::Failure, nullptr},
      {"noextension", Given::ModelToWrite, KFileIOResult::Failure, nullptr},
      {"n.obj", Given::PrcModel, KFileIOResult::Failure, nullptr},
      {"dir.prc/o", Given::NoOptions, KFileIOResult::Failure, nullptr},
  };
  // Each case looks at all five writers, so that a wrong writer running beside the expected one is
  // noticed.
  const char* writers[] = {"QMXAsmModelFileExportToPrcFile", "QMXAsmModelFileExportToIgesFile",
                           "QMXAsmModelFileExportToStepFile", "QMXAsmModelFileExportToParasolidFile",
                           "QMXAsmModelFileExportToStlFile"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QMXStandInReset();
    // This is the first of the two starts counted below. The export makes the second one, even for
    // a name with no known type.
    ASSERT_EQ(InitializeQuarix(), KFileIOResult::Success);
    QMXAsmModelFile* model = TriangleModelFile();
    // The caller's model already adds entities and a product occurrence of its own, so the checks
    // after the export compare with these counts and not with zero.
    const uint32_t entities = QMXStandInLiveEntities();
    const uint32_t creates = QMXStandInCallCount("QMXAsmProductOccurrenceCreate");
    KOutputHandlerOptions options;
    if (c.given == Given::PrcModel) options.m_prcModelFile = model;
    if (c.given == Given::ModelToWrite) options.m_modelFileToWrite = model;
    const std::string path = TempFile(c.name);
    // Null options and options without a model file are separate cases: "a.prc" passes the first
    // and "b.PRC" the second.
    EXPECT_EQ(Export(path, root_, c.given == Given::NoOptions ? nullptr : &options), c.expected);
    for (const char* writer : writers)
      EXPECT_EQ(QMXStandInCallCount(writer), c.writer != nullptr && std::strcmp(writer, c.writer) == 0 ? 1u : 0u)
          << writer;
    // The library was started before the name was looked at.
    EXPECT_EQ(QMXStandInInitialiseCount(), 2u);
    // Only a PRC export without a caller's model file walks the tree; whatever it built is gone.
    const bool walks = c.writer != nullptr && std::strcmp(c.writer, "QMXAsmModelFileExportToPrcFile") == 0 &&
                       c.given != Given::PrcModel;
    EXPECT_EQ(QMXStandInCallCount("QMXAsmProductOccurrenceCreate") > creates, walks);
    EXPECT_EQ(QMXStandInLiveEntities(), entities);
    // A file must exist exactly when a writer was expected to run, so a refused name leaves
    // nothing behind.
    EXPECT_EQ(std::ifstream(path).good(), c.writer != nullptr);
    EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS) << "the caller's model file stays alive";
  }
}

TEST_F(Driver, AnExtensionTooLongForItsBufferIsNoOutputType) {
  KOutputHandlerOptions options;
  // The PRC writer's count is checked as well as the result, to show that no export was started
  // for the overlong extension.
  EXPECT_EQ(Export(TempFile("long." + std::string(200, 'p')), root_, &options), KFileIOResult::Failure);
  EXPECT_EQ(QMXStandInCallCount("QMXAsmModelFileExportToPrcFile"), 0u);
}

TEST_F(Driver, PrcRecordFollowsTheOptions) {
  struct Case {
    int32_t choice;
    uint8_t compress;
    int32_t level;
  };
  // Choices 1 to 3 switch compression on with level choice - 1, so 3 gives level 2. Zero and
  // values outside that range, here 4 and -1, leave both fields at 0.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 1, 1}, Case{3, 1, 2}, Case{4, 0, 0}, Case{-1, 0, 0}}) {
    SCOPED_TRACE(c.choice);
    KOutputHandlerOptions options;
    options.m_prcCompression = c.choice;
    // Three different values are used so that bytes copied into the wrong field would show.
    options.m_prcByte3 = 3;
    options.m_prcByte8 = 8;
    options.m_prcByte9 = 9;
    ASSERT_EQ(Export(TempFile("c.prc"), root_, &options), KFileIOResult::Success);
    const auto record = LastParameters<QMXRWParamsExportPrcData>("QMXAsmModelFileExportToPrcFile");
    EXPECT_EQ(record.m_size, 12u);
    EXPECT_EQ(record.m_compress, c.compress);
    EXPECT_EQ(record.m_compressionLevel, c.level);
    EXPECT_EQ(record.m_byte3, 3u);
    EXPECT_EQ(record.m_byte8, 8u);
    EXPECT_EQ(record.m_byte9, 9u);
  }
  ASSERT_EQ(Export(TempFile("none.prc"), root_, nullptr), KFileIOResult::Success);
  const auto bare = LastParameters<QMXRWParamsExportPrcData>("QMXAsmModelFileExportToPrcFile");
  QMXRWParamsExportPrcData expected{};
  expected.m_size = 12;
  // The whole record is compared byte by byte, so a field set by mistake fails here even if no
  // check names it.
  EXPECT_EQ(std::memcmp(&bare, &expected, sizeof bare), 0) << "only the size word without options";
}

TEST_F(Driver, OtherWritersGetTheirRecords) {
  QMXAsmModelFile* model = TriangleModelFile();
  KOutputHandlerOptions options;
  options.m_modelFileToWrite = model;
  // The option is the inverse of the record's field: false gives m_binary 1 and true gives 0. The
  // other two STL fields stay the same for both.
  for (bool flag : {false, true}) {
    options.m_stlFlag = flag;
    ASSERT_EQ(Export(TempFile("s.stl"), root_, &options), KFileIOResult::Success);
    const auto stl = LastParameters<QMXRWParamsExportStlData>("QMXAsmModelFileExportToStlFile");
    EXPECT_EQ(stl.m_binary, flag ? 0u : 1u);
    EXPECT_EQ(stl.m_field4, 2);
    EXPECT_EQ(stl.m_field72, 2);
  }
  ASSERT_EQ(Export(TempFile("s.step"), root_, &options), KFileIOResult::Success);
  const auto step = LastParameters<QMXRWParamsExportStepData>("QMXAsmModelFileExportToStepFile");
  // The record sizes are written as plain numbers and not as sizeof, so a change in a record's
  // layout shows up here.
  EXPECT_EQ(step.m_size, 80u);
  EXPECT_EQ(step.m_format, 1);
  EXPECT_EQ(step.m_field8, 0u);
  ASSERT_EQ(Export(TempFile("s.iges"), root_, &options), KFileIOResult::Success);
  EXPECT_EQ(LastParameters<QMXRWParamsExportIgesData>("QMXAsmModelFileExportToIgesFile").m_size, 24u);
  ASSERT_EQ(Export(TempFile("s.x_t"), root_, &options), KFileIOResult::Success);
  EXPECT_EQ(LastParameters<QMXRWParamsExportParasolidData>("QMXAsmModelFileExportToParasolidFile").m_size, 32u);
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
}

TEST_F(Driver, StlWriterWritesBinaryStlOfTheTessellatedBodies) {
  QMXAsmModelFile* source = Load(std::string(KQ_SAMPLES_DIR) + "/bracket.stl");
  ASSERT_NE(source, nullptr);
  KOutputHandlerOptions options;
  options.m_modelFileToWrite = source;
  const std::string path = TempFile("bracket.stl");
  ASSERT_EQ(Export(path, root_, &options), KFileIOResult::Success);
  const std::string bytes = ReadAll(path);
  // A binary STL file has an 80-byte header, a 4-byte facet count and 50 bytes per facet. The
  // count must be known to be there before it is read at offset 80. With 24 facets the file is 84
  // + 1200 = 1284 bytes long.
  ASSERT_GE(bytes.size(), 84u);
  uint32_t count = 0;
  std::memcpy(&count, bytes.data() + 80, 4);
  EXPECT_EQ(count, 24u) << "the sample's facets";
  ASSERT_EQ(bytes.size(), 84u + 50u * count) << "binary layout";
  float first[12];
  // The first twelve floats of a facet are its normal and then its three corners: normal (0, 0,
  // -1) and corners (0, 0, 0), (0, 20, 0), (40, 20, 0). They are copied out because a float at an
  // offset in a character buffer need not be aligned.
  std::memcpy(first, bytes.data() + 84, sizeof first);
  const float expected[12] = {0, 0, -1, 0, 0, 0, 0, 20, 0, 40, 20, 0};
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(first[i], expected[i]) << i;

  // Read back through the library's STL reader and written again: the same bytes.
  QMXAsmModelFile* reread = Load(path);
  ASSERT_NE(reread, nullptr);
  options.m_modelFileToWrite = reread;
  const std::string again = TempFile("again.stl");
  ASSERT_EQ(Export(again, root_, &options), KFileIOResult::Success);
  // Equal bytes show that reading and writing lose nothing, including the order of the facets and
  // of their corners.
  EXPECT_EQ(ReadAll(again), bytes);
  EXPECT_EQ(QMXAsmModelFileDelete(reread), QMX_SUCCESS);
  EXPECT_EQ(QMXAsmModelFileDelete(source), QMX_SUCCESS);
}

TEST_F(Driver, TextWritersNameTheFormatTheyStandInForAndTheModel) {
  QMXAsmModelFile* model = CallerModelFile();
  QMXRootBaseData base{};
  base.m_size = sizeof base;
  char name[] = "Top";
  base.m_name = name;
  // The caller's model has a single top occurrence created without a name, so it is named here to
  // give the writers something to find in the text below.
  ASSERT_EQ(QMXRootBaseSet(TopOccurrences(model).front(), &base), QMX_SUCCESS);
  KOutputHandlerOptions options;
  options.m_modelFileToWrite = model;
  for (const char* ext : {"iges", "step", "x_t"}) {
    const std::string path = TempFile(std::string("t.") + ext);
    ASSERT_EQ(Export(path, root_, &options), KFileIOResult::Success);
    const std::string text = ReadAll(path);
    EXPECT_NE(text.find("this file is not in that format"), std::string::npos) << text;
    EXPECT_NE(text.find("occurrence \"Top\""), std::string::npos) << text;
  }
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
}

TEST_F(Driver, WriterFailureGivesFailureAndABuiltModelIsStillDeleted) {
  // The writer is made to fail after the model has been built, which is the path where the built
  // model could be left behind.
  ASSERT_EQ(QMXStandInFailFunction("QMXAsmModelFileExportToPrcFile", QMX_FILE_ERROR), QMX_SUCCESS);
  EXPECT_EQ(Export(TempFile("f.prc"), root_, nullptr), KFileIOResult::Failure);
  // One delete call and no live entities show together that a model was built and then released by
  // the driver.
  EXPECT_EQ(QMXStandInCallCount("QMXAsmModelFileDelete"), 1u);
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
  ASSERT_FALSE(OutputEvents().empty());
  EXPECT_EQ(OutputEvents().back().text, "failed");
  // Setting the result back to success lifts the forced failure.
  QMXStandInFailFunction("QMXAsmModelFileExportToPrcFile", QMX_SUCCESS);
}

// A writer that fails tells the handler why, just before the entry's "failed"; the place it
// was to write holds nothing then.
TEST_F(Driver, WriterFailureSaysWhy) {
  // A folder at the output path makes the writer fail although the name itself is a valid PRC
  // name.
  const std::string folder = TempFile("folder.prc");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  // This model has an occurrence but no part, so the STL output finds no facets in it.
  QMXAsmModelFile* empty = CallerModelFile();
  struct Case {
    std::string path;
    QMXAsmModelFile* model;  // to write as it is, else the tree is built
    std::string reason;
  } cases[] = {
      {"/nonexistent-folder/x.prc", nullptr, "no such folder"},
      {"/nonexistent-folder/x.stl", TriangleModelFile(), "no such folder"},
      {folder, nullptr, "is a directory"},
      {TempFile("empty.stl"), empty, "the model holds nothing that this output type can write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The handler keeps its events from one export to the next, and the checks below count from
    // the end of the list, so each case starts with an empty one.
    handler_.ClearOutputEvents();
    KOutputHandlerOptions options;
    options.m_modelFileToWrite = c.model;
    EXPECT_EQ(Export(c.path, root_, c.model != nullptr ? &options : nullptr), KFileIOResult::Failure);
    const KIOEventLog& events = OutputEvents();
    ASSERT_GE(events.size(), 2u);
    // The reason is the last event but one, directly before the closing "failed".
    EXPECT_EQ(events[events.size() - 2].text, "Failed to write " + c.path + ": " + c.reason + ".");
    EXPECT_EQ(events.back().text, "failed");
    // The check for an absent file covers the STL cases. In the folder case something does exist
    // at the path, namely the folder, and its model is null.
    if (c.model != nullptr) {
      struct stat seen {};
      EXPECT_NE(::stat(c.path.c_str(), &seen), 0) << "nothing is written";
      EXPECT_EQ(QMXAsmModelFileDelete(c.model), QMX_SUCCESS);
    }
  }
  ::rmdir(folder.c_str());
}

TEST_F(Driver, WireMergeThresholdIsSetOnlyByAPrcExportWithOptions) {
  EXPECT_EQ(WireMergeThreshold, 100);
  KOutputHandlerOptions options;
  options.m_wireMergeThreshold = 7;
  // The options carry 7 from here through the STL export, so a threshold still at 100 shows that
  // neither step took it over.
  EXPECT_NE(handler_.BuildPRCModel(&options, root_), nullptr);
  EXPECT_EQ(WireMergeThreshold, 100) << "building does not set it";
  QMXAsmModelFile* model = TriangleModelFile();
  options.m_modelFileToWrite = model;
  ASSERT_EQ(Export(TempFile("w.stl"), root_, &options), KFileIOResult::Success);
  EXPECT_EQ(WireMergeThreshold, 100) << "other outputs do not set it";
  options.m_wireMergeThreshold = 5;
  // m_modelFileToWrite is still set but does not matter to a PRC export, which builds its model
  // from the tree.
  ASSERT_EQ(Export(TempFile("w.prc"), root_, &options), KFileIOResult::Success);
  EXPECT_EQ(WireMergeThreshold, 5);
  ASSERT_EQ(Export(TempFile("w2.prc"), root_, nullptr), KFileIOResult::Success);
  EXPECT_EQ(WireMergeThreshold, 5) << "it stays for later exports";
  QMXStandInReset();  // drops the built and the caller's model files
}

TEST_F(Driver, BuildPRCModelHandsTheModelToTheCaller) {
  KOutputHandlerOptions options;
  // Called without an export around it, the build passes ownership of the result to the caller,
  // who must delete it as is done at the end.
  QMXAsmModelFile* model = handler_.BuildPRCModel(&options, root_);
  ASSERT_NE(model, nullptr);
  EXPECT_GT(QMXStandInLiveEntities(), 1u);
  ASSERT_EQ(TopOccurrences(model).size(), 1u);
  // The top occurrence takes the last part of the root segment's path as its name: "/scene" gives
  // "scene".
  EXPECT_EQ(NameOf(TopOccurrences(model).front()), "scene");
  for (const KIOEvent& event : OutputEvents())
    EXPECT_TRUE(event.kind == KIOEvent::Kind::Text || event.kind == KIOEvent::Kind::Percent)
        << "no start or end of output";
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
  EXPECT_EQ(QMXStandInLiveEntities(), 0u) << "the model file owns everything the build made";
}

TEST_F(Driver, ProgressComesInOrderAndStartUpFailureBuildsNothing) {
  ASSERT_EQ(Export(TempFile("p.prc"), root_, nullptr), KFileIOResult::Success);
  const KIOEventLog& events = OutputEvents();
  ASSERT_GE(events.size(), 6u);
  EXPECT_EQ(events[0].kind, KIOEvent::Kind::Starting);
  EXPECT_EQ(events[1].text, "Building model file from Lumora scene graph.");
  // Between the two texts: 0, one fraction per segment visit (the child, then the root).
  std::vector<float> percents;
  // Events 0 and 1 are the start and the first text, so the percentages are collected from 2 up to
  // the first event of another kind.
  size_t at = 2;
  for (; at < events.size() && events[at].kind == KIOEvent::Kind::Percent; ++at) percents.push_back(events[at].fraction);
  // Two more events are read below, at positions at and at + 1, so both must exist.
  ASSERT_LT(at + 1, events.size());
  EXPECT_EQ(events[at].text, "Completed building model file.");
  EXPECT_EQ(events[at + 1].kind, KIOEvent::Kind::Percent);
  EXPECT_FLOAT_EQ(events[at + 1].fraction, 1.0f);
  // Two segments give three values: 0 at the start, then 1 / 2 and 2 / 2. The 1.0 that follows the
  // second text is a separate event and is not among them.
  ASSERT_EQ(percents.size(), 3u);
  EXPECT_FLOAT_EQ(percents[0], 0.0f);
  EXPECT_FLOAT_EQ(percents[1], 0.5f);
  EXPECT_FLOAT_EQ(percents[2], 1.0f);
  EXPECT_EQ(events.back().kind, KIOEvent::Kind::Finished);

  // From here the library refuses to start. The build then returns null, and the export reports
  // VersionFailure, which is a different result from the Failure of a writer or an unknown type.
  ASSERT_EQ(QMXStandInFailFunction("QMXDllInitialize", QMX_ERROR), QMX_SUCCESS);
  KOutputHandlerOptions options;
  EXPECT_EQ(handler_.BuildPRCModel(&options, root_), nullptr);
  EXPECT_EQ(Export(TempFile("q.prc"), root_, nullptr), KFileIOResult::VersionFailure);
  // The model of the first export is already gone, so any entity left would come from the two
  // calls that failed.
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
}

}  // namespace
}  // namespace kqtest
