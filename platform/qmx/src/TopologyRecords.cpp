// Exact topology in the entity store: B-rep models and their bodies, contexts, connexes, shells,
// faces, loops, co-edges, edges and vertices, and the wire edges and bodies of curves.
#include "Container.h"
#include "Entry.h"
#include "TopologyStore.h"

namespace qmx {

// Gives C callers create and get functions for topology entities, and lists the record kinds
// behind them. Most functions forward directly to createEntity or getRecord, which are driven by
// the traits in TopologyStore.h. Two creates do more: a B-rep model also receives an item record,
// and B-rep data also receives a body record. A body has no create of its own; its handle is that
// of the B-rep data, and its context can be set later.
void addTopologyKinds(std::vector<RecordKind>& kinds) {
  kinds.push_back(recordKind<QMXRiBrepModelData>("RiBrepModel"));
  // TopoBody and TopoBrepData are separate kinds although both records sit on one entity and share
  // a type code.
  kinds.push_back(recordKind<QMXTopoBodyData>("TopoBody"));
  kinds.push_back(recordKind<QMXTopoContextData>("TopoContext"));
  kinds.push_back(recordKind<QMXTopoBrepDataData>("TopoBrepData"));
  kinds.push_back(recordKind<QMXTopoConnexData>("TopoConnex"));
  kinds.push_back(recordKind<QMXTopoShellData>("TopoShell"));
  kinds.push_back(recordKind<QMXTopoFaceData>("TopoFace"));
  kinds.push_back(recordKind<QMXTopoLoopData>("TopoLoop"));
  kinds.push_back(recordKind<QMXTopoCoEdgeData>("TopoCoEdge"));
  kinds.push_back(recordKind<QMXTopoEdgeData>("TopoEdge"));
  kinds.push_back(recordKind<QMXTopoUniqueVertexData>("TopoUniqueVertex"));
  kinds.push_back(recordKind<QMXTopoMultipleVertexData>("TopoMultipleVertex"));
  kinds.push_back(recordKind<QMXTopoWireEdgeData>("TopoWireEdge"));
  kinds.push_back(recordKind<QMXTopoSingleWireBodyData>("TopoSingleWireBody"));
}


}  // namespace qmx

using qmx::createEntity;
using qmx::getRecord;

// A B-rep model starts with an empty item record, as every item does, so that its get succeeds
// before a set.
extern "C" QMXStatus QMXRiBrepModelCreate(const QMXRiBrepModelData* data, QMXRiBrepModel** entity) {
  QMX_ENTER();
  // Creating into a local handle keeps the caller's pointer unwritten when creation fails.
  QMXRiBrepModel* made = nullptr;
  if (const QMXStatus status = createEntity(data, &made); status != QMX_SUCCESS) return status;
  auto empty = std::make_unique<qmx::StoredRecord<QMXRiRepresentationItemData>>();
  empty->m_record.m_size = sizeof(QMXRiRepresentationItemData);
  // The entity was created just above, so the lookup result is used directly. The key must be the
  // item record's own type for a later lookup by that type to find it.
  qmx::Store::instance().find(made)->put(std::type_index(typeid(QMXRiRepresentationItemData)), std::move(empty));
  *entity = made;
  return QMX_SUCCESS;
}
extern "C" QMXStatus QMXRiBrepModelGet(const QMXRiBrepModel* entity, QMXRiBrepModelData* data) {
  QMX_ENTER();
  return getRecord(entity, data);
}

// The B-rep data entity is the body: it holds both records, the body one from the start.
extern "C" QMXStatus QMXTopoBrepDataCreate(const QMXTopoBrepDataData* data, QMXTopoBrepData** entity) {
  QMX_ENTER();
  QMXTopoBrepData* made = nullptr;
  if (const QMXStatus status = createEntity(data, &made); status != QMX_SUCCESS) return status;
  // Starts with a null context; QMXTopoBodySet can supply one afterwards.
  QMXTopoBodyData body{};
  body.m_size = sizeof body;
  qmx::setRecord(made, &body);
  *entity = made;
  return QMX_SUCCESS;
}
extern "C" QMXStatus QMXTopoBrepDataGet(const QMXTopoBrepData* entity, QMXTopoBrepDataData* data) {
  QMX_ENTER();
  return getRecord(entity, data);
}
extern "C" QMXStatus QMXTopoBodyGet(const QMXTopoBody* entity, QMXTopoBodyData* data) {
  QMX_ENTER();
  return getRecord(entity, data);
}
extern "C" QMXStatus QMXTopoBodySet(QMXTopoBody* entity, const QMXTopoBodyData* data) {
  QMX_ENTER();
  const qmx::Entity* found = qmx::Store::instance().find(entity);
  // The handle's C type proves nothing about the entity behind it, so the stored type code is
  // compared before a body record is put on it.
  if (found == nullptr || found->type() != qmx::kTypeTopoBrepData) return QMX_BAD_ENTITY;
  return qmx::setRecord(entity, data);
}

// Builds the get and create pair for a kind whose create needs no second record. Name is pasted
// into the function and type names, so Context gives QMXTopoContextGet and QMXTopoContextCreate.
// The B-rep model and B-rep data are written out above because their creates add a record.
#define QMX_TOPOLOGY_GET_CREATE(Name)                                                                    \
  extern "C" QMXStatus QMXTopo##Name##Get(const QMXTopo##Name* entity, QMXTopo##Name##Data* data) {      \
    QMX_ENTER();                                                                                         \
    return getRecord(entity, data);                                                                      \
  }                                                                                                      \
  extern "C" QMXStatus QMXTopo##Name##Create(const QMXTopo##Name##Data* data, QMXTopo##Name** entity) {  \
    QMX_ENTER();                                                                                         \
    return createEntity(data, entity);                                                                   \
  }
// Each name listed needs a RecordTraits specialisation for its data record, as the templates take
// the type code from there.
QMX_TOPOLOGY_GET_CREATE(Context)
QMX_TOPOLOGY_GET_CREATE(Connex)
QMX_TOPOLOGY_GET_CREATE(Shell)
QMX_TOPOLOGY_GET_CREATE(Face)
QMX_TOPOLOGY_GET_CREATE(Loop)
QMX_TOPOLOGY_GET_CREATE(CoEdge)
QMX_TOPOLOGY_GET_CREATE(Edge)
QMX_TOPOLOGY_GET_CREATE(UniqueVertex)
QMX_TOPOLOGY_GET_CREATE(MultipleVertex)
QMX_TOPOLOGY_GET_CREATE(WireEdge)
QMX_TOPOLOGY_GET_CREATE(SingleWireBody)
#undef QMX_TOPOLOGY_GET_CREATE
