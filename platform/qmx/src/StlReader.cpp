#include "StlReader.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

#include "GeometryStore.h"
#include "Progress.h"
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
//   normal(t), position(c)        a facet's normal and a corner's position (arrays of 3 Key)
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

// Binary facets held in memory.
class BinaryFacets {
 public:
  explicit BinaryFacets(const char* facets) : m_facets(facets) {}
  QMXStatus load(uint32_t, uint32_t) { return QMX_SUCCESS; }
  std::array<float, 3> normal(uint64_t t) const { return floatVector(m_facets + t * kBinaryTriangle); }
  std::array<float, 3> position(uint64_t c) const {
    return floatVector(m_facets + c / 3 * kBinaryTriangle + 12 + 12 * (c % 3));
  }

 protected:
  const char* m_facets;
};

// Binary facets read from a file into storage of their size, each run of facets by the worker
// that takes it.
class BinaryFileFacets : public BinaryFacets {
 public:
  BinaryFileFacets(int file, uint64_t offset, uint32_t count)
      : BinaryFacets(nullptr), m_file(file), m_offset(offset), m_bytes(size_t(count) * kBinaryTriangle) {
    m_facets = m_bytes.data();
  }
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

 private:
  int m_file;
  uint64_t m_offset;
  LargeArray<char> m_bytes;
};

// Facets of a text file as read: the normal, then the three corners.
class TextFacets {
 public:
  explicit TextFacets(const std::vector<double>& values) : m_values(values) {}
  QMXStatus load(uint32_t, uint32_t) { return QMX_SUCCESS; }
  std::array<double, 3> normal(uint64_t t) const { return at(12 * t); }
  std::array<double, 3> position(uint64_t c) const { return at(12 * (c / 3) + 3 + 3 * (c % 3)); }

 private:
  std::array<double, 3> at(uint64_t i) const { return {m_values[i], m_values[i + 1], m_values[i + 2]}; }
  const std::vector<double>& m_values;
};

QMXStatus parseBinary(std::string_view bytes, StlMesh& mesh) {
  uint32_t count = 0;
  std::memcpy(&count, bytes.data() + kBinaryHeader, sizeof count);
  if (count > kMaxTriangles) return QMX_BAD_FILE;
  ProgressPhase progress(1, nullptr);
  progress.setTotal(static_cast<int32_t>(count));
  BinaryFacets facets(bytes.data() + kBinaryHeader + 4);
  return numberCorners<float>(facets, count, &progress, mesh);
}

// Reads a word and compares it; false at the end or on another word.
bool expect(std::istringstream& in, const char* word) {
  std::string token;
  return static_cast<bool>(in >> token) && token == word;
}

bool readNumbers(std::istringstream& in, double* out) {
  for (int i = 0; i < 3; ++i) {
    std::string token;
    if (!(in >> token)) return false;
    char* end = nullptr;
    out[i] = std::strtod(token.c_str(), &end);
    if (end == token.c_str() || *end != '\0' || !std::isfinite(out[i])) return false;
  }
  return true;
}

QMXStatus parseAscii(std::string_view bytes, StlMesh& mesh) {
  std::istringstream in{std::string(bytes)};
  in.imbue(std::locale::classic());
  std::string line;
  if (!expect(in, "solid")) return QMX_BAD_FILE;
  std::getline(in, line);  // the solid's name
  // Facets as read: the normal, then the three corners.
  std::vector<double> facets;
  {
    ProgressPhase progress(1, nullptr);
    progress.setTotal(static_cast<int32_t>(bytes.size() > INT32_MAX ? INT32_MAX : bytes.size()));
    for (;;) {
      std::string token;
      if (!(in >> token)) return QMX_BAD_FILE;  // no "endsolid"
      if (token == "endsolid") break;
      if (token != "facet" || !expect(in, "normal")) return QMX_BAD_FILE;
      if (facets.size() / 12 >= kMaxTriangles) return QMX_BAD_FILE;
      double t[12];
      if (!readNumbers(in, t) || !expect(in, "outer") || !expect(in, "loop")) return QMX_BAD_FILE;
      for (int v = 1; v <= 3; ++v)
        if (!expect(in, "vertex") || !readNumbers(in, t + 3 * v)) return QMX_BAD_FILE;
      if (!expect(in, "endloop") || !expect(in, "endfacet")) return QMX_BAD_FILE;
      facets.insert(facets.end(), t, t + 12);
      const std::streamoff at = in.tellg();
      progress.advance(static_cast<int32_t>(at > INT32_MAX ? INT32_MAX : at));
      if (progress.cancelled()) return QMX_CANCELLED;
    }
  }
  TextFacets text(facets);
  return numberCorners<double>(text, static_cast<uint32_t>(facets.size() / 12), nullptr, mesh);
}

}  // namespace

QMXStatus parseStl(std::string_view bytes, StlMesh& mesh) {
  mesh = StlMesh{};
  QMXStatus status = QMX_BAD_FILE;
  if (bytes.size() >= kBinaryHeader + 4) {
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + kBinaryHeader, sizeof count);
    // The size must be exactly what the count says; a text file cannot match by chance and
    // a lying count is refused before anything is read.
    if (isBinaryStlSize(bytes.size(), count))
      status = parseBinary(bytes, mesh);
    else if (bytes.compare(0, 5, "solid") == 0)
      status = parseAscii(bytes, mesh);
  } else if (bytes.compare(0, 5, "solid") == 0) {
    status = parseAscii(bytes, mesh);
  }
  if (status == QMX_SUCCESS && mesh.triangleCount() == 0) status = QMX_BAD_FILE;
  if (status != QMX_SUCCESS) mesh = StlMesh{};
  return status;
}

bool isBinaryStlSize(uint64_t size, uint32_t count) { return size == kBinaryHeader + 4 + uint64_t(count) * kBinaryTriangle; }

QMXStatus readBinaryStl(int file, uint32_t count, StlMesh& mesh) {
  mesh = StlMesh{};
  if (count == 0 || count > kMaxTriangles) return QMX_BAD_FILE;
  ProgressPhase progress(1, nullptr);
  progress.setTotal(static_cast<int32_t>(count));
  BinaryFileFacets facets(file, kBinaryHeader + 4, count);
  return numberCorners<float>(facets, count, &progress, mesh);
}

void setStlWorkers(unsigned workers) { g_workers.store(workers); }

QMXStatus buildStlModelFile(StlMesh&& mesh, const std::string& name, QMXAsmModelFile** modelFile) {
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

  QMXRiPolyBrepModelData body{};
  body.m_size = sizeof body;
  QMXRiPolyBrepModel* item = nullptr;
  QMXStatus status = QMXRiPolyBrepModelCreate(&body, &item);
  if (status != QMX_SUCCESS) {
    Store::instance().remove(tessellation);
    return status;
  }
  QMXRiRepresentationItemData itemData{};
  itemData.m_size = sizeof itemData;
  itemData.m_tessellation = reinterpret_cast<QMXTessBase*>(tessellation);
  status = QMXRiRepresentationItemSet(reinterpret_cast<QMXRiRepresentationItem*>(item), &itemData);

  QMXAsmPartDefinitionData part{};
  part.m_size = sizeof part;
  part.m_box.m_size = sizeof part.m_box;
  part.m_box.m_min.m_size = sizeof part.m_box.m_min;
  part.m_box.m_max.m_size = sizeof part.m_box.m_max;
  QMXRiRepresentationItem* items[1] = {reinterpret_cast<QMXRiRepresentationItem*>(item)};
  part.m_itemCount = 1;
  part.m_items = items;
  QMXAsmPartDefinition* partEntity = nullptr;
  if (status == QMX_SUCCESS) status = QMXAsmPartDefinitionCreate(&part, &partEntity);

  QMXAsmProductOccurrenceData occurrence{};
  occurrence.m_size = sizeof occurrence;
  occurrence.m_part = partEntity;
  QMXAsmProductOccurrence* occurrenceEntity = nullptr;
  if (status == QMX_SUCCESS) status = QMXAsmProductOccurrenceCreate(&occurrence, &occurrenceEntity);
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
    for (const void* made : {static_cast<const void*>(occurrenceEntity), static_cast<const void*>(partEntity),
                             static_cast<const void*>(item), static_cast<const void*>(tessellation)})
      if (made != nullptr) Store::instance().remove(made);
  }
  return status;
}

}  // namespace qmx

extern "C" void QMXStandInSetStlWorkers(uint32_t workers) { qmx::setStlWorkers(workers); }
