// The numbering of an STL file's corners: each distinct position once, in the order positions
// first appear, and the tessellation's arrays around it. Shared by the binary and the text
// readers; `Facets` is how each holds its facets.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Progress.h"
#include "QMXStatus.h"
#include "StlReader.h"
#include "large_pages.h"
#include "worker_threads.h"

namespace qmx::stl {

// Corners a tessellation can index: the triangulated stream holds two words per corner.
inline constexpr uint64_t kMaxTriangles = UINT32_MAX / 6;

// The workers that the test control chose for the STL readers; 0 for the readers' own choice.
unsigned chosenWorkers();
// Workers for numbering this many facets: the test control's choice, else by size.
unsigned workersFor(uint64_t triangles);

template <class Key>
bool finite(const std::array<Key, 3>& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The unit normal of a facet's winding (a, b, c counter-clockwise seen from outside); zero for
// a facet without area.
template <class Key>
std::array<double, 3> windingNormal(const std::array<Key, 3>& a, const std::array<Key, 3>& b, const std::array<Key, 3>& c) {
  const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
  const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
  std::array<double, 3> n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(length > 0) || !std::isfinite(length)) return {0, 0, 0};
  for (double& x : n) x /= length;
  return n;
}

// The bits of a coordinate as positions compare: -0 and +0 are one position.
inline uint64_t keyBits(float x) {
  x += 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}
inline uint64_t keyBits(double x) {
  x += 0.0;
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

template <class Key>
uint64_t hashOf(const std::array<Key, 3>& p) {
  uint64_t h = keyBits(p[0]);
  h = (h ^ (h >> 32)) * 0x9E3779B97F4A7C15ull ^ keyBits(p[1]);
  h = (h ^ (h >> 32)) * 0xC2B2AE3D27D4EB4Full ^ keyBits(p[2]);
  h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
  h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

inline void prefetchForWrite(const void* at) {
#if defined(__x86_64__)
  asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(at)));
#else
  __builtin_prefetch(at, 1);
#endif
}

inline void prefetch(const void* at) {
#if defined(__x86_64__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(at)));  // GCC drops the builtin here
#else
  __builtin_prefetch(at);
#endif
}

// The last few keys met and what each gave: neighbouring facets share most corners, and a
// ring of them answers without the far-apart slots of a table.
template <class Key, class Value, size_t N = 8>
class RecentRing {
 public:
  const Value* find(const Key& key) const {
    for (size_t r = 0; r < m_filled; ++r)
      if (m_keys[r] == key) return &m_values[r];
    return nullptr;
  }
  void remember(const Key& key, Value value) {
    m_keys[m_next] = key;
    m_values[m_next] = value;
    m_next = (m_next + 1) % N;
    m_filled = std::max(m_filled, m_next == 0 ? N : m_next);
  }

 private:
  std::array<Key, N> m_keys{};
  std::array<Value, N> m_values{};
  size_t m_filled = 0;
  size_t m_next = 0;
};

// Numbers the distinct corner positions of a facet list in the order they first appear, on
// several workers at once, and fills the mesh: one double normal per facet, per corner its
// normal index and point index, the points at their numbers. The facets come from `Facets`:
//   QMXStatus load(first, count)  makes facets [first, first + count) readable (reads them in);
//                                 called once per facet, from any worker
//   normal(t)                     a facet's normal (3 doubles)
//   position(c)                   a corner's position (3 Key)
// The result does not depend on the number of workers nor on their timing:
//  1. Workers take runs of facets, load them, and enter every corner into one table shared by
//     all. A slot of the table holds a position by its smallest corner so far (positions are
//     compared by reading the facets at that corner), beside a tag of its hash. The smallest
//     corner of a position is its first appearance. The run's normals and stream words follow:
//     a corner's point word holds its slot for the time being, and a corner that claimed a slot
//     or lowered its corner is marked (a high bit of its normal word) as maybe first. Each run
//     counts its corners that hold a slot: a claim or a lowering adds one to the run of the
//     corner, a lowering takes one from the run of the corner it replaced.
//  2. A prefix count over the runs gives each slice of runs its first point number.
//  3. Each slice numbers its first corners in order (marked, and still held by their slot),
//     writes their points, and leaves the number in their slot; every point word becomes three
//     times its slot's number (at once when the first corner is in the same slice, else once
//     all slices are numbered).
// A table about to fill (every corner a position of its own) is noticed by the workers' claim
// counts and made four times bigger, phase 1 again; one big enough for every corner always fits.
template <class Key, class Facets>
class CornerNumbering {
 public:
  CornerNumbering(Facets& facets, uint32_t triangles, unsigned workers, ProgressPhase* progress, StlMesh& mesh)
      : m_facets(facets), m_triangles(triangles), m_workers(workers), m_progress(progress), m_mesh(mesh) {
    // A run is the unit of work taken and of progress reported: several per worker, so that
    // workers that are slowed down leave their share to the others.
    m_run = static_cast<uint32_t>(std::clamp<uint64_t>(triangles / (uint64_t(workers) * 8), 64, 4096));
    m_runs = (triangles + m_run - 1) / m_run;
    m_firsts = std::vector<std::atomic<int64_t>>(m_runs);
  }

  QMXStatus build() {
    // Written once each, at their final size (the count was checked against the data).
    m_mesh.m_normals.resize(size_t(m_triangles) * 3);
    m_mesh.m_triangulated.resize(size_t(m_triangles) * 6);
    // Room for as many positions as facets (a closed mesh has about half as many).
    uint64_t size = 1024;
    while (size < m_triangles) size *= 2;
    for (bool first = true;; first = false) {
      makeTable(size);
      const QMXStatus status = enterCorners(first);
      if (status != QMX_SUCCESS) return status;
      if (!m_full.load()) break;
      if (size >= kMaxSlots) return QMX_ERROR;  // cannot happen: such a table holds every corner
      size = std::min(size * 4, kMaxSlots);
    }
    if (m_progress != nullptr) {
      m_progress->advance(static_cast<int32_t>(m_triangles));
      if (m_progress->cancelled()) return QMX_CANCELLED;
    }
    return numberPoints();
  }

 private:
  using Position = std::array<Key, 3>;
  static constexpr uint64_t kEmpty = UINT64_MAX;  // no corner has the index UINT32_MAX
  static constexpr uint64_t kMaxSlots = uint64_t(1) << 32;  // slot numbers fit a point word
  static constexpr uint32_t kFirst = 0x80000000u;  // above every normal index (3 * kMaxTriangles)
  static constexpr uint64_t kMayBeFirst = uint64_t(1) << 32;  // above every slot number
  static constexpr uint32_t kAhead = 8;  // facets between a slot's prefetch and its entry

  uint64_t corners() const { return uint64_t(m_triangles) * 3; }

  void makeTable(uint64_t size) {
    m_table = LargeArray<uint64_t>(size);  // left unset: the workers clear their parts
    m_mask = size - 1;
    m_limit = size / 4 * 3;
    m_claimed.store(0);
    for (std::atomic<int64_t>& firsts : m_firsts) firsts.store(0);
    m_full.store(false);
    m_next.store(0);
    worker_threads::Run(m_workers, [&](unsigned w) {
      const auto [begin, end] = worker_threads::Slice(size, w, m_workers);
      std::fill(m_table.data() + begin, m_table.data() + end, kEmpty);
    });
  }

  void fail(QMXStatus status) {
    QMXStatus none = QMX_SUCCESS;
    m_failure.compare_exchange_strong(none, status);
  }

  // Phase 1; on the first pass the facets are loaded as well (all of them, even once the
  // table is found too small).
  QMXStatus enterCorners(bool load) {
    std::atomic<uint64_t> loaded{0};
    worker_threads::Run(m_workers, [&](unsigned w) {
      // The last few corners this worker entered; a position found here was entered before at
      // a smaller corner.
      RecentRing<Position, uint32_t> recent;
      std::vector<uint64_t> slots;  // per corner of a run: its slot, kMayBeFirst
      for (;;) {
        if (m_failure.load(std::memory_order_relaxed) != QMX_SUCCESS) return;
        const uint64_t run = m_next.fetch_add(1, std::memory_order_relaxed);
        if (run >= m_runs) return;
        const auto begin = static_cast<uint32_t>(run * m_run);
        const auto count = static_cast<uint32_t>(std::min<uint64_t>(m_run, m_triangles - begin));
        if (load) {
          if (const QMXStatus status = m_facets.load(begin, count); status != QMX_SUCCESS) return fail(status);
        }
        if (!m_full.load(std::memory_order_relaxed)) {
          if (const QMXStatus status = enterRun(begin, count, recent, slots); status != QMX_SUCCESS) return fail(status);
        }
        const uint64_t done = loaded.fetch_add(count, std::memory_order_relaxed) + count;
        // Only the calling thread reports, and only while the facets are first read.
        if (w == 0 && m_progress != nullptr) {
          if (load) m_progress->advance(static_cast<int32_t>(done));
          if (m_progress->cancelled()) return fail(QMX_CANCELLED);
        }
      }
    });
    return m_failure.load();
  }

  // Enters the corners of a run, then writes its normals and stream words: the table's claims
  // (locked instructions) then wait on no pending writes to fresh memory.
  QMXStatus enterRun(uint32_t begin, uint32_t count, RecentRing<Position, uint32_t>& recent, std::vector<uint64_t>& slots) {
    uint64_t claims = 0;
    int64_t firsts = 0;
    const uint32_t end = begin + count;
    const uint64_t first = 3 * uint64_t(begin);
    slots.resize(3 * size_t(count));
    // Each corner's hash is taken once, kAhead facets before its entry, when its slot is asked
    // for; the ring keeps it until then.
    constexpr uint32_t kRing = 4 * kAhead * 3;
    uint64_t hashes[kRing];
    auto ask = [&](uint32_t t) {
      for (uint64_t c = 3 * uint64_t(t); c < 3 * uint64_t(t) + 3; ++c) {
        const uint64_t h = hashOf(m_facets.position(c));
        prefetchForWrite(m_table.data() + (h & m_mask));
        hashes[c % kRing] = h;
      }
    };
    for (uint32_t t = begin; t < std::min(end, begin + kAhead); ++t) ask(t);
    for (uint32_t t = begin; t < end; ++t) {
      if (t + kAhead < end) ask(t + kAhead);
      for (uint64_t c = 3 * uint64_t(t); c < 3 * uint64_t(t) + 3; ++c) {
        const Position p = m_facets.position(c);
        for (const Key x : p)
          if (!std::isfinite(x)) return QMX_BAD_FILE;
        uint64_t slot = kEmpty;
        if (const uint32_t* known = recent.find(p)) {
          slot = *known;
        } else {
          slot = enter(p, static_cast<uint32_t>(c), hashes[c % kRing], claims);
          if (slot == kEmpty) return QMX_SUCCESS;  // the table is full: the run is left to the next pass
          if ((slot & kMayBeFirst) != 0) ++firsts;
          recent.remember(p, static_cast<uint32_t>(slot));
        }
        slots[c - first] = slot;
      }
    }
    if (m_claimed.fetch_add(claims, std::memory_order_relaxed) + claims > m_limit) m_full.store(true);
    m_firsts[begin / m_run].fetch_add(firsts, std::memory_order_relaxed);
    double* normals = m_mesh.m_normals.data();
    uint32_t* stream = m_mesh.m_triangulated.data();
    for (uint32_t t = begin; t < end; ++t) {
      const auto n = m_facets.normal(t);
      for (size_t k = 0; k < 3; ++k) normals[3 * size_t(t) + k] = n[k];
      for (uint64_t c = 3 * uint64_t(t); c < 3 * uint64_t(t) + 3; ++c) {
        const uint64_t slot = slots[c - first];
        stream[2 * c] = 3 * t | ((slot & kMayBeFirst) != 0 ? kFirst : 0);
        stream[2 * c + 1] = static_cast<uint32_t>(slot);
      }
    }
    return QMX_SUCCESS;
  }

  // Enters corner c at position p of hash h: the slot of its position (made, or its smallest
  // corner lowered to c when c is smaller), with kMayBeFirst when c claimed or lowered it (a
  // corner found behind a smaller one is never its position's first); kEmpty when the table is
  // full.
  uint64_t enter(const Position& p, uint32_t c, uint64_t h, uint64_t& claims) {
    const uint64_t tag = h >> 32 << 32;
    const uint64_t mine = tag | c;
    for (uint64_t at = h & m_mask, probes = 0; probes <= m_mask; at = (at + 1) & m_mask, ++probes) {
      std::atomic_ref<uint64_t> slot(m_table[at]);
      uint64_t held = slot.load(std::memory_order_acquire);
      if (held == kEmpty) {
        // A lone worker claims without a locked instruction: nobody else writes the table.
        if (m_workers == 1) {
          slot.store(mine, std::memory_order_relaxed);
          ++claims;
          return at | kMayBeFirst;
        }
        if (slot.compare_exchange_strong(held, mine, std::memory_order_acq_rel, std::memory_order_acquire)) {
          ++claims;
          return at | kMayBeFirst;
        }
        // Claimed meanwhile: `held` is what another worker put there.
      }
      if ((held & ~uint64_t(UINT32_MAX)) != tag || !(m_facets.position(uint32_t(held)) == p)) continue;
      // The slot keeps the smallest corner; its tag stays.
      while (uint32_t(held) > c) {
        if (slot.compare_exchange_weak(held, mine, std::memory_order_acq_rel, std::memory_order_acquire)) {
          m_firsts[uint32_t(held) / 3 / m_run].fetch_sub(1, std::memory_order_relaxed);  // no longer first
          return at | kMayBeFirst;
        }
      }
      return at;
    }
    m_full.store(true);
    return kEmpty;
  }

  // Phases 2 and 3.
  QMXStatus numberPoints() {
    uint32_t* stream = m_mesh.m_triangulated.data();
    const unsigned n = m_workers;
    // Each worker numbers the corners of a slice of runs; start[w]: the first corners before.
    std::vector<uint64_t> start(n + 1, 0);
    auto cornersOf = [&](unsigned w) {
      const auto [first, last] = worker_threads::Slice(m_runs, w, n);
      return std::pair{3 * first * m_run, std::min(3 * last * m_run, corners())};
    };
    {
      int64_t before = 0;
      for (unsigned w = 0; w < n; ++w) {
        const auto [first, last] = worker_threads::Slice(m_runs, w, n);
        for (uint64_t run = first; run < last; ++run) before += m_firsts[run].load();
        start[w + 1] = static_cast<uint64_t>(before);
      }
    }
    const uint64_t points = start[n];
    if (points != m_claimed.load()) return QMX_ERROR;  // every position holds one slot
    if (points > UINT32_MAX / 3) return QMX_BAD_FILE;  // point offsets past a stream word
    m_mesh.m_coordinates.resize(size_t(points) * 3);
    double* coordinates = m_mesh.m_coordinates.data();
    // A corner whose first corner lies in its own slice takes the number at once (that slice's
    // worker gave it already); the others wait for every slice's numbers.
    std::vector<std::vector<uint32_t>> later(n);
    worker_threads::Run(n, [&](unsigned w) {
      const auto [begin, end] = cornersOf(w);
      uint64_t number = start[w];
      // The numbers of the last few slots met.
      RecentRing<uint32_t, uint32_t> seen;
      for (uint64_t c = begin; c < end; ++c) {
        if (c + 16 < end) prefetch(m_table.data() + stream[2 * (c + 16) + 1]);
        const uint32_t slotNumber = stream[2 * c + 1];
        std::atomic_ref<uint64_t> slot(m_table[slotNumber]);
        const bool mayBeFirst = (stream[2 * c] & kFirst) != 0;
        stream[2 * c] &= ~kFirst;
        // A corner that claimed or lowered its slot is first unless a smaller one lowered it later.
        if (mayBeFirst && static_cast<uint32_t>(slot.load(std::memory_order_relaxed)) == c) {
          // Kept as written: the first corner of a point gives its coordinates.
          const Position p = m_facets.position(c);
          for (size_t k = 0; k < 3; ++k) coordinates[3 * number + k] = p[k];
          slot.store(number << 32 | c, std::memory_order_relaxed);  // the corner stays
          stream[2 * c + 1] = static_cast<uint32_t>(3 * number);
          seen.remember(slotNumber, static_cast<uint32_t>(number));
          ++number;
          continue;
        }
        if (const uint32_t* known = seen.find(slotNumber)) {
          stream[2 * c + 1] = 3 * *known;
        } else if (const uint64_t held = slot.load(std::memory_order_relaxed); uint32_t(held) >= begin) {
          stream[2 * c + 1] = 3 * static_cast<uint32_t>(held >> 32);
          seen.remember(slotNumber, static_cast<uint32_t>(held >> 32));
        } else {
          later[w].push_back(static_cast<uint32_t>(c));
        }
      }
    });
    worker_threads::Run(n, [&](unsigned w) {
      for (const uint32_t c : later[w])
        stream[2 * size_t(c) + 1] = 3 * static_cast<uint32_t>(m_table[stream[2 * size_t(c) + 1]] >> 32);
    });
    m_table = LargeArray<uint64_t>();
    return QMX_SUCCESS;
  }

  Facets& m_facets;
  const uint32_t m_triangles;
  const unsigned m_workers;
  ProgressPhase* const m_progress;
  StlMesh& m_mesh;
  uint32_t m_run = 0;
  uint64_t m_runs = 0;
  LargeArray<uint64_t> m_table;
  uint64_t m_mask = 0;
  uint64_t m_limit = 0;
  std::atomic<uint64_t> m_claimed{0};
  // Per run of facets: its corners that hold a slot (claims and lowerings in, lowerings out).
  std::vector<std::atomic<int64_t>> m_firsts;
  std::atomic<bool> m_full{false};
  std::atomic<uint64_t> m_next{0};
  std::atomic<QMXStatus> m_failure{QMX_SUCCESS};
};


// The same numbering on the calling thread, in one pass: each position is entered with its
// number beside it, so that a corner met again is answered by the table alone.
template <class Key, class Facets>
class SequentialNumbering {
 public:
  SequentialNumbering(Facets& facets, uint32_t triangles, ProgressPhase* progress, StlMesh& mesh)
      : m_facets(facets), m_triangles(triangles), m_progress(progress), m_mesh(mesh) {}

  QMXStatus build() {
    m_mesh.m_normals.resize(size_t(m_triangles) * 3);
    m_mesh.m_triangulated.resize(size_t(m_triangles) * 6);
    // Room for the points of a closed mesh (about half as many as facets); a soup grows on.
    m_mesh.m_coordinates.reserve((size_t(m_triangles) / 2 + 1024) * 3);
    uint64_t size = 1024;
    while (size < m_triangles) size *= 2;  // as many positions as facets (a closed mesh has half)
    makeTable(size);
    double* normals = m_mesh.m_normals.data();
    uint32_t* stream = m_mesh.m_triangulated.data();
    RecentRing<Position, uint32_t> recent;
    constexpr uint32_t kRun = 4096;  // facets loaded, and progress reported, at a time
    constexpr uint32_t kAhead = 8;   // facets between a slot's prefetch and its entry
    constexpr uint32_t kRing = 4 * kAhead * 3;
    uint64_t hashes[kRing];
    for (uint32_t begin = 0; begin < m_triangles; begin += kRun) {
      const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(begin) + kRun, m_triangles));
      if (const QMXStatus status = m_facets.load(begin, end - begin); status != QMX_SUCCESS) return status;
      auto ask = [&](uint32_t t) {
        for (uint64_t c = 3 * uint64_t(t); c < 3 * uint64_t(t) + 3; ++c) {
          const uint64_t h = hashOf(m_facets.position(c));
          prefetchForWrite(&m_table[h & m_mask]);
          hashes[c % kRing] = h;
        }
      };
      for (uint32_t t = begin; t < std::min(end, begin + kAhead); ++t) ask(t);
      for (uint32_t t = begin; t < end; ++t) {
        if (t + kAhead < end) ask(t + kAhead);
        for (uint64_t c = 3 * uint64_t(t); c < 3 * uint64_t(t) + 3; ++c) {
          const Position p = m_facets.position(c);
          for (const Key x : p)
            if (!std::isfinite(x)) return QMX_BAD_FILE;
          uint32_t number = 0;
          if (const uint32_t* known = recent.find(p)) {
            number = *known;
          } else {
            const QMXStatus status = enter(p, hashes[c % kRing], number);
            if (status != QMX_SUCCESS) return status;
            recent.remember(p, number);
          }
          stream[2 * c] = 3 * t;
          stream[2 * c + 1] = 3 * number;
        }
        const std::array<double, 3> n = m_facets.normal(t);
        for (size_t k = 0; k < 3; ++k) normals[3 * size_t(t) + k] = n[k];
      }
      if (m_progress != nullptr) {
        m_progress->advance(static_cast<int32_t>(end));
        if (m_progress->cancelled()) return QMX_CANCELLED;
      }
    }
    m_table = LargeArray<Slot>();
    return QMX_SUCCESS;
  }

 private:
  using Position = std::array<Key, 3>;
  struct Slot {
    Position position;
    uint32_t number;  // kEmpty for a free slot
  };
  static constexpr uint32_t kEmpty = UINT32_MAX;

  void makeTable(uint64_t size) {
    m_table = LargeArray<Slot>(size);  // left unset but for the numbers
    for (Slot& slot : m_table) slot.number = kEmpty;
    m_mask = size - 1;
    m_limit = size / 4 * 3;
  }

  // The number of position p of hash h: the slot's, or the next one in a slot of its own.
  QMXStatus enter(const Position& p, uint64_t h, uint32_t& number) {
    for (uint64_t at = h & m_mask;; at = (at + 1) & m_mask) {
      Slot& slot = m_table[at];
      if (slot.number == kEmpty) {
        const uint64_t made = m_mesh.m_coordinates.size() / 3;
        if (made >= UINT32_MAX / 3) return QMX_BAD_FILE;  // point offsets past a stream word
        slot.position = p;
        slot.number = number = static_cast<uint32_t>(made);
        // Kept as written: the first corner of a point gives its coordinates.
        for (const Key x : p) m_mesh.m_coordinates.push_back(x);
        if (made + 1 > m_limit) grow();
        return QMX_SUCCESS;
      }
      if (slot.position == p) {
        number = slot.number;
        return QMX_SUCCESS;
      }
    }
  }

  // Twice the slots, every position entered again.
  void grow() {
    LargeArray<Slot> old = std::move(m_table);
    makeTable(old.size() * 2);
    for (const Slot& slot : old) {
      if (slot.number == kEmpty) continue;
      uint64_t at = hashOf(slot.position) & m_mask;
      while (m_table[at].number != kEmpty) at = (at + 1) & m_mask;
      m_table[at] = slot;
    }
  }

  Facets& m_facets;
  const uint32_t m_triangles;
  ProgressPhase* const m_progress;
  StlMesh& m_mesh;
  LargeArray<Slot> m_table;
  uint64_t m_mask = 0;
  uint64_t m_limit = 0;
};

// Numbers the corners of the facets into the mesh: on the calling thread, or for a large file
// on workers; the same arrays either way.
template <class Key, class Facets>
QMXStatus numberCorners(Facets& facets, uint32_t triangles, ProgressPhase* progress, StlMesh& mesh) {
  const unsigned workers = workersFor(triangles);
  QMXStatus status = QMX_SUCCESS;
  if (workers == 1) {
    SequentialNumbering<Key, Facets> numbering(facets, triangles, progress, mesh);
    status = numbering.build();
  } else {
    CornerNumbering<Key, Facets> numbering(facets, triangles, workers, progress, mesh);
    status = numbering.build();
  }
  if (status != QMX_SUCCESS) mesh = StlMesh{};
  return status;
}

}  // namespace qmx::stl
