// Get and create functions of the annotation and markup records.
#include "AnnotationRecords.h"

#include "Entry.h"

// Name is pasted three times, so the entry MkpLeader yields QMXMkpLeaderGet, which takes a
// QMXMkpLeader handle and fills a QMXMkpLeaderData. A list entry therefore has to match the
// spelling of both types.
#define QMX_ANNOTATION_GET(Name)                                                               \
  extern "C" QMXStatus QMX##Name##Get(const QMX##Name* entity, QMX##Name##Data* data) {         \
    QMX_ENTER();                                                                                \
    return qmx::getRecord(entity, data);                                                        \
  }
#define QMX_ANNOTATION_CREATE(Name)                                                            \
  extern "C" QMXStatus QMX##Name##Create(const QMX##Name##Data* data, QMX##Name** entity) {     \
    QMX_ENTER();                                                                                \
    return qmx::createEntity(data, entity);                                                     \
  }
// The same list drives the get functions, the create functions and the kinds below, so a record
// added to it gains all of them but needs its RecordTraits first.
QMX_FOR_EACH_ANNOTATION_RECORD(QMX_ANNOTATION_GET)
QMX_FOR_EACH_ANNOTATION_RECORD(QMX_ANNOTATION_CREATE)
#undef QMX_ANNOTATION_GET
#undef QMX_ANNOTATION_CREATE

namespace qmx {

void addAnnotationKinds(std::vector<RecordKind>& kinds) {
// The stringised name carries no QMX prefix: MkpLeader registers QMXMkpLeaderData as "MkpLeader".
#define QMX_ANNOTATION_KIND(Name) kinds.push_back(recordKind<QMX##Name##Data>(#Name));
  QMX_FOR_EACH_ANNOTATION_RECORD(QMX_ANNOTATION_KIND)
#undef QMX_ANNOTATION_KIND
}

}  // namespace qmx
