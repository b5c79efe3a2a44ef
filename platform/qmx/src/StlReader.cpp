#include "StlReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <sstream>
#include <vector>

#include "GeometryStore.h"
#include "Progress.h"

namespace qmx {
namespace {

constexpr size_t kBinaryHeader = 80;
constexpr size_t kBinaryTriangle = 50;
// Corners a tessellation can index: the triangulated stream holds two words per corner.
constexpr uint64_t kMaxTriangles = UINT32_MAX / 6;

float readFloat(const char* at) {
  float value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

uint64_t bitsOf(double x) {
  x += 0.0;  // -0 and +0 are one position
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Numbers the distinct corner positions in the order they first appear. Each slot holds its
// position beside its number, so that a lookup reads one slot and nothing else.
template <class Key>
class CornerIndex {
 public:
  using Position = std::array<Key, 3>;
  // Room for `expected` positions at most half full, so that a closed mesh (about half as many
  // points as facets) never rehashes.
  explicit CornerIndex(size_t expected) : m_slots(tableSize(expected)) {}

  // Neighbouring facets of a file share most corners: the last few corners answer without the
  // table, whose slots lie far apart in memory.
  // `h` is hash(p).
  uint32_t point(const Position& p, size_t h) {
    for (const Recent& recent : m_recent)
      if (recent.m_point != kEmpty && recent.m_position == p) return recent.m_point;
    const uint32_t found = lookup(p, h);
    m_recent[m_next++ % kRecent] = {p, found};
    return found;
  }
  // Asks the memory for the slot of a hash that will be looked up soon.
  void prefetch(size_t h) const {
    const Slot* slot = m_slots.data() + (h & (m_slots.size() - 1));
#if defined(__x86_64__)
    asm volatile("prefetcht0 %0" : : "m"(*slot));  // GCC drops the builtin here
#else
    __builtin_prefetch(slot);
#endif
  }
  uint32_t points() const { return m_points; }
  // Every numbered position at its number: three values per point.
  template <class T>
  void positions(T* out) const {
    for (const Slot& slot : m_slots)
      if (slot.m_point != kEmpty)
        for (size_t k = 0; k < 3; ++k) out[3 * size_t(slot.m_point) + k] = slot.m_position[k];
  }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  static constexpr size_t kRecent = 8;
  struct Recent {
    Position m_position{};
    uint32_t m_point = kEmpty;
  };

  uint32_t lookup(const Position& p, size_t h) {
    const size_t mask = m_slots.size() - 1;
    for (size_t at = h & mask;; at = (at + 1) & mask) {
      Slot& slot = m_slots[at];
      if (slot.m_point == kEmpty) {
        slot.m_position = p;
        slot.m_point = m_points++;
        if (size_t(m_points) * 2 > m_slots.size()) grow();
        return m_points - 1;
      }
      if (slot.m_position == p) return slot.m_point;
    }
  }
  struct Slot {
    Position m_position{};
    uint32_t m_point = kEmpty;
  };
  static size_t tableSize(size_t expected) {
    size_t size = 1024;
    while (size < 2 * expected) size *= 2;
    return size;
  }

 public:
  static size_t hash(const Position& p) {
    // Doubles made from floats have their low mantissa bits zero: mix every bit into the low
    // ones that pick the slot.
    uint64_t h = bitsOf(p[0]);
    h = (h ^ (h >> 32)) * 0x9E3779B97F4A7C15ull ^ bitsOf(p[1]);
    h = (h ^ (h >> 32)) * 0xC2B2AE3D27D4EB4Full ^ bitsOf(p[2]);
    h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
    h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<size_t>(h ^ (h >> 33));
  }

 private:
  void grow() {
    LargeArray<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
      if (slot.m_point == kEmpty) continue;
      size_t at = hash(slot.m_position) & mask;
      while (m_slots[at].m_point != kEmpty) at = (at + 1) & mask;
      m_slots[at] = slot;
    }
  }

  LargeArray<Slot> m_slots;  // every slot made empty: emptiness is what a lookup reads
  uint32_t m_points = 0;
  std::array<Recent, kRecent> m_recent{};
  size_t m_next = 0;
};

// Fills the mesh's streams and points facet by facet, in runs: `add` takes the next `count`
// facets, whose normal and corner positions `normal(t)` and `position(c)` read (t and c count
// from the run's start). Every position must be finite. Reports the facets done to `progress`
// when given.
template <class Key>
class MeshBuilder {
 public:
  MeshBuilder(uint32_t triangles, ProgressPhase* progress, StlMesh& mesh)
      : m_index(triangles / 2), m_progress(progress), m_mesh(mesh) {
    // Written once each, at their final size (the count was checked against the data).
    mesh.m_normals.resize(size_t(triangles) * 3);
    mesh.m_triangulated.resize(size_t(triangles) * 6);
  }

  template <class Normal, class Position>
  QMXStatus add(uint32_t count, Normal normal, Position position) {
    double* normals = m_mesh.m_normals.data() + 3 * size_t(m_done);
    uint32_t* stream = m_mesh.m_triangulated.data() + 6 * size_t(m_done);
    // Each corner's hash is taken once, kAhead facets before its lookup, when its slot is
    // asked for; the ring keeps it until then.
    size_t hashes[kRing];
    for (uint32_t c = 0; c < 3 * std::min(count, kAhead); ++c) hashes[c] = CornerIndex<Key>::hash(position(c));
    for (uint32_t t = 0; t < count; ++t) {
      if (t + kAhead < count)
        for (uint32_t c = 3 * (t + kAhead); c < 3 * (t + kAhead) + 3; ++c) {
          const size_t h = CornerIndex<Key>::hash(position(c));
          m_index.prefetch(h);
          hashes[c % kRing] = h;
        }
      const auto n = normal(t);
      for (size_t k = 0; k < 3; ++k) normals[3 * size_t(t) + k] = n[k];
      const uint32_t normalIndex = 3 * (m_done + t);
      for (uint32_t c = 3 * t; c < 3 * t + 3; ++c) {
        // Kept as written: the first corner of a point gives its coordinates, -0 and +0 compare
        // equal and hash alike.
        const auto p = position(c);
        for (const auto x : p)
          if (!std::isfinite(x)) return QMX_BAD_FILE;
        stream[2 * size_t(c)] = normalIndex;
        stream[2 * size_t(c) + 1] = 3 * m_index.point(p, hashes[c % kRing]);
      }
      const uint32_t done = m_done + t + 1;
      if (m_progress != nullptr && (done % 1024 == 0 || done * size_t(3) == m_mesh.m_normals.size())) {
        m_progress->advance(static_cast<int32_t>(done));
        if (m_progress->cancelled()) return QMX_CANCELLED;
      }
    }
    m_done += count;
    return QMX_SUCCESS;
  }

  // The points, each at its number (the order in which they first appeared).
  void finish() {
    m_mesh.m_coordinates.resize(size_t(m_index.points()) * 3);
    m_index.positions(m_mesh.m_coordinates.data());
  }

 private:
  static constexpr uint32_t kAhead = 16;  // facets between a slot's prefetch and its lookup
  static constexpr uint32_t kRing = 64;   // more than the 3 * kAhead hashes in flight
  CornerIndex<Key> m_index;
  ProgressPhase* m_progress;
  StlMesh& m_mesh;
  uint32_t m_done = 0;
};

auto floatVector(const char* at) { return std::array<float, 3>{readFloat(at), readFloat(at + 4), readFloat(at + 8)}; }

// `count` binary facets from `facets` into the builder.
QMXStatus addBinaryFacets(MeshBuilder<float>& builder, const char* facets, uint32_t count) {
  return builder.add(
      count, [&](uint32_t t) { return floatVector(facets + size_t(t) * kBinaryTriangle); },
      [&](uint32_t c) { return floatVector(facets + size_t(c / 3) * kBinaryTriangle + 12 + 12 * (c % 3)); });
}

QMXStatus parseBinary(std::string_view bytes, StlMesh& mesh) {
  uint32_t count = 0;
  std::memcpy(&count, bytes.data() + kBinaryHeader, sizeof count);
  if (count > kMaxTriangles) return QMX_BAD_FILE;
  ProgressPhase progress(1, nullptr);
  progress.setTotal(static_cast<int32_t>(count));
  MeshBuilder<float> builder(count, &progress, mesh);
  if (const QMXStatus status = addBinaryFacets(builder, bytes.data() + kBinaryHeader + 4, count); status != QMX_SUCCESS)
    return status;
  builder.finish();
  return QMX_SUCCESS;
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
  auto vector = [&](size_t at) { return std::array<double, 3>{facets[at], facets[at + 1], facets[at + 2]}; };
  const auto count = static_cast<uint32_t>(facets.size() / 12);
  MeshBuilder<double> builder(count, nullptr, mesh);
  const QMXStatus status = builder.add(
      count, [&](uint32_t t) { return vector(12 * size_t(t)); },
      [&](uint32_t c) { return vector(12 * size_t(c / 3) + 3 + 3 * (c % 3)); });
  if (status == QMX_SUCCESS) builder.finish();
  return status;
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

QMXStatus readBinaryStl(std::istream& in, uint32_t count, StlMesh& mesh) {
  mesh = StlMesh{};
  if (count == 0 || count > kMaxTriangles) return QMX_BAD_FILE;
  ProgressPhase progress(1, nullptr);
  progress.setTotal(static_cast<int32_t>(count));
  // Facets a run holds: the file passes through this buffer instead of being held whole.
  constexpr uint32_t kRun = 16384;
  std::vector<char> run(size_t(std::min(count, kRun)) * kBinaryTriangle);
  MeshBuilder<float> builder(count, &progress, mesh);
  for (uint32_t done = 0; done < count;) {
    const uint32_t n = std::min(count - done, kRun);
    const auto bytes = static_cast<std::streamsize>(size_t(n) * kBinaryTriangle);
    if (!in.read(run.data(), bytes) || in.gcount() != bytes) {
      mesh = StlMesh{};
      return QMX_FILE_ERROR;
    }
    if (const QMXStatus status = addBinaryFacets(builder, run.data(), n); status != QMX_SUCCESS) {
      mesh = StlMesh{};
      return status;
    }
    done += n;
  }
  builder.finish();
  return QMX_SUCCESS;
}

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
