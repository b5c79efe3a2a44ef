// Throughput of the plug-in's containers beside the standard ones, on the same data: the
// hash engine with pointer keys as the import's caches use it, the array with appends and a
// walk as the tessellation code uses it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Ratios.h"
#include "VArray.h"
#include "VHashTable.h"

namespace {

constexpr std::size_t kKeys = 1'000'000;
constexpr std::size_t kItems = 10'000'000;

// Addresses of separately allocated objects, as CAD entity pointers are.
const std::vector<void*>& PointerKeys()
{
    // Owns the objects for the whole program, so no address is freed and reused and the keys stay
    // distinct. Both vectors are filled on the first call and unchanged afterwards.
    static std::vector<std::unique_ptr<std::uint64_t[]>> objects;
    static std::vector<void*> keys;
    if (keys.empty()) {
        objects.reserve(kKeys);
        keys.reserve(kKeys);
        for (std::size_t i = 0; i < kKeys; ++i) {
            // Each object is its own 24-byte heap allocation, so the spacing of the keys comes
            // from the allocator, not from an array stride.
            objects.emplace_back(new std::uint64_t[3]());
            keys.push_back(objects.back().get());
        }
    }
    return keys;
}

// The keys in one fixed shuffled order.
const std::vector<void*>& ShuffledKeys()
{
    static std::vector<void*> keys;
    if (keys.empty()) {
        keys = PointerKeys();
        // The fixed seed gives both map types the same order, and the shuffle works on a copy, so
        // PointerKeys keeps its allocation order.
        std::shuffle(keys.begin(), keys.end(), std::mt19937_64(42));
    }
    return keys;
}

// Gives the engine the same Insert, Lookup and Remove as StdMap, so one benchmark template serves
// both. It owns the table from constructor to destructor, which is why the benchmarks pass it by
// reference or hold it in a unique_ptr.
struct EngineMap {
    EngineMap() : table(VHashCreate(16, std::malloc, std::free)) {}
    ~EngineMap() { VHashDelete(table); }
    void Insert(void* key, long long item)
    {
        // The number itself travels in the pointer-sized item slot, so no object is allocated per
        // item and the pointer must not be dereferenced.
        VHashInsert(table, reinterpret_cast<std::uintptr_t>(key), reinterpret_cast<void*>(item));
    }
    long long Lookup(void* key)
    {
        // If the lookup writes nothing, the answer is 0, as StdMap gives for a missing key.
        void* item = nullptr;
        VHashLookup(table, reinterpret_cast<std::uintptr_t>(key), &item);
        return reinterpret_cast<long long>(item);
    }
    void Remove(void* key) { VHashRemove(table, reinterpret_cast<std::uintptr_t>(key), nullptr); }
    VHashTable* table;
};

struct StdMap {
    // emplace keeps the old value when a key is already present; the benchmark keys are distinct,
    // so each call adds an entry.
    void Insert(void* key, long long item) { map.emplace(key, item); }
    long long Lookup(void* key)
    {
        auto found = map.find(key);
        return found != map.end() ? found->second : 0;
    }
    void Remove(void* key) { map.erase(key); }
    std::unordered_map<void*, long long> map;
};

template <class Map>
void Fill(Map& map)
{
    // Items count from 1, so 0 stays free to mean "not found" in Lookup. A full pass of hits sums
    // to 1,000,000 * 1,000,001 / 2 = 500,000,500,000, well within long long.
    long long item = 0;
    for (void* key : PointerKeys())
        map.Insert(key, ++item);
}

template <class Map>
void BM_MapInsert(benchmark::State& state)
{
    // Builds the keys before the loop; otherwise the first timed iteration would pay for a million
    // allocations.
    PointerKeys();
    for (auto _ : state) {
        // The map is created and destroyed inside the iteration, so the time covers growth from a
        // small table and the teardown as well as the inserts.
        Map map;
        Fill(map);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kKeys));
}

template <class Map>
void BM_MapLookup(benchmark::State& state)
{
    Map map;
    // Filled once outside the timing; the loop then looks up only keys that are present, in the
    // order they were inserted.
    Fill(map);
    for (auto _ : state) {
        long long sum = 0;
        for (void* key : PointerKeys())
            sum += map.Lookup(key);
        // Without a use of the sum the compiler could drop the whole loop.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kKeys));
}

// The same keys looked up in a shuffled order, so that neither map gains from keys that were
// allocated one after another.
template <class Map>
void BM_MapLookupShuffled(benchmark::State& state)
{
    Map map;
    Fill(map);
    // Fetched before the loop so that the first call's copy and shuffle are not timed.
    const std::vector<void*>& keys = ShuffledKeys();
    for (auto _ : state) {
        long long sum = 0;
        for (void* key : keys)
            sum += map.Lookup(key);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kKeys));
}

// The floor under any lookup of the engine: one load of each key's home bucket, in allocation
// order, and nothing else. The bucket function spreads keys allocated one after another over
// the whole bucket array, so even this costs a cache miss per key.
void BM_HomeBucketLoad(benchmark::State& state)
{
    EngineMap map;
    Fill(map);
    // Taken after Fill, since inserts may move the bucket array; nothing is inserted from here on,
    // so pointer and count stay valid.
    const VHashBucket* buckets = map.table->buckets;
    std::uint32_t bucketCount = map.table->bucketCount;
    for (auto _ : state) {
        long long sum = 0;
        for (void* key : PointerKeys())
            sum += buckets[vhash_detail::HomeBucket(reinterpret_cast<std::uintptr_t>(key), bucketCount)].count;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kKeys));
}

// Every key removed, in allocation order (Arg 0) or shuffled (Arg 1).
template <class Map>
void BM_MapRemove(benchmark::State& state)
{
    // Both branches are references to the static vectors, so no keys are copied.
    const std::vector<void*>& keys = state.range(0) != 0 ? ShuffledKeys() : PointerKeys();
    for (auto _ : state) {
        state.PauseTiming();
        // Removal empties the map, so each iteration needs a freshly filled one. Holding it by
        // pointer lets reset() destroy it while the timer is paused, leaving only the removals in
        // the measurement.
        auto map = std::make_unique<Map>();
        Fill(*map);
        state.ResumeTiming();
        for (void* key : keys)
            map->Remove(key);
        benchmark::ClobberMemory();
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kKeys));
}

// The registered names, such as "BM_MapInsert<EngineMap>", and the "/0" or "/1" that Arg appends
// are the keys main uses; renaming a template or type here silently drops its ratio row.
BENCHMARK_TEMPLATE(BM_MapInsert, EngineMap)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MapInsert, StdMap)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MapLookup, EngineMap)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MapLookup, StdMap)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MapLookupShuffled, EngineMap)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MapLookupShuffled, StdMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeBucketLoad)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MapRemove, EngineMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MapRemove, StdMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Same shape as StdArray, reading the count and element pointer straight from the array's fields.
struct EngineArray {
    void Append(long long v) { array.Append(v); }
    std::size_t Size() const { return array.m_count; }
    const long long* Data() const { return array.m_elements; }
    VArray<long long> array;
};

struct StdArray {
    void Append(long long v) { array.push_back(v); }
    std::size_t Size() const { return array.size(); }
    const long long* Data() const { return array.data(); }
    std::vector<long long> array;
};

// Nothing is reserved beforehand, so the cost of growing to 10 million items (80 MB of payload) is
// part of an append run.
template <class Array>
void FillArray(Array& array)
{
    for (std::size_t i = 0; i < kItems; ++i)
        array.Append(static_cast<long long>(i));
}

template <class Array>
void BM_ArrayAppend(benchmark::State& state)
{
    for (auto _ : state) {
        // The array's destruction at the end of the iteration is timed too, for both types alike.
        Array array;
        FillArray(array);
        benchmark::DoNotOptimize(array.Data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kItems));
}

template <class Array>
void BM_ArrayIterate(benchmark::State& state)
{
    Array array;
    FillArray(array);
    for (auto _ : state) {
        long long sum = 0;
        // Pointer and size are read once, so both types run the same plain loop over contiguous
        // memory. The sum is 10,000,000 * 9,999,999 / 2 = 49,999,995,000,000.
        const long long* data = array.Data();
        for (std::size_t i = 0, n = array.Size(); i < n; ++i)
            sum += data[i];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kItems));
}

BENCHMARK_TEMPLATE(BM_ArrayAppend, EngineArray)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ArrayAppend, StdArray)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ArrayIterate, EngineArray)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ArrayIterate, StdArray)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The empty counter selects real time per iteration. With a limit of 1.3, 125 ms against 100
    // ms prints 1.25 and "holds". The iteration cases appear in the table only.
    return bench::RunWithRatios(
        argc, argv,
        {
            {"VHashTable insert / std::unordered_map, 1M keys", "BM_MapInsert<EngineMap>", "BM_MapInsert<StdMap>", "", 1.3},
            {"VHashTable lookup / std::unordered_map, 1M keys", "BM_MapLookup<EngineMap>", "BM_MapLookup<StdMap>", "", 1.3},
            {"one home-bucket load per key (floor) / std lookup", "BM_HomeBucketLoad", "BM_MapLookup<StdMap>", "", 1.3},
            {"VHashTable lookup, shuffled / std::unordered_map", "BM_MapLookupShuffled<EngineMap>",
             "BM_MapLookupShuffled<StdMap>", "", 1.3},
            {"VHashTable erase / std::unordered_map, 1M keys", "BM_MapRemove<EngineMap>/0", "BM_MapRemove<StdMap>/0", "", 1.3},
            {"VHashTable erase, shuffled / std::unordered_map", "BM_MapRemove<EngineMap>/1", "BM_MapRemove<StdMap>/1", "", 1.3},
            {"VArray append / std::vector, 10M items", "BM_ArrayAppend<EngineArray>", "BM_ArrayAppend<StdArray>", "", 1.2},
        });
}
