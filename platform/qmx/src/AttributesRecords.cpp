// Attributes (a title and typed single values, referred to by an entity's root base) and the
// layer list of a product occurrence, with their get and create functions and the test
// control that gives an occurrence its layers.
#include <string_view>
#include <type_traits>

#include "Container.h"
#include "Entry.h"
#include "QMXStandIn.h"
#include "Store.h"

namespace qmx {

// The layer list an occurrence holds, as a record of the occurrence entity.
struct LayerListRecord {
  uint16_t m_size;
  uint32_t m_count;
  QMXAsmLayer* m_layers;
};

namespace {

// Byte of the library's own in a record: whether a number or value follows its pointer. The
// container writes pointers as zero, so a loaded record needs the mark to know that a payload
// of fixed size comes; records made from a caller's memory take it from the pointer itself.
template <class V, class P>
void markPayload(const V&, uint8_t& mark, const P* pointer) {
  if constexpr (std::is_same_v<V, CopyVisitor>) mark = pointer != nullptr ? 1 : 0;
}

// A pointer field read as an array of `count` elements of T.
template <class T, class V, class P>
void payload(V& v, P*& field, uint8_t mark) {
  T* typed = static_cast<T*>(static_cast<void*>(field));
  v.array(typed, mark != 0 ? 1u : 0u);
  field = static_cast<P*>(static_cast<void*>(typed));
}

// A title or subtitle: UTF-8 text, or one 32-bit number when the flag is set.
template <class V>
void titleField(V& v, char*& title, uint8_t isNumber, uint8_t& mark) {
  if (isNumber == 0) return v.text(title);
  markPayload(v, mark, title);
  payload<uint32_t>(v, title, mark);
}

template <class V>
void singleFields(V& v, QMXMiscSingleAttributeData& single) {
  titleField(v, single.m_subtitle, single.m_subtitleIsNumber, single.m_reserved0[0]);
  if (single.m_valueType == QMX_ATTRIBUTE_TYPE_STRING) {
    char* text = static_cast<char*>(single.m_value);
    v.text(text);
    single.m_value = text;
    return;
  }
  markPayload(v, single.m_reserved2[0], single.m_value);
  switch (single.m_valueType) {
    case QMX_ATTRIBUTE_TYPE_INT:
    case QMX_ATTRIBUTE_TYPE_TIME:
      return payload<uint32_t>(v, single.m_value, single.m_reserved2[0]);
    case QMX_ATTRIBUTE_TYPE_REAL:
      return payload<double>(v, single.m_value, single.m_reserved2[0]);
    default:
      // No value, or a type this library does not know: one opaque byte keeps "a value is
      // there" without reading past what the caller may have given.
      return payload<uint8_t>(v, single.m_value, single.m_reserved2[0]);
  }
}

}  // namespace

template <>
struct RecordTraits<QMXMiscAttributeData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_MISC_ATTRIBUTE;
  using R = QMXMiscAttributeData;

  static QMXStatus check(const R& r) {
    if (r.m_singleAttributeCount != 0 && r.m_singleAttributes == nullptr) return QMX_BAD_ARGUMENT;
    for (uint32_t i = 0; i < r.m_singleAttributeCount; ++i)
      if (r.m_singleAttributes[i].m_size != sizeof(QMXMiscSingleAttributeData)) return QMX_WRONG_SIZE;
    return QMX_SUCCESS;
  }

  template <class V>
  static void fields(V& v, R& r) {
    titleField(v, r.m_title, r.m_titleIsNumber, r.m_reserved0[0]);
    v.records(r.m_singleAttributes, r.m_singleAttributeCount,
              [](V& v, QMXMiscSingleAttributeData& single) { singleFields(v, single); });
  }
};

template <>
struct RecordTraits<LayerListRecord> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;  // a record of occurrences
  using R = LayerListRecord;

  template <class V>
  static void fields(V& v, R& r) {
    v.records(r.m_layers, r.m_count, [](V& v, QMXAsmLayer& layer) { v.text(layer.m_name); });
  }
};

void addAttributeKinds(std::vector<RecordKind>& kinds) {
  kinds.push_back(recordKind<QMXMiscAttributeData>("MiscAttribute"));
  kinds.push_back(recordKind<LayerListRecord>("LayerList"));
}

}  // namespace qmx

extern "C" QMXStatus QMXMiscAttributeGet(const QMXMiscAttribute* entity, QMXMiscAttributeData* data) {
  QMX_ENTER();
  return qmx::getRecord(entity, data);
}

extern "C" QMXStatus QMXMiscAttributeCreate(const QMXMiscAttributeData* data, QMXMiscAttribute** entity) {
  QMX_ENTER();
  return qmx::createEntity(data, entity);
}

// The list is owned by the get: the same call with a null occurrence and the list releases it.
// Entities other than product occurrences, and occurrences without layers, have no list.
extern "C" QMXStatus QMXAsmProductOccurrenceGetLayerList(const QMXAsmProductOccurrence* occurrence,
                                                         uint32_t* count, QMXAsmLayer** layers) {
  QMX_ENTER();
  if (count == nullptr || layers == nullptr) return QMX_BAD_ARGUMENT;
  qmx::Store& store = qmx::Store::instance();
  if (occurrence == nullptr) {
    if (*layers != nullptr && !store.releaseLiveGet(*layers)) return QMX_BAD_ARGUMENT;
    *layers = nullptr;
    *count = 0;
    return QMX_SUCCESS;
  }
  const qmx::Entity* found = store.find(occurrence);
  if (found == nullptr) return QMX_BAD_ENTITY;
  *layers = nullptr;
  *count = 0;
  const auto* stored = found->type() == QMX_TYPE_ASM_PRODUCT_OCCURRENCE ? found->find<qmx::LayerListRecord>() : nullptr;
  if (stored == nullptr || stored->m_record.m_count == 0) return QMX_SUCCESS;
  auto get = std::make_unique<qmx::LiveGet>();
  qmx::LayerListRecord filled{};
  if (const QMXStatus status = qmx::RecordTraits<qmx::LayerListRecord>::copy(filled, stored->m_record, get->m_buffers);
      status != QMX_SUCCESS)
    return status;
  store.addLiveGet(filled.m_layers, std::move(get));
  *layers = filled.m_layers;
  *count = filled.m_count;
  return QMX_SUCCESS;
}

extern "C" QMXStatus QMXStandInSetLayerList(void* occurrence, uint32_t count, const QMXAsmLayer* layers) {
  // Any entity may carry the list, as a file may give one to an entity of another kind; only
  // occurrences hand it out.
  const qmx::Entity* found = qmx::Store::instance().find(occurrence);
  if (found == nullptr) return QMX_BAD_ENTITY;
  const qmx::LayerListRecord record{sizeof(qmx::LayerListRecord), count, const_cast<QMXAsmLayer*>(layers)};
  return qmx::setRecord(occurrence, &record);
}

// A damaged record as a library may hand it out: the count stays, the array is gone.
extern "C" QMXStatus QMXStandInDropArray(const char* getName, void* entity) {
  if (getName == nullptr) return QMX_BAD_ARGUMENT;
  qmx::Entity* found = qmx::Store::instance().find(entity);
  if (found == nullptr) return QMX_BAD_ENTITY;
  const std::string_view name(getName);
  if (name == "QMXRootBaseGet") {
    auto* stored = const_cast<qmx::StoredRecord<QMXRootBaseData>*>(found->find<QMXRootBaseData>());
    if (stored == nullptr) return QMX_BAD_ENTITY;
    stored->m_record.m_attributes = nullptr;
    return QMX_SUCCESS;
  }
  if (name == "QMXMiscAttributeGet") {
    auto* stored = const_cast<qmx::StoredRecord<QMXMiscAttributeData>*>(found->find<QMXMiscAttributeData>());
    if (stored == nullptr) return QMX_BAD_ENTITY;
    stored->m_record.m_singleAttributes = nullptr;
    return QMX_SUCCESS;
  }
  return QMX_BAD_ARGUMENT;
}
