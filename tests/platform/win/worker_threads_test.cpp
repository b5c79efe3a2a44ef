// Work split over cores: every part runs exactly once, the slices cover the range without
// overlap, and a failing part's exception reaches the caller after all parts have ended.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "worker_threads.h"

// The callback runs on several threads at once, so everything it writes to is atomic. With items =
// 0 each slice is empty, yet each part must still run.
TEST(WorkerThreads, EveryPartRunsOnceAndSlicesCoverTheRange) {
  for (const unsigned n : {1u, 3u, 8u}) {
    for (const std::uint64_t items : {std::uint64_t(0), std::uint64_t(5), std::uint64_t(1000003)}) {
      SCOPED_TRACE(testing::Message() << n << " workers, " << items << " items");
      std::vector<std::atomic<int>> runs(n);
      // Per-item counters exist only for ranges under 100 items. For 1000003 the vector stays
      // empty, the loop over it ends at once, and the sum of the slice lengths does the checking.
      std::vector<std::atomic<int>> covered(items < 100 ? items : 0);
      std::atomic<std::uint64_t> total{0};
      worker_threads::Run(n, [&](unsigned w) {
        ++runs[w];
        const auto [begin, end] = worker_threads::Slice(items, w, n);
        EXPECT_LE(begin, end);
        // No slice may exceed the rounded-down share by more than one: 5 items on 3 workers allow
        // at most 2 each.
        EXPECT_LE(end - begin, items / n + 1);
        total += end - begin;
        for (std::uint64_t i = begin; i < end && i < covered.size(); ++i) ++covered[i];
      });
      for (const auto& r : runs) EXPECT_EQ(r, 1);
      for (const auto& c : covered) EXPECT_EQ(c, 1);
      EXPECT_EQ(total, items);
    }
  }
}

TEST(WorkerThreads, AFailingPartIsThrownAfterAllPartsEnd) {
  std::atomic<int> finished{0};
  EXPECT_THROW(worker_threads::Run(4,
                                   [&](unsigned w) {
                                     if (w == 2) throw std::runtime_error("part 2");
                                     ++finished;
                                   }),
               std::runtime_error);
  // Parts 0, 1 and 3 have counted themselves by the time Run throws.
  EXPECT_EQ(finished, 3);
}

TEST(WorkerThreads, CountFollowsTheWorkAndTheLimits) {
  EXPECT_EQ(worker_threads::Count(10, 1000), 1u);
  // Even with no work the answer is one, not zero.
  EXPECT_EQ(worker_threads::Count(0, 0), 1u);
  EXPECT_LE(worker_threads::Count(1'000'000'000, 1), worker_threads::kMaxWorkers);
  EXPECT_EQ(worker_threads::Count(1'000'000'000, 1, 1), 1u);
  EXPECT_LE(worker_threads::Count(1'000'000'000, 1, 2), 2u);
}
