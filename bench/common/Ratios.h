// A benchmark main that prints, after the usual table, the ratios of named cases' times or
// counters against their targets, all measured in the same run.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Ratio {
  std::string title;
  std::string numerator;    // full benchmark name, e.g. "BM_Import/1000000/real_time"
  std::string denominator;
  std::string counter;      // empty: the real time per iteration; else that counter
  double target;            // the ratio must be at most this
};

// Runs the registered benchmarks and prints the ratios; answers the process's exit code.
int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios);

}  // namespace bench
