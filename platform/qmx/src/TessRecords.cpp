// Tessellations: coordinates (the base record every tessellation carries), 3D tessellations
// with their face records, and wire tessellations.
#include "Entry.h"
#include "GeometryStore.h"

namespace qmx {

namespace {
bool isTessellationType(QMXTypeCode type) { return type >= 170 && type <= 176; }
}  // namespace

// Arrays are taken with the lengths the record states; nothing here checks that the indexes
// inside them are in range (a file can hold anything: the importer checks).
QMXStatus RecordTraits<QMXTess3DData>::check(const QMXTess3DData& record) {
  if (record.m_faceCount != 0 && record.m_faces == nullptr) return QMX_BAD_ARGUMENT;
  for (uint32_t i = 0; i < record.m_faceCount; ++i)
    if (record.m_faces[i].m_size != sizeof(QMXTessFaceData)) return QMX_WRONG_SIZE;
  return QMX_SUCCESS;
}

QMXStatus RecordTraits<QMXTess3DData>::copy(QMXTess3DData& target, const QMXTess3DData& source, Buffers& buffers) {
  target = source;
  QMXStatus status = buffers.copyArray(source.m_normals, source.m_normalCount, target.m_normals);
  if (status == QMX_SUCCESS)
    status = buffers.copyArray(source.m_wireIndexes, source.m_wireIndexCount, target.m_wireIndexes);
  if (status == QMX_SUCCESS)
    status = buffers.copyArray(source.m_triangulatedIndexes, source.m_triangulatedCount, target.m_triangulatedIndexes);
  if (status == QMX_SUCCESS) status = buffers.copyArray(source.m_textures, source.m_textureCount, target.m_textures);
  if (status == QMX_SUCCESS) status = buffers.copyArray(source.m_faces, source.m_faceCount, target.m_faces);
  for (uint32_t i = 0; status == QMX_SUCCESS && i < source.m_faceCount; ++i) {
    const QMXTessFaceData& from = source.m_faces[i];
    QMXTessFaceData& to = target.m_faces[i];
    status = buffers.copyArray(from.m_wireSizes, from.m_wireCount, to.m_wireSizes);
    if (status == QMX_SUCCESS) status = buffers.copyArray(from.m_sizes, from.m_sizeCount, to.m_sizes);
    if (status == QMX_SUCCESS) status = buffers.copyArray(from.m_colors, from.m_colorByteCount, to.m_colors);
  }
  return status;
}

QMXStatus TessBuilder::create(QMXTess3D** tessellation) {
  for (size_t i = 0; i < m_faces.size(); ++i) {
    m_faces[i].m_sizeCount = static_cast<uint32_t>(m_faceSizes[i].size());
    m_faces[i].m_sizes = m_faceSizes[i].data();
    m_faces[i].m_wireCount = static_cast<uint32_t>(m_faceWires[i].size());
    m_faces[i].m_wireSizes = m_faceWires[i].data();
  }
  QMXTess3DData data{};
  data.m_size = sizeof data;
  data.m_normalCount = static_cast<uint32_t>(m_normals.size());
  data.m_normals = m_normals.data();
  data.m_wireIndexCount = static_cast<uint32_t>(m_wireIndexes.size());
  data.m_wireIndexes = m_wireIndexes.data();
  data.m_triangulatedCount = static_cast<uint32_t>(m_triangulated.size());
  data.m_triangulatedIndexes = m_triangulated.data();
  data.m_faceCount = static_cast<uint32_t>(m_faces.size());
  data.m_faces = m_faces.data();
  QMXTess3D* made = nullptr;
  if (const QMXStatus status = createEntity(&data, &made); status != QMX_SUCCESS) return status;
  QMXTessBaseData base{};
  base.m_size = sizeof base;
  base.m_coordinateCount = static_cast<uint32_t>(m_coordinates.size());
  base.m_coordinates = m_coordinates.data();
  if (const QMXStatus status = setRecord(made, &base); status != QMX_SUCCESS) {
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
