#include "StlReader.h"

#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "Failure.h"
#include "GeometryStore.h"
#include "Progress.h"
#include "Store.h"
#include "worker_threads.h"

namespace qmx {
namespace {

constexpr size_t kBinaryHeader = 80;
constexpr size_t kBinaryTriangle = 50;
// Corners a tessellation can index: the triangulated stream holds two words per corner.
constexpr uint64_t kMaxTriangles = UINT32_MAX / 6;
// Files of fewer facets than this per worker are read by fewer workers (one below twice this).
constexpr uint64_t kFacetsPerWorker = 32768;

// The reader's workers: 0 for as many as the file's size calls for.
std::atomic<unsigned> g_workers{0};

float readFloat(const char* at) {
  float value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The bits of a coordinate as positions compare: -0 and +0 are one position.
uint64_t keyBits(float x) {
  x += 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}
uint64_t keyBits(double x) {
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

void prefetchForWrite(const void* at) {
#if defined(__x86_64__)
  asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(at)));
#else
  __builtin_prefetch(at, 1);
#endif
}

void prefetch(const void* at) {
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

unsigned workersFor(uint32_t triangles) {
  const unsigned chosen = g_workers.load();
  if (chosen > 0) return std::min(chosen, 64u);
  return worker_threads::Count(triangles, kFacetsPerWorker);
}

template <class Key, class Facets>
QMXStatus numberCorners(Facets& facets, uint32_t triangles, ProgressPhase* progress, StlMesh& mesh) {
  CornerNumbering<Key, Facets> numbering(facets, triangles, workersFor(triangles), progress, mesh);
  const QMXStatus status = numbering.build();
  if (status != QMX_SUCCESS) mesh = StlMesh{};
  return status;
}

auto floatVector(const char* at) { return std::array<float, 3>{readFloat(at), readFloat(at + 4), readFloat(at + 8)}; }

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

// Binary facets held in memory, read from a file into storage of their size, each run of
// facets by the worker that takes it.
class BinaryFileFacets {
 public:
  BinaryFileFacets(int file, uint64_t offset, uint32_t count)
      : m_file(file), m_offset(offset), m_bytes(size_t(count) * kBinaryTriangle) {}
  QMXStatus load(uint32_t first, uint32_t count) {
    char* at = m_bytes.data() + size_t(first) * kBinaryTriangle;
    size_t left = size_t(count) * kBinaryTriangle;
    auto from = static_cast<off_t>(m_offset + uint64_t(first) * kBinaryTriangle);
    while (left > 0) {
      const ssize_t got = ::pread(m_file, at, left, from);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return QMX_FILE_ERROR;  // the file ends early or cannot be read
      at += got;
      from += got;
      left -= static_cast<size_t>(got);
    }
    return QMX_SUCCESS;
  }
  // A normal that is not a finite number counts as absent: the winding's normal takes its place.
  std::array<double, 3> normal(uint64_t t) const {
    const std::array<float, 3> n = floatVector(facet(t));
    if (finite(n)) return {n[0], n[1], n[2]};
    return windingNormal(position(3 * t), position(3 * t + 1), position(3 * t + 2));
  }
  std::array<float, 3> position(uint64_t c) const { return floatVector(facet(c / 3) + 12 + 12 * (c % 3)); }

 private:
  const char* facet(uint64_t t) const { return m_bytes.data() + t * kBinaryTriangle; }
  int m_file;
  uint64_t m_offset;
  LargeArray<char> m_bytes;
};

// Facets of a text file as read (per facet its normal, then the three corners), in blocks of
// a fixed size: growing moves nothing.
class TextFacets {
 public:
  static constexpr unsigned kBlockShift = 15;  // 32768 facets, 3 MiB, a block
  QMXStatus load(uint32_t, uint32_t) { return QMX_SUCCESS; }
  // Room for the next facet's twelve values.
  double* append() {
    if ((m_count & kBlockMask) == 0) m_blocks.push_back(std::make_unique_for_overwrite<double[]>(12 << kBlockShift));
    return values(m_count++);
  }
  uint32_t count() const { return m_count; }
  std::array<double, 3> normal(uint64_t t) const { return at(values(t)); }
  std::array<double, 3> position(uint64_t c) const { return at(values(c / 3) + 3 + 3 * (c % 3)); }

 private:
  static constexpr uint64_t kBlockMask = (uint64_t(1) << kBlockShift) - 1;
  double* values(uint64_t t) const { return m_blocks[t >> kBlockShift].get() + 12 * (t & kBlockMask); }
  static std::array<double, 3> at(const double* v) { return {v[0], v[1], v[2]}; }
  std::vector<std::unique_ptr<double[]>> m_blocks;
  uint32_t m_count = 0;
};

// ---- text ---------------------------------------------------------------------------------

bool isSeparator(unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f'; }

// A keyword compared without regard to case; `lower` is in lower-case letters.
bool isKeyword(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if ((static_cast<unsigned char>(word[i]) | 0x20) != static_cast<unsigned char>(lower[i])) return false;
  return true;
}

// A word of the file as a message shows it: quoted, cut short, unprintable bytes as '?'.
std::string shown(std::string_view word) {
  constexpr size_t kShown = 40;
  std::string text = "'";
  for (size_t i = 0; i < word.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  if (word.size() > kShown) text += "...";
  return text + "'";
}

// The words of a text file, read in blocks through a buffer of its own: a word is handed out
// where it was read, and stays valid until the next word is asked for. Words are separated by
// any run of blanks, tabs, carriage returns and line feeds; a line ends at a line feed, a
// carriage return, or both together.
class TextWords {
 public:
  TextWords(int file, uint64_t size, ProgressPhase& progress)
      : m_file(file), m_size(size), m_progress(progress), m_buffer(std::make_unique_for_overwrite<char[]>(kBuffer)) {
    m_at = m_end = m_buffer.get();
    if (fill(m_end) && m_end - m_at >= 3 && std::memcmp(m_at, "\xEF\xBB\xBF", 3) == 0) m_at += 3;  // a byte-order mark
  }

  // The next word; empty at the end of the text or when the text cannot be read (status()).
  std::string_view word() {
    m_newLine = false;
    for (;;) {
      for (; m_at < m_end; ++m_at) {
        const auto c = static_cast<unsigned char>(*m_at);
        if (!isSeparator(c)) {
          m_cr = false;
          m_wordLine = m_line;
          return rest();
        }
        if (c == '\n') {
          if (!m_cr) ++m_line;
          m_cr = false;
          m_newLine = true;
        } else if (c == '\r') {
          ++m_line;
          m_cr = true;
          m_newLine = true;
        } else {
          m_cr = false;
        }
      }
      if (!fill(m_end)) return {};
    }
  }
  // Whether a line ended between the last word and the one before.
  bool newLine() const { return m_newLine; }
  // The line of the last word, from 1 (at the end of the text, still the last word's).
  uint64_t line() const { return m_wordLine; }
  QMXStatus status() const { return m_status; }
  const std::string& failure() const { return m_failure; }

 private:
  static constexpr size_t kBuffer = size_t(1) << 20;

  // The word that starts at m_at, read on past the buffer's end.
  std::string_view rest() {
    const char* p = m_at;
    for (;;) {
      while (p < m_end && !isSeparator(static_cast<unsigned char>(*p))) ++p;
      if (p < m_end || m_offset >= m_size) break;
      const ptrdiff_t scanned = p - m_at;
      if (!fill(m_at)) break;  // the text ends with this word, or cannot be read further
      p = m_at + scanned;
    }
    const std::string_view word(m_at, static_cast<size_t>(p - m_at));
    m_at = p;
    return word;
  }

  // Reads the next block behind the bytes from `keep` on, which move to the buffer's start.
  // False at the end of the file, on a read error or a cancel.
  bool fill(const char* keep) {
    if (m_status != QMX_SUCCESS || m_offset >= m_size) return false;
    const size_t kept = static_cast<size_t>(m_end - keep);
    if (kept == kBuffer) return fail(QMX_BAD_FILE, "line " + std::to_string(m_wordLine) + ": a word of more than 1 MiB");
    std::memmove(m_buffer.get(), keep, kept);
    m_at = m_buffer.get() + (m_at - keep);
    m_end = m_buffer.get() + kept;
    const size_t room = static_cast<size_t>(std::min<uint64_t>(kBuffer - kept, m_size - m_offset));
    size_t got = 0;
    while (got < room) {
      const ssize_t n = ::pread(m_file, m_buffer.get() + kept + got, room - got, static_cast<off_t>(m_offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(QMX_FILE_ERROR, std::string("cannot read the file: ") + std::strerror(errno));
      if (n == 0) return fail(QMX_FILE_ERROR, "cannot read the file: it ended early");
      got += static_cast<size_t>(n);
    }
    m_offset += got;
    m_end += got;
    m_progress.advance(static_cast<int32_t>(std::min<uint64_t>(m_offset, INT32_MAX)));
    if (m_progress.cancelled()) return fail(QMX_CANCELLED, "cancelled");
    return true;
  }

  bool fail(QMXStatus status, std::string reason) {
    m_status = status;
    m_failure = std::move(reason);
    return false;
  }

  const int m_file;
  const uint64_t m_size;
  ProgressPhase& m_progress;
  std::unique_ptr<char[]> m_buffer;
  const char* m_at = nullptr;
  const char* m_end = nullptr;
  uint64_t m_offset = 0;  // of the file, read up to here
  uint64_t m_line = 1;      // of the next byte
  uint64_t m_wordLine = 1;  // of the last word
  bool m_cr = false;  // the last byte was a carriage return
  bool m_newLine = false;
  QMXStatus m_status = QMX_SUCCESS;
  std::string m_failure;
};

// A number of the text as the classic locale writes it: std::from_chars, and for the forms it
// leaves to strtod (a leading '+', hexadecimal, magnitudes past the double range) strtod in the
// "C" locale, so that every number reads as it always did, whatever locale the host set.
bool readNumber(std::string_view word, double& value) {
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  if (error == std::errc() && stop == end) return true;
  static const locale_t classic = ::newlocale(LC_ALL_MASK, "C", nullptr);
  if (classic == nullptr || word.size() > 1024) return false;
  const std::string text(word);
  char* parsed = nullptr;
  value = ::strtod_l(text.c_str(), &parsed, classic);
  return parsed == text.c_str() + text.size() && !text.empty();
}

// Reads the solids of an ASCII file into meshes, each solid's corners numbered once its
// facets are read. On a failure `reason` says where and what.
class AsciiReader {
 public:
  AsciiReader(TextWords& words, std::vector<StlMesh>& meshes) : m_words(words), m_meshes(meshes) {}

  QMXStatus read() {
    std::string_view word = m_words.word();
    while (isKeyword(word, "solid")) {
      const QMXStatus status = readSolid(word);
      if (status != QMX_SUCCESS) return status;
    }
    // Whatever follows the last solid is not read, as it never was.
    if (m_words.status() != QMX_SUCCESS) return fail(m_words.status(), m_words.failure());
    if (m_meshes.empty()) return fail(QMX_BAD_FILE, "the file holds no facets");
    return QMX_SUCCESS;
  }

  const std::string& reason() const { return m_reason; }

 private:
  // One solid from its "solid" on; `word` becomes the word after its "endsolid" line.
  QMXStatus readSolid(std::string_view& word) {
    // The name: the rest of the line, up to a facet on the same line.
    std::string name;
    for (word = m_words.word(); !word.empty() && !m_words.newLine() && !isKeyword(word, "facet") &&
                                !isKeyword(word, "endsolid");
         word = m_words.word())
      name += (name.empty() ? "" : " ") + std::string(word);
    TextFacets facets;
    for (;; word = m_words.word()) {
      if (word.empty()) return ended(name.empty() ? "the file ends inside a solid" : "the file ends inside solid '" + name + "'");
      if (isKeyword(word, "endsolid")) break;
      if (!isKeyword(word, "facet")) return fail(QMX_BAD_FILE, at() + shown(word) + " where 'facet' or 'endsolid' should be");
      if (facets.count() >= kMaxTriangles) return fail(QMX_BAD_FILE, at() + "more facets than a tessellation can index");
      if (const QMXStatus status = readFacet(facets.append()); status != QMX_SUCCESS) return status;
    }
    // The end's name, up to a next solid on the same line.
    for (word = m_words.word(); !word.empty() && !m_words.newLine() && !isKeyword(word, "solid"); word = m_words.word()) {
    }
    if (facets.count() == 0) return QMX_SUCCESS;
    StlMesh mesh;
    const QMXStatus status = numberCorners<double>(facets, facets.count(), nullptr, mesh);
    if (status != QMX_SUCCESS) return fail(status, "");
    mesh.m_name = std::move(name);
    m_meshes.push_back(std::move(mesh));
    return QMX_SUCCESS;
  }

  // One facet after its "facet": its normal and three corners into `values`.
  QMXStatus readFacet(double* values) {
    ++m_facet;
    if (const QMXStatus status = expect("normal"); status != QMX_SUCCESS) return status;
    for (int k = 0; k < 3; ++k)
      if (const QMXStatus status = number(values[k]); status != QMX_SUCCESS) return status;
    if (const QMXStatus status = expect("outer"); status != QMX_SUCCESS) return status;
    if (const QMXStatus status = expect("loop"); status != QMX_SUCCESS) return status;
    uint32_t corners = 0;
    uint64_t fourth = 0;  // the line of a fourth corner
    std::string_view word;
    for (word = m_words.word(); isKeyword(word, "vertex"); word = m_words.word()) {
      if (++corners == 4) fourth = m_words.line();
      double scratch[3];
      double* corner = corners <= 3 ? values + 3 * corners : scratch;
      for (int k = 0; k < 3; ++k) {
        if (const QMXStatus status = number(corner[k]); status != QMX_SUCCESS) return status;
        // The corners go to the kit in single precision: one beyond it would arrive as infinity.
        if (!std::isfinite(corner[k]))
          return fail(QMX_BAD_FILE, at() + "a corner coordinate that is not a finite number" + ofFacet());
        if (!std::isfinite(static_cast<float>(corner[k])))
          return fail(QMX_BAD_FILE, at() + "the coordinate " + shown(m_number) + " lies beyond single precision" + ofFacet());
      }
    }
    if (word.empty()) return ended("the file ends inside facet " + std::to_string(m_facet));
    if (!isKeyword(word, "endloop"))
      return fail(QMX_BAD_FILE, at() + shown(word) + " where 'vertex' or 'endloop' should be" + ofFacet());
    if (corners != 3) {
      const std::string line = "line " + std::to_string(corners > 3 ? fourth : m_words.line()) + ": ";
      return fail(QMX_BAD_FILE, line + "a facet with " + std::to_string(corners) + " vertices" + ofFacet());
    }
    if (const QMXStatus status = expect("endfacet"); status != QMX_SUCCESS) return status;
    // A normal that is not a finite number in single precision counts as absent.
    const std::array<double, 3> normal{values[0], values[1], values[2]};
    if (!finite(std::array<float, 3>{float(normal[0]), float(normal[1]), float(normal[2])})) {
      auto corner = [&](int v) { return std::array<double, 3>{values[3 * v], values[3 * v + 1], values[3 * v + 2]}; };
      const std::array<double, 3> n = windingNormal(corner(1), corner(2), corner(3));
      std::copy(n.begin(), n.end(), values);
    }
    return QMX_SUCCESS;
  }

  QMXStatus expect(std::string_view keyword) {
    const std::string_view word = m_words.word();
    if (isKeyword(word, keyword)) return QMX_SUCCESS;
    if (word.empty()) return ended("the file ends inside facet " + std::to_string(m_facet));
    return fail(QMX_BAD_FILE, at() + shown(word) + " where '" + std::string(keyword) + "' should be" + ofFacet());
  }

  QMXStatus number(double& value) {
    const std::string_view word = m_words.word();
    if (word.empty()) return ended("the file ends inside facet " + std::to_string(m_facet));
    m_number = word;
    if (!readNumber(word, value)) return fail(QMX_BAD_FILE, at() + shown(word) + " is not a number" + ofFacet());
    return QMX_SUCCESS;
  }

  // The text ended (or could not be read on) early.
  QMXStatus ended(const std::string& what) {
    if (m_words.status() != QMX_SUCCESS) return fail(m_words.status(), m_words.failure());
    return fail(QMX_BAD_FILE, at() + what);
  }
  std::string at() const { return "line " + std::to_string(m_words.line()) + ": "; }
  std::string ofFacet() const { return " (facet " + std::to_string(m_facet) + ")"; }
  QMXStatus fail(QMXStatus status, std::string reason) {
    m_reason = std::move(reason);
    return status;
  }

  TextWords& m_words;
  std::vector<StlMesh>& m_meshes;
  uint64_t m_facet = 0;   // facets of the file so far, the current one included
  std::string_view m_number;  // the last number's word
  std::string m_reason;
};

// Whether the first bytes are text that starts with "solid": after a byte-order mark and
// blanks, any case.
bool startsAsText(std::string_view head) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  size_t i = 0;
  while (i < head.size() && isSeparator(static_cast<unsigned char>(head[i]))) ++i;
  head.remove_prefix(i);
  if (head.size() < 5 || !isKeyword(head.substr(0, 5), "solid")) return false;
  return head.size() == 5 || isSeparator(static_cast<unsigned char>(head[5]));
}

std::string binarySizeReason(uint64_t size, uint32_t count) {
  return "binary STL whose header counts " + std::to_string(count) + " facets has " +
         std::to_string(kBinaryHeader + 4 + uint64_t(count) * kBinaryTriangle) + " bytes; this file has " +
         std::to_string(size);
}

QMXStatus readBinary(int file, uint32_t count, std::vector<StlMesh>& meshes) {
  if (count == 0) return failWith(QMX_BAD_FILE, "the file holds no facets");
  if (count > kMaxTriangles)
    return failWith(QMX_BAD_FILE, "more facets than a tessellation can index (" + std::to_string(count) + ")");
  ProgressPhase progress(1, nullptr);
  progress.setTotal(static_cast<int32_t>(count));
  BinaryFileFacets facets(file, kBinaryHeader + 4, count);
  StlMesh mesh;
  const QMXStatus status = numberCorners<float>(facets, count, &progress, mesh);
  if (status == QMX_BAD_FILE) {
    // The first facet with a corner that is not a number, looked for on this road only.
    for (uint32_t t = 0; t < count; ++t) {
      if (facets.load(t, 1) != QMX_SUCCESS) break;
      for (uint64_t c = 3 * uint64_t(t); c < 3 * uint64_t(t) + 3; ++c)
        if (!finite(facets.position(c)))
          return failWith(status, "facet " + std::to_string(t + 1) + ": a corner coordinate that is not a finite number");
    }
    return failWith(status, "more corners than a tessellation can index");
  }
  if (status == QMX_FILE_ERROR) return failWith(status, "cannot read the file: it ended early or a read failed");
  if (status != QMX_SUCCESS) return status;
  meshes.push_back(std::move(mesh));
  return QMX_SUCCESS;
}

}  // namespace

bool isBinaryStlSize(uint64_t size, uint32_t count) { return size == kBinaryHeader + 4 + uint64_t(count) * kBinaryTriangle; }

QMXStatus readStl(int file, uint64_t size, std::vector<StlMesh>& meshes) {
  meshes.clear();
  char head[kBinaryHeader + 4];
  const size_t headSize = static_cast<size_t>(std::min<uint64_t>(size, sizeof head));
  for (size_t got = 0; got < headSize;) {
    const ssize_t n = ::pread(file, head + got, headSize - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return failWith(QMX_FILE_ERROR, n < 0 ? std::string("cannot read the file: ") + std::strerror(errno)
                                                       : "cannot read the file: it ended early");
    got += static_cast<size_t>(n);
  }
  if (size == 0) return failWith(QMX_BAD_FILE, "the file is empty");
  uint32_t count = 0;
  const bool counted = size >= sizeof head;
  if (counted) std::memcpy(&count, head + kBinaryHeader, sizeof count);
  // The size must be exactly what the count says; a text file cannot match by chance and a
  // lying count is refused before anything is read.
  if (counted && isBinaryStlSize(size, count)) return readBinary(file, count, meshes);
  const std::string_view start(head, headSize);
  if (!startsAsText(start)) {
    if (!counted) return failWith(QMX_BAD_FILE, "neither binary STL (" + std::to_string(size) +
                                                    " bytes are too few) nor ASCII STL (it does not start with 'solid')");
    return failWith(QMX_BAD_FILE, "neither " + binarySizeReason(size, count) + ", nor ASCII STL (it does not start with 'solid')");
  }
  ProgressPhase progress(1, nullptr);
  progress.setTotal(static_cast<int32_t>(std::min<uint64_t>(size, INT32_MAX)));
  TextWords words(file, size, progress);
  AsciiReader reader(words, meshes);
  const QMXStatus status = reader.read();
  if (status == QMX_SUCCESS) return status;
  meshes.clear();
  // A binary file whose header starts with "solid" and whose size does not fit its count:
  // text holds no NUL byte.
  if (status == QMX_BAD_FILE && counted && start.find('\0') != std::string_view::npos)
    return failWith(status, binarySizeReason(size, count));
  return reader.reason().empty() ? status : failWith(status, reader.reason());
}

void setStlWorkers(unsigned workers) { g_workers.store(workers); }

namespace {

// The body of one mesh, its arrays taken; every entity made is removed again on a failure.
QMXStatus buildBody(StlMesh& mesh, std::vector<const void*>& made, QMXRiRepresentationItem** body) {
  // One face holding every triangle.
  TessBuilder tess;
  QMXTessFaceData face{};
  face.m_size = sizeof face;
  face.m_variants = QMX_FACE_TRIANGLE;
  const uint32_t triangles = mesh.triangleCount();
  tess.m_coordinates = std::move(mesh.m_coordinates);
  tess.m_normals = std::move(mesh.m_normals);
  tess.m_triangulated = std::move(mesh.m_triangulated);
  tess.m_faces.push_back(face);
  tess.m_faceSizes.push_back({triangles});
  tess.m_faceWires.push_back({});

  QMXTess3D* tessellation = nullptr;
  if (const QMXStatus status = tess.create(&tessellation); status != QMX_SUCCESS) return status;
  made.push_back(tessellation);
  QMXRiPolyBrepModelData bodyData{};
  bodyData.m_size = sizeof bodyData;
  QMXRiPolyBrepModel* item = nullptr;
  if (const QMXStatus status = QMXRiPolyBrepModelCreate(&bodyData, &item); status != QMX_SUCCESS) return status;
  made.push_back(item);
  *body = reinterpret_cast<QMXRiRepresentationItem*>(item);
  QMXRiRepresentationItemData itemData{};
  itemData.m_size = sizeof itemData;
  itemData.m_tessellation = reinterpret_cast<QMXTessBase*>(tessellation);
  QMXStatus status = QMXRiRepresentationItemSet(*body, &itemData);
  if (status == QMX_SUCCESS && !mesh.m_name.empty()) {
    QMXRootBaseData base{};
    base.m_size = sizeof base;
    base.m_name = mesh.m_name.data();
    status = QMXRootBaseSet(reinterpret_cast<QMXEntity*>(item), &base);
  }
  return status;
}

}  // namespace

QMXStatus buildStlModelFile(std::vector<StlMesh>&& meshes, const std::string& name, QMXAsmModelFile** modelFile) {
  std::vector<const void*> made;
  std::vector<QMXRiRepresentationItem*> items;
  QMXStatus status = QMX_SUCCESS;
  for (StlMesh& mesh : meshes) {
    QMXRiRepresentationItem* item = nullptr;
    status = buildBody(mesh, made, &item);
    if (status != QMX_SUCCESS) break;
    items.push_back(item);
  }
  meshes.clear();

  QMXAsmPartDefinitionData part{};
  part.m_size = sizeof part;
  part.m_box.m_size = sizeof part.m_box;
  part.m_box.m_min.m_size = sizeof part.m_box.m_min;
  part.m_box.m_max.m_size = sizeof part.m_box.m_max;
  part.m_itemCount = static_cast<uint32_t>(items.size());
  part.m_items = items.data();
  QMXAsmPartDefinition* partEntity = nullptr;
  if (status == QMX_SUCCESS) status = QMXAsmPartDefinitionCreate(&part, &partEntity);
  if (partEntity != nullptr) made.push_back(partEntity);

  QMXAsmProductOccurrenceData occurrence{};
  occurrence.m_size = sizeof occurrence;
  occurrence.m_part = partEntity;
  QMXAsmProductOccurrence* occurrenceEntity = nullptr;
  if (status == QMX_SUCCESS) status = QMXAsmProductOccurrenceCreate(&occurrence, &occurrenceEntity);
  if (occurrenceEntity != nullptr) made.push_back(occurrenceEntity);
  if (status == QMX_SUCCESS && !name.empty()) {
    QMXRootBaseData base{};
    base.m_size = sizeof base;
    base.m_name = const_cast<char*>(name.c_str());
    status = QMXRootBaseSet(reinterpret_cast<QMXEntity*>(occurrenceEntity), &base);
  }

  QMXAsmModelFileData model{};
  model.m_size = sizeof model;
  model.m_hasUnit = 1;
  model.m_unit = 1.0;  // STL states no unit; millimetres by convention
  model.m_occurrenceCount = 1;
  model.m_occurrences = &occurrenceEntity;
  if (status == QMX_SUCCESS) status = QMXAsmModelFileCreate(&model, modelFile);
  if (status != QMX_SUCCESS) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) Store::instance().remove(*it);
  }
  return status;
}

}  // namespace qmx

extern "C" void QMXStandInSetStlWorkers(uint32_t workers) { qmx::setStlWorkers(workers); }
