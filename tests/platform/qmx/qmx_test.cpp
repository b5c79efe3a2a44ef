// The library module as a caller sees it: resolver, start-up, model files, gets and releases,
// progress callbacks and the test controls.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "StandInFixture.h"

namespace {

// Reads one name per line and skips empty lines; blanks inside a line stay part of the name. A
// file that cannot be opened gives an empty list and no error, so callers assert the expected
// length before they use the result.
std::vector<std::string> readNames(const char* path) {
  std::ifstream in(path);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

class QmxLibrary : public StandInTest {
 protected:

  // Fills the least that a create accepts: the size word, and a unit marked as present. Everything
  // else stays zero, so the record names no occurrences. Tests take this good record and spoil one
  // field to reach a single refusal.
  static QMXAsmModelFileData modelRecord(double unit) {
    QMXAsmModelFileData data{};
    data.m_size = sizeof data;
    data.m_hasUnit = 1;
    data.m_unit = unit;
    return data;
  }
  // Uses EXPECT and not ASSERT because a fatal assertion can only stand in a function that returns
  // void. If the create fails, the test is marked as failed but runs on with whatever handle came
  // back, null at the start. The caller deletes the model or resets the library.
  static QMXAsmModelFile* createModel(double unit) {
    const QMXAsmModelFileData data = modelRecord(unit);
    QMXAsmModelFile* model = nullptr;
    EXPECT_EQ(QMXAsmModelFileCreate(&data, &model), QMX_SUCCESS);
    return model;
  }
};

// ---- resolver -----------------------------------------------------------------------------

TEST(QmxResolver, AnswersEveryNameInTheListOrder) {
  // The name file is the reference: its order and its length must both match the header's function
  // list.
  const std::vector<std::string> names = readNames(QMX_TEST_NAMES);
  ASSERT_EQ(names.size(), 556u);

  // Each row of the macro appends a name and the address of that same function, so both vectors
  // share one index. The fatal comparison with the name file then makes that index valid for
  // `names` too, which the loop below relies on.
  std::vector<std::string> declared;
  std::vector<void*> addresses;
#define QMX_TEST_ROW(name)            \
  declared.push_back(#name);          \
  addresses.push_back(reinterpret_cast<void*>(&::name));
  QMX_FOR_EACH_FUNCTION(QMX_TEST_ROW)
#undef QMX_TEST_ROW
  ASSERT_EQ(declared, names) << "the header's function list differs from the name list";
  // Equal lists could still hold the same name twice; a set drops duplicates, so its size would
  // fall short.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());

  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(QMXGetProcAddress(names[i].c_str(), 1), addresses[i]);
    // Without this check a function with a null address would match a resolver that answers null.
    EXPECT_NE(addresses[i], nullptr);
  }
}

TEST(QmxResolver, AnswersNullForOtherNames) {
  // Near misses of real names: wrong case, a trailing blank, the resolver itself and a test
  // control. The match has to be exact, and a function that exists but is not in the list is not
  // answered.
  for (const char* name : {"", "QMXNoSuchFunction", "qmxasmmodelfilecreate", "QMXAsmModelFileCreate ",
                           "QMXGetProcAddress", "QMXStandInReset", "qmxNotImplemented"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(QMXGetProcAddress(name, 1), nullptr);
  }
  EXPECT_EQ(QMXGetProcAddress(nullptr, 1), nullptr);
}

TEST(QmxResolver, CalledFunctionsAreTyped) {
  // Every function that the plug-in calls has its parameter list; only the text-box query waits
  // for its record types.
  std::set<std::string> untyped;
#define QMX_TEST_UNTYPED(name) untyped.insert(#name);
  QMX_FOR_EACH_UNTYPED_FUNCTION(QMX_TEST_UNTYPED)
#undef QMX_TEST_UNTYPED
  const std::vector<std::string> called = readNames(QMX_TEST_CALLED);
  ASSERT_EQ(called.size(), 141u);
  for (const std::string& name : called) {
    if (name == "QMXGlobalFontTextBoxGet") continue;
    EXPECT_EQ(untyped.count(name), 0u) << name;
  }
  // The library's own create and insert functions are typed too, as their records are laid out.
  EXPECT_LE(untyped.size() + called.size() - 1, 556u);
}

// Every name is a function of its own, also where nothing implements it: a stub of the
// function's own type, so that a call through that type calls a function of that type.
TEST(QmxResolver, EveryNameResolvesToAFunctionOfItsOwn) {
  // A set keeps each address once, so its size equals the number of names only if no two names
  // share a function. `names` counts the rows separately, with a comma expression that keeps each
  // row a single statement.
  std::set<void*> addresses;
  size_t names = 0;
#define QMX_TEST_ADDRESS(name) addresses.insert(QMXGetProcAddress(#name, 1)), ++names;
  QMX_FOR_EACH_FUNCTION(QMX_TEST_ADDRESS)
#undef QMX_TEST_ADDRESS
  EXPECT_EQ(addresses.size(), names);
  // Needed beside the size check: a single name that resolved to null would still count as one
  // distinct address and leave the sizes equal.
  EXPECT_EQ(addresses.count(nullptr), 0u);
}

TEST_F(QmxLibrary, TheFoundationIsImplementedUntypedFunctionsAreNot) {
  const std::set<std::string> implemented = {
      "QMXDllGetVersion",      "QMXDllInitialize",      "QMXDllSetCallbacksProgress",
      "QMXAsmModelFileCreate", "QMXAsmModelFileDelete", "QMXAsmModelFileGet",
      "QMXEntityGetType",      "QMXEntityDelete"};
  // Asks the control by name, without calling the functions, so this loop changes neither the
  // store nor the start-up state.
  for (const std::string& name : implemented) EXPECT_EQ(QMXStandInIsImplemented(name.c_str()), 1) << name;
#define QMX_TEST_UNTYPED(name) EXPECT_EQ(QMXStandInIsImplemented(#name), 0) << #name;
  QMX_FOR_EACH_UNTYPED_FUNCTION(QMX_TEST_UNTYPED)
#undef QMX_TEST_UNTYPED

  // They answer "not implemented" and count no call.
  EXPECT_EQ(QMXDllTerminate(), QMX_NOT_IMPLEMENTED);
  // Both arguments are null, yet the answer is "not implemented" and not "bad argument": the stub
  // does not judge its arguments.
  EXPECT_EQ(QMXCrvNurbsGet(nullptr, nullptr), QMX_NOT_IMPLEMENTED);
  EXPECT_EQ(QMXStandInCallCount("QMXCrvNurbsGet"), 0u);
}

// ---- start-up -----------------------------------------------------------------------------

TEST(QmxStartUp, ReportsVersionAndChecksTheVersionAskedFor) {
  // These tests do not use the fixture, so they reset the library themselves before relying on its
  // counters or its start-up state.
  QMXStandInReset();
  int32_t major = 0, minor = 0;
  ASSERT_EQ(QMXDllGetVersion(&major, &minor), QMX_SUCCESS);
  EXPECT_EQ(major, 25);
  EXPECT_EQ(minor, 5);
  EXPECT_EQ(QMXDllGetVersion(nullptr, &minor), QMX_BAD_ARGUMENT);
  EXPECT_STREQ(QMXStandInVariant(), "");

  struct Case {
    int32_t major, minor;
    QMXStatus status;
  };
  // The major version must be equal and the minor one between 0 and the reported 5: 25.4 and 25.5
  // pass, while 25.6, 26.0, 24.5 and 25.-1 are refused. The refused rows come first, so no earlier
  // success can have set the initialised flag that they expect to be 0.
  for (const Case& c : {Case{25, 6, QMX_BAD_VERSION}, Case{26, 0, QMX_BAD_VERSION},
                        Case{24, 5, QMX_BAD_VERSION}, Case{25, -1, QMX_BAD_VERSION},
                        Case{25, 4, QMX_SUCCESS}, Case{25, 5, QMX_SUCCESS}}) {
    SCOPED_TRACE(testing::Message() << c.major << "." << c.minor);
    EXPECT_EQ(QMXDllInitialize(c.major, c.minor), c.status);
    EXPECT_EQ(QMXStandInIsInitialised(), c.status == QMX_SUCCESS ? 1 : 0);
    int32_t askedMajor = 0, askedMinor = 0;
    // The version asked for is recorded even when it is refused, so a test can see what a caller
    // requested.
    QMXStandInInitialisedVersion(&askedMajor, &askedMinor);
    EXPECT_EQ(askedMajor, c.major);
    EXPECT_EQ(askedMinor, c.minor);
  }
  // All six rows count, the four refused ones included; both counters record attempts, not
  // successes.
  EXPECT_EQ(QMXStandInInitialiseCount(), 6u);
  EXPECT_EQ(QMXStandInCallCount("QMXDllInitialize"), 6u);

  QMXStandInReset();
  EXPECT_EQ(QMXStandInIsInitialised(), 0);
  EXPECT_EQ(QMXStandInInitialiseCount(), 0u);
}

TEST(QmxStartUp, StoreFunctionsNeedAnInitialisedLibrary) {
  QMXStandInReset();
  QMXAsmModelFileData data{};
  data.m_size = sizeof data;
  QMXAsmModelFile* model = nullptr;
  // The same record is accepted after the start-up below, so the missing initialisation is the
  // only reason for this refusal.
  EXPECT_EQ(QMXAsmModelFileCreate(&data, &model), QMX_NOT_INITIALISED);
  EXPECT_EQ(model, nullptr);
  ASSERT_EQ(QMXDllInitialize(25, 5), QMX_SUCCESS);
  ASSERT_EQ(QMXAsmModelFileCreate(&data, &model), QMX_SUCCESS);
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
  QMXStandInReset();
}

TEST(QmxStartUp, InjectedFailureWinsUntilLifted) {
  QMXStandInReset();
  ASSERT_EQ(QMXStandInFailFunction("QMXDllGetVersion", QMX_ERROR), QMX_SUCCESS);
  // The value 7 differs from the real 25.5, so an output written by the failing call would show.
  int32_t major = 7, minor = 7;
  EXPECT_EQ(QMXDllGetVersion(&major, &minor), QMX_ERROR);
  EXPECT_EQ(major, 7);
  ASSERT_EQ(QMXStandInFailFunction("QMXDllGetVersion", QMX_SUCCESS), QMX_SUCCESS);
  EXPECT_EQ(QMXDllGetVersion(&major, &minor), QMX_SUCCESS);
  EXPECT_EQ(major, 25);
  // The call that was made to fail is counted like the one that succeeded, unlike a call to a
  // function that is not implemented.
  EXPECT_EQ(QMXStandInCallCount("QMXDllGetVersion"), 2u);

  // Only names that the library knows can be made to fail; a misspelt one is reported here instead
  // of leaving a test without its failure.
  EXPECT_EQ(QMXStandInFailFunction("QMXNoSuchFunction", QMX_ERROR), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMXStandInFailFunction(nullptr, QMX_ERROR), QMX_BAD_ARGUMENT);

  // A reset lifts every failure.
  ASSERT_EQ(QMXStandInFailFunction("QMXDllInitialize", -77), QMX_SUCCESS);
  // Any status can be injected and comes back unchanged. The function's own work is skipped as
  // well: the version is a good one, yet the library stays uninitialised.
  EXPECT_EQ(QMXDllInitialize(25, 5), -77);
  EXPECT_EQ(QMXStandInIsInitialised(), 0);
  QMXStandInReset();
  EXPECT_EQ(QMXDllInitialize(25, 5), QMX_SUCCESS);
  QMXStandInReset();
}

// ---- representation items -----------------------------------------------------------------

TEST_F(QmxLibrary, ItemsReportTheirKindAndCarryAnItemRecord) {
  // The importer dispatches on these codes; every kind also answers the item record.
  QMXRiPolyWireData wire{};
  // Only the size words are set. A zeroed wire, set or curve record is enough here, because the
  // test looks at the kind and the item record and not at geometry.
  wire.m_size = sizeof wire;
  QMXRiSetData set{};
  set.m_size = sizeof set;
  QMXRiCurveData curve{};
  curve.m_size = sizeof curve;
  void* wireItem = nullptr;
  void* setItem = nullptr;
  void* curveItem = nullptr;
  ASSERT_EQ(QMXRiPolyWireCreate(&wire, &wireItem), QMX_SUCCESS);
  ASSERT_EQ(QMXRiSetCreate(&set, &setItem), QMX_SUCCESS);
  ASSERT_EQ(QMXRiCurveCreate(&curve, &curveItem), QMX_SUCCESS);
  const struct {
    void* item;
    QMXTypeCode type;
  } cases[] = {{wireItem, QMX_TYPE_RI_POLY_WIRE}, {setItem, QMX_TYPE_RI_SET}, {curveItem, QMX_TYPE_RI_CURVE}};
  // Each pass creates a tessellation, sets it on the item, reads it back, releases the record and
  // deletes the item. It ends with no live get, so the next pass can again expect exactly 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    QMXTypeCode type = QMX_TYPE_UNKNOWN;
    EXPECT_EQ(QMXEntityGetType(c.item, &type), QMX_SUCCESS);
    EXPECT_EQ(type, c.type);
    // The item record keeps what was set on it and is the library's until released.
    QMXTess3DData tessData{};
    tessData.m_size = sizeof tessData;
    QMXTess3D* tessellation = nullptr;
    ASSERT_EQ(QMXTess3DCreate(&tessData, &tessellation), QMX_SUCCESS);
    QMXRiRepresentationItemData set{};
    set.m_size = sizeof set;
    set.m_tessellation = tessellation;
    ASSERT_EQ(QMXRiRepresentationItemSet(c.item, &set), QMX_SUCCESS);
    QMXRiRepresentationItemData record{};
    record.m_size = sizeof record;
    EXPECT_EQ(QMXRiRepresentationItemGet(c.item, &record), QMX_SUCCESS);
    EXPECT_EQ(record.m_tessellation, static_cast<void*>(tessellation));
    // This field was left null in the record that was set, so it must come back null and not
    // filled with a default.
    EXPECT_EQ(record.m_coordinateSystem, nullptr);
    EXPECT_EQ(QMXStandInLiveGets(), 1u);
    // A null entity means release: the call frees what the get above filled into this same record.
    QMXRiRepresentationItemGet(nullptr, &record);
    EXPECT_EQ(QMXStandInLiveGets(), 0u);
    EXPECT_EQ(QMXEntityDelete(c.item), QMX_SUCCESS);
  }
  // Only items answer the item record.
  QMXAsmModelFile* model = createModel(1.0);
  QMXRiRepresentationItemData record{};
  record.m_size = sizeof record;
  // A model file is a live entity, so the refusal is about its kind and not about a bad handle. A
  // refused get leaves nothing to release, which the count of 0 confirms.
  EXPECT_EQ(QMXRiRepresentationItemGet(model, &record), QMX_BAD_ENTITY);
  EXPECT_EQ(QMXStandInLiveGets(), 0u);
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
  // The checks above compare constants with constants; this one pins the number itself.
  EXPECT_EQ(QMX_TYPE_RI_POLY_WIRE, 238);
}

// ---- model files and the store --------------------------------------------------------------

TEST_F(QmxLibrary, ModelFileKeepsItsRecordUntilDeleted) {
  QMXAsmModelFile* model = createModel(25.4);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(QMXStandInLiveEntities(), 1u);

  QMXTypeCode type = 0;
  ASSERT_EQ(QMXEntityGetType(model, &type), QMX_SUCCESS);
  EXPECT_EQ(type, QMX_TYPE_ASM_MODEL_FILE);

  QMXAsmModelFileData data{};
  data.m_size = sizeof data;
  ASSERT_EQ(QMXAsmModelFileGet(model, &data), QMX_SUCCESS);
  EXPECT_EQ(data.m_size, sizeof data);
  EXPECT_EQ(data.m_hasUnit, 1);
  // Exact comparison of doubles is right here: the unit is stored and copied back, with no
  // conversion to inches or millimetres that could round it.
  EXPECT_EQ(data.m_unit, 25.4);
  EXPECT_EQ(data.m_occurrenceCount, 0u);
  EXPECT_EQ(data.m_occurrences, nullptr);
  EXPECT_EQ(QMXStandInLiveGets(), 1u);
  ASSERT_EQ(QMXAsmModelFileGet(nullptr, &data), QMX_SUCCESS);
  EXPECT_EQ(QMXStandInLiveGets(), 0u);

  // Only the model-file delete removes a model file.
  EXPECT_EQ(QMXEntityDelete(model), QMX_BAD_ENTITY);
  ASSERT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);

  // A stale handle is refused, never followed.
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_BAD_ENTITY);
  // A deleted handle answers "bad entity" and a null one "bad argument", so callers can tell the
  // two apart. The pointer is used only as a value to look up.
  EXPECT_EQ(QMXAsmModelFileGet(model, &data), QMX_BAD_ENTITY);
  EXPECT_EQ(QMXEntityGetType(model, &type), QMX_BAD_ENTITY);
  EXPECT_EQ(QMXAsmModelFileDelete(nullptr), QMX_BAD_ARGUMENT);
}

TEST_F(QmxLibrary, ModelFileCreateRefusesBadRecords) {
  struct Case {
    const char* what;
    uint32_t count;
    bool withArray;
    QMXStatus status;
  };
  int notAnEntity = 0;
  QMXAsmModelFile* other = createModel(1.0);  // an entity, but not an occurrence
  // The first row claims two occurrences but passes no array; the second passes an array whose one
  // element is the address of a local integer, which the store never handed out.
  for (const Case& c : {Case{"count without array", 2, false, QMX_BAD_ARGUMENT},
                        Case{"foreign pointer", 1, true, QMX_BAD_ENTITY}}) {
    SCOPED_TRACE(c.what);
    QMXAsmModelFileData data = modelRecord(1.0);
    void* occurrences[] = {&notAnEntity};
    data.m_occurrenceCount = c.count;
    data.m_occurrences = c.withArray ? occurrences : nullptr;
    QMXAsmModelFile* model = nullptr;
    EXPECT_EQ(QMXAsmModelFileCreate(&data, &model), c.status);
    EXPECT_EQ(model, nullptr);
    // Each pass then tries a handle that is live but is a model file and not an occurrence. The
    // count goes back to 1 because the first row set it to 2, more than this array holds.
    void* wrongType[] = {other};
    data.m_occurrences = wrongType;
    data.m_occurrenceCount = 1;
    EXPECT_EQ(QMXAsmModelFileCreate(&data, &model), QMX_BAD_ENTITY);
  }
  // Only `other` is left: the four refused creates, two in each pass, added nothing to the store.
  EXPECT_EQ(QMXStandInLiveEntities(), 1u);
  const QMXAsmModelFileData data = modelRecord(1.0);
  QMXAsmModelFile* model = nullptr;
  EXPECT_EQ(QMXAsmModelFileCreate(nullptr, &model), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMXAsmModelFileCreate(&data, nullptr), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMXAsmModelFileDelete(other), QMX_SUCCESS);
}

TEST_F(QmxLibrary, WrongSizeWordIsRefusedEverywhere) {
  QMXAsmModelFile* model = createModel(1.0);
  // The size word must be equal, not merely large enough: 49 and 280 are refused just like 0 and
  // 47.
  for (const uint16_t size : {uint16_t{0}, uint16_t{47}, uint16_t{49}, uint16_t{280}}) {
    SCOPED_TRACE(size);
    QMXAsmModelFileData data = modelRecord(1.0);
    data.m_size = size;
    QMXAsmModelFile* created = nullptr;
    EXPECT_EQ(QMXAsmModelFileCreate(&data, &created), QMX_WRONG_SIZE);
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(QMXAsmModelFileGet(model, &data), QMX_WRONG_SIZE);
    EXPECT_EQ(data.m_unit, 1.0) << "a refused get must not write";

    // A filled record whose size word was spoilt is not released until it is mended.
    QMXAsmModelFileData filled{};
    filled.m_size = sizeof filled;
    ASSERT_EQ(QMXAsmModelFileGet(model, &filled), QMX_SUCCESS);
    filled.m_size = size;
    EXPECT_EQ(QMXAsmModelFileGet(nullptr, &filled), QMX_WRONG_SIZE);
    // The refused release frees nothing, so the get is still live. Restoring the size word makes
    // the same record releasable, and each pass ends with nothing outstanding.
    EXPECT_EQ(QMXStandInLiveGets(), 1u);
    filled.m_size = sizeof filled;
    EXPECT_EQ(QMXAsmModelFileGet(nullptr, &filled), QMX_SUCCESS);
  }
  EXPECT_EQ(QMXStandInLiveEntities(), 1u);
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
}

TEST_F(QmxLibrary, LiveGetsAreCountedPerFilledRecord) {
  QMXAsmModelFile* first = createModel(1.0);
  QMXAsmModelFile* second = createModel(10.0);
  QMXAsmModelFileData a{}, b{};
  // Both records have the same type, so one sizeof serves for both.
  a.m_size = b.m_size = sizeof a;
  ASSERT_EQ(QMXAsmModelFileGet(first, &a), QMX_SUCCESS);
  ASSERT_EQ(QMXAsmModelFileGet(second, &b), QMX_SUCCESS);
  EXPECT_EQ(b.m_unit, 10.0);
  // Filling a record again without releasing it is a second live get.
  ASSERT_EQ(QMXAsmModelFileGet(second, &a), QMX_SUCCESS);
  // Three gets into two records: `a` was filled from `first` and then from `second`, and `b` once.
  // The count follows the gets, not the records or the entities.
  EXPECT_EQ(QMXStandInLiveGets(), 3u);

  // Deleting the entity leaves the caller's filled records valid until they are released.
  ASSERT_EQ(QMXAsmModelFileDelete(second), QMX_SUCCESS);
  EXPECT_EQ(QMXStandInLiveGets(), 3u);
  // `a` was filled twice and so takes two releases, which brings the count from 3 to 1. The one
  // left belongs to `b`, whose entity is already deleted.
  EXPECT_EQ(QMXAsmModelFileGet(nullptr, &a), QMX_SUCCESS);
  EXPECT_EQ(QMXAsmModelFileGet(nullptr, &a), QMX_SUCCESS);
  EXPECT_EQ(QMXStandInLiveGets(), 1u);
  // A second release of the same record has nothing left to free.
  EXPECT_EQ(QMXAsmModelFileGet(nullptr, &a), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMXAsmModelFileGet(nullptr, &b), QMX_SUCCESS);
  // With neither an entity nor a record there is nothing to fill or release.
  EXPECT_EQ(QMXAsmModelFileGet(nullptr, nullptr), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMXAsmModelFileDelete(first), QMX_SUCCESS);
}

// Vector picture patterns name a markup tessellation of the store (or none); the table answers
// them by index and releases with the index 0xFFFFFFFF.
TEST_F(QmxLibrary, PicturePatternTableHoldsMarkupTessellations) {
  QMXTessMarkupData markupRecord{};
  markupRecord.m_size = sizeof markupRecord;
  QMXTessMarkup* markup = nullptr;
  ASSERT_EQ(QMXTessMarkupCreate(&markupRecord, &markup), QMX_SUCCESS);
  QMXAsmModelFile* notMarkup = createModel(1.0);

  QMXGraphVPicturePatternData pattern{};
  pattern.m_size = sizeof pattern;
  uint32_t index = 99;
  // The two handle types are unrelated, so the cast has to go through void*. It passes a live
  // entity of the wrong kind where a markup tessellation is expected.
  pattern.m_markup = static_cast<QMXTessMarkup*>(static_cast<void*>(notMarkup));
  EXPECT_EQ(QMXGlobalInsertGraphVPicturePattern(&pattern, &index), QMX_BAD_ENTITY);
  pattern.m_markup = nullptr;
  ASSERT_EQ(QMXGlobalInsertGraphVPicturePattern(&pattern, &index), QMX_SUCCESS);
  // The first accepted pattern gets index 0, so the refused insert before it used up no place in
  // the table.
  EXPECT_EQ(index, 0u);
  pattern.m_markup = markup;
  ASSERT_EQ(QMXGlobalInsertGraphVPicturePattern(&pattern, &index), QMX_SUCCESS);
  EXPECT_EQ(index, 1u);

  QMXGraphVPicturePatternData read{};
  read.m_size = sizeof read;
  ASSERT_EQ(QMXGlobalGetGraphVPicturePatternData(1, &read), QMX_SUCCESS);
  EXPECT_EQ(read.m_markup, markup);
  EXPECT_EQ(QMXGlobalGetGraphVPicturePatternData(0xFFFFFFFFu, &read), QMX_SUCCESS);
  // The table holds indices 0 and 1, so 2 is the first one past its end.
  EXPECT_EQ(QMXGlobalGetGraphVPicturePatternData(2, &read), QMX_INDEX_OUT_OF_RANGE);
  // Index 0 exists, so the spoilt size word is the only thing wrong with the next call.
  read.m_size = 8;
  EXPECT_EQ(QMXGlobalGetGraphVPicturePatternData(0, &read), QMX_WRONG_SIZE);
  EXPECT_EQ(QMXAsmModelFileDelete(notMarkup), QMX_SUCCESS);
}

// A damaged record keeps its count without its array, as a get then hands it out; the control
// knows the attribute arrays only.
TEST_F(QmxLibrary, DroppedArraysAreHandedOutAsNullWithTheirCount) {
  QMXMiscAttributeData attribute{};
  attribute.m_size = sizeof attribute;
  QMXMiscAttribute* made = nullptr;
  ASSERT_EQ(QMXMiscAttributeCreate(&attribute, &made), QMX_SUCCESS);
  QMXAsmModelFile* model = createModel(1.0);
  // The same attribute is listed twice, which the set accepts; two entries make the count of 2
  // easy to tell from a default.
  QMXMiscAttribute* attributes[] = {made, made};
  QMXRootBaseData base{};
  base.m_size = sizeof base;
  base.m_attributeCount = 2;
  base.m_attributes = attributes;
  ASSERT_EQ(QMXRootBaseSet(model, &base), QMX_SUCCESS);
  // The array is dropped from the stored record after the set and before the get, so the get below
  // meets the damaged state.
  ASSERT_EQ(QMXStandInDropArray("QMXRootBaseGet", model), QMX_SUCCESS);
  QMXRootBaseData read{};
  read.m_size = sizeof read;
  ASSERT_EQ(QMXRootBaseGet(model, &read), QMX_SUCCESS);
  EXPECT_EQ(read.m_attributeCount, 2u);
  EXPECT_EQ(read.m_attributes, nullptr);
  EXPECT_EQ(QMXRootBaseGet(nullptr, &read), QMX_SUCCESS);
  // The two refusals differ: the first names a record that has an array but that this model does
  // not hold, the second a function whose arrays the control does not handle.
  EXPECT_EQ(QMXStandInDropArray("QMXMiscAttributeGet", model), QMX_BAD_ENTITY);
  EXPECT_EQ(QMXStandInDropArray("QMXAsmModelFileGet", model), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
}

TEST_F(QmxLibrary, ResetEmptiesTheStore) {
  // The handle is not kept, because the reset below is what removes this model.
  createModel(1.0);
  QMXAsmModelFile* model = createModel(2.0);
  QMXAsmModelFileData data{};
  data.m_size = sizeof data;
  // Leaves a filled record unreleased on purpose, so the reset has a live get to clear as well as
  // two entities.
  ASSERT_EQ(QMXAsmModelFileGet(model, &data), QMX_SUCCESS);
  QMXStandInReset();
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
  EXPECT_EQ(QMXStandInLiveGets(), 0u);
  EXPECT_EQ(QMXStandInIsInitialised(), 0);
}

// ---- progress ------------------------------------------------------------------------------

std::vector<std::string> g_events;
// The callbacks take no context argument, so they write to a shared list. Each test clears it
// before a run, or events of an earlier run would show up in the comparison.
void onStart(int32_t phase) { g_events.push_back("start " + std::to_string(phase)); }
void onSize(int32_t total) { g_events.push_back("size " + std::to_string(total)); }
void onIncrement(int32_t done) { g_events.push_back("increment " + std::to_string(done)); }
void onEnd() { g_events.push_back("end"); }
// Joining a null pointer to a string is undefined, so this relies on the title callback not being
// called for a run without a title.
void onTitle(const char* title) { g_events.push_back(std::string("title ") + title); }

TEST_F(QmxLibrary, ProgressIsReportedInOrderThroughTheInstalledCallbacks) {
  // The library keeps the address of this flag and not its value, so the variable must outlive
  // every run below, and changing it later takes effect without installing the callbacks again.
  int32_t cancel = 0;
  ASSERT_EQ(QMXDllSetCallbacksProgress(onStart, onSize, onIncrement, onEnd, onTitle, &cancel),
            QMX_SUCCESS);
  QMXStandInProgressCallbacks stored{};
  QMXStandInGetProgressCallbacks(&stored);
  EXPECT_EQ(stored.m_start, &onStart);
  EXPECT_EQ(stored.m_size, &onSize);
  EXPECT_EQ(stored.m_increment, &onIncrement);
  EXPECT_EQ(stored.m_end, &onEnd);
  EXPECT_EQ(stored.m_title, &onTitle);
  EXPECT_EQ(stored.m_cancel, &cancel);

  g_events.clear();
  // A total of 200 in 4 steps advances by 50 each time. The increments report the amount done so
  // far, not the difference, so the last one equals the total.
  EXPECT_EQ(QMXStandInRunProgress(QMX_PHASE_PARSE, "bracket.prt", 200, 4), QMX_SUCCESS);
  EXPECT_EQ(g_events, (std::vector<std::string>{"title bracket.prt", "start 1", "size 200",
                                                 "increment 50", "increment 100", "increment 150",
                                                 "increment 200", "end"}));

  // Without a title only the phase is reported.
  g_events.clear();
  // A single step goes straight to the total, so 3 is the only increment.
  EXPECT_EQ(QMXStandInRunProgress(QMX_PHASE_WRITE, nullptr, 3, 1), QMX_SUCCESS);
  EXPECT_EQ(g_events, (std::vector<std::string>{"start 2", "size 3", "increment 3", "end"}));

  // A raised cancel flag stops the phase, which still ends.
  cancel = 1;
  g_events.clear();
  // The flag is already raised when the run starts, so title, start and size are reported but no
  // increment. The end still comes, so a caller can pair each start with an end.
  EXPECT_EQ(QMXStandInRunProgress(QMX_PHASE_PARSE, "a.prt", 10, 5), QMX_CANCELLED);
  EXPECT_EQ(g_events, (std::vector<std::string>{"title a.prt", "start 1", "size 10", "end"}));
}

TEST_F(QmxLibrary, ProgressWithoutCallbacksIsSilent) {
  // This test has installed no callback yet; the run must succeed without calling through a null
  // pointer.
  EXPECT_EQ(QMXStandInRunProgress(QMX_PHASE_PARSE, "a.prt", 10, 2), QMX_SUCCESS);
  // Some callbacks only, and no cancel flag.
  ASSERT_EQ(QMXDllSetCallbacksProgress(onStart, nullptr, nullptr, onEnd, nullptr, nullptr),
            QMX_SUCCESS);
  g_events.clear();
  // Each callback is optional by itself: title, size and increments are dropped without a sound,
  // while start and end still arrive. The missing cancel flag counts as not cancelled.
  EXPECT_EQ(QMXStandInRunProgress(QMX_PHASE_BUILD, "a.prt", 10, 2), QMX_SUCCESS);
  EXPECT_EQ(g_events, (std::vector<std::string>{"start 3", "end"}));
}

}  // namespace
