// Assembly records: product occurrences, part definitions, root bases, graphics and entity
// references, with their get, create and set functions.
#include "Container.h"
#include "Entry.h"
#include "QMXStandIn.h"
#include "Store.h"

namespace qmx {
namespace {

// Stands for "no type demanded". checkHandle tests for it before it compares types, so a handle
// checked with it must still be live.
constexpr QMXTypeCode kAnyType = -1;

// A handle a record refers to must be null or a live entity of the expected type.
QMXStatus checkHandle(const void* handle, QMXTypeCode type) {
  // Null means that the record leaves the reference out, so it passes whatever type is expected.
  if (handle == nullptr) return QMX_SUCCESS;
  const Entity* entity = Store::instance().find(handle);
  if (entity == nullptr) return QMX_BAD_ENTITY;
  // A live entity of the wrong type gives the same status as a dead handle, so callers cannot tell
  // the two apart.
  if (type != kAnyType && entity->type() != type) return QMX_BAD_ENTITY;
  return QMX_SUCCESS;
}

template <class T>
QMXStatus checkArray(T* const* array, uint32_t count, QMXTypeCode type) {
  // A null array is fine as long as the count is 0. With a count of 2 it is a bad argument, not a
  // bad entity, because there is no handle to blame.
  if (count != 0 && array == nullptr) return QMX_BAD_ARGUMENT;
  // Null elements pass, as checkHandle accepts null. The first dead or wrongly typed element
  // decides the status and ends the loop.
  for (uint32_t i = 0; i < count; ++i)
    if (const QMXStatus status = checkHandle(array[i], type); status != QMX_SUCCESS) return status;
  return QMX_SUCCESS;
}

// Skips null elements, so out may grow by fewer than count entries: three elements with a null in
// the middle add two. Order is kept, and with a count of 0 the array is not read.
template <class T>
void appendArray(T* const* array, uint32_t count, std::vector<const void*>& out) {
  for (uint32_t i = 0; i < count; ++i)
    if (array[i] != nullptr) out.push_back(array[i]);
}

void appendHandle(const void* handle, std::vector<const void*>& out) {
  if (handle != nullptr) out.push_back(handle);
}

// First failing status of a list of checks.
QMXStatus firstFailure(std::initializer_list<QMXStatus> statuses) {
  // The checks have all run by the time this loop starts, since the list is built from their
  // results; nothing is cut short. List order only settles which failure is reported: a missing
  // child array listed before a dead part gives QMX_BAD_ARGUMENT.
  for (const QMXStatus status : statuses)
    if (status != QMX_SUCCESS) return status;
  return QMX_SUCCESS;
}

}  // namespace

// Written out by hand, unlike the annotation traits that derive check and references from fields,
// because several handles here must have a particular type. A new handle member has to be added to
// check, fields and references alike.
template <>
struct RecordTraits<QMXAsmProductOccurrenceData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_ASM_PRODUCT_OCCURRENCE;
  using R = QMXAsmProductOccurrenceData;

  // Children, prototype and external data must themselves be occurrences, while location,
  // annotations and views may be any live entity. Only liveness and type are tested, not the shape
  // of the graph, so an occurrence that names itself as a child passes.
  static QMXStatus check(const R& r) {
    return firstFailure({checkArray(r.m_children, r.m_childCount, QMX_TYPE_ASM_PRODUCT_OCCURRENCE),
                         checkHandle(r.m_part, QMX_TYPE_ASM_PART_DEFINITION),
                         checkHandle(r.m_prototype, QMX_TYPE_ASM_PRODUCT_OCCURRENCE),
                         checkHandle(r.m_externalData, QMX_TYPE_ASM_PRODUCT_OCCURRENCE),
                         checkHandle(r.m_location, kAnyType),
                         checkArray(r.m_entityReferences, r.m_entityReferenceCount,
                                    QMX_TYPE_MISC_ENTITY_REFERENCE),
                         checkArray(r.m_annotations, r.m_annotationCount, kAnyType),
                         checkArray(r.m_views, r.m_viewCount, kAnyType)});
  }

  // The record is not const because visitors take the pointer members by reference. Each array is
  // passed together with its own count, and the visitor decides what is done with them.
  template <class V>
  static void fields(V& v, R& r) {
    v.entities(r.m_children, r.m_childCount);
    v.entity(r.m_part);
    v.entity(r.m_prototype);
    v.entity(r.m_externalData);
    v.entity(r.m_location);
    v.entities(r.m_entityReferences, r.m_entityReferenceCount);
    v.entities(r.m_annotations, r.m_annotationCount);
    v.entities(r.m_views, r.m_viewCount);
  }

  // Lists the handles in member order without removing duplicates: an entity named both as
  // prototype and as external data appears twice in out.
  static void references(const R& r, std::vector<const void*>& out) {
    appendArray(r.m_children, r.m_childCount, out);
    appendHandle(r.m_part, out);
    appendHandle(r.m_prototype, out);
    appendHandle(r.m_externalData, out);
    appendHandle(r.m_location, out);
    appendArray(r.m_entityReferences, r.m_entityReferenceCount, out);
    appendArray(r.m_annotations, r.m_annotationCount, out);
    appendArray(r.m_views, r.m_viewCount, out);
  }
};

template <>
struct RecordTraits<QMXAsmPartDefinitionData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_ASM_PART_DEFINITION;
  static constexpr std::array<NestedSize, 3> kNested{{{8, 72}, {16, 32}, {48, 32}}};
  using R = QMXAsmPartDefinitionData;

  // No member demands a particular type, so a part accepts any live entity as an item, annotation,
  // view or drawing model. An array missing despite its count is still refused.
  static QMXStatus check(const R& r) {
    return firstFailure({checkArray(r.m_items, r.m_itemCount, kAnyType),
                         checkArray(r.m_annotations, r.m_annotationCount, kAnyType),
                         checkArray(r.m_views, r.m_viewCount, kAnyType),
                         checkArray(r.m_drawingModels, r.m_drawingModelCount, kAnyType)});
  }

  template <class V>
  static void fields(V& v, R& r) {
    v.entities(r.m_items, r.m_itemCount);
    v.entities(r.m_annotations, r.m_annotationCount);
    v.entities(r.m_views, r.m_viewCount);
    v.entities(r.m_drawingModels, r.m_drawingModelCount);
  }

  // Follows the same four arrays as check. A handle left out here would be checked but not
  // reported as a reference.
  static void references(const R& r, std::vector<const void*>& out) {
    appendArray(r.m_items, r.m_itemCount, out);
    appendArray(r.m_annotations, r.m_annotationCount, out);
    appendArray(r.m_views, r.m_viewCount, out);
    appendArray(r.m_drawingModels, r.m_drawingModelCount, out);
  }
};

template <>
struct RecordTraits<QMXRootBaseData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;  // a record of other entities
  using R = QMXRootBaseData;

  // Attributes are checked for liveness only, so an entity that is not a QMX_TYPE_MISC_ATTRIBUTE
  // passes too.
  static QMXStatus check(const R& r) { return checkArray(r.m_attributes, r.m_attributeCount, kAnyType); }

  template <class V>
  static void fields(V& v, R& r) {
    v.entities(r.m_attributes, r.m_attributeCount);
    // The name goes through text because it is a string, not a handle; for the same reason check
    // and references pass over it.
    v.text(r.m_name);
  }

  static void references(const R& r, std::vector<const void*>& out) {
    appendArray(r.m_attributes, r.m_attributeCount, out);
  }
};

template <>
struct RecordTraits<QMXRootBaseWithGraphicsData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;  // a record of other entities
  // The link must lead to a graphics entity, or be null for an entity without graphics. The
  // cascaded attributes follow it to find an entity's own shown flag and style.
  static QMXStatus check(const QMXRootBaseWithGraphicsData& r) {
    return checkHandle(r.m_graphics, QMX_TYPE_GRAPHICS);
  }
  static void references(const QMXRootBaseWithGraphicsData& r, std::vector<const void*>& out) {
    appendHandle(r.m_graphics, out);
  }
  template <class V>
  static void fields(V& v, QMXRootBaseWithGraphicsData& r) {
    v.entity(r.m_graphics);
  }
};

// Adds only the type code to the base, with no handles to check or follow. m_styleIndex is an
// index into the global style table, not a reference to an entity.
template <>
struct RecordTraits<QMXGraphicsData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_GRAPHICS;
};

template <>
struct RecordTraits<QMXMiscEntityReferenceData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_MISC_ENTITY_REFERENCE;
  // The referenced entity belongs to the tree below the occurrence, not to the reference.
  static QMXStatus check(const QMXMiscEntityReferenceData& r) {
    // The referenced entity may be of any type but must be live when checked, even though
    // references does not list it.
    return firstFailure({checkHandle(r.m_entity, kAnyType),
                         checkHandle(r.m_coordinateSystem, QMX_TYPE_RI_COORDINATE_SYSTEM)});
  }
  // The coordinate system belongs to the reference.
  static void references(const QMXMiscEntityReferenceData& r, std::vector<const void*>& out) {
    appendHandle(r.m_coordinateSystem, out);
  }
  // Names both handles, while references reports only the coordinate system. Deriving references
  // from fields, as the annotation traits do, would wrongly make the referenced entity belong to
  // the reference.
  template <class V>
  static void fields(V& v, QMXMiscEntityReferenceData& r) {
    v.entity(r.m_entity);
    v.entity(r.m_coordinateSystem);
  }
};

// Each string is the name of the record's get function without the leading QMX and the trailing
// Get, so "RootBase" pairs with QMXRootBaseGet. Keep the two in step when renaming.
void addAssemblyKinds(std::vector<RecordKind>& kinds) {
  kinds.push_back(recordKind<QMXAsmProductOccurrenceData>("AsmProductOccurrence"));
  kinds.push_back(recordKind<QMXAsmPartDefinitionData>("AsmPartDefinition"));
  kinds.push_back(recordKind<QMXRootBaseData>("RootBase"));
  kinds.push_back(recordKind<QMXRootBaseWithGraphicsData>("RootBaseWithGraphics"));
  kinds.push_back(recordKind<QMXGraphicsData>("Graphics"));
  kinds.push_back(recordKind<QMXMiscEntityReferenceData>("MiscEntityReference"));
}

}  // namespace qmx

// The type of data selects the record and its traits, which is why the get functions here share
// one body.
extern "C" QMXStatus QMXAsmProductOccurrenceGet(const QMXAsmProductOccurrence* entity,
                                                QMXAsmProductOccurrenceData* data) {
  QMX_ENTER();
  return qmx::getRecord(entity, data);
}

extern "C" QMXStatus QMXAsmProductOccurrenceCreate(const QMXAsmProductOccurrenceData* data,
                                                   QMXAsmProductOccurrence** entity) {
  QMX_ENTER();
  return qmx::createEntity(data, entity);
}

extern "C" QMXStatus QMXAsmPartDefinitionGet(const QMXAsmPartDefinition* entity,
                                             QMXAsmPartDefinitionData* data) {
  QMX_ENTER();
  return qmx::getRecord(entity, data);
}

extern "C" QMXStatus QMXAsmPartDefinitionCreate(const QMXAsmPartDefinitionData* data,
                                                QMXAsmPartDefinition** entity) {
  QMX_ENTER();
  return qmx::createEntity(data, entity);
}

// Takes a plain QMXEntity because a root base is a record carried by entities of other types, not
// an entity of its own.
extern "C" QMXStatus QMXRootBaseGet(const QMXEntity* entity, QMXRootBaseData* data) {
  QMX_ENTER();
  return qmx::getRecord(entity, data);
}

// There is a set but no create function, as the record is put on an entity that already exists.
extern "C" QMXStatus QMXRootBaseSet(QMXEntity* entity, const QMXRootBaseData* data) {
  QMX_ENTER();
  return qmx::setRecord(entity, data);
}

extern "C" QMXStatus QMXRootBaseWithGraphicsGet(const QMXEntity* entity,
                                                QMXRootBaseWithGraphicsData* data) {
  QMX_ENTER();
  return qmx::getRecord(entity, data);
}

// Gives an entity its graphics link. The graphics entity has to be created first, since check
// refuses a handle that is not live.
extern "C" QMXStatus QMXRootBaseWithGraphicsSet(QMXEntity* entity,
                                                const QMXRootBaseWithGraphicsData* data) {
  QMX_ENTER();
  return qmx::setRecord(entity, data);
}

extern "C" QMXStatus QMXGraphicsGet(const QMXGraphics* entity, QMXGraphicsData* data) {
  QMX_ENTER();
  return qmx::getRecord(entity, data);
}

// The new entity affects nothing until a root base with graphics refers to it.
extern "C" QMXStatus QMXGraphicsCreate(const QMXGraphicsData* data, QMXGraphics** entity) {
  QMX_ENTER();
  return qmx::createEntity(data, entity);
}

extern "C" QMXStatus QMXMiscEntityReferenceGet(const QMXMiscEntityReference* entity,
                                               QMXMiscEntityReferenceData* data) {
  QMX_ENTER();
  return qmx::getRecord(entity, data);
}

// Entity references and linked items (which are references too) take a new reference record.
extern "C" QMXStatus QMXMiscEntityReferenceSet(QMXMiscEntityReference* entity,
                                               const QMXMiscEntityReferenceData* data) {
  QMX_ENTER();
  return qmx::setRecord(entity, data);
}

// The referenced entity and any coordinate system must exist beforehand; a null for either passes
// the check.
extern "C" QMXStatus QMXMiscEntityReferenceCreate(const QMXMiscEntityReferenceData* data,
                                                  QMXMiscEntityReference** entity) {
  QMX_ENTER();
  return qmx::createEntity(data, entity);
}

// Test control: replaces the record of a live occurrence, so that tests (and hostile files)
// can make an occurrence refer to itself through its children, prototype or external data.
extern "C" QMXStatus QMXStandInSetProductOccurrence(QMXAsmProductOccurrence* occurrence,
                                                    const QMXAsmProductOccurrenceData* data) {
  // The handle is looked up first because the type test needs the entity. That test keeps an
  // occurrence record off entities of other types, such as a part definition, which get
  // QMX_BAD_ENTITY.
  const qmx::Entity* found = qmx::Store::instance().find(occurrence);
  if (found == nullptr || found->type() != QMX_TYPE_ASM_PRODUCT_OCCURRENCE) return QMX_BAD_ENTITY;
  return qmx::setRecord(occurrence, data);
}
