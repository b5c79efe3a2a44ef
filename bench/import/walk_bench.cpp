// The import's walks over graphs that list their content many times over: the time per entity
// of the file stays level as the number of paths through it doubles with every level.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "HostileModels.h"
#include "KBaseView.h"
#include "KIOUtilityQuarix.h"
#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "QuarixBinding.h"
#include "vorlan.h"
#include "vorlan_testing.h"

namespace {

namespace hostile = samples::hostile;

// Imports the model that `make` builds with a view, as a viewer does; `entities` is how many
// the file holds, for the rate.
void ImportModel(benchmark::State& state, const std::function<QMXAsmModelFile*()>& make, double entities) {
  QMXStandInReset();
  InitializeQuarix();
  KIOUtilityQuarix handler;
  for (auto _ : state) {
    state.PauseTiming();
    vorlan::testing::ResetDatabase();
    QMXAsmModelFile* modelFile = make();
    const KKey target = KC_Create_Segment("/target");
    auto view = std::make_unique<KBaseView>(KC_Create_Segment("/view"));
    KInputHandlerOptions options;
    options.m_modelFile = modelFile;
    options.m_importerDeletesModelFile = true;
    options.m_view = view.get();
    state.ResumeTiming();
    KInputHandler& input = handler;
    benchmark::DoNotOptimize(input.FileInputByKey(L"bench.prc", target, &options));
    state.PauseTiming();
    view.reset();
    state.ResumeTiming();
  }
  vorlan::testing::ResetDatabase();
  state.counters["entities_per_s"] = benchmark::Counter(entities, benchmark::Counter::kIsIterationInvariantRate);
}

// Each level lists the next one twice: 2^(levels-1) paths to the one tetrahedron.
void BM_WalkSharedOccurrences(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  ImportModel(state, [levels] { return hostile::SharedChildrenModel(levels); }, levels);
}
BENCHMARK(BM_WalkSharedOccurrences)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_WalkSharedItemSets(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  ImportModel(state, [levels] { return hostile::SharedItemSetsModel(levels); }, levels);
}
BENCHMARK(BM_WalkSharedItemSets)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_WalkSharedBlocks(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  ImportModel(state, [levels] { return hostile::SharedBlocksModel(levels); }, levels);
}
BENCHMARK(BM_WalkSharedBlocks)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

// Siblings found by name among many: the time per occurrence stays level.
void BM_WalkSiblings(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ImportModel(state, [count] { return hostile::SiblingsModel(count); }, count);
}
BENCHMARK(BM_WalkSiblings)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A chain whose every level styles the "_pmi" segments below it.
void BM_WalkDeepChainOverLeaves(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  ImportModel(state, [depth] { return hostile::DeepChainOverLeavesModel(depth, 2000); }, depth + 2000);
}
BENCHMARK(BM_WalkDeepChainOverLeaves)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
