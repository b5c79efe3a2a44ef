/*
 * Exercises the hash table through its free functions and reads the bucket array directly to pin
 * where entries land. A bucket's count gives its state: positive for live values, 0 for empty, -1
 * for a tombstone. Several tests compute a key's home bucket first, so that they can build a
 * chosen mix of these states. The fixture deletes the tables and lists a test registers, then
 * checks that the counting allocator has nothing live. The string tests cover tables whose entries
 * are records with their own copy of the text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "VHash.h"
#include "VHashTable.h"
#include "VListFunctions.h"
#include "test_support.h"

namespace {

using Items = std::vector<std::intptr_t>;

// The engine's bucket choice, written out so that tests can place keys on purpose.
std::uint64_t Home(std::uint64_t k, std::uint32_t bucketCount)
{
    // Must match the table's own hash step by step, since the placement tests compare real bucket
    // addresses with this result. With 16 buckets, key 1 gives 0x3c, then 540 after the
    // multiplication by 9, and ends in bucket 13.
    std::uint64_t h = (k >> 16) ^ 0x3d ^ k;
    h *= 9;
    h ^= h >> 4;
    h *= 0x27d4eb2d;
    h ^= h >> 15;
    // The mask equals a modulo only because bucket counts are powers of two.
    return h & (bucketCount - 1);
}

// Keys with the given home bucket, smallest first.
std::vector<std::uint64_t> KeysAt(std::uint64_t bucket, std::uint32_t bucketCount, int n)
{
    // A brute-force search from 1 upwards, so the same arguments give the same keys and a longer
    // request extends a shorter one. Tests rely on this: with n = 2, element 1 is a key that an
    // earlier call with n = 1 did not hand out. Key 0 is never returned.
    std::vector<std::uint64_t> keys;
    for (std::uint64_t k = 1; static_cast<int>(keys.size()) < n; ++k) {
        if (Home(k, bucketCount) == bucket)
            keys.push_back(k);
    }
    return keys;
}

// Tables and lists made through Make and MakeList are deleted in TearDown, before the live
// allocation count is checked. Anything made another way, such as a clone, has to be pushed into
// these vectors or released by the test, or that check fails.
class VHashTest : public ::testing::Test {
protected:
    void SetUp() override { testalloc::Reset(); }
    void TearDown() override
    {
        for (VHashTable* table : m_tables)
            VHashDelete(table);
        for (vlist_s* list : m_lists)
            VListDelete(list);
        EXPECT_EQ(testalloc::g_live, 0);
    }

    // Tests that name bucket numbers count on 16 buckets and insert too few keys to set off a
    // growth.
    VHashTable* Make(std::uint32_t size = 16)
    {
        m_tables.push_back(VHashCreate(size, testalloc::Allocate, testalloc::Free));
        return m_tables.back();
    }

    vlist_s* MakeList()
    {
        m_lists.push_back(VListCreate(testalloc::Allocate, testalloc::Free));
        return m_lists.back();
    }

    std::vector<VHashTable*> m_tables;
    std::vector<vlist_s*> m_lists;
};

// Asks for index 0, 1, 2 and so on until a lookup fails, so the result shows the order in which
// the table's walk meets the values, even when they are spread over two buckets.
Items AllValues(VHashTable* table, std::uint64_t key)
{
    Items values;
    void* value = nullptr;
    for (int n = 0; VHashLookupNth(table, key, n, &value); ++n)
        values.push_back(N(value));
    return values;
}

// Follows the nodes directly instead of using the list's cursor, so looking at a list does not
// change it.
Items ListItems(vlist_s* list)
{
    Items items;
    for (vlist_node_s* node = list->head; node != nullptr; node = node->next)
        items.push_back(N(node->item));
    return items;
}

// Scans the whole array rather than probing, so it also finds a key that occupies several buckets.
// The count test comes first because empty buckets and tombstones hold no live key, whatever their
// key field contains.
std::vector<const VHashBucket*> BucketsOf(VHashTable* table, std::uint64_t key)
{
    std::vector<const VHashBucket*> found;
    for (std::uint32_t i = 0; i < table->bucketCount; ++i) {
        if (table->buckets[i].count > 0 && table->buckets[i].key == key)
            found.push_back(&table->buckets[i]);
    }
    return found;
}

// The request is rounded up to a power of two, so 10 gives 16 and 17 gives 32, while an exact
// power such as 16 stays. A request of 0 still gives one bucket.
TEST_F(VHashTest, TableSizeIsThePowerOfTwoAtOrAboveTheRequest)
{
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 1}, {1, 1}, {2, 2}, {10, 16}, {16, 16}, {17, 32}};
    for (auto [request, size] : cases) {
        VHashTable* table = Make(request);
        EXPECT_EQ(VHashSize(table), size) << request;
        EXPECT_EQ(VHashCount(table), 0);
        EXPECT_EQ(VHashGetAllocateFunction(table), &testalloc::Allocate);
        EXPECT_EQ(VHashGetFreeFunction(table), &testalloc::Free);
    }
}

// The load is tested before the insertion. The ninth key finds 8 of 16 buckets live, which is
// exactly half, so the table stays at 16; the tenth call finds 9 and doubles it, although its key
// is already present.
TEST_F(VHashTest, GrowsWhenMoreThanHalfTheBucketsAreLive)
{
    VHashTable* table = Make(16);
    for (std::uint64_t k = 1; k <= 9; ++k)
        VHashInsert(table, k, P(static_cast<std::intptr_t>(k * 10)));
    EXPECT_EQ(VHashSize(table), 16u);
    EXPECT_EQ(VHashUsedBuckets(table), 9);

    VHashInsert(table, 1, P(11));  // a present key still triggers the growth first
    EXPECT_EQ(VHashSize(table), 32u);
    EXPECT_EQ(VHashUsedBuckets(table), 9);
    EXPECT_EQ(VHashCount(table), 10);
    EXPECT_EQ(AllValues(table, 1), (Items{10, 11}));
    for (std::uint64_t k = 2; k <= 9; ++k)
        EXPECT_EQ(N(VHashLookupValue(table, k)), static_cast<std::intptr_t>(k * 10));

    // A resize never goes below the live buckets, and the same size changes nothing.
    EXPECT_EQ(VHashResize(table, 2), 1);
    // Nine live buckets need 16, so the request for 2 is raised to that.
    EXPECT_EQ(VHashSize(table), 16u);
    // The array's address shows whether a resize rebuilt it: 9 rounds up to the present 16, so the
    // same array must remain.
    VHashBucket* before = table->buckets;
    EXPECT_EQ(VHashResize(table, 9), 1);
    EXPECT_EQ(table->buckets, before);
    EXPECT_EQ(AllValues(table, 1), (Items{10, 11}));

    // Starting from one bucket forces repeated doubling. At 128 buckets, 65 live keys exceed half
    // and the next insertion goes to 256, where 100 keys stay under the limit of 128.
    VHashTable* tiny = Make(1);
    for (std::uint64_t k = 1; k <= 100; ++k)
        VHashInsert(tiny, k, P(1));
    EXPECT_EQ(VHashCount(tiny), 100);
    EXPECT_EQ(VHashSize(tiny), 256u);
}

TEST_F(VHashTest, ValuesOfOneKeyKeepInsertionOrder)
{
    VHashTable* table = Make();
    for (std::intptr_t v : {1, 2, 3})
        VHashInsert(table, 42, P(v));
    EXPECT_EQ(AllValues(table, 42), (Items{1, 2, 3}));
    // The index is zero-based, so 3 is one past the last value. The output pointer may be null in
    // lookups and removals.
    EXPECT_EQ(VHashLookupNth(table, 42, 3, nullptr), 0);
    EXPECT_EQ(VHashLookup(table, 43, nullptr), 0);
    EXPECT_EQ(VHashLookupValue(table, 43), nullptr);
    EXPECT_EQ(VHashUsedBuckets(table), 1);

    void* removed = nullptr;
    // Index 1 is the middle value; the ones after it move down, which keeps the insertion order of
    // the rest.
    EXPECT_EQ(VHashRemoveNth(table, 42, 1, &removed), 1);
    EXPECT_EQ(N(removed), 2);
    EXPECT_EQ(AllValues(table, 42), (Items{1, 3}));
    EXPECT_EQ(N(VHashRemoveValue(table, 42)), 1);
    ASSERT_EQ(BucketsOf(table, 42).size(), 1u);
    // With a single value left, the bucket holds that value itself in its value field, with no
    // separate storage behind it. Code that reads the field must look at count first.
    EXPECT_EQ(BucketsOf(table, 42)[0]->count, 1);
    EXPECT_EQ(N(BucketsOf(table, 42)[0]->value), 3);
    EXPECT_EQ(VHashRemoveNth(table, 42, 1, nullptr), 0);
    EXPECT_EQ(VHashCount(table), 1);
}

// Shows that one key can occupy two buckets. An insertion takes the first tombstone on the probe
// path without looking further for the key, so the newer value may come before the older one in
// lookup order.
TEST_F(VHashTest, TombstoneOnAProbePathTakesTheNewerValue)
{
    // A and B share a home bucket, so B lies one further; bucket 15 also covers the wrap to 0.
    for (std::uint64_t home : {3u, 15u}) {
        SCOPED_TRACE(home);
        VHashTable* table = Make(16);
        auto keys = KeysAt(home, 16, 2);
        std::uint64_t a = keys[0], b = keys[1];
        VHashInsert(table, a, P(100));
        VHashInsert(table, b, P(1));
        // B's home is taken by A, so B moves one bucket on; from 15 that is bucket 0.
        EXPECT_EQ(BucketsOf(table, b)[0], &table->buckets[(home + 1) % 16]);

        EXPECT_EQ(VHashRemove(table, a, nullptr), 1);
        // B is still live, so the table is not empty and A's bucket becomes a tombstone. A count
        // of 0 here would end the probe at once and hide B in the next bucket.
        EXPECT_EQ(table->buckets[home].count, -1);
        VHashInsert(table, b, P(2));
        // The value 2 went into A's old bucket while 1 stayed one further, so the walk from the
        // home bucket meets 2 first.
        EXPECT_EQ(BucketsOf(table, b).size(), 2u);
        EXPECT_EQ(N(VHashLookupValue(table, b)), 2);
        EXPECT_EQ(AllValues(table, b), (Items{2, 1}));

        vlist_s* list = MakeList();
        EXPECT_EQ(VHashLookupAll(table, b, list), 2);
        // Each value found is put at the front of the list, which turns the lookup order 2, 1 into
        // 1, 2.
        EXPECT_EQ(ListItems(list), (Items{1, 2}));

        // The resize gathers them in bucket order.
        VHashResize(table, 64);
        EXPECT_EQ(BucketsOf(table, b).size(), 1u);
        // Gathering runs from bucket 0 upwards, not along the probe path. For home 15, the value 1
        // sits in bucket 0 and 2 in bucket 15, so the order becomes 1, 2; for home 3, buckets 3
        // and 4 are met as 2, 1.
        EXPECT_EQ(AllValues(table, b), home == 15 ? (Items{1, 2}) : (Items{2, 1}));
        EXPECT_EQ(VHashUsedBuckets(table), 1);
        EXPECT_EQ(VHashCount(table), 2);
    }
}

// Tombstones matter only while some live key may lie behind them. Once the last live bucket goes,
// all of them are set back to empty, and later probes start on a fresh array.
TEST_F(VHashTest, RemovingTheLastValueResetsEveryBucket)
{
    VHashTable* table = Make(16);
    for (std::uint64_t k = 1; k <= 3; ++k)
        VHashInsert(table, k, P(1));
    VHashRemove(table, 1, nullptr);
    VHashRemove(table, 2, nullptr);
    EXPECT_EQ(std::count_if(table->buckets, table->buckets + 16, [](const VHashBucket& b) { return b.count == -1; }), 2);
    VHashRemove(table, 3, nullptr);
    EXPECT_TRUE(std::all_of(table->buckets, table->buckets + 16, [](const VHashBucket& b) { return b.count == 0; }));
    EXPECT_EQ(VHashUsedBuckets(table), 0);
    EXPECT_EQ(VHashRemove(table, 3, nullptr), 0);
}

// Tombstones stay until the table empties, so a table can end up without a single empty bucket;
// every walk then stops after one lap.
TEST_F(VHashTest, WalksEndAfterOneLapWhenNoBucketIsEmpty)
{
    VHashTable* table = Make(16);
    // This key stays live in bucket 0 throughout the loop. Without it, each removal below would
    // empty the table and clear the tombstones collected so far.
    const std::uint64_t kept = KeysAt(0, 16, 1)[0];
    VHashInsert(table, kept, P(1));
    for (std::uint64_t bucket = 1; bucket < 16; ++bucket) {
        // The key's home bucket is still empty at this point, so it lands exactly there, and its
        // removal leaves one more tombstone. After 15 rounds the array holds one live bucket and
        // 15 tombstones.
        std::uint64_t key = KeysAt(bucket, 16, 1)[0];
        VHashInsert(table, key, P(2));
        ASSERT_EQ(BucketsOf(table, key).front(), &table->buckets[bucket]);
        VHashRemove(table, key, nullptr);
    }
    ASSERT_TRUE(std::none_of(table->buckets, table->buckets + 16, [](const VHashBucket& b) { return b.count == 0; }));

    for (std::uint64_t bucket = 0; bucket < 16; ++bucket) {
        // The smallest key of each home bucket was used above, so the second smallest is known to
        // be absent. Probing from each of the 16 starting points covers each way the lap can wrap.
        std::uint64_t absent = KeysAt(bucket, 16, 2)[1];
        // The 7 is a marker: a failed lookup leaves the output as it was.
        void* value = P(7);
        EXPECT_EQ(VHashLookup(table, absent, &value), 0) << bucket;
        EXPECT_EQ(N(value), 7);
        EXPECT_EQ(VHashRemove(table, absent, nullptr), 0) << bucket;
        // The kept key has only value 0, so looking for value 1 must go on past its own bucket and
        // still end after a full lap.
        EXPECT_EQ(VHashLookupNth(table, kept, 1, nullptr), 0) << bucket;
    }
    EXPECT_EQ(N(VHashLookupValue(table, kept)), 1);

    // An insertion takes the first tombstone on the key's path.
    std::uint64_t fresh = KeysAt(5, 16, 2)[1];
    VHashInsert(table, fresh, P(3));
    EXPECT_EQ(BucketsOf(table, fresh).front(), &table->buckets[5]);
    EXPECT_EQ(N(VHashRemoveValue(table, fresh)), 3);
    // This removes the last live key, so the full array of tombstones turns back into empty
    // buckets.
    EXPECT_EQ(N(VHashRemoveValue(table, kept)), 1);
    EXPECT_TRUE(std::all_of(table->buckets, table->buckets + 16, [](const VHashBucket& b) { return b.count == 0; }));
}

// Bucket arrays of many megabytes take another road through the allocator's memory; they hold
// the same bytes as small ones.
TEST_F(VHashTest, LargeTablesStartEmptyAndKeepEveryValue)
{
    VHashTable* table = Make(1u << 18);
    EXPECT_TRUE(std::all_of(table->buckets, table->buckets + VHashSize(table),
                            [](const VHashBucket& b) { return b.key == 0 && b.value == nullptr && b.count == 0; }));
    // 200000 keys pass half of the 262144 buckets and cause one doubling to 524288, where half is
    // 262144 and no further growth follows.
    constexpr std::uint64_t kKeys = 200000;
    for (std::uint64_t k = 1; k <= kKeys; ++k)
        VHashInsert(table, k * 32, P(static_cast<std::intptr_t>(k)));
    // A second value for the first key, checked apart from the others below; the loop that
    // compares single values therefore starts at 2.
    VHashInsert(table, 32, P(-1));
    EXPECT_EQ(VHashSize(table), 1u << 19);
    EXPECT_EQ(VHashCount(table), static_cast<int>(kKeys) + 1);
    // Mismatches are summed into one number so that a broken table gives one failure instead of
    // thousands.
    std::uint64_t wrong = 0;
    for (std::uint64_t k = 2; k <= kKeys; ++k)
        wrong += N(VHashLookupValue(table, k * 32)) != static_cast<std::intptr_t>(k);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(AllValues(table, 32), (Items{1, -1}));
    // Each call removes one value, the oldest of its key, so key 32 loses 1 and keeps -1.
    for (std::uint64_t k = 1; k <= kKeys; ++k)
        VHashRemove(table, k * 32, nullptr);
    EXPECT_EQ(VHashCount(table), 1);
    EXPECT_EQ(N(VHashLookupValue(table, 32)), -1);
}

// Each chosen key has a home bucket of its own, so none is displaced by probing, and sorting by
// home bucket gives the order in which the map must visit them.
TEST_F(VHashTest, MapVisitsBucketsInIndexOrder)
{
    VHashTable* table = Make(64);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> byHome;  // home, key
    // Twelve keys in 64 buckets stay far below half, so no growth changes the home buckets
    // computed here.
    for (std::uint64_t k = 1000; byHome.size() < 12; k += 7919) {
        std::uint64_t home = Home(k, 64);
        if (std::none_of(byHome.begin(), byHome.end(), [&](auto& e) { return e.first == home; }))
            byHome.emplace_back(home, k);
    }
    for (auto& [home, key] : byHome)
        VHashInsert(table, key, P(static_cast<std::intptr_t>(key)));
    // Copied before the sort, which changes what byHome[0] refers to.
    const std::uint64_t twoValues = byHome[0].second;
    VHashInsert(table, twoValues, P(1));
    std::sort(byHome.begin(), byHome.end());

    Items expected;
    // Each key was stored as its own value, and the one key with a second value is followed by 1,
    // because a bucket's values are visited in insertion order.
    for (auto& [home, key] : byHome) {
        expected.push_back(static_cast<std::intptr_t>(key));
        if (key == twoValues)
            expected.push_back(1);
    }
    Items seen;
    VHashMap(table, [](void* value, std::uint64_t, void* user) { static_cast<Items*>(user)->push_back(N(value)); }, &seen);
    EXPECT_EQ(seen, expected);

    // With a null allocator the records come from the table's allocator, and each carries the
    // matching free function. Records are added at the front, so the list has to be reversed
    // before it is compared with the map order.
    vlist_s* list = MakeList();
    EXPECT_EQ(VHashToList(table, list, nullptr), 1);
    Items listed;
    for (vlist_node_s* node = list->head; node != nullptr; node = node->next) {
        auto* record = static_cast<VHashListRecord*>(node->item);
        EXPECT_EQ(record->freeFunction, &testalloc::Free);
        EXPECT_TRUE(VHashLookup(table, record->key, nullptr));
        listed.push_back(N(record->value));
    }
    std::reverse(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    // The caller frees the records; the list frees only its nodes. Reading node->next after the
    // record is gone is fine because the node is separate memory.
    for (vlist_node_s* node = list->head; node != nullptr; node = node->next)
        static_cast<VHashListRecord*>(node->item)->freeFunction(node->item);

    vlist_s* own = MakeList();
    // With an allocator passed in, the record's free function stays null, since the table cannot
    // know the counterpart. The caller must remember it, here std::free for std::malloc.
    VHashToList(table, own, std::malloc);
    // Twelve keys with one value each, plus the second value of one key.
    EXPECT_EQ(VListCount(own), 13);
    for (vlist_node_s* node = own->head; node != nullptr; node = node->next) {
        EXPECT_EQ(static_cast<VHashListRecord*>(node->item)->freeFunction, nullptr);
        std::free(node->item);
    }
}

// Values are added at the front one by one, so the list ends up as 20, 10 ahead of the 99 it
// already held. The result is the number of values added, and a missing key adds nothing.
TEST_F(VHashTest, LookupAllPutsValuesFirstSoTheListEndsReversed)
{
    VHashTable* table = Make();
    vlist_s* list = MakeList();
    EXPECT_EQ(VHashLookupAll(table, 5, list), 0);
    VHashInsert(table, 5, P(10));
    VHashInsert(table, 5, P(20));
    VHashInsert(table, 6, P(30));
    VListAddLast(list, P(99));
    EXPECT_EQ(VHashLookupAll(table, 5, list), 2);
    EXPECT_EQ(ListItems(list), (Items{20, 10, 99}));
}

// Returns 2 when the key was absent and the value was simply inserted, and then leaves the
// old-value output alone. Otherwise it returns 1 and takes out the first value while the new one
// goes to the end: 1, 2 replaced with 3 becomes 2, 3.
TEST_F(VHashTest, ReplaceHandsOutTheFirstValue)
{
    VHashTable* table = Make();
    void* old = P(-1);
    EXPECT_EQ(VHashReplace(table, 7, P(1), &old), 2);
    EXPECT_EQ(N(old), -1);
    VHashInsert(table, 7, P(2));
    EXPECT_EQ(VHashReplace(table, 7, P(3), &old), 1);
    EXPECT_EQ(N(old), 1);
    EXPECT_EQ(AllValues(table, 7), (Items{2, 3}));
    EXPECT_EQ(VHashReplace(table, 7, P(4), nullptr), 1);
    EXPECT_EQ(AllValues(table, 7), (Items{3, 4}));
}

struct FlagScript {
    std::vector<int> results;  // returned per call, 0 once exhausted
    Items seen;
};

// Plays back prepared results, so a test decides what the map does at each call. The value is
// recorded first, so the number of values seen minus one is the index of the current call.
int Scripted(void* value, std::uint64_t, void* user)
{
    auto* script = static_cast<FlagScript*>(user);
    script->seen.push_back(N(value));
    std::size_t call = script->seen.size() - 1;
    return call < script->results.size() ? script->results[call] : 0;
}

// Removal during a walk must not skip or repeat values, although each one taken out shifts those
// behind it. The expected seen list is therefore checked apart from what is left in the table.
TEST_F(VHashTest, FlaggedMapRemovesAndStops)
{
    struct Case {
        std::string name;
        int values;  // under one key
        std::vector<int> results;
        Items seen;
        Items left;
    };
    auto evens = [](int n) {
        std::vector<int> r;
        for (int i = 0; i < n; ++i)
            r.push_back(i % 2 == 0 ? VHASH_MAP_REMOVE : 0);
        return r;
    };
    auto range = [](int from, int to, int step) {
        Items r;
        for (int i = from; i < to; i += step)
            r.push_back(i);
        return r;
    };
    // A result of 2 removes the current value, 1 stops the walk, and 3 does both. In the last case
    // the values 0, 1 and 2 are removed, the walk stops at the third call, and 3 to 19 remain.
    const Case cases[] = {
        {"3 on the only value removes it and stops", 1, {3}, {0}, {}},
        {"3 on the first of three", 3, {3}, {0}, {1, 2}},
        {"two of three leave one inline", 3, {2, 0, 2}, {0, 1, 2}, {1}},
        {"all of two", 2, {2, 2}, {0, 1}, {}},
        {"stop without removal", 4, {0, 1}, {0, 1}, {0, 1, 2, 3}},
        {"every other of twenty", 20, evens(20), range(0, 20, 1), range(1, 20, 2)},
        {"stop after removal mid-bucket", 20, {2, 2, 3}, {0, 1, 2}, range(3, 20, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VHashTable* table = Make();
        for (int i = 0; i < c.values; ++i)
            VHashInsert(table, 8, P(i));
        FlagScript script{c.results, {}};
        VHashMapWithFlags(table, Scripted, &script);
        EXPECT_EQ(script.seen, c.seen);
        EXPECT_EQ(AllValues(table, 8), c.left);
        EXPECT_EQ(VHashCount(table), static_cast<int>(c.left.size()));
        EXPECT_EQ(VHashUsedBuckets(table), c.left.empty() ? 0 : 1);
        // A bucket that shrinks to one value during the walk must report a count of 1, like one
        // reduced by plain removals.
        if (c.left.size() == 1)
            EXPECT_EQ(BucketsOf(table, 8)[0]->count, 1);
    }
}

// Both tables share key 1, and only the source holds key 2, so each flag shows its effect on a
// conflicting key and on a new one.
TEST_F(VHashTest, MergeHonoursMoveReplaceAndKeep)
{
    struct Case {
        int flags;
        int result;
        Items shared;      // target's values of the key both tables hold
        Items sourceLeft;  // source's values of that key afterwards
        Items onlyInSource;  // target's values of the key only the source held
        int sourceCount;
    };
    // The flags are bits: 1 moves, 2 replaces and 4 keeps the target's values. Replace acts once
    // per source value, so 10 replaces 1 and then 11 replaces 10, leaving 11. With 5 the kept key
    // is not moved, so the source still holds its two values. Replace and keep exclude each other:
    // 6 and 7 return 0 and change nothing.
    const Case cases[] = {
        {0, 1, {1, 10, 11}, {10, 11}, {20}, 3},
        {1, 1, {1, 10, 11}, {}, {20}, 0},
        {2, 1, {11}, {10, 11}, {20}, 3},
        {3, 1, {11}, {}, {20}, 0},
        {4, 1, {1}, {10, 11}, {20}, 3},
        {5, 1, {1}, {10, 11}, {20}, 2},
        {6, 0, {1}, {10, 11}, {}, 3},
        {7, 0, {1}, {10, 11}, {}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        VHashTable* target = Make();
        VHashTable* source = Make();
        VHashInsert(target, 1, P(1));
        VHashInsert(source, 1, P(10));
        VHashInsert(source, 1, P(11));
        VHashInsert(source, 2, P(20));
        EXPECT_EQ(VHashMerge(target, source, c.flags), c.result);
        EXPECT_EQ(AllValues(target, 1), c.shared);
        EXPECT_EQ(AllValues(source, 1), c.sourceLeft);
        EXPECT_EQ(AllValues(target, 2), c.onlyInSource);
        EXPECT_EQ(VHashCount(source), c.sourceCount);
    }
}

TEST_F(VHashTest, CloneIsAnIndependentCopyWithItsTombstones)
{
    VHashTable* table = Make(16);
    auto keys = KeysAt(5, 16, 2);
    VHashInsert(table, keys[0], P(1));
    VHashInsert(table, keys[1], P(2));
    VHashInsert(table, keys[1], P(3));
    VHashRemove(table, keys[0], nullptr);

    VHashTable* clone = VHashClone(table);
    // The clone was not made by Make, so it is registered here for TearDown to delete.
    m_tables.push_back(clone);
    EXPECT_EQ(VHashSize(clone), 16u);
    EXPECT_EQ(VHashCount(clone), 2);
    EXPECT_EQ(VHashUsedBuckets(clone), 1);
    // Tombstones must be copied too: keys[1] has its home in bucket 5 but lies in 6, and an empty
    // bucket 5 would make it unreachable in the clone.
    EXPECT_EQ(clone->buckets[5].count, -1);
    // With two values, the bucket's value field points to separate storage. Sharing it would let a
    // change in one table reach the other, and both would free it.
    EXPECT_NE(clone->buckets[6].value, table->buckets[6].value);

    VHashRemoveNth(table, keys[1], 1, nullptr);
    EXPECT_EQ(AllValues(clone, keys[1]), (Items{2, 3}));
    EXPECT_EQ(AllValues(table, keys[1]), (Items{2}));
}

TEST_F(VHashTest, MapWalksStayInsideTheBucketArray)
{
    // A table whose live count claims more than its buckets hold must not walk past them.
    VHashTable* table = Make(4);
    VHashInsert(table, 1, P(1));
    // Claims 9 live buckets where only one exists, so a walk that counts down live buckets has to
    // stop at the end of the array instead.
    table->usedBuckets += 8;
    int calls = 0;
    VHashMap(table, [](void*, std::uint64_t, void* user) { ++*static_cast<int*>(user); }, &calls);
    EXPECT_EQ(calls, 1);
    // Restored because the table is still used after the test body, when TearDown deletes it.
    table->usedBuckets -= 8;
}

// Two different texts with one key.
const char kCollideA[] = "TPSPPPQPX^PXXP";
const char kCollideB[] = "PPP[`SPRPPRPPP";

// The integer key only picks the bucket; the text decides whether an entry matches. Two colliding
// texts therefore share one bucket while lookups, indices and removals treat them as separate
// keys.
TEST_F(VHashTest, StringKeysCompareTheirText)
{
    EXPECT_EQ(VHashStringKey(""), 0u);
    // Each step multiplies the key so far by 65599 and adds the next byte, so "ab" gives 97 *
    // 65599 + 98 = 6363201.
    EXPECT_EQ(VHashStringKey("ab"), 97u * 65599u + 98u);
    EXPECT_EQ(VHashStringKey("\xff"), ~std::uint64_t{0});  // bytes count as signed
    ASSERT_EQ(VHashStringKey(kCollideA), VHashStringKey(kCollideB));

    VHashTable* table = Make();
    std::string text = kCollideA;
    VHashInsertString(table, text.c_str(), P(1));
    text[0] = 'x';  // the table keeps its own copy
    EXPECT_TRUE(table->stringKeys);
    EXPECT_EQ(N(VHashLookupStringValue(table, kCollideA)), 1);
    EXPECT_EQ(VHashLookupString(table, kCollideB, nullptr), 0);

    VHashInsertString(table, kCollideB, P(2));
    VHashInsertString(table, kCollideA, P(3));
    // The bucket now holds 1, 2 and 3 in that order, where 1 and 3 belong to the first text and 2
    // to the second.
    EXPECT_EQ(VHashUsedBuckets(table), 1);
    void* value = nullptr;
    EXPECT_EQ(VHashLookupStringNth(table, kCollideB, 0, &value), 1);
    EXPECT_EQ(N(value), 2);
    // The index counts only entries with the same text, so index 1 of the first text skips the 2
    // and finds 3.
    EXPECT_EQ(VHashLookupStringNth(table, kCollideA, 1, &value), 1);
    EXPECT_EQ(N(value), 3);
    EXPECT_EQ(VHashLookupStringNth(table, kCollideB, 1, nullptr), 0);

    EXPECT_EQ(VHashRemoveString(table, kCollideA, &value), 1);
    EXPECT_EQ(N(value), 1);
    EXPECT_EQ(N(VHashRemoveStringValue(table, kCollideB)), 2);
    EXPECT_EQ(VHashRemoveStringNth(table, kCollideB, 0, nullptr), 0);
    EXPECT_EQ(VHashReplaceString(table, kCollideA, P(4), &value), 1);
    EXPECT_EQ(N(value), 3);
    EXPECT_EQ(VHashReplaceString(table, "new", P(5), nullptr), 2);
    // The values left are 4 under the first colliding text and 5 under "new".
    EXPECT_EQ(VHashCount(table), 2);

    // A flush drops the string mode with the entries, so the table can take integer keys again,
    // but it keeps its buckets.
    VHashFlush(table);
    EXPECT_FALSE(table->stringKeys);
    EXPECT_EQ(VHashCount(table), 0);
    EXPECT_EQ(VHashSize(table), 16u);
}

TEST_F(VHashTest, StringLookupsNeverTurnATableIntoAStringTable)
{
    VHashTable* empty = Make();
    EXPECT_EQ(VHashLookupString(empty, "a", nullptr), 0);
    EXPECT_FALSE(empty->stringKeys);

    VHashTable* integers = Make();
    VHashInsert(integers, VHashStringKey("a"), P(7));  // an integer key that equals the text's key
    // The key matches, but the stored value is the plain 7 and not a text record, so a string
    // lookup has to check the table's mode before it touches the entry.
    EXPECT_EQ(VHashLookupString(integers, "a", nullptr), 0);
    EXPECT_EQ(VHashRemoveString(integers, "a", nullptr), 0);
    EXPECT_FALSE(integers->stringKeys);
    EXPECT_EQ(N(VHashLookupValue(integers, VHashStringKey("a"))), 7);
}

TEST_F(VHashTest, StringMapsMergesListsAndClones)
{
    VHashTable* table = Make();
    VHashInsertString(table, "one", P(1));
    VHashInsertString(table, "two", P(2));
    VHashInsertString(table, "two", P(22));
    VHashInsertString(table, "three", P(3));

    std::vector<std::pair<std::string, std::intptr_t>> seen;
    VHashMapString(
        table,
        [](void* value, const char* key, void* user) {
            static_cast<std::vector<std::pair<std::string, std::intptr_t>>*>(user)->emplace_back(key, N(value));
        },
        &seen);
    // Only the number is checked, since the visiting order follows the bucket positions of the
    // texts.
    EXPECT_EQ(seen.size(), 4u);

    vlist_s* list = MakeList();
    VHashStringToList(table, list, nullptr);
    EXPECT_EQ(VListCount(list), 4);
    for (vlist_node_s* node = list->head; node != nullptr; node = node->next) {
        auto* record = static_cast<VHashStringListRecord*>(node->item);
        void* value = nullptr;
        EXPECT_TRUE(VHashLookupString(table, record->key, &value));
        // The record carries its own free function, and one call releases it; the list node stays
        // for TearDown.
        record->freeFunction(record);
    }

    // The clone owns copies of the records: it outlives the original.
    VHashTable* clone = VHashClone(table);
    m_tables.push_back(clone);
    // Frees the original's records first, so the lookups below succeed only if the clone has its
    // own.
    VHashFlush(table);
    EXPECT_EQ(N(VHashLookupStringValue(clone, "three")), 3);
    void* value = nullptr;
    EXPECT_EQ(VHashLookupStringNth(clone, "two", 1, &value), 1);
    EXPECT_EQ(N(value), 22);
    EXPECT_EQ(VHashCount(clone), 4);

    // Move with replace: "two" in the target loses its value per source value.
    VHashTable* target = Make();
    VHashInsertString(target, "two", P(200));
    VHashInsertString(target, "four", P(4));
    // For "two", 2 replaces 200 and then 22 replaces 2. "one" and "three" are moved over and
    // "four" is untouched, which makes four entries and leaves the source empty.
    EXPECT_EQ(VHashMergeString(target, clone, VHASH_MERGE_MOVE | VHASH_MERGE_REPLACE), 1);
    EXPECT_EQ(VHashCount(clone), 0);
    EXPECT_EQ(VHashLookupStringNth(target, "two", 0, &value), 1);
    EXPECT_EQ(N(value), 22);
    EXPECT_EQ(VHashLookupStringNth(target, "two", 1, nullptr), 0);
    EXPECT_EQ(VHashCount(target), 4);
    EXPECT_EQ(VHashMergeString(target, clone, VHASH_MERGE_REPLACE | VHASH_MERGE_KEEP), 0);

    // Flagged removal frees the records (the fixture checks that nothing is left).
    VHashMapStringWithFlags(
        target, [](void*, const char* key, void*) { return std::strcmp(key, "four") == 0 ? VHASH_MAP_REMOVE : 0; },
        nullptr);
    EXPECT_EQ(VHashLookupString(target, "four", nullptr), 0);
    EXPECT_EQ(VHashCount(target), 3);
}

// Runs without the fixture, since the object makes its table itself and the test supplies no
// allocator.
TEST(VHashObjectTest, OwnsOneTableOfSixteenBuckets)
{
    auto* hash = new VHash<void*, long long>;
    ASSERT_NE(hash->table, nullptr);
    EXPECT_EQ(VHashSize(hash->table), 16u);
    int entity = 0;
    // The key is the address of a variable and the number travels inside the pointer-sized value,
    // so nothing is ever read through it.
    VHashInsert(hash->table, reinterpret_cast<std::uintptr_t>(&entity), reinterpret_cast<void*>(1234LL));
    void* item = nullptr;
    EXPECT_EQ(VHashLookup(hash->table, reinterpret_cast<std::uintptr_t>(&entity), &item), 1);
    EXPECT_EQ(reinterpret_cast<long long>(item), 1234LL);
    hash->Flush();
    EXPECT_EQ(VHashCount(hash->table), 0);
    // Leaves an entry in place so that the destructor has to release a table that is not empty. A
    // null value counts as an ordinary one.
    VHashInsert(hash->table, 1, nullptr);
    delete hash;  // the table goes with it (the leak checker watches)
}

}  // namespace
