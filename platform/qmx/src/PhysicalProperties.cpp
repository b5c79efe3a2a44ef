// Physical properties of a model file from its tessellated bodies: surface area of every
// triangle in the scene, volume and centre of gravity of the closed triangle meshes, each body
// counted once per placement with its occurrence locations and coordinate system applied.
#include <array>
#include <cmath>
#include <map>
#include <unordered_set>
#include <vector>

#include "Entry.h"
#include "SceneWalk.h"
#include "Store.h"

namespace qmx {
namespace {

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct Totals {
  double m_area = 0;
  double m_volume = 0;
  Vec m_moment{0, 0, 0};  // volume-weighted centroid sum
  bool m_closedBody = false;
};

// Triangles of a tessellation's plain triangle faces, as coordinate positions; false when the
// stream does not hold what the face says (the body is then left out).
bool collectTriangles(const QMXTess3DData& tess, const QMXTessBaseData& base, std::vector<std::array<uint32_t, 3>>& out) {
  for (uint32_t f = 0; f < tess.m_faceCount; ++f) {
    const QMXTessFaceData& face = tess.m_faces[f];
    const bool plain = (face.m_variants & QMX_FACE_TRIANGLE) != 0;
    const bool oneNormal = (face.m_variants & QMX_FACE_TRIANGLE_ONE_NORMAL) != 0;
    // Other layouts (fans, strips, textures) come first in the stream or alone; bodies using
    // them are not measured here.
    if ((face.m_variants & ~(QMX_FACE_TRIANGLE | QMX_FACE_TRIANGLE_ONE_NORMAL)) != 0) return false;
    uint64_t position = face.m_triangulatedStart;
    uint32_t sizeIndex = 0;
    for (int pass = 0; pass < 2; ++pass) {
      if ((pass == 0 && !plain) || (pass == 1 && !oneNormal)) continue;
      if (face.m_sizes == nullptr || sizeIndex >= face.m_sizeCount) return false;
      const uint64_t triangles = face.m_sizes[sizeIndex++];
      const uint64_t width = pass == 0 ? 6 : 4;
      if (position > tess.m_triangulatedCount || (tess.m_triangulatedCount - position) / width < triangles) return false;
      for (uint64_t t = 0; t < triangles; ++t) {
        // Past the first normal: coordinates at every other entry, or straight after it.
        const uint32_t* at = tess.m_triangulatedIndexes + position + 1;
        std::array<uint32_t, 3> triangle{};
        for (int v = 0; v < 3; ++v) {
          const uint32_t coordinate = pass == 0 ? at[2 * v] : at[v];
          if (coordinate % 3 != 0 || uint64_t(coordinate) + 3 > base.m_coordinateCount) return false;
          triangle[v] = coordinate;
        }
        out.push_back(triangle);
        position += width;
      }
    }
  }
  return true;
}

// Every edge of a closed mesh is shared by exactly two triangles (points welded by value).
bool isClosed(const std::vector<std::array<uint32_t, 3>>& triangles, const double* coordinates) {
  std::map<Vec, uint32_t> ids;
  auto id = [&](uint32_t at) {
    const Vec p{coordinates[at], coordinates[at + 1], coordinates[at + 2]};
    return ids.emplace(p, static_cast<uint32_t>(ids.size())).first->second;
  };
  std::map<std::pair<uint32_t, uint32_t>, int> edges;
  for (const auto& t : triangles) {
    const uint32_t v[3] = {id(t[0]), id(t[1]), id(t[2])};
    for (int e = 0; e < 3; ++e) {
      const uint32_t a = v[e], b = v[(e + 1) % 3];
      if (a == b) return false;
      ++edges[{std::min(a, b), std::max(a, b)}];
    }
  }
  for (const auto& [edge, count] : edges)
    if (count != 2) return false;
  return !triangles.empty();
}

void measureItem(const void* item, const Placement& placement, Totals& totals) {
  if (storedRecord<QMXRiSetData>(item) != nullptr) return;  // the walk opens sets itself
  const auto* record = storedRecord<QMXRiRepresentationItemData>(item);
  if (record == nullptr) return;
  const Placement where = itemPlacement(placement, *record);
  const auto* tess = storedRecord<QMXTess3DData>(record->m_tessellation);
  const auto* base = storedRecord<QMXTessBaseData>(record->m_tessellation);
  if (tess == nullptr || base == nullptr || base->m_coordinates == nullptr) return;
  std::vector<std::array<uint32_t, 3>> triangles;
  if (!collectTriangles(*tess, *base, triangles)) return;
  const double* c = base->m_coordinates;
  double volume = 0;
  Vec moment{0, 0, 0};
  for (const auto& t : triangles) {
    const Vec a = where.apply({c[t[0]], c[t[0] + 1], c[t[0] + 2]});
    const Vec b = where.apply({c[t[1]], c[t[1] + 1], c[t[1] + 2]});
    const Vec d = where.apply({c[t[2]], c[t[2] + 1], c[t[2] + 2]});
    const Vec n = cross(sub(b, a), sub(d, a));
    totals.m_area += 0.5 * std::sqrt(dot(n, n));
    const double v = dot(a, cross(b, d)) / 6.0;
    volume += v;
    for (int i = 0; i < 3; ++i) moment[i] += v * (a[i] + b[i] + d[i]) / 4.0;
  }
  if (!isClosed(triangles, c)) return;
  // A mesh wound inwards still has its volume.
  const double sign = volume < 0 ? -1.0 : 1.0;
  totals.m_volume += sign * volume;
  for (int i = 0; i < 3; ++i) totals.m_moment[i] += sign * moment[i];
  totals.m_closedBody = true;
}

class MeasureWalk : public SceneWalk {
 public:
  Totals m_totals;

 protected:
  void onItem(const void* item, const Placement& placement, int) override { measureItem(item, placement, m_totals); }
};

}  // namespace
}  // namespace qmx

extern "C" QMXStatus QMXComputeModelFilePhysicalProperties(const QMXAsmModelFile* modelFile,
                                                          QMXPhysicalPropertiesData* properties) {
  QMX_ENTER();
  if (modelFile == nullptr || properties == nullptr) return QMX_BAD_ARGUMENT;
  if (properties->m_size != sizeof *properties || properties->m_gravityCentre.m_size != sizeof(QMXPhysicalVectorData) ||
      properties->m_inertiaAxis.m_size != sizeof(QMXPhysicalVectorData))
    return QMX_WRONG_SIZE;
  const auto* model = qmx::storedRecord<QMXAsmModelFileData>(modelFile);
  if (model == nullptr) return QMX_BAD_ENTITY;
  qmx::MeasureWalk walk;
  walk.run(*model);
  const qmx::Totals& totals = walk.m_totals;
  // Nothing closed to weigh: no properties rather than zeros that look measured.
  if (!totals.m_closedBody || totals.m_volume <= 0) return QMX_ERROR;
  properties->m_surface = totals.m_area;
  properties->m_surfaceAccuracy = 1.0;
  properties->m_volume = totals.m_volume;
  properties->m_gravityCentre.m_x = totals.m_moment[0] / totals.m_volume;
  properties->m_gravityCentre.m_y = totals.m_moment[1] / totals.m_volume;
  properties->m_gravityCentre.m_z = totals.m_moment[2] / totals.m_volume;
  return QMX_SUCCESS;
}
