// Work split over the machine's cores for the big steps of a model (a million triangles and
// more): job(w) runs for every w in [0, n), w = 0 on the calling thread and the others on
// threads of their own, and Run returns when all have finished. A thread that cannot be started
// leaves its share to the calling thread, so a job always runs whole.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace worker_threads {

// More workers than this gain nothing on a memory-bound step.
inline constexpr unsigned kMaxWorkers = 16;

// Workers for `items` units of work: one per `perWorker` units, at most the machine's cores,
// kMaxWorkers and `limit` (0 for no limit of the caller's); at least 1.
inline unsigned Count(std::uint64_t items, std::uint64_t perWorker, unsigned limit = 0) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::uint64_t n = perWorker == 0 ? 1 : items / perWorker;
  n = std::min<std::uint64_t>({n, cores, kMaxWorkers});
  if (limit > 0) n = std::min<std::uint64_t>(n, limit);
  return static_cast<unsigned>(std::max<std::uint64_t>(n, 1));
}

// Part w of n of [0, items): consecutive, covering the range, sizes differing by at most one.
inline std::pair<std::uint64_t, std::uint64_t> Slice(std::uint64_t items, unsigned w, unsigned n) {
  const std::uint64_t base = items / n, extra = items % n;
  const std::uint64_t begin = w * base + std::min<std::uint64_t>(w, extra);
  return {begin, begin + base + (w < extra ? 1 : 0)};
}

// Runs job(0) .. job(n - 1) at once and waits for all. The first exception a job throws is
// thrown again once every job has ended.
template <class Job>
void Run(unsigned n, Job&& job) {
  if (n <= 1) {
    job(0u);
    return;
  }
  std::vector<std::exception_ptr> failures(n);
  auto guarded = [&](unsigned w) {
    try {
      job(w);
    } catch (...) {
      failures[w] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(n - 1);
  std::vector<unsigned> left;  // jobs whose thread did not start
  for (unsigned w = 1; w < n; ++w) {
    try {
      threads.emplace_back(guarded, w);
    } catch (const std::system_error&) {
      left.push_back(w);
    }
  }
  guarded(0);
  for (unsigned w : left) guarded(w);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace worker_threads
