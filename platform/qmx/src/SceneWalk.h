// Walking the scene of a model file as a reader resolves it: occurrences with their placements
// (a prototype standing in for what an occurrence lacks), the representation items of their
// parts, sets opened. Shared by the writers and the physical properties.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_set>

#include "Store.h"

namespace qmx {

using Vec = std::array<double, 3>;

// The stored record of type R of an entity, or null.
template <class R>
inline const R* storedRecord(const void* handle) {
  if (handle == nullptr) return nullptr;
  const Entity* entity = Store::instance().find(handle);
  const StoredRecord<R>* stored = entity == nullptr ? nullptr : entity->find<R>();
  return stored == nullptr ? nullptr : &stored->m_record;
}

// p -> m * p + t, columns of m the placed axes.
struct Placement {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec t{0, 0, 0};

  Vec apply(const Vec& p) const {
    Vec out;
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + t[i];
    return out;
  }
  Placement then(const Placement& inner) const {
    Placement out;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) out.m[i][j] = m[i][0] * inner.m[0][j] + m[i][1] * inner.m[1][j] + m[i][2] * inner.m[2][j];
    out.t = apply(inner.t);
    return out;
  }
};

inline Placement placementOf(const void* handle) {
  Placement a;
  if (const auto* c = storedRecord<QMXMiscCartesianTransformationData>(handle)) {
    const Vec x{c->m_xAxis.m_x, c->m_xAxis.m_y, c->m_xAxis.m_z};
    const Vec y{c->m_yAxis.m_x, c->m_yAxis.m_y, c->m_yAxis.m_z};
    Vec z{x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    if (c->m_behaviour & QMX_TRANSFORMATION_MIRROR) z = {-z[0], -z[1], -z[2]};
    const Vec s{c->m_scale.m_x, c->m_scale.m_y, c->m_scale.m_z};
    for (int i = 0; i < 3; ++i) {
      a.m[i][0] = x[i] * s[0];
      a.m[i][1] = y[i] * s[1];
      a.m[i][2] = z[i] * s[2];
    }
    a.t = {c->m_origin.m_x, c->m_origin.m_y, c->m_origin.m_z};
  } else if (const auto* g = storedRecord<QMXMiscGeneralTransformationData>(handle)) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) a.m[i][j] = g->m_matrix[4 * j + i];
      a.t[i] = g->m_matrix[12 + i];
    }
  }
  return a;
}

// An item's own coordinate system placed inside the occurrence's placement.
inline Placement itemPlacement(const Placement& placement, const QMXRiRepresentationItemData& item) {
  if (const auto* system = storedRecord<QMXRiCoordinateSystemData>(item.m_coordinateSystem))
    return placement.then(placementOf(system->m_transformation));
  return placement;
}

// Visits every occurrence below the model file once per placement (a prototype stands in for
// an occurrence without children or part of its own, as a reader resolves it) and every
// representation item of their parts. Depth and cycles are bounded: a model file built by a
// caller may refer to itself.
class SceneWalk {
 public:
  virtual ~SceneWalk() = default;
  void run(const QMXAsmModelFileData& model) {
    for (uint32_t i = 0; model.m_occurrences != nullptr && i < model.m_occurrenceCount; ++i)
      occurrence(model.m_occurrences[i], Placement{}, 0);
  }

 protected:
  virtual void onOccurrence(const void* /*occurrence*/, int /*depth*/) {}
  virtual void onItem(const void* /*item*/, const Placement& /*where*/, int /*depth*/) {}

 private:
  void occurrence(const void* handle, const Placement& parent, int depth) {
    const auto* record = storedRecord<QMXAsmProductOccurrenceData>(handle);
    if (record == nullptr || depth > 64 || !m_path.insert(handle).second) return;
    onOccurrence(handle, depth);
    const Placement placement = parent.then(placementOf(record->m_location));
    const QMXAsmProductOccurrenceData* partSource = record;
    for (int hops = 0; hops < 64 && partSource->m_part == nullptr; ++hops) {
      const auto* prototype = storedRecord<QMXAsmProductOccurrenceData>(partSource->m_prototype);
      if (prototype == nullptr) break;
      partSource = prototype;
    }
    const QMXAsmProductOccurrenceData* childSource = record;
    for (int hops = 0; hops < 64 && childSource->m_childCount == 0; ++hops) {
      const auto* prototype = storedRecord<QMXAsmProductOccurrenceData>(childSource->m_prototype);
      if (prototype == nullptr) break;
      childSource = prototype;
    }
    if (const auto* part = storedRecord<QMXAsmPartDefinitionData>(partSource->m_part))
      for (uint32_t i = 0; part->m_items != nullptr && i < part->m_itemCount; ++i)
        item(part->m_items[i], placement, depth + 1);
    for (uint32_t i = 0; childSource->m_children != nullptr && i < childSource->m_childCount; ++i)
      occurrence(childSource->m_children[i], placement, depth + 1);
    m_path.erase(handle);
  }

  void item(const void* handle, const Placement& placement, int depth) {
    if (depth > 128) return;
    onItem(handle, placement, depth);
    if (const auto* set = storedRecord<QMXRiSetData>(handle))
      for (uint32_t i = 0; set->m_items != nullptr && i < set->m_itemCount; ++i)
        item(set->m_items[i], placement, depth + 1);
  }

  std::unordered_set<const void*> m_path;
};

}  // namespace qmx
