// Replays a fuzz target's seed corpus and its kept findings through the same entry point as
// the fuzzer, one GoogleTest case per folder (built where the fuzzer's compiler is absent, and
// in every preset). A finding aborts, which fails the case.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"

namespace {

std::vector<std::filesystem::path> InputsIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> inputs;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

void Replay(const std::filesystem::path& folder, std::size_t least) {
  const std::vector<std::filesystem::path> inputs = InputsIn(folder);
  EXPECT_GE(inputs.size(), least) << folder;
  for (const auto& path : inputs) {
    SCOPED_TRACE(path.string());
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
}

TEST(FuzzReplay, SeedCorpus) { Replay(KQ_FUZZ_SEEDS, 1); }

TEST(FuzzReplay, KeptFindings) { Replay(KQ_FUZZ_FINDINGS, 0); }

}  // namespace
