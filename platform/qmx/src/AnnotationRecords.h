// Store traits of the annotation and markup records (annotation items, sets and references,
// markups, leaders, linked items, references on topology).
#pragma once

#include "Container.h"
#include "HoldersRecords.h"
#include "Store.h"

namespace qmx {

// Type codes of the annotation entities that the library's header does not name.
constexpr QMXTypeCode kTypeMkpLeader = 501;
constexpr QMXTypeCode kTypeMiscMarkupLinkedItem = 247;

namespace annotation {

// A handle a record refers to is null or a live entity; an array with a count exists.
inline QMXStatus checkHandle(const void* handle) {
  return handle == nullptr || Store::instance().find(handle) != nullptr ? QMX_SUCCESS : QMX_BAD_ENTITY;
}
template <class T>
QMXStatus checkArray(T* const* array, uint32_t count) {
  if (count != 0 && array == nullptr) return QMX_BAD_ARGUMENT;
  for (uint32_t i = 0; i < count; ++i)
    if (const QMXStatus status = checkHandle(array[i]); status != QMX_SUCCESS) return status;
  return QMX_SUCCESS;
}
struct CheckVisitor {
  QMXStatus m_status = QMX_SUCCESS;
  void unsupported() {}
  template <class T>
  void entity(T*& handle) {
    if (m_status == QMX_SUCCESS) m_status = checkHandle(handle);
  }
  template <class T, class C>
  void entities(T**& array, C count) {
    if (m_status == QMX_SUCCESS) m_status = checkArray(array, count);
  }
  template <class T, class C>
  void array(T*& array, C count) {
    if (m_status == QMX_SUCCESS && count != 0 && array == nullptr) m_status = QMX_BAD_ARGUMENT;
  }
};

// Traits that check and follow every handle that fields() names.
template <class R, QMXTypeCode Type>
struct Traits : RecordTraitsBase {
  static constexpr QMXTypeCode kType = Type;
  static QMXStatus check(const R& r) {
    R copy = r;
    CheckVisitor visitor;
    RecordTraits<R>::fields(visitor, copy);
    return visitor.m_status;
  }
  static void references(const R& r, std::vector<const void*>& out) {
    R copy = r;
    HandleVisitor visitor{out};
    RecordTraits<R>::fields(visitor, copy);
  }
};

}  // namespace annotation

template <>
struct RecordTraits<QMXMkpAnnotationItemData>
    : annotation::Traits<QMXMkpAnnotationItemData, QMX_TYPE_MKP_ANNOTATION_ITEM> {
  template <class V>
  static void fields(V& v, QMXMkpAnnotationItemData& r) {
    v.entity(r.m_markup);
  }
};
template <>
struct RecordTraits<QMXMkpAnnotationSetData>
    : annotation::Traits<QMXMkpAnnotationSetData, QMX_TYPE_MKP_ANNOTATION_SET> {
  template <class V>
  static void fields(V& v, QMXMkpAnnotationSetData& r) {
    v.entities(r.m_annotations, r.m_annotationCount);
  }
};
template <>
struct RecordTraits<QMXMkpAnnotationReferenceData>
    : annotation::Traits<QMXMkpAnnotationReferenceData, QMX_TYPE_MKP_ANNOTATION_REFERENCE> {
  template <class V>
  static void fields(V& v, QMXMkpAnnotationReferenceData& r) {
    v.entities(r.m_linkedItems, r.m_linkedItemCount);
  }
};
template <>
struct RecordTraits<QMXMkpMarkupData> : annotation::Traits<QMXMkpMarkupData, kTypeMkpMarkup> {
  template <class V>
  static void fields(V& v, QMXMkpMarkupData& r) {
    v.entities(r.m_leaders, r.m_leaderCount);
    v.entities(r.m_linkedItems, r.m_linkedItemCount);
    v.entity(r.m_tessellation);
  }
};
template <>
struct RecordTraits<QMXMkpLeaderData> : annotation::Traits<QMXMkpLeaderData, kTypeMkpLeader> {
  template <class V>
  static void fields(V& v, QMXMkpLeaderData& r) {
    v.entity(r.m_linkedItem);
    v.entity(r.m_tessellation);
  }
};
template <>
struct RecordTraits<QMXMiscMarkupLinkedItemData>
    : annotation::Traits<QMXMiscMarkupLinkedItemData, kTypeMiscMarkupLinkedItem> {
  template <class V>
  static void fields(V& v, QMXMiscMarkupLinkedItemData& r) {
    v.entity(r.m_reference);
  }
};
template <>
struct RecordTraits<QMXMiscReferenceOnTopologyData>
    : annotation::Traits<QMXMiscReferenceOnTopologyData, QMX_TYPE_MISC_REFERENCE_ON_TOPOLOGY> {
  template <class V>
  static void fields(V& v, QMXMiscReferenceOnTopologyData& r) {
    v.entity(r.m_brepData);
    v.array(r.m_indices, r.m_indexCount);
  }
};

}  // namespace qmx

// Records of this group that QMXStandInCreateEntity knows by the name of their get function.
#define QMX_FOR_EACH_ANNOTATION_RECORD(X) \
  X(MkpAnnotationItem)                    \
  X(MkpAnnotationSet)                     \
  X(MkpAnnotationReference)               \
  X(MkpMarkup)                            \
  X(MkpLeader)                            \
  X(MiscMarkupLinkedItem)                 \
  X(MiscReferenceOnTopology)
