// Allocator that counts what is live and remembers the sizes asked for, so that tests can see
// that a container makes everything through the functions it was given and frees it all.
#ifndef KQ_TESTS_CONTAINERS_TEST_SUPPORT_H
#define KQ_TESTS_CONTAINERS_TEST_SUPPORT_H

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace testalloc {

inline long g_live = 0;
inline std::vector<std::size_t> g_sizes;

inline void* Allocate(std::size_t size)
{
    ++g_live;
    g_sizes.push_back(size);
    return std::malloc(size == 0 ? 1 : size);
}

inline void Free(void* memory)
{
    if (memory != nullptr)
        --g_live;
    std::free(memory);
}

inline void Reset()
{
    g_live = 0;
    g_sizes.clear();
}

}  // namespace testalloc

inline void* P(std::intptr_t n)
{
    return reinterpret_cast<void*>(n);
}

inline std::intptr_t N(void* p)
{
    return reinterpret_cast<std::intptr_t>(p);
}

#endif
