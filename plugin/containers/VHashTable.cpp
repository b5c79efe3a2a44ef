/*
 * Implements an open-addressed hash table from 64-bit keys to pointer-sized values, where one key
 * may hold several values. A bucket's count gives its state: 0 is empty, -1 deleted, 1 a value
 * stored inline, and more an array of pointers. Inserts grow the bucket array by load, searches by
 * key follow a probe path through WalkKey, and whole-table operations scan the buckets in index
 * order. The string calls reuse this machinery: they hash the text to a key and store a record
 * with a copy of the text and the user's value. The flag stringKeys tells the two kinds of table
 * apart.
 */
#include "VHashTable.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "VListFunctions.h"
#include "large_pages.h"

namespace {

// The largest power of two that a 32-bit bucket count can hold; TableSizeFor and Grow both stop
// here.
constexpr std::uint64_t kMaxBuckets = std::uint64_t{1} << 31;

// Both 0 (empty) and -1 (deleted) fail this test. Code that must tell them apart, such as WalkKey,
// looks at the count itself.
bool IsLive(const VHashBucket& bucket)
{
    return bucket.count > 0;
}

// Where a bucket's values are: inline for one value, else its array.
void** Values(VHashBucket& bucket)
{
    return bucket.count == 1 ? &bucket.value : static_cast<void**>(bucket.value);
}

void** NewValueArray(VHashTable* table, std::size_t n)
{
    return static_cast<void**>(table->allocate(n * sizeof(void*)));
}

// Decides by the count, so call it while the count still describes the old layout. Inline values
// (count 1) and deleted buckets (count -1) own no array and are left alone.
void FreeValueArray(VHashTable* table, VHashBucket& bucket)
{
    if (bucket.count > 1)
        table->free(bucket.value);
}

// Rounds up to a power of two: 0 and 1 give 1, 16 stays 16, 17 gives 32. Requests above the limit
// give the limit.
std::uint32_t TableSizeFor(std::uint64_t request)
{
    std::uint64_t size = 1;
    while (size < request && size < kMaxBuckets)
        size <<= 1;
    return static_cast<std::uint32_t>(size);
}

// A bucket array of a million keys spans tens of megabytes, which every operation reaches at
// random: with small pages nearly each access misses the address translation cache as well as
// the data cache, and the first touch of every page faults. Large arrays therefore ask the
// kernel for huge pages on the part that whole huge pages cover; this changes no byte of the
// array and is only advice (it does nothing where the kernel keeps huge pages off).
void AdviseLargeArray(void* memory, std::size_t size)
{
    // A block of two pages contains at least one whole aligned page wherever the allocator puts
    // it; a smaller one might contain none.
    if (size >= 2 * large_pages::kPageSize)
        large_pages::Advise(memory, size);
}

// The array comes back uninitialised, so the caller must reset it or copy over it. The advice is
// given here, before that first write touches the pages.
VHashBucket* NewBucketArray(VHashTable* table, std::uint32_t bucketCount)
{
    std::size_t size = sizeof(VHashBucket) * bucketCount;
    auto* buckets = static_cast<VHashBucket*>(table->allocate(size));
    AdviseLargeArray(buckets, size);
    return buckets;
}

// All-zero bytes make each bucket empty, which also wipes the deleted marks. Value arrays must be
// freed or moved elsewhere beforehand, and valueCount is left to the caller.
void ResetBuckets(VHashTable* table)
{
    std::memset(static_cast<void*>(table->buckets), 0, sizeof(VHashBucket) * table->bucketCount);
    table->usedBuckets = 0;
}

// Adds n values at the end of a bucket's values; an empty or deleted bucket starts fresh.
void AppendValues(VHashTable* table, VHashBucket& bucket, void* const* values, std::int32_t n)
{
    // A deleted bucket has count -1, which must not enter the sum: adding one value to it has to
    // give a total of 1, not 0.
    std::int32_t had = IsLive(bucket) ? bucket.count : 0;
    std::int32_t total = had + n;
    if (total == 1) {
        bucket.value = values[0];
    } else {
        // Arrays are sized exactly, so each further value of a key allocates a new array and
        // copies the old pointers: going from 3 values to 4 copies 3 and adds 1.
        void** grown = NewValueArray(table, static_cast<std::size_t>(total));
        if (had > 0)
            std::memcpy(grown, Values(bucket), sizeof(void*) * static_cast<std::size_t>(had));
        std::memcpy(grown + had, values, sizeof(void*) * static_cast<std::size_t>(n));
        // The old array may go only after its pointers were copied, and the count must still be
        // the old one here, because it tells whether an array exists at all.
        FreeValueArray(table, bucket);
        bucket.value = grown;
    }
    bucket.count = total;
}

// The bucket that takes a new value of the key: the live bucket holding the key, or the first
// empty or deleted bucket on its probe path. Null only if a whole lap finds neither.
inline VHashBucket* InsertSlot(VHashTable* table, std::uint64_t key)
{
    VHashBucket* buckets = table->buckets;
    std::uint64_t home = vhash_detail::HomeBucket(key, table->bucketCount);
    std::uint64_t index = home;
    do {
        VHashBucket& bucket = buckets[index];
        // Taking the first free bucket can leave a key in two places. Say A sits in its home
        // bucket and B, with the same home, in the next one: once A is removed, a new value for B
        // lands in A's old bucket although B still lives further on. Searches therefore go on
        // after a match.
        if (!IsLive(bucket) || bucket.key == key)
            return &bucket;
        index = vhash_detail::NextBucket(index, table->bucketCount);
    } while (index != home);
    return nullptr;
}

// Doubles the bucket count (the engine's limit caps it).
void Grow(VHashTable* table)
{
    // The doubling is done in 64 bits because twice the limit would wrap to 0 in 32 bits. At the
    // limit the size stays the same and VHashResize changes nothing.
    VHashResize(table, static_cast<std::uint32_t>(std::min<std::uint64_t>(2 * std::uint64_t{table->bucketCount}, kMaxBuckets)));
}

void InsertValue(VHashTable* table, std::uint64_t key, void* value)
{
    // Grows once more than half the buckets are live. With 16 buckets, 8 live ones pass (16 > 16
    // is false) and 9 trigger a resize to 32. The test comes before the search, so another value
    // for a present key can trigger it too, and no bucket pointer is held across the resize.
    if (2 * static_cast<std::uint64_t>(table->usedBuckets) > table->bucketCount)
        Grow(table);
    VHashBucket* bucket = InsertSlot(table, key);
    while (bucket == nullptr) {
        // The load rule leaves free buckets; this is only a backstop.
        Grow(table);
        bucket = InsertSlot(table, key);
    }
    // Only a bucket that was not live counts as newly used; a further value for a present key
    // raises valueCount alone.
    if (!IsLive(*bucket)) {
        bucket->key = key;
        ++table->usedBuckets;
    }
    AppendValues(table, *bucket, &value, 1);
    ++table->valueCount;
}

// Result of a search; a null bucket means nothing was found. It points into the bucket array, so
// it is valid only until the table is next resized.
struct Found {
    VHashBucket* bucket = nullptr;
    std::int32_t position = 0;
};

// Walks the key's probe path until an empty bucket or a full lap, visiting every value stored
// under the key in probe order; visit returns true to stop.
template <class Visit>
void WalkKey(VHashTable* table, std::uint64_t key, Visit visit)
{
    if (table->valueCount == 0)
        return;
    std::uint64_t index = vhash_detail::HomeBucket(key, table->bucketCount);
    // The step limit matters when deleted and live buckets fill the whole array: then no empty
    // bucket exists to end the walk.
    for (std::uint64_t step = 0; step < table->bucketCount; ++step) {
        VHashBucket& bucket = table->buckets[index];
        // Only a truly empty bucket ends the path. A deleted one is passed over, since the key may
        // have been placed beyond it while it was live.
        if (bucket.count == 0)
            return;
        if (IsLive(bucket) && bucket.key == key) {
            void** values = Values(bucket);
            for (std::int32_t p = 0; p < bucket.count; ++p) {
                if (visit(bucket, p, values[p]))
                    return;
            }
        }
        index = vhash_detail::NextBucket(index, table->bucketCount);
    }
}

// The n-th value under the key among those that match.
template <class Match>
Found FindNth(VHashTable* table, std::uint64_t key, int n, Match match)
{
    Found found;
    if (n < 0)
        return found;
    WalkKey(table, key, [&](VHashBucket& bucket, std::int32_t p, void* value) {
        if (!match(value))
            return false;
        // n counts down over matching values only, across all buckets of the key. With n = 2 the
        // first match leaves 1, the second leaves 0, and the third is taken.
        if (n-- > 0)
            return false;
        found.bucket = &bucket;
        found.position = p;
        return true;
    });
    return found;
}

// Takes one value out of its bucket and returns it.
void* TakeValue(VHashTable* table, VHashBucket& bucket, std::int32_t position)
{
    void** values = Values(bucket);
    void* taken = values[position];
    if (bucket.count == 1) {
        // Marked deleted rather than empty, because an empty bucket would cut the probe path of
        // keys stored beyond this one.
        bucket.count = -1;
        --table->usedBuckets;
    } else if (bucket.count == 2) {
        // The survivor is read before the array is freed, then moves inline, as a count of 1
        // requires: position 0 keeps values[1], position 1 keeps values[0].
        void* kept = values[1 - position];
        table->free(bucket.value);
        bucket.value = kept;
        bucket.count = 1;
    } else {
        void** smaller = NewValueArray(table, static_cast<std::size_t>(bucket.count - 1));
        std::int32_t out = 0;
        for (std::int32_t p = 0; p < bucket.count; ++p) {
            if (p != position)
                smaller[out++] = values[p];
        }
        table->free(bucket.value);
        bucket.value = smaller;
        --bucket.count;
    }
    // When the last value goes, no arrays are left to free, so the whole table can be reset. This
    // clears the deleted marks that would lengthen later probes.
    if (--table->valueCount == 0)
        ResetBuckets(table);
    return taken;
}

bool MatchAny(void*)
{
    return true;
}

// Different texts can hash to the same 64-bit key, so string searches compare the stored text as
// well. Use it only on a string table, where the stored pointers are records.
struct MatchText {
    const char* text;
    bool operator()(void* stored) const
    {
        return std::strcmp(static_cast<VHashStringRecord*>(stored)->keyText, text) == 0;
    }
};

// Frees the record and its text copy, but not the user's value, which the table does not own.
void FreeRecord(VHashTable* table, void* stored)
{
    auto* record = static_cast<VHashStringRecord*>(stored);
    table->free(record->keyText);
    table->free(record);
}

VHashStringRecord* NewRecord(VHashTable* table, const char* text, void* value)
{
    auto* record = static_cast<VHashStringRecord*>(table->allocate(sizeof(VHashStringRecord)));
    std::size_t length = std::strlen(text) + 1;
    record->keyText = static_cast<char*>(table->allocate(length));
    std::memcpy(record->keyText, text, length);
    record->value = value;
    return record;
}

// Frees string records (on a string table) and value arrays of every live bucket.
void ReleaseValues(VHashTable* table)
{
    // With one value in every live bucket there are no value arrays to free.
    if (!table->stringKeys && table->valueCount == table->usedBuckets)
        return;
    std::int32_t seen = 0;
    for (std::uint32_t i = 0; i < table->bucketCount && seen < table->usedBuckets; ++i) {
        VHashBucket& bucket = table->buckets[i];
        if (!IsLive(bucket))
            continue;
        ++seen;
        if (table->stringKeys) {
            void** values = Values(bucket);
            // Records are freed before the array, since the array holds the only pointers to them.
            for (std::int32_t p = 0; p < bucket.count; ++p)
                FreeRecord(table, values[p]);
        }
        FreeValueArray(table, bucket);
    }
}

// Visits the live buckets in index order: as many as were live at the start, never more than
// the bucket array holds.
template <class Visit>
void WalkLiveBuckets(VHashTable* table, Visit visit)
{
    // The number is fixed at the start because visitors may remove buckets and so lower
    // usedBuckets. With 4 live buckets all being removed, comparing against the current number
    // would stop after 2, when seen and usedBuckets meet.
    std::int32_t live = table->usedBuckets;
    std::int32_t seen = 0;
    for (std::uint32_t i = 0; i < table->bucketCount && seen < live; ++i) {
        VHashBucket& bucket = table->buckets[i];
        if (!IsLive(bucket))
            continue;
        ++seen;
        if (!visit(bucket))
            return;
    }
}

// The flagged walk shared by the integer and string maps and by merge. call(stored value, key)
// returns the callback's flags; release(stored value) frees what a removal drops.
template <class Call, class Release>
void MapWithFlags(VHashTable* table, Call call, Release release)
{
    // The reset waits until the walk is over, as it would rewrite the buckets being walked. For
    // the same reason callbacks must not insert into or remove from this table themselves; they
    // ask for removal through their flags.
    bool removedAny = false;
    WalkLiveBuckets(table, [&](VHashBucket& bucket) {
        bool stop = false;
        std::int32_t count = bucket.count;
        if (count == 1) {
            int flags = call(bucket.value, bucket.key);
            if (flags & VHASH_MAP_REMOVE) {
                release(bucket.value);
                bucket.count = -1;
                --table->usedBuckets;
                --table->valueCount;
                removedAny = true;
            }
            return (flags & VHASH_MAP_STOP) == 0;
        }

        // Removals in a bucket of several values are gathered and applied once after its calls.
        unsigned char onStack[16];
        // Up to 16 marks fit on the stack; a larger bucket borrows a block from the table's
        // allocator, returned at the end of the visit.
        unsigned char* removed = count <= 16 ? onStack
                                             : static_cast<unsigned char*>(table->allocate(static_cast<std::size_t>(count)));
        std::memset(removed, 0, static_cast<std::size_t>(count));
        void** values = static_cast<void**>(bucket.value);
        std::int32_t removedCount = 0;
        for (std::int32_t p = 0; p < count; ++p) {
            int flags = call(values[p], bucket.key);
            if (flags & VHASH_MAP_REMOVE) {
                removed[p] = 1;
                ++removedCount;
            }
            // Remove and stop can be combined: the mark is set first and applied below. Values
            // after the stopping one were not marked and survive.
            if (flags & VHASH_MAP_STOP) {
                stop = true;
                break;
            }
        }
        // Survivors keep their order. With 5 values and marks on positions 1 and 3, a new array of
        // 3 receives positions 0, 2 and 4. A lone survivor goes inline instead, and with none left
        // the bucket becomes deleted.
        if (removedCount > 0) {
            std::int32_t survivors = count - removedCount;
            void** kept = survivors >= 2 ? NewValueArray(table, static_cast<std::size_t>(survivors)) : nullptr;
            void* single = nullptr;
            std::int32_t out = 0;
            for (std::int32_t p = 0; p < count; ++p) {
                if (removed[p]) {
                    release(values[p]);
                } else if (kept != nullptr) {
                    kept[out++] = values[p];
                } else {
                    single = values[p];
                }
            }
            table->free(values);
            if (survivors == 0) {
                bucket.count = -1;
                --table->usedBuckets;
            } else {
                bucket.value = survivors == 1 ? single : kept;
                bucket.count = survivors;
            }
            table->valueCount -= removedCount;
            removedAny = true;
        }
        if (removed != onStack)
            table->free(removed);
        return !stop;
    });
    if (removedAny && table->valueCount == 0)
        ResetBuckets(table);
}

void NoRelease(void*) {}

template <class Record>
int ToList(VHashTable* table, vlist_s* list, VHashAllocateFunction recordAllocate)
{
    WalkLiveBuckets(table, [&](VHashBucket& bucket) {
        void** values = Values(bucket);
        for (std::int32_t p = 0; p < bucket.count; ++p) {
            VHashAllocateFunction allocate = recordAllocate != nullptr ? recordAllocate : list->alloc_fn;
            auto* record = static_cast<Record*>(allocate(sizeof(Record)));
            // The type of the record's key selects the branch at compile time: a pointer key means
            // the stored values are string records to be unwrapped.
            if constexpr (!std::is_pointer_v<decltype(Record::key)>) {
                record->key = bucket.key;
                record->value = values[p];
            } else {
                auto* stored = static_cast<VHashStringRecord*>(values[p]);
                // The list record borrows the table's copy of the text, so this pointer is good
                // only while the entry stays in the table.
                record->key = stored->keyText;
                record->value = stored->value;
            }
            // Records from the list's own allocator carry the matching free function; with a
            // caller's allocator it is null, and releasing them is left to the caller.
            record->freeFunction = recordAllocate != nullptr ? nullptr : list->free_fn;
            VListAddFirst(list, record);
        }
        return true;
    });
    return 1;
}

// Returns 1 if an old value was replaced and 2 if the new one was simply added; in the second case
// *oldValue is not written.
int Replace(int removed, void* taken, void** oldValue)
{
    if (removed && oldValue != nullptr)
        *oldValue = taken;
    return removed ? 1 : 2;
}

}  // namespace

VHashTable* VHashCreate(std::uint32_t requestedSize, VHashAllocateFunction allocate, VHashFreeFunction release)
{
    auto* table = static_cast<VHashTable*>(allocate(sizeof(VHashTable)));
    table->allocate = allocate;
    table->free = release;
    table->valueCount = 0;
    table->usedBuckets = 0;
    table->bucketCount = TableSizeFor(requestedSize);
    table->stringKeys = false;
    // Needs the allocator and bucketCount set above, as NewBucketArray allocates through the
    // table.
    table->buckets = NewBucketArray(table, table->bucketCount);
    ResetBuckets(table);
    return table;
}

// Accepts null. The table itself goes last because its free function and bucket pointer are read
// from it. User values are not freed.
void VHashDelete(VHashTable* table)
{
    if (table == nullptr)
        return;
    ReleaseValues(table);
    table->free(table->buckets);
    table->free(table);
}

// Keeps the bucket array at its current size. Clearing stringKeys lets the emptied table be filled
// with either kind of key.
void VHashFlush(VHashTable* table)
{
    ReleaseValues(table);
    ResetBuckets(table);
    table->valueCount = 0;
    table->stringKeys = false;
}

// Copies the allocator functions and counters with the header, then replaces what the clone must
// own. The users' values themselves are shared between both tables.
VHashTable* VHashClone(VHashTable* table)
{
    auto* clone = static_cast<VHashTable*>(table->allocate(sizeof(VHashTable)));
    *clone = *table;
    clone->buckets = NewBucketArray(clone, clone->bucketCount);
    // Deleted marks are copied along with live buckets; at the same size, the probe paths
    // therefore stay valid without rehashing.
    std::memcpy(static_cast<void*>(clone->buckets), table->buckets, sizeof(VHashBucket) * table->bucketCount);
    // Value arrays, and on a string table the records too, are the clone's own copies.
    for (std::uint32_t i = 0; i < clone->bucketCount; ++i) {
        VHashBucket& bucket = clone->buckets[i];
        if (!IsLive(bucket))
            continue;
        if (bucket.count > 1) {
            void** copy = NewValueArray(clone, static_cast<std::size_t>(bucket.count));
            std::memcpy(copy, bucket.value, sizeof(void*) * static_cast<std::size_t>(bucket.count));
            // Must precede the record loop: that loop writes through Values, which would otherwise
            // lead into the original table's array.
            bucket.value = copy;
        }
        if (clone->stringKeys) {
            void** values = Values(bucket);
            for (std::int32_t p = 0; p < bucket.count; ++p) {
                auto* record = static_cast<VHashStringRecord*>(values[p]);
                values[p] = NewRecord(clone, record->keyText, record->value);
            }
        }
    }
    return clone;
}

int VHashResize(VHashTable* table, std::uint32_t requestedSize)
{
    // The size is never below the number of live buckets, so each finds a slot in the new array.
    // With 5 live buckets, a request for 2 gives 8.
    std::uint32_t size = TableSizeFor(std::max<std::uint64_t>(requestedSize, static_cast<std::uint64_t>(table->usedBuckets)));
    if (size == table->bucketCount)
        return 1;
    VHashBucket* old = table->buckets;
    std::uint32_t oldCount = table->bucketCount;
    std::int32_t oldUsed = table->usedBuckets;

    table->buckets = NewBucketArray(table, size);
    table->bucketCount = size;
    ResetBuckets(table);
    table->valueCount = 0;

    // Re-insert in old bucket order; values of a key that lay in several buckets gather in one.
    std::int32_t taken = 0;
    for (std::uint32_t i = 0; i < oldCount && taken < oldUsed; ++i) {
        VHashBucket& from = old[i];
        if (!IsLive(from))
            continue;
        ++taken;
        VHashBucket* to = InsertSlot(table, from.key);
        // A first bucket for the key moves whole, its value array changing owner without a copy.
        // Only a later bucket of the same key has its values appended and its own array freed.
        if (!IsLive(*to)) {
            *to = from;
            ++table->usedBuckets;
        } else {
            AppendValues(table, *to, Values(from), from.count);
            FreeValueArray(table, from);
        }
        table->valueCount += from.count;
    }
    table->free(old);
    return 1;
}

void vhash_detail::Insert(VHashTable* table, std::uint64_t key, void* value)
{
    InsertValue(table, key, value);
}

int VHashLookupNth(VHashTable* table, std::uint64_t key, int n, void** value)
{
    Found found = FindNth(table, key, n, MatchAny);
    if (found.bucket == nullptr)
        return 0;
    if (value != nullptr)
        *value = Values(*found.bucket)[found.position];
    return 1;
}

int VHashRemoveNth(VHashTable* table, std::uint64_t key, int n, void** value)
{
    Found found = FindNth(table, key, n, MatchAny);
    if (found.bucket == nullptr)
        return 0;
    void* taken = TakeValue(table, *found.bucket, found.position);
    if (value != nullptr)
        *value = taken;
    return 1;
}

// The bucket must be live, since position 0 is read without checking the count.
void* vhash_detail::TakeFirst(VHashTable* table, VHashBucket* bucket)
{
    return TakeValue(table, *bucket, 0);
}

int VHashReplace(VHashTable* table, std::uint64_t key, void* value, void** oldValue)
{
    void* taken = nullptr;
    int removed = VHashRemove(table, key, &taken);
    VHashInsert(table, key, value);
    return Replace(removed, taken, oldValue);
}

// Passes each value under the key to the list and returns how many there were; the visitor returns
// false so that the walk does not stop early.
int VHashLookupAll(VHashTable* table, std::uint64_t key, vlist_s* list)
{
    int put = 0;
    WalkKey(table, key, [&](VHashBucket&, std::int32_t, void* value) {
        VListAddFirst(list, value);
        ++put;
        return false;
    });
    return put;
}

void VHashMap(VHashTable* table, VHashMapFunction function, void* userData)
{
    WalkLiveBuckets(table, [&](VHashBucket& bucket) {
        void** values = Values(bucket);
        for (std::int32_t p = 0; p < bucket.count; ++p)
            function(values[p], bucket.key, userData);
        return true;
    });
}

// A removed value is only dropped from the table; NoRelease leaves freeing it to the user.
void VHashMapWithFlags(VHashTable* table, VHashMapFlagsFunction function, void* userData)
{
    MapWithFlags(
        table, [&](void* value, std::uint64_t key) { return function(value, key, userData); }, NoRelease);
}

int VHashMerge(VHashTable* target, VHashTable* source, int flags)
{
    if ((flags & VHASH_MERGE_REPLACE) && (flags & VHASH_MERGE_KEEP))
        return 0;
    MapWithFlags(
        source,
        [&](void* value, std::uint64_t key) {
            // The test runs for each source value, so it also sees values this merge has just
            // inserted. If the target lacks a key for which the source has two values, keep lets
            // in the first and refuses the second.
            if ((flags & (VHASH_MERGE_REPLACE | VHASH_MERGE_KEEP)) && VHashLookup(target, key, nullptr)) {
                if (flags & VHASH_MERGE_KEEP)
                    return 0;
                VHashRemove(target, key, nullptr);
            }
            VHashInsert(target, key, value);
            // A value refused by keep returned 0 above and stays in the source even when moving.
            return (flags & VHASH_MERGE_MOVE) ? VHASH_MAP_REMOVE : 0;
        },
        NoRelease);
    return 1;
}

int VHashToList(VHashTable* table, vlist_s* list, VHashAllocateFunction recordAllocate)
{
    return ToList<VHashListRecord>(table, list, recordAllocate);
}

std::uint64_t VHashStringKey(const char* text)
{
    std::uint64_t h = 0;
    // Arithmetic wraps modulo 2^64. The cast to signed char gives the same key whether or not the
    // platform's char is signed: byte 0xFF adds -1. For "ab" the result is 97 * 65599 + 98 =
    // 6363201.
    for (const char* p = text; *p != '\0'; ++p)
        h = h * 65599 + static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<signed char>(*p)));
    return h;
}

int VHashInsertString(VHashTable* table, const char* key, void* value)
{
    // From here on each stored pointer is treated as a record, so integer and string keys must not
    // be mixed in one table until a flush.
    table->stringKeys = true;
    InsertValue(table, VHashStringKey(key), NewRecord(table, key, value));
    return 1;
}

int VHashLookupStringNth(VHashTable* table, const char* key, int n, void** value)
{
    // Only a string table holds records; asking an integer table by text finds nothing and
    // leaves it an integer table.
    if (!table->stringKeys)
        return 0;
    Found found = FindNth(table, VHashStringKey(key), n, MatchText{key});
    if (found.bucket == nullptr)
        return 0;
    if (value != nullptr)
        *value = static_cast<VHashStringRecord*>(Values(*found.bucket)[found.position])->value;
    return 1;
}

int VHashLookupString(VHashTable* table, const char* key, void** value)
{
    return VHashLookupStringNth(table, key, 0, value);
}

// Null means either that the text is absent or that null was stored; VHashLookupString tells the
// two apart.
void* VHashLookupStringValue(VHashTable* table, const char* key)
{
    void* value = nullptr;
    VHashLookupStringNth(table, key, 0, &value);
    return value;
}

int VHashRemoveStringNth(VHashTable* table, const char* key, int n, void** value)
{
    if (!table->stringKeys)
        return 0;
    Found found = FindNth(table, VHashStringKey(key), n, MatchText{key});
    if (found.bucket == nullptr)
        return 0;
    auto* record = static_cast<VHashStringRecord*>(TakeValue(table, *found.bucket, found.position));
    // The user's value is read out before the record that holds it is freed.
    if (value != nullptr)
        *value = record->value;
    FreeRecord(table, record);
    return 1;
}

int VHashRemoveString(VHashTable* table, const char* key, void** value)
{
    return VHashRemoveStringNth(table, key, 0, value);
}

void* VHashRemoveStringValue(VHashTable* table, const char* key)
{
    void* value = nullptr;
    VHashRemoveStringNth(table, key, 0, &value);
    return value;
}

// Replaces only the first value found under the text; further ones stay. The new value is inserted
// afresh and need not take the old one's position.
int VHashReplaceString(VHashTable* table, const char* key, void* value, void** oldValue)
{
    void* taken = nullptr;
    int removed = VHashRemoveString(table, key, &taken);
    VHashInsertString(table, key, value);
    return Replace(removed, taken, oldValue);
}

void VHashMapString(VHashTable* table, VHashStringMapFunction function, void* userData)
{
    if (!table->stringKeys)
        return;
    WalkLiveBuckets(table, [&](VHashBucket& bucket) {
        void** values = Values(bucket);
        for (std::int32_t p = 0; p < bucket.count; ++p) {
            auto* record = static_cast<VHashStringRecord*>(values[p]);
            function(record->value, record->keyText, userData);
        }
        return true;
    });
}

void VHashMapStringWithFlags(VHashTable* table, VHashStringMapFlagsFunction function, void* userData)
{
    if (!table->stringKeys)
        return;
    MapWithFlags(
        table,
        [&](void* stored, std::uint64_t) {
            auto* record = static_cast<VHashStringRecord*>(stored);
            return function(record->value, record->keyText, userData);
        },
        [&](void* stored) { FreeRecord(table, stored); });
}

int VHashMergeString(VHashTable* target, VHashTable* source, int flags)
{
    if ((flags & VHASH_MERGE_REPLACE) && (flags & VHASH_MERGE_KEEP))
        return 0;
    if (!source->stringKeys)
        return 1;
    MapWithFlags(
        source,
        [&](void* stored, std::uint64_t) {
            auto* record = static_cast<VHashStringRecord*>(stored);
            if ((flags & (VHASH_MERGE_REPLACE | VHASH_MERGE_KEEP)) &&
                VHashLookupString(target, record->keyText, nullptr)) {
                if (flags & VHASH_MERGE_KEEP)
                    return 0;
                VHashRemoveString(target, record->keyText, nullptr);
            }
            // The target makes its own record and text copy with its own allocator, so on a move
            // the source's record can be freed once the callback has returned.
            VHashInsertString(target, record->keyText, record->value);
            return (flags & VHASH_MERGE_MOVE) ? VHASH_MAP_REMOVE : 0;
        },
        [&](void* stored) { FreeRecord(source, stored); });
    return 1;
}

int VHashStringToList(VHashTable* table, vlist_s* list, VHashAllocateFunction recordAllocate)
{
    if (!table->stringKeys)
        return 1;
    return ToList<VHashStringListRecord>(table, list, recordAllocate);
}

// Counts values, not keys: three values under one key count as 3 here, while VHashUsedBuckets
// reports 1 if they share a bucket.
int VHashCount(VHashTable* table)
{
    return table->valueCount;
}

int VHashUsedBuckets(VHashTable* table)
{
    return table->usedBuckets;
}

std::uint32_t VHashSize(VHashTable* table)
{
    return table->bucketCount;
}

VHashAllocateFunction VHashGetAllocateFunction(VHashTable* table)
{
    return table->allocate;
}

VHashFreeFunction VHashGetFreeFunction(VHashTable* table)
{
    return table->free;
}
