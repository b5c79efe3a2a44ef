// Physical properties of one body from its tessellation's plain triangles: surface area, and
// volume and centre of gravity when the triangles enclose a volume. The stand-in has no exact
// geometry to integrate, so a body without such a tessellation gets no properties.
#include <array>
#include <cmath>

#include "Entry.h"
#include "GeometryStore.h"

namespace qmx {
namespace {

template <class R>
const R* storedRecord(const void* handle) {
  const Entity* entity = handle ? Store::instance().find(handle) : nullptr;
  const StoredRecord<R>* stored = entity ? entity->find<R>() : nullptr;
  return stored ? &stored->m_record : nullptr;
}

using Vec = std::array<double, 3>;

struct BodyTotals {
  double m_area = 0;
  double m_volume = 0;
  Vec m_moment{0, 0, 0};
};

// False when a face holds other layouts or an index leaves its array.
bool measure(const QMXTess3DData& tess, const QMXTessBaseData& base, BodyTotals& totals) {
  for (uint32_t f = 0; tess.m_faces && f < tess.m_faceCount; ++f) {
    const QMXTessFaceData& face = tess.m_faces[f];
    if (face.m_variants != QMX_FACE_TRIANGLE || face.m_sizes == nullptr || face.m_sizeCount == 0) return false;
    const uint64_t triangles = face.m_sizes[0];
    const uint64_t start = face.m_triangulatedStart;
    if (tess.m_triangulatedIndexes == nullptr || start > tess.m_triangulatedCount ||
        (tess.m_triangulatedCount - start) / 6 < triangles)
      return false;
    for (uint64_t t = 0; t < triangles; ++t) {
      Vec p[3];
      for (int v = 0; v < 3; ++v) {
        const uint32_t at = tess.m_triangulatedIndexes[start + 6 * t + 2 * v + 1];
        if (base.m_coordinates == nullptr || uint64_t(at) + 3 > base.m_coordinateCount) return false;
        p[v] = {base.m_coordinates[at], base.m_coordinates[at + 1], base.m_coordinates[at + 2]};
      }
      const Vec u{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
      const Vec w{p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
      const Vec n{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
      totals.m_area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      const Vec c{p[1][1] * p[2][2] - p[1][2] * p[2][1], p[1][2] * p[2][0] - p[1][0] * p[2][2],
                  p[1][0] * p[2][1] - p[1][1] * p[2][0]};
      const double volume = (p[0][0] * c[0] + p[0][1] * c[1] + p[0][2] * c[2]) / 6.0;
      totals.m_volume += volume;
      for (int i = 0; i < 3; ++i) totals.m_moment[i] += volume * (p[0][i] + p[1][i] + p[2][i]) / 4.0;
    }
  }
  return true;
}

}  // namespace
}  // namespace qmx

// Placements are not applied here: a transformation is refused rather than ignored.
extern "C" QMXStatus QMXComputePhysicalProperties(const QMXRiBrepModel* item,
                                                  const QMXMiscCartesianTransformationData* transformation,
                                                  QMXPhysicalPropertiesData* properties) {
  QMX_ENTER();
  if (item == nullptr || properties == nullptr) return QMX_BAD_ARGUMENT;
  if (properties->m_size != sizeof *properties || properties->m_gravityCentre.m_size != sizeof(QMXPhysicalVectorData) ||
      properties->m_inertiaAxis.m_size != sizeof(QMXPhysicalVectorData))
    return QMX_WRONG_SIZE;
  if (transformation != nullptr) return QMX_NOT_IMPLEMENTED;
  const qmx::Entity* entity = qmx::Store::instance().find(item);
  if (entity == nullptr || entity->type() != QMX_TYPE_RI_BREP_MODEL) return QMX_BAD_ENTITY;
  const auto* record = qmx::storedRecord<QMXRiRepresentationItemData>(item);
  const auto* tess = record ? qmx::storedRecord<QMXTess3DData>(record->m_tessellation) : nullptr;
  const auto* base = record ? qmx::storedRecord<QMXTessBaseData>(record->m_tessellation) : nullptr;
  if (tess == nullptr || base == nullptr) return QMX_ERROR;
  qmx::BodyTotals totals;
  if (!qmx::measure(*tess, *base, totals)) return QMX_ERROR;
  // Nothing enclosed to weigh: no properties rather than zeros that look measured.
  const double volume = std::fabs(totals.m_volume);
  if (!(volume > 0)) return QMX_ERROR;
  const double sign = totals.m_volume < 0 ? -1.0 : 1.0;
  properties->m_surface = totals.m_area;
  properties->m_surfaceAccuracy = 1.0;
  properties->m_volume = volume;
  properties->m_gravityCentre.m_x = sign * totals.m_moment[0] / volume;
  properties->m_gravityCentre.m_y = sign * totals.m_moment[1] / volume;
  properties->m_gravityCentre.m_z = sign * totals.m_moment[2] / volume;
  return QMX_SUCCESS;
}
