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

int VHashInsert(VHashTable* table, std::uint64_t key, void* value);
int VHashLookup(VHashTable* table, std::uint64_t key, void** value);
int VHashLookupNth(VHashTable* table, std::uint64_t key, int n, void** value);
void* VHashLookupValue(VHashTable* table, std::uint64_t key);
int VHashRemove(VHashTable* table, std::uint64_t key, void** value);
int VHashRemoveNth(VHashTable* table, std::uint64_t key, int n, void** value);
void* VHashRemoveValue(VHashTable* table, std::uint64_t key);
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

#endif  // KQ_CONTAINERS_VHASHTABLE_H
