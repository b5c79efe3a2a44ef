// Cascaded attributes: what an entity inherits from the entities above it. Each object is an
// entity of the store holding its resolved data record; pushing an entity onto a parent's
// object resolves the entity's shown flag and style against the parent's.
#include "Entry.h"
#include "Store.h"

namespace qmx {

template <>
struct RecordTraits<QMXMiscCascadedAttributesData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_MISC_CASCADED_ATTRIBUTES;
  static constexpr std::array<NestedSize, 1> kNested{{{8, 48}}};
};

namespace {

// What an object holds before anything is pushed: shown, no style (an opaque default style
// that names no colour and no line pattern).
QMXMiscCascadedAttributesData rootData() {
  QMXMiscCascadedAttributesData data{};
  data.m_size = sizeof data;
  data.m_shown = 1;
  data.m_styleIndex = 0xFFFF;
  data.m_style.m_size = sizeof data.m_style;
  data.m_style.m_colorIndex = 0xFFFFFFFFu;
  data.m_style.m_linePatternIndex = 0xFFFFFFFFu;
  data.m_style.m_opacity = 255;
  return data;
}

const QMXMiscCascadedAttributesData* storedData(const void* attributes) {
  const Entity* entity = Store::instance().find(attributes);
  if (entity == nullptr || entity->type() != QMX_TYPE_MISC_CASCADED_ATTRIBUTES) return nullptr;
  const auto* stored = entity->find<QMXMiscCascadedAttributesData>();
  return stored == nullptr ? nullptr : &stored->m_record;
}

// The graphics record of an entity, when it has one.
const QMXGraphicsData* graphicsOf(const void* entity) {
  const Entity* found = Store::instance().find(entity);
  if (found == nullptr) return nullptr;
  const auto* link = found->find<QMXRootBaseWithGraphicsData>();
  if (link == nullptr || link->m_record.m_graphics == nullptr) return nullptr;
  const Entity* graphics = Store::instance().find(link->m_record.m_graphics);
  if (graphics == nullptr) return nullptr;
  const auto* record = graphics->find<QMXGraphicsData>();
  return record == nullptr ? nullptr : &record->m_record;
}

// The parent's data with the entity's own graphics on top: hidden when the entity or any
// entity above it is hidden; its own style when it names one that exists, else the parent's.
QMXStatus push(void* attributes, const void* entity, const void* parent) {
  if (storedData(attributes) == nullptr) return QMX_BAD_ENTITY;
  QMXMiscCascadedAttributesData data = rootData();
  if (parent != nullptr) {
    const QMXMiscCascadedAttributesData* inherited = storedData(parent);
    if (inherited == nullptr) return QMX_BAD_ENTITY;
    data = *inherited;
  }
  if (const QMXGraphicsData* graphics = graphicsOf(entity)) {
    if ((graphics->m_behaviour & 0x0001) == 0) data.m_shown = 0;
    const auto& styles = Store::instance().globalTable<QMXGraphStyleData>();
    if (graphics->m_styleIndex != 0xFFFF && graphics->m_styleIndex < styles.size()) {
      data.m_styleIndex = graphics->m_styleIndex;
      data.m_style = styles[graphics->m_styleIndex]->m_record;
    }
  }
  return setRecord(attributes, &data);
}

}  // namespace
}  // namespace qmx

extern "C" QMXStatus QMXMiscCascadedAttributesCreate(QMXMiscCascadedAttributes** attributes) {
  QMX_ENTER();
  const QMXMiscCascadedAttributesData data = qmx::rootData();
  return qmx::createEntity(&data, attributes);
}

extern "C" QMXStatus QMXMiscCascadedAttributesDelete(QMXMiscCascadedAttributes* attributes) {
  QMX_ENTER();
  if (qmx::storedData(attributes) == nullptr) return QMX_BAD_ENTITY;
  qmx::Store::instance().remove(attributes);
  return QMX_SUCCESS;
}

extern "C" QMXStatus QMXMiscCascadedAttributesGet(const QMXMiscCascadedAttributes* entity,
                                                  QMXMiscCascadedAttributesData* data) {
  QMX_ENTER();
  return qmx::getRecord(entity, data);
}

extern "C" QMXStatus QMXMiscCascadedAttributesPush(QMXMiscCascadedAttributes* attributes,
                                                   const QMXEntity* entity,
                                                   const QMXMiscCascadedAttributes* parent) {
  QMX_ENTER();
  if (attributes == nullptr || entity == nullptr) return QMX_BAD_ARGUMENT;
  if (qmx::Store::instance().find(entity) == nullptr) return QMX_BAD_ENTITY;
  return qmx::push(attributes, entity, parent);
}

// A tessellated face inherits from its item; styles of single faces are not resolved here.
extern "C" QMXStatus QMXMiscCascadedAttributesPushTessFace(QMXMiscCascadedAttributes* attributes,
                                                           const QMXRiRepresentationItem* item,
                                                           const QMXTessBase*,
                                                           const QMXTessFaceData*, uint32_t,
                                                           const QMXMiscCascadedAttributes* parent) {
  QMX_ENTER();
  if (attributes == nullptr || item == nullptr) return QMX_BAD_ARGUMENT;
  if (qmx::Store::instance().find(item) == nullptr) return QMX_BAD_ENTITY;
  return qmx::push(attributes, item, parent);
}
