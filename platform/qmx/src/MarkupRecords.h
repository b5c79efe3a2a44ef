// The record traits of vector picture patterns, shared by their table functions and the
// container, which saves the table with a model file.
#pragma once

#include "Store.h"

namespace qmx {

// Vector picture patterns name a markup tessellation of the store (or none).
template <>
struct RecordTraits<QMXGraphVPicturePatternData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;
  static QMXStatus check(const QMXGraphVPicturePatternData& r) {
    if (r.m_markup == nullptr) return QMX_SUCCESS;
    const Entity* entity = Store::instance().find(r.m_markup);
    return entity != nullptr && entity->type() == QMX_TYPE_TESS_MARKUP ? QMX_SUCCESS : QMX_BAD_ENTITY;
  }
  template <class V>
  static void fields(V& v, QMXGraphVPicturePatternData& r) {
    v.entity(r.m_markup);
  }
};

}  // namespace qmx
