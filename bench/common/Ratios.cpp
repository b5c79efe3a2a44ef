/*
 * Runs the registered benchmarks through a console reporter that also remembers each case's
 * seconds and counters, then divides pairs of them and prints each quotient beside its limit. The
 * reporter is read only after the benchmarks finish, so the pointers its lookup returns stay valid
 * during printing. Cases are matched by exact name.
 */
#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace bench {
namespace {

// The console table as usual, keeping each run's time and counters by name. With repetitions
// the median of a case stands for it (a shared machine makes single runs noisy).
class Keeper : public benchmark::ConsoleReporter {
 public:
  struct Kept {
    double seconds = 0;
    std::map<std::string, double> counters;
    bool median = false;
  };
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      Kept& kept = m_kept[run.run_name.str()];
      // Repetitions and their aggregates share run_name, so the median overwrites the last
      // repetition and a plain run cannot replace a median.
      if (kept.median && !median) continue;
      kept.median = median;
      // The adjusted time is per iteration in the run's own unit; 12 ms / 1000 gives 0.012 s.
      kept.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      for (const auto& [name, counter] : run.counters) kept.counters[name] = counter.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const Kept* Find(const std::string& name) const {
    const auto it = m_kept.find(name);
    return it == m_kept.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Kept> m_kept;
};

}  // namespace

int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Keeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  benchmark::Shutdown();
  bool printedHead = false;
  for (const Ratio& ratio : ratios) {
    const Keeper::Kept* a = keeper.Find(ratio.numerator);
    const Keeper::Kept* b = keeper.Find(ratio.denominator);
    if (a == nullptr || b == nullptr) continue;  // filtered out or not built
    auto value = [&](const Keeper::Kept& kept) {
      if (ratio.counter.empty()) return kept.seconds;
      const auto it = kept.counters.find(ratio.counter);
      return it == kept.counters.end() ? 0.0 : it->second;
    };
    // Also drops a pair whose denominator lacks the counter, since value then answers 0.
    if (value(*b) <= 0) continue;
    const double r = value(*a) / value(*b);
    if (!printedHead) std::printf("\n%-58s %8s %8s\n", "ratio", "measured", "target");
    printedHead = true;
    std::printf("%-58s %8.2f %7s%.2f %s\n", ratio.title.c_str(), r, "<= ", ratio.target,
                r <= ratio.target ? "holds" : "MISSED");
  }
  // A missed target changes only the printed word, not the exit code.
  return 0;
}

}  // namespace bench
