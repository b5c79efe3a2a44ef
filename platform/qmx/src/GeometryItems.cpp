// Representation items (bodies, curves, point sets, sets, coordinate systems), transformations,
// and the tessellation the library computes for a body that has an exact description only.
#include <cstring>

#include "Container.h"
#include "Entry.h"
#include "GeometryStore.h"
#include "QMXStandIn.h"

namespace qmx {

namespace {
// The item codes run from the B-rep model to 240, the last item kind.
constexpr QMXTypeCode kTypeLastItem = 240;

bool isItemType(QMXTypeCode type) {
  return type == QMX_TYPE_RI_COORDINATE_SYSTEM || (type >= QMX_TYPE_RI_BREP_MODEL && type <= kTypeLastItem);
}
}  // namespace

template <>
struct RecordTraits<QMXRiRepresentationItemData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;  // set on an item made elsewhere
  static void references(const QMXRiRepresentationItemData& record, std::vector<const void*>& out) {
    if (record.m_tessellation) out.push_back(record.m_tessellation);
    if (record.m_coordinateSystem) out.push_back(record.m_coordinateSystem);
  }
  template <class V>
  static void fields(V& v, QMXRiRepresentationItemData& r) {
    v.entity(r.m_tessellation);
    v.entity(r.m_coordinateSystem);
  }
};

template <>
struct RecordTraits<QMXRiCoordinateSystemData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_RI_COORDINATE_SYSTEM;
  static void references(const QMXRiCoordinateSystemData& record, std::vector<const void*>& out) {
    if (record.m_transformation) out.push_back(record.m_transformation);
  }
  template <class V>
  static void fields(V& v, QMXRiCoordinateSystemData& r) {
    v.entity(r.m_transformation);
  }
};

template <>
struct RecordTraits<QMXRiPointSetData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_RI_POINT_SET;
  // Each point carries its own size word, and one wrong word refuses the whole set. A null array
  // ends the loop at once, whatever the count says.
  static QMXStatus check(const QMXRiPointSetData& record) {
    for (uint32_t i = 0; record.m_points && i < record.m_pointCount; ++i)
      if (record.m_points[i].m_size != sizeof(QMXVector3dData)) return QMX_WRONG_SIZE;
    return QMX_SUCCESS;
  }
  template <class V>
  static void fields(V& v, QMXRiPointSetData& r) {
    v.array(r.m_points, r.m_pointCount);
  }
};

template <>
struct RecordTraits<QMXRiSetData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_RI_SET;
  template <class V>
  static void fields(V& v, QMXRiSetData& r) {
    v.entities(r.m_items, r.m_itemCount);
  }
  static void references(const QMXRiSetData& record, std::vector<const void*>& out) {
    // With a count of zero the range is empty and the array may be null; otherwise it must point
    // at that many handles.
    out.insert(out.end(), record.m_items, record.m_items + record.m_itemCount);
  }
};

template <>
struct RecordTraits<QMXRiCurveData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_RI_CURVE;
  template <class V>
  static void fields(V& v, QMXRiCurveData& r) {
    v.entity(r.m_body);
  }
};

template <>
struct RecordTraits<QMXRiPolyBrepModelData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_RI_POLY_BREP_MODEL;
};

template <>
struct RecordTraits<QMXRiPolyWireData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_RI_POLY_WIRE;
};

template <>
struct RecordTraits<QMXMiscGeneralTransformationData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_MISC_GENERAL_TRANSFORMATION;
};

template <>
struct RecordTraits<QMXMiscCartesianTransformationData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = 208;
  static constexpr std::array<NestedSize, 4> kNested{{{8, 32}, {40, 32}, {72, 32}, {104, 32}}};
};

// The exact description of a box body: all that ComputeTessellation can tessellate.
struct BoxBody {
  // Nothing sorts the two corners: the normals tessellateBox gives point outward only if low lies
  // below high on each axis.
  double m_low[3];
  double m_high[3];
};

namespace {

// Every item starts with an empty item record, so that its get succeeds before a set.
template <class R, class Handle>
QMXStatus createItem(const R* record, Handle** handle) {
  // The entity goes into a local handle first, so when createEntity refuses the record, the
  // caller's handle keeps its value.
  Handle* made = nullptr;
  if (const QMXStatus status = createEntity(record, &made); status != QMX_SUCCESS) return status;
  // Zeros but for the size word: no tessellation and no coordinate system yet. ComputeTessellation
  // needs this record to be there and answers QMX_ERROR without it.
  QMXRiRepresentationItemData empty{};
  empty.m_size = sizeof empty;
  setRecord(made, &empty);
  *handle = made;
  return QMX_SUCCESS;
}

// One face of four points with one normal, two triangles (per-vertex normal layout).
void appendQuad(TessBuilder& tess, const double (&corners)[4][3], const double (&normal)[3]) {
  // Indexes count doubles, not points or normals, so they step by three. For the second face of a
  // box the normal index is 3 and `first` is 12, as the first face left one normal and four points
  // behind.
  const uint32_t normalIndex = static_cast<uint32_t>(tess.m_normals.size());
  tess.m_normals.insert(tess.m_normals.end(), normal, normal + 3);
  const uint32_t first = static_cast<uint32_t>(tess.m_coordinates.size());
  for (const auto& corner : corners) tess.m_coordinates.insert(tess.m_coordinates.end(), corner, corner + 3);
  QMXTessFaceData face{};
  face.m_size = sizeof face;
  face.m_variants = QMX_FACE_TRIANGLE;
  // Both starts are taken before this face's indexes go in, so they name where its own run begins:
  // for the second face 12 in the triangulated indexes (six corners of two words) and 5 in the
  // wire indexes.
  face.m_triangulatedStart = static_cast<uint32_t>(tess.m_triangulated.size());
  face.m_wireStart = static_cast<uint32_t>(tess.m_wireIndexes.size());
  // The quad is split along the diagonal from corner 0 to corner 2, and each corner is written as
  // a pair, normal first. With normal index 3 and `first` 12 the pairs are 3 12, 3 15, 3 18, then
  // 3 12, 3 18, 3 21.
  for (int corner : {0, 1, 2, 0, 2, 3}) {
    tess.m_triangulated.push_back(normalIndex);
    tess.m_triangulated.push_back(first + 3u * static_cast<uint32_t>(corner));
  }
  // The outline repeats corner 0 to close itself, which makes five indexes for four points: 12,
  // 15, 18, 21, 12.
  for (int corner : {0, 1, 2, 3, 0}) tess.m_wireIndexes.push_back(first + 3u * static_cast<uint32_t>(corner));
  tess.m_faces.push_back(face);
  // These two lists run beside m_faces, one entry a face: two triangles here, a wire of five
  // indexes below.
  tess.m_faceSizes.push_back({2});
  tess.m_faceWires.push_back({5});
}

}  // namespace

// Six faces of an axis-aligned box.
TessBuilder tessellateBox(const BoxBody& box) {
  TessBuilder tess;
  const double* l = box.m_low;
  const double* h = box.m_high;
  // Row i belongs with row i of the normals below. The corners of each row run counterclockwise
  // seen from outside: the first row goes along +y and then +x, and y cross x is -z, its normal.
  // Swapping two corners would turn triangles against their normal.
  const double faces[6][4][3] = {
      {{l[0], l[1], l[2]}, {l[0], h[1], l[2]}, {h[0], h[1], l[2]}, {h[0], l[1], l[2]}},
      {{l[0], l[1], h[2]}, {h[0], l[1], h[2]}, {h[0], h[1], h[2]}, {l[0], h[1], h[2]}},
      {{l[0], l[1], l[2]}, {h[0], l[1], l[2]}, {h[0], l[1], h[2]}, {l[0], l[1], h[2]}},
      {{l[0], h[1], l[2]}, {l[0], h[1], h[2]}, {h[0], h[1], h[2]}, {h[0], h[1], l[2]}},
      {{l[0], l[1], l[2]}, {l[0], l[1], h[2]}, {l[0], h[1], h[2]}, {l[0], h[1], l[2]}},
      {{h[0], l[1], l[2]}, {h[0], h[1], l[2]}, {h[0], h[1], h[2]}, {h[0], l[1], h[2]}}};
  const double normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  // Faces share no points, so a box ends with 24 points (72 coordinates), 6 normals, 72
  // triangulated indexes and 30 wire indexes.
  for (int i = 0; i < 6; ++i) appendQuad(tess, faces[i], normals[i]);
  return tess;
}

template <>
struct RecordTraits<BoxBody> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_RI_BREP_MODEL;
};

void addGeometryKinds(std::vector<RecordKind>& kinds) {
  kinds.push_back(recordKind<QMXRiRepresentationItemData>("RiRepresentationItem"));
  kinds.push_back(recordKind<QMXRiCoordinateSystemData>("RiCoordinateSystem"));
  kinds.push_back(recordKind<QMXRiPointSetData>("RiPointSet"));
  kinds.push_back(recordKind<QMXRiSetData>("RiSet"));
  kinds.push_back(recordKind<QMXRiCurveData>("RiCurve"));
  kinds.push_back(recordKind<QMXRiPolyBrepModelData>("RiPolyBrepModel"));
  kinds.push_back(recordKind<QMXRiPolyWireData>("RiPolyWire"));
  kinds.push_back(recordKind<QMXMiscGeneralTransformationData>("MiscGeneralTransformation"));
  kinds.push_back(recordKind<QMXMiscCartesianTransformationData>("MiscCartesianTransformation"));
  kinds.push_back(recordKind<BoxBody>("StandInBoxBody"));
}

// New members for a live set (the stand-in's control).
QMXStatus setItemSet(void* set, const void* record) {
  const Entity* found = Store::instance().find(set);
  if (found == nullptr || found->type() != QMX_TYPE_RI_SET) return QMX_BAD_ENTITY;
  return setRecord(set, static_cast<const QMXRiSetData*>(record));
}

}  // namespace qmx

using qmx::getRecord;

extern "C" QMXStatus QMXRiRepresentationItemGet(const QMXRiRepresentationItem* entity, QMXRiRepresentationItemData* data) {
  QMX_ENTER();
  return getRecord(entity, data);
}

extern "C" QMXStatus QMXRiRepresentationItemSet(QMXRiRepresentationItem* item, const QMXRiRepresentationItemData* data) {
  QMX_ENTER();
  // The item record serves every kind of item and has no type code of its own, so whether the
  // entity is an item at all is tested here.
  const qmx::Entity* found = qmx::Store::instance().find(item);
  if (found == nullptr || !qmx::isItemType(found->type())) return QMX_BAD_ENTITY;
  return qmx::setRecord(item, data);
}

// Only a body with an exact description, or a curve item (CurveTessellation.cpp), with no
// tessellation yet can be tessellated here.
extern "C" QMXStatus QMXRiRepresentationItemComputeTessellation(QMXRiRepresentationItem* item, const QMXRWParamsTessellationData* params) {
  QMX_ENTER();
  if (item == nullptr || params == nullptr) return QMX_BAD_ARGUMENT;
  // The size word is the record's first two bytes. It is read on its own before m_level is
  // touched, since a record of another size may not reach that far.
  uint16_t sizeWord = 0;
  std::memcpy(&sizeWord, params, sizeof sizeWord);
  if (sizeWord != 72) return QMX_WRONG_SIZE;  // the tessellation parameter record
  qmx::Entity* entity = qmx::Store::instance().find(item);
  if (entity == nullptr) return QMX_BAD_ENTITY;
  const auto* box = entity->find<qmx::BoxBody>();
  const auto* itemRecord = entity->find<QMXRiRepresentationItemData>();
  // An item that has a tessellation already is a success with nothing done: the level in `params`
  // then has no effect, and a repeated call makes no second tessellation.
  if (itemRecord != nullptr && itemRecord->m_record.m_tessellation != nullptr) return QMX_SUCCESS;
  if (const auto* curve = entity->find<QMXRiCurveData>(); curve != nullptr && itemRecord != nullptr) {
    QMXTess3DWire* wire = nullptr;
    if (const QMXStatus status = qmx::tessellateCurve(curve->m_record, params->m_level, &wire); status != QMX_SUCCESS)
      return status;
    // A copy with one member changed, so that the item's coordinate system is carried over when
    // the record is set again.
    QMXRiRepresentationItemData updated = itemRecord->m_record;
    updated.m_tessellation = wire;
    const QMXStatus status = qmx::setRecord(item, &updated);
    // No item refers to the new wire when the set fails, so it is taken out of the store again.
    if (status != QMX_SUCCESS) qmx::Store::instance().remove(wire);
    return status;
  }
  // An item that is neither a curve nor a box, such as a point set, ends here, unless it had a
  // tessellation before: that case has answered QMX_SUCCESS above.
  if (box == nullptr || itemRecord == nullptr) return QMX_ERROR;
  QMXTess3D* tessellation = nullptr;
  if (const QMXStatus status = qmx::tessellateBox(box->m_record).create(&tessellation); status != QMX_SUCCESS)
    return status;
  QMXRiRepresentationItemData updated = itemRecord->m_record;
  updated.m_tessellation = tessellation;
  return qmx::setRecord(item, &updated);
}

// The plain get and create functions: items are made through createItem (an item record
// beside their own), transformations as entities of their own.
#define QMX_GEOMETRY_GET(Entity)                                                   \
  extern "C" QMXStatus Entity##Get(const Entity* entity, Entity##Data* data) {             \
    QMX_ENTER();                                                                       \
    return getRecord(entity, data);                                                    \
  }
// `make` is pasted behind qmx::, so it must name something in that namespace; createItem is found
// there though it lies in an unnamed namespace inside it. The get macro leans on the using
// declaration above instead.
#define QMX_GEOMETRY_CREATE(Entity, make)                                          \
  extern "C" QMXStatus Entity##Create(const Entity##Data* data, Entity** entity) {         \
    QMX_ENTER();                                                                       \
    return qmx::make(data, entity);                                                    \
  }

// The poly B-rep model and the poly wire get a create only. The two transformations go through
// createEntity, so no item record is put beside theirs.
QMX_GEOMETRY_GET(QMXRiCoordinateSystem)
QMX_GEOMETRY_CREATE(QMXRiCoordinateSystem, createItem)
QMX_GEOMETRY_GET(QMXRiPointSet)
QMX_GEOMETRY_CREATE(QMXRiPointSet, createItem)
QMX_GEOMETRY_GET(QMXRiSet)
QMX_GEOMETRY_CREATE(QMXRiSet, createItem)
QMX_GEOMETRY_GET(QMXRiCurve)
QMX_GEOMETRY_CREATE(QMXRiCurve, createItem)
QMX_GEOMETRY_CREATE(QMXRiPolyBrepModel, createItem)
QMX_GEOMETRY_CREATE(QMXRiPolyWire, createItem)
QMX_GEOMETRY_GET(QMXMiscGeneralTransformation)
QMX_GEOMETRY_CREATE(QMXMiscGeneralTransformation, createEntity)
QMX_GEOMETRY_GET(QMXMiscCartesianTransformation)
QMX_GEOMETRY_CREATE(QMXMiscCartesianTransformation, createEntity)

#undef QMX_GEOMETRY_GET
#undef QMX_GEOMETRY_CREATE

extern "C" QMXStatus QMXStandInCreateBoxBody(const double low[3], const double high[3], void** item) {
  if (low == nullptr || high == nullptr || item == nullptr) return QMX_BAD_ARGUMENT;
  // Built by hand: the entity gets both its records while still held here and goes into the store
  // last, complete.
  auto entity = std::make_unique<qmx::Entity>(QMX_TYPE_RI_BREP_MODEL);
  auto box = std::make_unique<qmx::StoredRecord<qmx::BoxBody>>();
  for (int i = 0; i < 3; ++i) {
    box->m_record.m_low[i] = low[i];
    box->m_record.m_high[i] = high[i];
  }
  entity->put(std::type_index(typeid(qmx::BoxBody)), std::move(box));
  // The item record that createItem gives other items; without it ComputeTessellation would answer
  // QMX_ERROR for the box.
  auto itemRecord = std::make_unique<qmx::StoredRecord<QMXRiRepresentationItemData>>();
  itemRecord->m_record.m_size = sizeof(QMXRiRepresentationItemData);
  entity->put(std::type_index(typeid(QMXRiRepresentationItemData)), std::move(itemRecord));
  *item = const_cast<void*>(qmx::Store::instance().add(std::move(entity)));
  return QMX_SUCCESS;
}
