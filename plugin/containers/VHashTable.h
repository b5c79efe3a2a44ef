// Hash map engine of the plug-in: 64-bit keys to pointer-sized values with open addressing and
// linear probing. One key may hold several values; a second key form takes NUL-terminated
// text and is built on the integer form. A table holds integer keys or string keys, never both.
#ifndef KQ_CONTAINERS_VHASHTABLE_H
#define KQ_CONTAINERS_VHASHTABLE_H

#include <cstddef>
#include <cstdint>

#include <vlist.h>

using VHashAllocateFunction = void* (*)(std::size_t size);
using VHashFreeFunction = void (*)(void* memory);

struct VHashBucket {
    std::uint64_t key;   // the key, or the hash of the key text
    void* value;         // count 1: the value; count n > 1: array of n values in insertion order
    std::int32_t count;  // 0 empty, -1 deleted, else the number of values
};

struct VHashTable {
    VHashBucket* buckets;
    VHashAllocateFunction allocate;
    VHashFreeFunction free;
    std::int32_t valueCount;
    std::int32_t usedBuckets;
    std::uint32_t bucketCount;  // a power of two
    bool stringKeys;
};

// What a string-keyed table stores as a bucket value; the table owns it and the key copy.
struct VHashStringRecord {
    char* keyText;
    void* value;
};

// One entry handed out by VHashToList; freeFunction is the list's free function when the
// record was made with the list's allocator, else null.
struct VHashListRecord {
    std::uint64_t key;
    void* value;
    VHashFreeFunction freeFunction;
};

// The same for VHashStringToList; key points to the table's own key text.
struct VHashStringListRecord {
    const char* key;
    void* value;
    VHashFreeFunction freeFunction;
};

// Bits of a flagged map callback's result.
enum : int {
    VHASH_MAP_STOP = 1,    // end the walk after this value
    VHASH_MAP_REMOVE = 2,  // remove this value
};

// Bits of the merge flags.
enum : int {
    VHASH_MERGE_MOVE = 1,     // remove what was copied from the source
    VHASH_MERGE_REPLACE = 2,  // drop the target's first value of a key before inserting
    VHASH_MERGE_KEEP = 4,     // skip a key that the target already has
};

using VHashMapFunction = void (*)(void* value, std::uint64_t key, void* userData);
using VHashMapFlagsFunction = int (*)(void* value, std::uint64_t key, void* userData);
using VHashStringMapFunction = void (*)(void* value, const char* key, void* userData);
using VHashStringMapFlagsFunction = int (*)(void* value, const char* key, void* userData);

VHashTable* VHashCreate(std::uint32_t requestedSize, VHashAllocateFunction allocate,
                        VHashFreeFunction release);
void VHashDelete(VHashTable* table);
void VHashFlush(VHashTable* table);
VHashTable* VHashClone(VHashTable* table);
int VHashResize(VHashTable* table, std::uint32_t requestedSize);

inline int VHashInsert(VHashTable* table, std::uint64_t key, void* value);
inline int VHashLookup(VHashTable* table, std::uint64_t key, void** value);
int VHashLookupNth(VHashTable* table, std::uint64_t key, int n, void** value);
inline void* VHashLookupValue(VHashTable* table, std::uint64_t key);
inline int VHashRemove(VHashTable* table, std::uint64_t key, void** value);
int VHashRemoveNth(VHashTable* table, std::uint64_t key, int n, void** value);
inline void* VHashRemoveValue(VHashTable* table, std::uint64_t key);
int VHashReplace(VHashTable* table, std::uint64_t key, void* value, void** oldValue);
int VHashLookupAll(VHashTable* table, std::uint64_t key, vlist_s* list);
void VHashMap(VHashTable* table, VHashMapFunction function, void* userData);
void VHashMapWithFlags(VHashTable* table, VHashMapFlagsFunction function, void* userData);
int VHashMerge(VHashTable* target, VHashTable* source, int flags);
int VHashToList(VHashTable* table, vlist_s* list, VHashAllocateFunction recordAllocate);

int VHashInsertString(VHashTable* table, const char* key, void* value);
int VHashLookupString(VHashTable* table, const char* key, void** value);
int VHashLookupStringNth(VHashTable* table, const char* key, int n, void** value);
void* VHashLookupStringValue(VHashTable* table, const char* key);
int VHashRemoveString(VHashTable* table, const char* key, void** value);
int VHashRemoveStringNth(VHashTable* table, const char* key, int n, void** value);
void* VHashRemoveStringValue(VHashTable* table, const char* key);
int VHashReplaceString(VHashTable* table, const char* key, void* value, void** oldValue);
void VHashMapString(VHashTable* table, VHashStringMapFunction function, void* userData);
void VHashMapStringWithFlags(VHashTable* table, VHashStringMapFlagsFunction function,
                             void* userData);
int VHashMergeString(VHashTable* target, VHashTable* source, int flags);
int VHashStringToList(VHashTable* table, vlist_s* list, VHashAllocateFunction recordAllocate);

int VHashCount(VHashTable* table);
int VHashUsedBuckets(VHashTable* table);
std::uint32_t VHashSize(VHashTable* table);
VHashAllocateFunction VHashGetAllocateFunction(VHashTable* table);
VHashFreeFunction VHashGetFreeFunction(VHashTable* table);

// The key of a text as the string forms compute it.
std::uint64_t VHashStringKey(const char* text);

// Insertion, first-value lookup and removal by integer key run once per entity in the import's
// and the export's caches, so their common paths are inline here; the rest is out of line.
namespace vhash_detail {

// The home bucket of a key; probing goes on to the next bucket, after the last to bucket 0.
inline std::uint64_t HomeBucket(std::uint64_t key, std::uint32_t bucketCount)
{
    std::uint64_t h = (key >> 16) ^ 0x3d ^ key;
    h *= 9;
    h ^= h >> 4;
    h *= 0x27d4eb2d;
    h ^= h >> 15;
    return h & (bucketCount - 1);
}

inline std::uint64_t NextBucket(std::uint64_t index, std::uint32_t bucketCount)
{
    return (index + 1) & (bucketCount - 1);
}

// The live bucket that holds the key's first value: the first one on its probe path, before an
// empty bucket or a full lap; null when there is none.
inline VHashBucket* FirstBucket(VHashTable* table, std::uint64_t key)
{
    if (table->valueCount == 0)
        return nullptr;
    VHashBucket* buckets = table->buckets;
    std::uint64_t home = HomeBucket(key, table->bucketCount);
    std::uint64_t index = home;
    do {
        VHashBucket& bucket = buckets[index];
        if (bucket.key == key && bucket.count > 0)
            return &bucket;
        if (bucket.count == 0)
            return nullptr;
        index = NextBucket(index, table->bucketCount);
    } while (index != home);
    return nullptr;
}

// The whole insertion: growth when due, then the walk, appending to a bucket that holds the key.
void Insert(VHashTable* table, std::uint64_t key, void* value);

// Takes the first value out of a live bucket and returns it.
void* TakeFirst(VHashTable* table, VHashBucket* bucket);

}  // namespace vhash_detail

inline int VHashInsert(VHashTable* table, std::uint64_t key, void* value)
{
    // No growth due and the walk reaches an empty or deleted bucket before one holding the key:
    // that bucket takes the value. Anything else goes the whole way.
    if (2 * static_cast<std::uint64_t>(table->usedBuckets) <= table->bucketCount) {
        VHashBucket* buckets = table->buckets;
        std::uint64_t home = vhash_detail::HomeBucket(key, table->bucketCount);
        std::uint64_t index = home;
        do {
            VHashBucket& bucket = buckets[index];
            if (bucket.count <= 0) {
                bucket.key = key;
                bucket.value = value;
                bucket.count = 1;
                ++table->usedBuckets;
                ++table->valueCount;
                return 1;
            }
            if (bucket.key == key)
                break;
            index = vhash_detail::NextBucket(index, table->bucketCount);
        } while (index != home);
    }
    vhash_detail::Insert(table, key, value);
    return 1;
}

inline int VHashLookup(VHashTable* table, std::uint64_t key, void** value)
{
    VHashBucket* bucket = vhash_detail::FirstBucket(table, key);
    if (bucket == nullptr)
        return 0;
    if (value != nullptr)
        *value = bucket->count == 1 ? bucket->value : static_cast<void**>(bucket->value)[0];
    return 1;
}

inline void* VHashLookupValue(VHashTable* table, std::uint64_t key)
{
    void* value = nullptr;
    VHashLookup(table, key, &value);
    return value;
}

inline int VHashRemove(VHashTable* table, std::uint64_t key, void** value)
{
    VHashBucket* bucket = vhash_detail::FirstBucket(table, key);
    if (bucket == nullptr)
        return 0;
    void* taken;
    if (bucket->count == 1 && table->valueCount > 1) {
        // The key's only value in this bucket, and not the table's last: the bucket is deleted.
        taken = bucket->value;
        bucket->count = -1;
        --table->usedBuckets;
        --table->valueCount;
    } else {
        taken = vhash_detail::TakeFirst(table, bucket);
    }
    if (value != nullptr)
        *value = taken;
    return 1;
}

inline void* VHashRemoveValue(VHashTable* table, std::uint64_t key)
{
    void* value = nullptr;
    VHashRemove(table, key, &value);
    return value;
}

#endif  // KQ_CONTAINERS_VHASHTABLE_H
