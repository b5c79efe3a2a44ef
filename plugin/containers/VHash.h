// A hash map object that owns one engine table. Keys are stored as the engine's 64-bit key,
// items as its pointer-sized value; users work on `table` through the engine's functions.
#ifndef KQ_CONTAINERS_VHASH_H
#define KQ_CONTAINERS_VHASH_H

#include <cstdlib>

#include "VHashTable.h"

template <class Key, class Item>
class VHash {
    static_assert(sizeof(Key) <= sizeof(std::uint64_t) && sizeof(Item) <= sizeof(void*),
                  "keys must fit the engine's key and items its value");

public:
    VHash() : table(VHashCreate(16, std::malloc, std::free)) {}
    virtual ~VHash() { VHashDelete(table); }

    VHash(const VHash&) = delete;
    VHash& operator=(const VHash&) = delete;

    virtual void Flush() { VHashFlush(table); }

    VHashTable* table;
};

#endif  // KQ_CONTAINERS_VHASH_H
