#include "StlReader.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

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
  uint32_t point(const Position& p) {
    for (const Recent& recent : m_recent)
      if (recent.m_point != kEmpty && recent.m_position == p) return recent.m_point;
    const uint32_t found = lookup(p);
    m_recent[m_next++ % kRecent] = {p, found};
    return found;
  }
  // Asks the memory for the slot of a position that will be looked up soon.
  void prefetch(const Position& p) const {
    const Slot* slot = m_slots.data() + (hash(p) & (m_slots.size() - 1));
#if defined(__x86_64__)
    asm volatile("prefetcht0 %0" : : "m"(*slot));  // GCC drops the builtin here
#else
    __builtin_prefetch(slot);
#endif
  }
  uint32_t points() const { return m_points; }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  static constexpr size_t kRecent = 8;
  struct Recent {
    Position m_position{};
    uint32_t m_point = kEmpty;
  };

  uint32_t lookup(const Position& p) {
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash(p) & mask;; at = (at + 1) & mask) {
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
  void grow() {
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
      if (slot.m_point == kEmpty) continue;
      size_t at = hash(slot.m_position) & mask;
      while (m_slots[at].m_point != kEmpty) at = (at + 1) & mask;
      m_slots[at] = slot;
    }
  }

  std::vector<Slot> m_slots;
  uint32_t m_points = 0;
  std::array<Recent, kRecent> m_recent{};
  size_t m_next = 0;
};

// Fills the mesh's streams and points from `triangles` facets; `normal(t)` and `position(c)`
// read facet t's normal and corner c's position. Every position must be finite. Reports the
// facets done to `progress` when given.
template <class Normal, class Position>
QMXStatus buildMesh(uint32_t triangles, Normal normal, Position position, ProgressPhase* progress, StlMesh& mesh) {
  mesh.m_normals.reserve(size_t(triangles) * 3);
  mesh.m_triangulated.reserve(size_t(triangles) * 6);
  CornerIndex<typename decltype(position(0))::value_type> index(triangles / 2);
  constexpr uint32_t kAhead = 16;  // facets between a slot's prefetch and its lookup
  for (uint32_t t = 0; t < triangles; ++t) {
    if (t + kAhead < triangles)
      for (uint32_t c = 3 * (t + kAhead); c < 3 * (t + kAhead) + 3; ++c) index.prefetch(position(c));
    const auto n = normal(t);
    const auto normalIndex = static_cast<uint32_t>(mesh.m_normals.size());
    mesh.m_normals.insert(mesh.m_normals.end(), n.begin(), n.end());
    for (uint32_t c = 3 * t; c < 3 * t + 3; ++c) {
      auto p = position(c);
      for (auto& x : p) {
        if (!std::isfinite(x)) return QMX_BAD_FILE;
        x += 0;  // -0 and +0 are one position
      }
      const uint32_t point = index.point(p);
      mesh.m_triangulated.push_back(normalIndex);
      mesh.m_triangulated.push_back(3 * point);
    }
    if (progress != nullptr && ((t + 1) % 1024 == 0 || t + 1 == triangles)) {
      progress->advance(static_cast<int32_t>(t + 1));
      if (progress->cancelled()) return QMX_CANCELLED;
    }
  }
  // Points in the order they were numbered: a corner whose point is the next one is its first.
  mesh.m_coordinates.reserve(size_t(index.points()) * 3);
  for (uint32_t c = 0; c < 3 * triangles; ++c) {
    if (mesh.m_triangulated[2 * size_t(c) + 1] != mesh.m_coordinates.size()) continue;
    const auto p = position(c);
    mesh.m_coordinates.insert(mesh.m_coordinates.end(), p.begin(), p.end());
  }
  return QMX_SUCCESS;
}

QMXStatus parseBinary(const std::string& bytes, StlMesh& mesh) {
  uint32_t count = 0;
  std::memcpy(&count, bytes.data() + kBinaryHeader, sizeof count);
  if (count > kMaxTriangles) return QMX_BAD_FILE;
  const char* facets = bytes.data() + kBinaryHeader + 4;
  ProgressPhase progress(1, nullptr);
  progress.setTotal(static_cast<int32_t>(count));
  auto vector = [](const char* at) { return std::array<float, 3>{readFloat(at), readFloat(at + 4), readFloat(at + 8)}; };
  return buildMesh(
      count, [&](uint32_t t) { return vector(facets + size_t(t) * kBinaryTriangle); },
      [&](uint32_t c) { return vector(facets + size_t(c / 3) * kBinaryTriangle + 12 + 12 * (c % 3)); }, &progress,
      mesh);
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

QMXStatus parseAscii(const std::string& bytes, StlMesh& mesh) {
  std::istringstream in(bytes);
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
  return buildMesh(
      static_cast<uint32_t>(facets.size() / 12), [&](uint32_t t) { return vector(12 * size_t(t)); },
      [&](uint32_t c) { return vector(12 * size_t(c / 3) + 3 + 3 * (c % 3)); }, nullptr, mesh);
}

}  // namespace

QMXStatus parseStl(const std::string& bytes, StlMesh& mesh) {
  mesh = StlMesh{};
  QMXStatus status = QMX_BAD_FILE;
  if (bytes.size() >= kBinaryHeader + 4) {
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + kBinaryHeader, sizeof count);
    // The size must be exactly what the count says; a text file cannot match by chance and
    // a lying count is refused before anything is read.
    if (bytes.size() == kBinaryHeader + 4 + static_cast<uint64_t>(count) * kBinaryTriangle)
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
