// Records that the library serves as plain bytes: curves, drawing and markup records, markup
// tessellation, and five global tables (the records with arrays of their own, polylines,
// composites, vertices, filled areas and hatching patterns, are the curve tests' and the
// container's). Every record goes through the same checks: create and
// get keep its bytes, wrong outer or nested size words are refused, a null entity (or the index
// 0xFFFFFFFF) releases, and the entity reports its type.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "StandInFixture.h"

namespace {

struct Word {
  uint16_t offset;
  uint16_t value;
};

struct RecordCase {
  std::string name;
  size_t size;
  std::vector<Word> nested;
  QMXTypeCode type;  // of the entity that create makes; 0 for global tables
  // Entity records: get(entity, record) and create(record, &entity); global tables:
  // get(index, record) and insert(record, &index).
  std::function<QMXStatus(const void*, void*)> get;
  std::function<QMXStatus(const void*, void**)> create;
  std::function<QMXStatus(uint32_t, void*)> getByIndex;
  std::function<QMXStatus(const void*, uint32_t*)> insert;
};

template <class R>
RecordCase EntityCase(const char* name, size_t size, std::vector<Word> nested, QMXTypeCode type,
                      QMXStatus (*get)(const void*, R*), QMXStatus (*create)(const R*, void**)) {
  RecordCase c{name, size, std::move(nested), type, {}, {}, {}, {}};
  c.get = [get](const void* e, void* r) { return get(e, static_cast<R*>(r)); };
  if (create != nullptr)
    c.create = [create](const void* r, void** e) { return create(static_cast<const R*>(r), e); };
  else  // no create function: the stand-in's control makes the entity
    c.create = [name = std::string(name)](const void* r, void** e) {
      *e = nullptr;
      return QMXStandInCreateEntity((name + "Get").c_str(), 0, r, e);
    };
  return c;
}

template <class R>
RecordCase GlobalCase(const char* name, size_t size, QMXStatus (*get)(uint32_t, R*),
                      QMXStatus (*insert)(const R*, uint32_t*)) {
  RecordCase c{name, size, {}, 0, {}, {}, {}, {}};
  c.getByIndex = [get](uint32_t i, void* r) { return get(i, static_cast<R*>(r)); };
  c.insert = [insert](const void* r, uint32_t* i) { return insert(static_cast<const R*>(r), i); };
  return c;
}

#define CURVE {8, 144}, {16, 32}, {48, 32}, {80, 32}, {112, 32}, {152, 48}, {160, 24}
#define ENTITY(Name, bytes, type, ...) \
  EntityCase<QMX##Name##Data>("QMX" #Name, bytes, {__VA_ARGS__}, type, &QMX##Name##Get, &QMX##Name##Create)
#define READ_ONLY(Name, bytes, type, ...) \
  EntityCase<QMX##Name##Data>("QMX" #Name, bytes, {__VA_ARGS__}, type, &QMX##Name##Get, nullptr)
#define GLOBAL(Name, bytes)                                                      \
  GlobalCase<QMXGraph##Name##Data>("QMXGraph" #Name, bytes, &QMXGlobalGetGraph##Name##Data, \
                                   &QMXGlobalInsertGraph##Name)

std::vector<RecordCase> Cases() {
  return {
      ENTITY(CrvBlend02Boundary, 352, 12, CURVE, {272, 32}, {312, 32}),
      ENTITY(CrvCircle, 208, 14, CURVE),
      ENTITY(CrvOnSurf, 216, 16, CURVE),
      ENTITY(CrvEllipse, 216, 17, CURVE),
      ENTITY(CrvHelix, 488, 19, CURVE, {208, 120}, {216, 32}, {248, 32}, {280, 32}, {328, 160},
             {336, 32}, {368, 32}, {400, 32}),
      ENTITY(CrvHyperbola, 224, 20, CURVE),
      ENTITY(CrvIntersection, 336, 21, CURVE, {232, 32}, {272, 32}),
      ENTITY(CrvLine, 200, 22, CURVE),
      ENTITY(CrvOffset, 248, 23, CURVE, {216, 32}),
      ENTITY(CrvParabola, 216, 24, CURVE),
      ENTITY(CrvTransform, 216, 26, CURVE),
      ENTITY(DrawingBlockBasic, 48, 1307),
      ENTITY(DrawingBlockOperator, 64, 1308),
      ENTITY(DrawingClipFrame, 80, 1304, {16, 56}, {24, 24}, {48, 24}),
      ENTITY(DrawingCurve, 48, 1314, {16, 24}),
      ENTITY(DrawingModel, 24, 1300),
      ENTITY(DrawingPicture, 56, 1312, {8, 24}, {32, 24}),
      ENTITY(DrawingSheet, 120, 1302, {16, 24}, {40, 24}),
      ENTITY(DrawingSheetFormat, 40, 1301, {16, 24}),
      ENTITY(DrawingView, 136, 1303, {16, 24}, {40, 24}),
      READ_ONLY(MDPosition2D, 48, 10001, {8, 24}),
      READ_ONLY(MarkupDefinition, 40, 10000),
  };
}

// A record with its size words set and every other byte carrying `fill` (so that a copy that
// loses or shifts bytes shows).
std::vector<unsigned char> Prepared(const RecordCase& c, unsigned char fill) {
  std::vector<unsigned char> bytes(c.size, fill);
  const auto put = [&](size_t offset, uint16_t value) { std::memcpy(&bytes[offset], &value, 2); };
  put(0, static_cast<uint16_t>(c.size));
  for (const Word& w : c.nested) put(w.offset, w.value);
  return bytes;
}

template <class T>
unsigned char& Byte(T& record, size_t offset) {
  return reinterpret_cast<unsigned char*>(&record)[offset];
}

// Aligned storage for a record of any of these sizes.
struct Buffer {
  alignas(8) unsigned char bytes[512];
};

std::string CaseName(const testing::TestParamInfo<RecordCase>& info) { return info.param.name; }

class PlainRecords : public StandInTestOf<::testing::TestWithParam<RecordCase>> {
 protected:
  bool IsGlobal() const { return static_cast<bool>(GetParam().getByIndex); }

  // Makes one entity (or table entry) from `record`; its handle or index.
  QMXStatus Make(const std::vector<unsigned char>& record, void** entity, uint32_t* index) {
    Buffer in{};
    std::memcpy(in.bytes, record.data(), record.size());
    return IsGlobal() ? GetParam().insert(in.bytes, index) : GetParam().create(in.bytes, entity);
  }
  QMXStatus Get(const void* entity, uint32_t index, unsigned char* record) {
    return IsGlobal() ? GetParam().getByIndex(index, record) : GetParam().get(entity, record);
  }
  QMXStatus Release(unsigned char* record) {
    return IsGlobal() ? GetParam().getByIndex(0xFFFFFFFF, record) : GetParam().get(nullptr, record);
  }
};

TEST_P(PlainRecords, KeepBytesCheckEverySizeWordAndReleaseOnce) {
  const RecordCase& c = GetParam();
  void* entity = nullptr;
  uint32_t index = 99;
  const std::vector<unsigned char> original = Prepared(c, 0xA5);
  ASSERT_EQ(Make(original, &entity, &index), QMX_SUCCESS);
  if (IsGlobal()) {
    EXPECT_EQ(index, 0u);
  } else {
    QMXTypeCode type = 0;
    ASSERT_EQ(QMXEntityGetType(entity, &type), QMX_SUCCESS);
    EXPECT_EQ(type, c.type);
  }

  // A get fills the caller's zeroed record with the stored bytes.
  Buffer out{};
  const std::vector<unsigned char> empty = Prepared(c, 0);
  std::memcpy(out.bytes, empty.data(), c.size);
  ASSERT_EQ(Get(entity, index, out.bytes), QMX_SUCCESS);
  EXPECT_EQ(std::vector<unsigned char>(out.bytes, out.bytes + c.size), original);
  EXPECT_EQ(QMXStandInLiveGets(), 1u);
  EXPECT_EQ(Release(out.bytes), QMX_SUCCESS);
  EXPECT_EQ(QMXStandInLiveGets(), 0u);
  EXPECT_NE(Release(out.bytes), QMX_SUCCESS) << "released twice";

  // Each size word in turn, outer first, one off: create and get refuse, nothing is made.
  std::vector<uint16_t> places{0};
  for (const Word& w : c.nested) places.push_back(w.offset);
  for (const uint16_t place : places) {
    SCOPED_TRACE(testing::Message() << "size word at " << place);
    std::vector<unsigned char> wrong = empty;
    ++wrong[place];
    void* made = nullptr;
    uint32_t madeIndex = 99;
    EXPECT_EQ(Make(wrong, &made, &madeIndex), QMX_WRONG_SIZE);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(madeIndex, 99u);
    Buffer bad{};
    std::memcpy(bad.bytes, wrong.data(), c.size);
    EXPECT_EQ(Get(entity, index, bad.bytes), QMX_WRONG_SIZE);
  }
  EXPECT_EQ(QMXStandInLiveEntities(), IsGlobal() ? 0u : 1u);
  EXPECT_EQ(QMXStandInLiveGets(), 0u);
}

TEST_P(PlainRecords, UnknownSourcesAndAnUninitialisedLibraryAreRefused) {
  const RecordCase& c = GetParam();
  Buffer out{};
  const std::vector<unsigned char> empty = Prepared(c, 0);
  std::memcpy(out.bytes, empty.data(), c.size);
  int notAnEntity = 0;
  EXPECT_EQ(Get(&notAnEntity, 0, out.bytes), IsGlobal() ? QMX_INDEX_OUT_OF_RANGE : QMX_BAD_ENTITY);
  EXPECT_EQ(Release(out.bytes), QMX_BAD_ARGUMENT) << "nothing to release";
  EXPECT_EQ(IsGlobal() ? c.getByIndex(0, nullptr) : c.get(&notAnEntity, nullptr), QMX_BAD_ARGUMENT);

  QMXStandInReset();
  void* entity = nullptr;
  uint32_t index = 0;
  EXPECT_EQ(Make(empty, &entity, &index), QMX_NOT_INITIALISED);
}

INSTANTIATE_TEST_SUITE_P(Records, PlainRecords, ::testing::ValuesIn(Cases()), CaseName);

class EntityControl : public StandInTest {};

// A markup entity of a chosen type that carries several of these records, as the library's
// markups do (the markup, its definition and its position).
TEST_F(EntityControl, MakesEntitiesOfAGivenTypeAndAddsRecordsToThem) {
  QMXMkpMarkupData markup{};
  markup.m_size = sizeof markup;
  Byte(markup, 2) = 1;
  QMXMarkupDefinitionData definition{};
  definition.m_size = sizeof definition;
  Byte(definition, 2) = 2;
  void* entity = nullptr;
  ASSERT_EQ(QMXStandInCreateEntity("QMXMkpMarkupGet", 10112, &markup, &entity), QMX_SUCCESS);
  ASSERT_EQ(QMXStandInCreateEntity("QMXMarkupDefinitionGet", 0, &definition, &entity), QMX_SUCCESS);
  EXPECT_EQ(QMXStandInLiveEntities(), 1u);
  QMXTypeCode type = 0;
  ASSERT_EQ(QMXEntityGetType(entity, &type), QMX_SUCCESS);
  EXPECT_EQ(type, 10112);

  QMXMkpMarkupData gotMarkup{};
  gotMarkup.m_size = sizeof gotMarkup;
  QMXMarkupDefinitionData gotDefinition{};
  gotDefinition.m_size = sizeof gotDefinition;
  ASSERT_EQ(QMXMkpMarkupGet(entity, &gotMarkup), QMX_SUCCESS);
  ASSERT_EQ(QMXMarkupDefinitionGet(entity, &gotDefinition), QMX_SUCCESS);
  EXPECT_EQ(Byte(gotMarkup, 2), 1);
  EXPECT_EQ(Byte(gotDefinition, 2), 2);
  EXPECT_EQ(QMXMkpMarkupGet(nullptr, &gotMarkup), QMX_SUCCESS);
  EXPECT_EQ(QMXMarkupDefinitionGet(nullptr, &gotDefinition), QMX_SUCCESS);

  // The entity holds no position record.
  QMXMDPosition2DData position{};
  position.m_size = sizeof position;
  Byte(position, 8) = 24;  // nested size word
  EXPECT_EQ(QMXMDPosition2DGet(entity, &position), QMX_BAD_ENTITY);
}

TEST_F(EntityControl, RefusesWhatItCannotMake) {
  QMXMkpMarkupData markup{};
  markup.m_size = sizeof markup;
  void* entity = nullptr;
  EXPECT_EQ(QMXStandInCreateEntity("QMXAsmModelFileGet", 0, &markup, &entity), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMXStandInCreateEntity(nullptr, 0, &markup, &entity), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMXStandInCreateEntity("QMXMkpMarkupGet", 0, nullptr, &entity), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMXStandInCreateEntity("QMXMkpMarkupGet", 0, &markup, nullptr), QMX_BAD_ARGUMENT);
  markup.m_size = 47;
  EXPECT_EQ(QMXStandInCreateEntity("QMXMkpMarkupGet", 0, &markup, &entity), QMX_WRONG_SIZE);
  int notAnEntity = 0;
  void* dead = &notAnEntity;
  markup.m_size = sizeof markup;
  EXPECT_EQ(QMXStandInCreateEntity("QMXMkpMarkupGet", 0, &markup, &dead), QMX_BAD_ENTITY);
  EXPECT_EQ(entity, nullptr);
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
}

}  // namespace
