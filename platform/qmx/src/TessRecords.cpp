// Tessellations: coordinates (the base record every tessellation carries), 3D tessellations
// with their face records, and wire tessellations.
#include "Container.h"
#include "Entry.h"
#include "GeometryStore.h"

namespace qmx {

namespace {
// Turns the arrays gathered in a TessBuilder into one stored entity, and moves tessellation
// records in and out of the store for C callers. An entity made by TessBuilder::create carries two
// records: the 3D one goes in first, because it makes the entity, and the coordinates are then set
// on that entity as its base record. The entry points forward to the store's templates, except
// that setting a base record first requires an existing entity with a type code from 170 to 176.
bool isTessellationType(QMXTypeCode type) { return type >= 170 && type <= 176; }
}  // namespace

// Arrays are taken with the lengths the record states; nothing here checks that the indexes
// inside them are in range (a file can hold anything: the importer checks).
QMXStatus RecordTraits<QMXTess3DData>::check(const QMXTess3DData& record) {
  // A zero count passes even with a null array; any other count needs the array, because the loop
  // reads each face.
  if (record.m_faceCount != 0 && record.m_faces == nullptr) return QMX_BAD_ARGUMENT;
  for (uint32_t i = 0; i < record.m_faceCount; ++i)
    if (record.m_faces[i].m_size != sizeof(QMXTessFaceData)) return QMX_WRONG_SIZE;
  return QMX_SUCCESS;
}

void addTessellationKinds(std::vector<RecordKind>& kinds) {
  kinds.push_back(recordKind<QMXTessBaseData>("TessBase"));
  kinds.push_back(recordKind<QMXTess3DData>("Tess3D"));
  kinds.push_back(recordKind<QMXTess3DWireData>("Tess3DWire"));
}

QMXStatus TessBuilder::create(QMXTess3D** tessellation) {
  // The per-face pointers are taken here, once the lists are complete, because an inner vector
  // that grew later could reallocate and leave its pointer stale. m_faceSizes and m_faceWires must
  // have an entry for every face, as they are indexed alongside m_faces.
  for (size_t i = 0; i < m_faces.size(); ++i) {
    m_faces[i].m_sizeCount = static_cast<uint32_t>(m_faceSizes[i].size());
    m_faces[i].m_sizes = m_faceSizes[i].data();
    m_faces[i].m_wireCount = static_cast<uint32_t>(m_faceWires[i].size());
    m_faces[i].m_wireSizes = m_faceWires[i].data();
  }
  // The large arrays move into the entity instead of being copied.
  Buffers adopted;
  QMXTess3DData data{};
  data.m_size = sizeof data;
  // Counts are read before the moves below take the contents out of these vectors. A builder
  // therefore serves for one tessellation.
  data.m_normalCount = static_cast<uint32_t>(m_normals.size());
  data.m_wireIndexCount = static_cast<uint32_t>(m_wireIndexes.size());
  data.m_triangulatedCount = static_cast<uint32_t>(m_triangulated.size());
  data.m_normals = adopted.adopt(std::move(m_normals));
  data.m_wireIndexes = adopted.adopt(std::move(m_wireIndexes));
  data.m_triangulatedIndexes = adopted.adopt(std::move(m_triangulated));
  data.m_faceCount = static_cast<uint32_t>(m_faces.size());
  data.m_faces = m_faces.data();
  QMXTess3D* made = nullptr;
  if (const QMXStatus status = createEntity(&data, &made, &adopted); status != QMX_SUCCESS) return status;
  QMXTessBaseData base{};
  base.m_size = sizeof base;
  base.m_coordinateCount = static_cast<uint32_t>(m_coordinates.size());
  base.m_coordinates = adopted.adopt(std::move(m_coordinates));
  // The entity already exists at this point, so a failure removes it again and leaves the caller's
  // handle unwritten.
  if (const QMXStatus status = setRecord(made, &base, &adopted); status != QMX_SUCCESS) {
    Store::instance().remove(made);
    return status;
  }
  *tessellation = made;
  return QMX_SUCCESS;
}

}  // namespace qmx

extern "C" QMXStatus QMXTessBaseGet(const QMXTessBase* entity, QMXTessBaseData* data) {
  QMX_ENTER();
  return qmx::getRecord(entity, data);
}

extern "C" QMXStatus QMXTessBaseSet(QMXTessBase* tessellation, const QMXTessBaseData* data) {
  QMX_ENTER();
  const qmx::Entity* found = qmx::Store::instance().find(tessellation);
  if (found == nullptr || !qmx::isTessellationType(found->type())) return QMX_BAD_ENTITY;
  return qmx::setRecord(tessellation, data);
}

extern "C" QMXStatus QMXTess3DGet(const QMXTess3D* entity, QMXTess3DData* data) {
  QMX_ENTER();
  return qmx::getRecord(entity, data);
}
extern "C" QMXStatus QMXTess3DCreate(const QMXTess3DData* data, QMXTess3D** entity) {
  QMX_ENTER();
  return qmx::createEntity(data, entity);
}
extern "C" QMXStatus QMXTess3DWireGet(const QMXTess3DWire* entity, QMXTess3DWireData* data) {
  QMX_ENTER();
  return qmx::getRecord(entity, data);
}
extern "C" QMXStatus QMXTess3DWireCreate(const QMXTess3DWireData* data, QMXTess3DWire** entity) {
  QMX_ENTER();
  return qmx::createEntity(data, entity);
}
