// Get, create and insert functions of the records in HoldersRecords.h, and the test control
// that makes entities of them.
#include <string_view>
#include <typeindex>

#include "AnnotationRecords.h"
#include "Container.h"
#include "Entry.h"
#include "HoldersRecords.h"
#include "QMXStandIn.h"
#include "RichText.h"

// The rows also carry a type code and nested size words. The trailing dots swallow them here,
// since the record's traits already hold them and getRecord finds them by the data type.
#define QMX_ENTITY_GET(Name, ...)                                                               \
  extern "C" QMXStatus QMX##Name##Get(const QMX##Name* entity, QMX##Name##Data* data) {         \
    QMX_ENTER();                                                                                \
    return qmx::getRecord(entity, data);                                                        \
  }
#define QMX_ENTITY_CREATE(Name, ...)                                                            \
  extern "C" QMXStatus QMX##Name##Create(const QMX##Name##Data* data, QMX##Name** entity) {     \
    QMX_ENTER();                                                                                \
    return qmx::createEntity(data, entity);                                                     \
  }
// Global records are addressed by index instead of by handle, and their names carry the Graph
// prefix that the rows leave out.
#define QMX_GLOBAL_GET(Name)                                                                    \
  extern "C" QMXStatus QMXGlobalGetGraph##Name##Data(uint32_t index, QMXGraph##Name##Data* data) { \
    QMX_ENTER();                                                                                \
    return qmx::getGlobal(index, data);                                                         \
  }
#define QMX_GLOBAL_INSERT(Name)                                                                 \
  extern "C" QMXStatus QMXGlobalInsertGraph##Name(const QMXGraph##Name##Data* data, uint32_t* index) { \
    QMX_ENTER();                                                                                \
    return qmx::insertGlobal(data, index);                                                      \
  }

// Each use expands to one exported function per row, so a new row in the header gains its
// functions without a change here. Read-only records get no create function.
QMX_FOR_EACH_CREATED_RECORD(QMX_ENTITY_GET)
QMX_FOR_EACH_CREATED_RECORD(QMX_ENTITY_CREATE)
QMX_FOR_EACH_READ_ONLY_RECORD(QMX_ENTITY_GET)
QMX_FOR_EACH_GLOBAL_RECORD(QMX_GLOBAL_GET)
QMX_FOR_EACH_GLOBAL_RECORD(QMX_GLOBAL_INSERT)

namespace qmx {

void addGraphicsKinds(std::vector<RecordKind>& kinds);  // GraphicsRecords.cpp
void addMarkupKinds(std::vector<RecordKind>& kinds);    // MarkupRecords.cpp
void addAnnotationKinds(std::vector<RecordKind>& kinds);  // AnnotationRecords.cpp
void addRichTextKinds(std::vector<RecordKind>& kinds);    // RichText.cpp
QMXStatus setItemSet(void* set, const void* record);      // GeometryItems.cpp
void addHolderKinds(std::vector<RecordKind>& kinds) {
  addGraphicsKinds(kinds);
  addRichTextKinds(kinds);
  addMarkupKinds(kinds);
  addAnnotationKinds(kinds);
#define QMX_HOLDER_KIND(Name, ...) kinds.push_back(recordKind<QMX##Name##Data>(#Name));
  QMX_FOR_EACH_CREATED_RECORD(QMX_HOLDER_KIND)
  QMX_FOR_EACH_READ_ONLY_RECORD(QMX_HOLDER_KIND)
#undef QMX_HOLDER_KIND
}

namespace {

// The record arrives untyped, so the caller must pass the structure that belongs to R; the cast
// itself cannot verify that, and only the size words are compared.
template <class R>
QMXStatus makeEntityOf(QMXTypeCode type, const void* record, void** entity) {
  const R* data = static_cast<const R*>(record);
  if (data == nullptr || entity == nullptr) return QMX_BAD_ARGUMENT;
  // A handle that is already set means the record is put on that existing entity, so several calls
  // can give one entity several records. To get a new entity the caller must set *entity to null
  // first.
  if (*entity != nullptr) return setRecord(*entity, data);
  if (const QMXStatus status = checkSizes(*data); status != QMX_SUCCESS) return status;
  std::unique_ptr<StoredRecord<R>> stored;
  if (const QMXStatus status = makeStored(*data, stored); status != QMX_SUCCESS) return status;
  // The caller's type code wins, and QMX_TYPE_UNKNOWN selects the record's usual one. This allows
  // an entity whose type differs from that of the record it carries.
  auto made = std::make_unique<Entity>(type != QMX_TYPE_UNKNOWN ? type : RecordTraits<R>::kType);
  // Records are filed under their C++ type, which is how one entity can hold records of different
  // types side by side.
  made->put(std::type_index(typeid(R)), std::move(stored));
  *entity = const_cast<void*>(Store::instance().add(std::move(made)));
  return QMX_SUCCESS;
}

}  // namespace
}  // namespace qmx

extern "C" QMXStatus QMXStandInCreateEntity(const char* getName, QMXTypeCode type, const void* record,
                                            void** entity) {
  if (getName == nullptr) return QMX_BAD_ARGUMENT;
  if (!qmx::isInitialised()) return QMX_NOT_INITIALISED;
  const std::string_view name(getName);
#define QMX_CREATE_BY_NAME(Name, ...) \
  if (name == "QMX" #Name "Get") return qmx::makeEntityOf<QMX##Name##Data>(type, record, entity);
  QMX_FOR_EACH_CREATED_RECORD(QMX_CREATE_BY_NAME)
  QMX_FOR_EACH_READ_ONLY_RECORD(QMX_CREATE_BY_NAME)
  QMX_CREATE_BY_NAME(MarkupRichText)
#undef QMX_CREATE_BY_NAME
  // A set's members, given again so that a set may list itself.
  if (name == "QMXRiSetGet") return record != nullptr ? qmx::setItemSet(*entity, record) : QMX_BAD_ARGUMENT;
#define QMX_CREATE_ANNOTATION_BY_NAME(Name) QMX_CREATE_BY_NAME(Name)
#define QMX_CREATE_BY_NAME(Name) \
  if (name == "QMX" #Name "Get") return qmx::makeEntityOf<QMX##Name##Data>(type, record, entity);
  QMX_FOR_EACH_ANNOTATION_RECORD(QMX_CREATE_ANNOTATION_BY_NAME)
#undef QMX_CREATE_BY_NAME
#undef QMX_CREATE_ANNOTATION_BY_NAME
  return QMX_BAD_ARGUMENT;
}
