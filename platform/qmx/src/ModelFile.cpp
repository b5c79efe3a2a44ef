// Model files and the entity functions that work on any entity.
#include "Container.h"
#include "Entry.h"
#include "GeometryStore.h"
#include "Store.h"

namespace qmx {

template <>
struct RecordTraits<QMXAsmModelFileData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_ASM_MODEL_FILE;

  // Each listed occurrence must be in the store and be a product occurrence; the first that is not
  // fails the whole record. A count of zero passes, with or without an array.
  static QMXStatus check(const QMXAsmModelFileData& record) {
    if (record.m_occurrenceCount != 0 && record.m_occurrences == nullptr) return QMX_BAD_ARGUMENT;
    for (uint32_t i = 0; i < record.m_occurrenceCount; ++i) {
      const Entity* occurrence = Store::instance().find(record.m_occurrences[i]);
      if (occurrence == nullptr || occurrence->type() != QMX_TYPE_ASM_PRODUCT_OCCURRENCE)
        return QMX_BAD_ENTITY;
    }
    return QMX_SUCCESS;
  }

  template <class V>
  static void fields(V& v, QMXAsmModelFileData& r) {
    v.entities(r.m_occurrences, r.m_occurrenceCount);
  }

  // Appends the occurrences to the list without clearing what it already holds; a count of zero
  // adds nothing.
  static void references(const QMXAsmModelFileData& record, std::vector<const void*>& out) {
    out.insert(out.end(), record.m_occurrences, record.m_occurrences + record.m_occurrenceCount);
  }
};

// Lets other sources replace a model file's record through a plain function, since the
// RecordTraits specialization that setRecord needs is defined in this source.
QMXStatus setModelFileRecord(void* modelFile, const QMXAsmModelFileData& record) {
  return setRecord(modelFile, &record);
}

void addModelFileKinds(std::vector<RecordKind>& kinds) {
  kinds.push_back(recordKind<QMXAsmModelFileData>("AsmModelFile"));
}

}  // namespace qmx

extern "C" QMXStatus QMXAsmModelFileCreate(const QMXAsmModelFileData* data,
                                           QMXAsmModelFile** modelFile) {
  QMX_ENTER();
  return qmx::createEntity(data, modelFile);
}

extern "C" QMXStatus QMXAsmModelFileGet(const QMXAsmModelFile* entity, QMXAsmModelFileData* data) {
  QMX_ENTER();
  return qmx::getRecord(entity, data);
}

// Deletes the model file together with every entity below it.
extern "C" QMXStatus QMXAsmModelFileDelete(QMXAsmModelFile* modelFile) {
  QMX_ENTER();
  if (modelFile == nullptr) return QMX_BAD_ARGUMENT;
  // Handle and type are both checked before anything is changed, so a wrong handle leaves the
  // store and the graphics tables as they were.
  const qmx::Entity* entity = qmx::Store::instance().find(modelFile);
  if (entity == nullptr || entity->type() != QMX_TYPE_ASM_MODEL_FILE) return QMX_BAD_ENTITY;
  // Must come before removeTree, while the handle still names a stored entity.
  qmx::forgetGraphicsTables(modelFile);
  qmx::Store::instance().removeTree(modelFile);
  return QMX_SUCCESS;
}

extern "C" QMXStatus QMXEntityGetType(const QMXEntity* entity, QMXTypeCode* type) {
  QMX_ENTER();
  if (entity == nullptr || type == nullptr) return QMX_BAD_ARGUMENT;
  // The store is searched for the handle first, so the type is read from the entity found and not
  // through the caller's pointer.
  const qmx::Entity* found = qmx::Store::instance().find(entity);
  if (found == nullptr) return QMX_BAD_ENTITY;
  *type = found->type();
  return QMX_SUCCESS;
}

// Deletes one entity (items made for a moment, such as a computed curve, go with what they
// own: removeCurveItem); model files go through QMXAsmModelFileDelete.
extern "C" QMXStatus QMXEntityDelete(QMXEntity* entity) {
  QMX_ENTER();
  if (entity == nullptr) return QMX_BAD_ARGUMENT;
  const qmx::Entity* found = qmx::Store::instance().find(entity);
  // An unknown handle and a model file get the same answer. Refusing model files here keeps their
  // occurrences and graphics tables from being left behind.
  if (found == nullptr || found->type() == QMX_TYPE_ASM_MODEL_FILE) return QMX_BAD_ENTITY;
  if (found->type() == QMX_TYPE_RI_CURVE) {
    qmx::removeCurveItem(entity);
    return QMX_SUCCESS;
  }
  // Takes out this entity by itself, where QMXAsmModelFileDelete uses removeTree.
  qmx::Store::instance().remove(entity);
  return QMX_SUCCESS;
}
