// Physical properties of a model file from its tessellated bodies: surface area of every
// triangle in the scene, volume and centre of gravity of the closed triangle meshes, each body
// counted once per placement with its occurrence locations and coordinate system applied.
#include <array>
#include <cmath>
#include <map>
#include <unordered_set>
#include <vector>

#include "Entry.h"
#include "Store.h"

namespace qmx {
namespace {

using Vec = std::array<double, 3>;

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// p -> m * p + t
struct Affine {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec t{0, 0, 0};

  Vec apply(const Vec& p) const {
    Vec out;
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + t[i];
    return out;
  }
  // this after inner
  Affine then(const Affine& inner) const {
    Affine out;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) out.m[i][j] = m[i][0] * inner.m[0][j] + m[i][1] * inner.m[1][j] + m[i][2] * inner.m[2][j];
    out.t = apply(inner.t);
    return out;
  }
};

template <class R>
const R* recordOf(const void* handle) {
  if (handle == nullptr) return nullptr;
  const Entity* entity = Store::instance().find(handle);
  const StoredRecord<R>* stored = entity == nullptr ? nullptr : entity->find<R>();
  return stored == nullptr ? nullptr : &stored->m_record;
}

// A location or coordinate-system transformation; identity for none.
Affine transformationOf(const void* handle) {
  Affine a;
  if (const auto* c = recordOf<QMXMiscCartesianTransformationData>(handle)) {
    const Vec x{c->m_xAxis.m_x, c->m_xAxis.m_y, c->m_xAxis.m_z};
    const Vec y{c->m_yAxis.m_x, c->m_yAxis.m_y, c->m_yAxis.m_z};
    const Vec z = (c->m_behaviour & QMX_TRANSFORMATION_MIRROR) ? cross(y, x) : cross(x, y);
    const Vec s{c->m_scale.m_x, c->m_scale.m_y, c->m_scale.m_z};
    for (int i = 0; i < 3; ++i) {
      a.m[i][0] = x[i] * s[0];
      a.m[i][1] = y[i] * s[1];
      a.m[i][2] = z[i] * s[2];
    }
    a.t = {c->m_origin.m_x, c->m_origin.m_y, c->m_origin.m_z};
  } else if (const auto* g = recordOf<QMXMiscGeneralTransformationData>(handle)) {
    // Row vectors: p' = p * M, translation in 12 to 14.
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) a.m[i][j] = g->m_matrix[4 * j + i];
      a.t[i] = g->m_matrix[12 + i];
    }
  }
  return a;
}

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

void measureItem(const void* item, const Affine& placement, Totals& totals, int depth) {
  if (depth > 64) return;
  if (const auto* set = recordOf<QMXRiSetData>(item)) {
    for (uint32_t i = 0; set->m_items != nullptr && i < set->m_itemCount; ++i)
      measureItem(set->m_items[i], placement, totals, depth + 1);
    return;
  }
  const auto* record = recordOf<QMXRiRepresentationItemData>(item);
  if (record == nullptr) return;
  Affine where = placement;
  if (const auto* system = recordOf<QMXRiCoordinateSystemData>(record->m_coordinateSystem))
    where = placement.then(transformationOf(system->m_transformation));
  const auto* tess = recordOf<QMXTess3DData>(record->m_tessellation);
  const auto* base = recordOf<QMXTessBaseData>(record->m_tessellation);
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

// An occurrence without a part or children of its own takes its prototype's.
void measureOccurrence(const void* occurrence, const Affine& parent, Totals& totals,
                       std::unordered_set<const void*>& path) {
  const auto* record = recordOf<QMXAsmProductOccurrenceData>(occurrence);
  if (record == nullptr || path.size() > 64 || !path.insert(occurrence).second) return;
  const Affine placement = parent.then(transformationOf(record->m_location));
  const QMXAsmProductOccurrenceData* partSource = record;
  for (int hops = 0; hops < 64 && partSource->m_part == nullptr; ++hops) {
    const auto* prototype = recordOf<QMXAsmProductOccurrenceData>(partSource->m_prototype);
    if (prototype == nullptr) break;
    partSource = prototype;
  }
  const QMXAsmProductOccurrenceData* childSource = record;
  for (int hops = 0; hops < 64 && childSource->m_childCount == 0; ++hops) {
    const auto* prototype = recordOf<QMXAsmProductOccurrenceData>(childSource->m_prototype);
    if (prototype == nullptr) break;
    childSource = prototype;
  }
  if (const auto* part = recordOf<QMXAsmPartDefinitionData>(partSource->m_part))
    for (uint32_t i = 0; part->m_items != nullptr && i < part->m_itemCount; ++i)
      measureItem(part->m_items[i], placement, totals, 0);
  for (uint32_t i = 0; childSource->m_children != nullptr && i < childSource->m_childCount; ++i)
    measureOccurrence(childSource->m_children[i], placement, totals, path);
  path.erase(occurrence);
}

}  // namespace
}  // namespace qmx

extern "C" QMXStatus QMXComputeModelFilePhysicalProperties(const QMXAsmModelFile* modelFile,
                                                          QMXPhysicalPropertiesData* properties) {
  QMX_ENTER();
  if (modelFile == nullptr || properties == nullptr) return QMX_BAD_ARGUMENT;
  if (properties->m_size != sizeof *properties || properties->m_gravityCentre.m_size != sizeof(QMXPhysicalVectorData) ||
      properties->m_inertiaAxis.m_size != sizeof(QMXPhysicalVectorData))
    return QMX_WRONG_SIZE;
  const auto* model = qmx::recordOf<QMXAsmModelFileData>(modelFile);
  if (model == nullptr) return QMX_BAD_ENTITY;
  qmx::Totals totals;
  std::unordered_set<const void*> path;
  for (uint32_t i = 0; model->m_occurrences != nullptr && i < model->m_occurrenceCount; ++i)
    qmx::measureOccurrence(model->m_occurrences[i], qmx::Affine{}, totals, path);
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
