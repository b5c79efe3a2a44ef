// The store framework that every record type of the library is built on, exercised with a
// record of its own: nested size words, deep copies of arrays and texts, global tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Store.h"

namespace {

// A small record type is put through the store's create, get, set, global-table and removal calls,
// so the framework is tested apart from the library's real records. Sample holds one of each thing
// the store must handle: a counted array, a text and a nested record with its own size word.
// RecordTraits<Sample> tells the store how to check and copy it. The store is a single shared
// instance, so the fixture clears it after each test, and each successful get must be released by
// then.
struct Nested {
  uint16_t m_size;  // 16
  uint16_t m_pad[3];
  double m_value;
};

// The fields before m_nested take 2 + 2 + 4 + 8 + 8 = 24 bytes with 8-byte pointers; the nested 16
// and the last 8 of padding make 48. m_count is the length of m_values, while m_name ends at its
// null.
struct Sample {
  uint16_t m_size;  // 48
  uint16_t m_pad0;
  uint32_t m_count;
  double* m_values;
  char* m_name;
  Nested m_nested;  // at 24
  uint8_t m_pad1[8];
};
// The traits below repeat this offset as a bare number, so a change of layout must stop the build
// here.
static_assert(sizeof(Sample) == 48 && offsetof(Sample, m_nested) == 24);

constexpr QMXTypeCode kSampleType = 9001;

// Both size words are set, the outer and the nested one, since a create or get with a wrong one is
// refused. Everything else is zero, which is a valid empty record.
Sample sampleRecord() {
  Sample s{};
  s.m_size = sizeof s;
  s.m_nested.m_size = sizeof(Nested);
  return s;
}

}  // namespace

namespace qmx {
template <>
struct RecordTraits<Sample> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = kSampleType;
  // The nested record's size word lies at byte 24 and must read 16.
  static constexpr std::array<NestedSize, 1> kNested{{{24, 16}}};
  static QMXStatus copy(Sample& target, const Sample& source, Buffers& buffers) {
    // The plain fields are done with this line, but the pointers are still the source's until the
    // two copies below replace them. A new pointer field in Sample needs a copy of its own here,
    // or the entity would share the caller's memory.
    target = source;
    // Success is zero, so the branch is taken only on failure and passes the status on.
    if (const QMXStatus s = buffers.copyArray(source.m_values, source.m_count, target.m_values))
      return s;
    return buffers.copyText(source.m_name, target.m_name);
  }
};
}  // namespace qmx

namespace {

class QmxStore : public ::testing::Test {
 protected:
  void TearDown() override {
    // Checked before the clear, while a get that a test forgot to release can still be counted.
    EXPECT_EQ(qmx::Store::instance().liveGetCount(), 0u);
    // The watch is a setting of the shared store and would otherwise carry over into the next
    // test.
    qmx::Store::instance().setWatchWrites(false);
    qmx::Store::instance().clear();
  }
};

TEST_F(QmxStore, CreateAndGetCopyArraysAndTexts) {
  double values[] = {1.5, 2.5, 3.5};
  std::string name = "bolt";
  Sample in = sampleRecord();
  in.m_count = 3;
  in.m_values = values;
  in.m_name = name.data();
  in.m_nested.m_value = 7.0;
  void* entity = nullptr;
  ASSERT_EQ(qmx::createEntity(&in, &entity), QMX_SUCCESS);

  // The caller's memory may change or go away at once.
  values[0] = -1.0;
  // Same length as "bolt", so the bytes change in place and a kept pointer would show it.
  name = "XXXX";

  Sample out = sampleRecord();
  ASSERT_EQ(qmx::getRecord(entity, &out), QMX_SUCCESS);
  ASSERT_EQ(out.m_count, 3u);
  EXPECT_NE(out.m_values, values);
  EXPECT_EQ(out.m_values[0], 1.5);
  EXPECT_EQ(out.m_values[2], 3.5);
  EXPECT_STREQ(out.m_name, "bolt");
  EXPECT_EQ(out.m_nested.m_value, 7.0);

  // Each get has arrays of its own.
  Sample again = sampleRecord();
  ASSERT_EQ(qmx::getRecord(entity, &again), QMX_SUCCESS);
  EXPECT_NE(again.m_values, out.m_values);
  EXPECT_EQ(qmx::Store::instance().liveGetCount(), 2u);
  // Released by record, and not in the order they were taken: a release finds its get through the
  // record passed with the null handle.
  EXPECT_EQ(qmx::getRecord(nullptr, &again), QMX_SUCCESS);
  EXPECT_EQ(qmx::getRecord(nullptr, &out), QMX_SUCCESS);
  EXPECT_EQ(qmx::Store::instance().find(entity)->type(), kSampleType);
}

// What a get hands out belongs to the store: under the watch a write into it counts, found on
// release or, while the get is live, when the count is asked for; without the watch nothing is
// checked, and a clear forgets what was found.
TEST_F(QmxStore, WritesIntoWhatAGetHandedOutAreCounted) {
  qmx::Store& store = qmx::Store::instance();
  double values[] = {1.5, 2.5};
  std::string name = "pin";
  Sample in = sampleRecord();
  in.m_count = 2;
  in.m_values = values;
  in.m_name = name.data();
  void* entity = nullptr;
  ASSERT_EQ(qmx::createEntity(&in, &entity), QMX_SUCCESS);

  store.setWatchWrites(true);
  // This get is never written into, so its release must add nothing to the count.
  Sample read = sampleRecord();
  ASSERT_EQ(qmx::getRecord(entity, &read), QMX_SUCCESS);
  Sample written = sampleRecord();
  ASSERT_EQ(qmx::getRecord(entity, &written), QMX_SUCCESS);
  EXPECT_EQ(store.writeViolations(), 0u);
  written.m_name[0] = 'P';
  EXPECT_EQ(store.writeViolations(), 1u) << "a live get that was written into";
  // A second write into the same get. The count is of gets found changed, not of writes, so it
  // stays at 1 through both releases.
  written.m_values[1] = 0.0;
  EXPECT_EQ(qmx::getRecord(nullptr, &written), QMX_SUCCESS);
  EXPECT_EQ(qmx::getRecord(nullptr, &read), QMX_SUCCESS);
  EXPECT_EQ(store.writeViolations(), 1u) << "one release found its bytes changed";

  store.setWatchWrites(false);
  ASSERT_EQ(qmx::getRecord(entity, &written), QMX_SUCCESS);
  written.m_values[0] = 0.0;
  EXPECT_EQ(qmx::getRecord(nullptr, &written), QMX_SUCCESS);
  EXPECT_EQ(store.writeViolations(), 1u) << "no watch, no check";

  store.clear();
  EXPECT_EQ(store.writeViolations(), 0u);
}

// A large array is handed out as the store's own memory rather than copied for every get; it
// lives on until the last get that holds it is released, even once the entity is gone, and
// the write watch still covers it. Arrays adopted for a create are taken over, not copied.
TEST_F(QmxStore, LargeArraysAreSharedWithGetsAndAdoptedOnCreate) {
  qmx::Store& store = qmx::Store::instance();
  // One element more than fits in kShareBytes, so the array is large enough to be shared whatever
  // that limit is.
  const size_t count = qmx::Buffers::kShareBytes / sizeof(double) + 1;
  qmx::Buffers donor;
  std::vector<double> values(count, 2.5);
  // The vector's memory now belongs to donor, and the returned pointer is how the create
  // recognises it.
  const double* adopted = donor.adopt(std::move(values));
  std::string name = "plate";
  Sample in = sampleRecord();
  in.m_count = static_cast<uint32_t>(count);
  in.m_values = const_cast<double*>(adopted);
  in.m_name = name.data();
  void* entity = nullptr;
  // With donor passed along, the store takes over the array it owns. The name is not donor's and
  // is copied as usual.
  ASSERT_EQ(qmx::createEntity(&in, &entity, &donor), QMX_SUCCESS);

  store.setWatchWrites(true);
  Sample first = sampleRecord();
  ASSERT_EQ(qmx::getRecord(entity, &first), QMX_SUCCESS);
  Sample second = sampleRecord();
  ASSERT_EQ(qmx::getRecord(entity, &second), QMX_SUCCESS);
  EXPECT_EQ(first.m_values, adopted) << "the adopted array is the stored one";
  EXPECT_EQ(second.m_values, first.m_values);
  EXPECT_NE(second.m_name, first.m_name) << "small arrays and texts are still copies";

  // The entity goes while two gets still hold its array, so from here on only they keep the memory
  // alive.
  ASSERT_TRUE(store.remove(entity));
  EXPECT_EQ(first.m_values[count - 1], 2.5) << "still the library's until released";
  EXPECT_EQ(qmx::getRecord(nullptr, &first), QMX_SUCCESS);
  // Written only once the first get is released. Both gets show the same memory, so an earlier
  // write would have changed what the first one handed out as well.
  second.m_values[0] = 0.0;
  EXPECT_EQ(qmx::getRecord(nullptr, &second), QMX_SUCCESS);
  EXPECT_EQ(store.writeViolations(), 1u);
  store.setWatchWrites(false);
}

TEST_F(QmxStore, NestedSizeWordsAreChecked) {
  void* entity = nullptr;
  Sample in = sampleRecord();
  // One byte short of the real 16, with the outer size word still right, so only the nested check
  // can refuse it.
  in.m_nested.m_size = 15;
  EXPECT_EQ(qmx::createEntity(&in, &entity), QMX_WRONG_SIZE);
  in.m_nested.m_size = 16;
  ASSERT_EQ(qmx::createEntity(&in, &entity), QMX_SUCCESS);

  Sample out = sampleRecord();
  // The record passed to a get is checked too, before it is filled. The refused get leaves nothing
  // to release, which is why one release at the end is enough.
  out.m_nested.m_size = 0;
  EXPECT_EQ(qmx::getRecord(entity, &out), QMX_WRONG_SIZE);
  out.m_nested.m_size = 16;
  ASSERT_EQ(qmx::getRecord(entity, &out), QMX_SUCCESS);
  EXPECT_EQ(qmx::getRecord(nullptr, &out), QMX_SUCCESS);
}

TEST_F(QmxStore, CountWithoutArrayIsRefused) {
  Sample in = sampleRecord();
  // Four values are announced while m_values is still null. The refusal must leave the handle
  // unset and no entity in the store.
  in.m_count = 4;
  void* entity = nullptr;
  EXPECT_EQ(qmx::createEntity(&in, &entity), QMX_BAD_ARGUMENT);
  EXPECT_EQ(entity, nullptr);
  EXPECT_EQ(qmx::Store::instance().entityCount(), 0u);
}

TEST_F(QmxStore, SetReplacesTheRecordOfAnEntity) {
  void* entity = nullptr;
  Sample in = sampleRecord();
  ASSERT_EQ(qmx::createEntity(&in, &entity), QMX_SUCCESS);
  std::string name = "renamed";
  in.m_name = name.data();
  ASSERT_EQ(qmx::setRecord(entity, &in), QMX_SUCCESS);
  Sample out = sampleRecord();
  ASSERT_EQ(qmx::getRecord(entity, &out), QMX_SUCCESS);
  EXPECT_STREQ(out.m_name, "renamed");
  EXPECT_EQ(qmx::getRecord(nullptr, &out), QMX_SUCCESS);
  // The address of a local variable, which the store never gave out as a handle.
  int stranger = 0;
  EXPECT_EQ(qmx::setRecord(&stranger, &in), QMX_BAD_ENTITY);
}

TEST_F(QmxStore, GlobalTablesInsertGetAndReleaseByIndex) {
  // Started at 99 so that the expected index 0 can only come from the insert.
  uint32_t first = 99, second = 99;
  Sample in = sampleRecord();
  in.m_nested.m_value = 1.0;
  ASSERT_EQ(qmx::insertGlobal(&in, &first), QMX_SUCCESS);
  in.m_nested.m_value = 2.0;
  ASSERT_EQ(qmx::insertGlobal(&in, &second), QMX_SUCCESS);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 1u);

  Sample out = sampleRecord();
  ASSERT_EQ(qmx::getGlobal(1, &out), QMX_SUCCESS);
  EXPECT_EQ(out.m_nested.m_value, 2.0);
  // The release index stands where a table index would, and does what a null handle does for
  // entities.
  EXPECT_EQ(qmx::getGlobal(qmx::kReleaseIndex, &out), QMX_SUCCESS);
  EXPECT_EQ(qmx::getGlobal(2, &out), QMX_INDEX_OUT_OF_RANGE);
  // A large index that is not the release index is merely out of range. These two failed gets took
  // nothing, so the release after them is refused.
  EXPECT_EQ(qmx::getGlobal(0xFFFFu, &out), QMX_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(qmx::getGlobal(qmx::kReleaseIndex, &out), QMX_BAD_ARGUMENT);
}

TEST_F(QmxStore, TreeRemovalTakesSharedEntitiesOnce) {
  void* shared = nullptr;
  void* leaf = nullptr;
  Sample in = sampleRecord();
  ASSERT_EQ(qmx::createEntity(&in, &shared), QMX_SUCCESS);
  ASSERT_EQ(qmx::createEntity(&in, &leaf), QMX_SUCCESS);
  qmx::Entity* sharedEntity = qmx::Store::instance().find(shared);
  // Leaf can now be reached by five paths: twice through each of root's two references to shared,
  // and once from root itself. Removal has to visit it once all the same.
  sharedEntity->m_references = {leaf, leaf};
  auto root = std::make_unique<qmx::Entity>(1);
  root->m_references = {shared, shared, leaf};
  // The store takes ownership of root here; only the handle is used from now on.
  const void* rootHandle = qmx::Store::instance().add(std::move(root));
  void* untouched = nullptr;
  ASSERT_EQ(qmx::createEntity(&in, &untouched), QMX_SUCCESS);

  EXPECT_TRUE(qmx::Store::instance().removeTree(rootHandle));
  // Of four entities, root, shared and leaf are gone, and the one that root does not reach stays.
  EXPECT_EQ(qmx::Store::instance().entityCount(), 1u);
  EXPECT_NE(qmx::Store::instance().find(untouched), nullptr);
  // The handle went with its entity, so a second removal finds nothing and says so.
  EXPECT_FALSE(qmx::Store::instance().removeTree(rootHandle));
}

}  // namespace
