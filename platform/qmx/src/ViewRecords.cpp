// Views with their scene display parameters, cameras and planes.
#include "Container.h"
#include "Entry.h"
#include "QMXStandIn.h"
#include "Store.h"

namespace qmx {
namespace {

// Describes view, scene display parameter, camera and plane records to the entity store, and gives
// C callers get and create functions for them. Handles are checked against the store, so a record
// passes only when the entities it names already exist: camera and planes come first, then the
// display parameters that use them, then the view. A single handle may be null, meaning not given,
// and QMX_TYPE_UNKNOWN accepts an entity of any type.
QMXStatus checkHandle(const void* handle, QMXTypeCode type) {
  if (handle == nullptr) return QMX_SUCCESS;
  const Entity* entity = Store::instance().find(handle);
  if (entity == nullptr || (type != QMX_TYPE_UNKNOWN && entity->type() != type)) return QMX_BAD_ENTITY;
  return QMX_SUCCESS;
}

// Stricter than checkHandle about null: an optional single handle may be absent, but an array
// entry may not. An empty array passes even when its pointer is null.
template <class T>
QMXStatus checkArray(T* const* array, uint32_t count, QMXTypeCode type) {
  if (count != 0 && array == nullptr) return QMX_BAD_ARGUMENT;
  for (uint32_t i = 0; i < count; ++i) {
    // This test has to come first, because checkHandle would report success for a null entry.
    if (array[i] == nullptr) return QMX_BAD_ENTITY;
    if (const QMXStatus status = checkHandle(array[i], type); status != QMX_SUCCESS) return status;
  }
  return QMX_SUCCESS;
}

// Copies entries without testing for null, relying on the rule in checkArray that a counted entry
// is never null.
template <class T>
void append(T* const* array, uint32_t count, std::vector<const void*>& out) {
  for (uint32_t i = 0; i < count; ++i) out.push_back(array[i]);
}

}  // namespace

template <>
struct RecordTraits<QMXMkpViewData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_MKP_VIEW;
  using R = QMXMkpViewData;
  static QMXStatus check(const R& r) {
    // All four checks run while the list is built, and the loop then returns the first failure in
    // the order written. If both the annotation plane and a linked item are bad, the plane's
    // status is the one reported.
    for (const QMXStatus status :
         {checkArray(r.m_annotations, r.m_annotationCount, QMX_TYPE_UNKNOWN),
          checkHandle(r.m_annotationPlane, QMX_TYPE_SURF_PLANE),
          checkHandle(r.m_displayParameters, QMX_TYPE_GRAPH_SCENE_DISPLAY_PARAMETERS),
          checkArray(r.m_linkedItems, r.m_linkedItemCount, QMX_TYPE_UNKNOWN)})
      if (status != QMX_SUCCESS) return status;
    return QMX_SUCCESS;
  }
  // A view's own annotations may be listed by the part as well; the model file's deletion
  // removes each entity once.
  static void references(const R& r, std::vector<const void*>& out) {
    // Annotations and linked items may be of any type, so whatever follows these handles cannot
    // assume one.
    append(r.m_annotations, r.m_annotationCount, out);
    if (r.m_annotationPlane != nullptr) out.push_back(r.m_annotationPlane);
    if (r.m_displayParameters != nullptr) out.push_back(r.m_displayParameters);
    append(r.m_linkedItems, r.m_linkedItemCount, out);
  }
  template <class V>
  static void fields(V& v, R& r) {
    v.entities(r.m_annotations, r.m_annotationCount);
    v.entity(r.m_annotationPlane);
    v.entity(r.m_displayParameters);
    v.entities(r.m_linkedItems, r.m_linkedItemCount);
  }
};

template <>
struct RecordTraits<QMXGraphSceneDisplayParametersData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_GRAPH_SCENE_DISPLAY_PARAMETERS;
  // The pair has the same form as the entries for the camera and plane below.
  static constexpr std::array<NestedSize, 1> kNested{{{56, 32}}};
  using R = QMXGraphSceneDisplayParametersData;
  static QMXStatus check(const R& r) {
    // The camera is optional, but if given it must be a camera entity. Each clipping plane must be
    // present and be a plane.
    if (const QMXStatus status = checkHandle(r.m_camera, QMX_TYPE_GRAPH_CAMERA); status != QMX_SUCCESS) return status;
    return checkArray(r.m_clippingPlanes, r.m_clippingPlaneCount, QMX_TYPE_SURF_PLANE);
  }
  static void references(const R& r, std::vector<const void*>& out) {
    if (r.m_camera != nullptr) out.push_back(r.m_camera);
    append(r.m_clippingPlanes, r.m_clippingPlaneCount, out);
  }
  template <class V>
  static void fields(V& v, R& r) {
    v.entity(r.m_camera);
    v.entities(r.m_clippingPlanes, r.m_clippingPlaneCount);
  }
};

template <>
struct RecordTraits<QMXGraphCameraData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_GRAPH_CAMERA;
  // Three records of 32 one after another: 8 + 32 = 40 and 40 + 32 = 72.
  static constexpr std::array<NestedSize, 3> kNested{{{8, 32}, {40, 32}, {72, 32}}};
};

template <>
struct RecordTraits<QMXSurfPlaneData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_SURF_PLANE;
  // Outer entries come before the ones they contain. {8, 144} spans to 152 and holds the four
  // entries of 32; {152, 104} spans to 256 and holds {160, 56}, which in turn holds the two of 24,
  // as 168 + 24 = 192 and 192 + 24 = 216.
  static constexpr std::array<NestedSize, 9> kNested{
      {{8, 144}, {16, 32}, {48, 32}, {80, 32}, {112, 32}, {152, 104}, {160, 56}, {168, 24}, {192, 24}}};
};

// Appends to the caller's list, leaving kinds already in it untouched. The names drop the QMX
// prefix and the Data suffix of the record types.
void addViewKinds(std::vector<RecordKind>& kinds) {
  kinds.push_back(recordKind<QMXMkpViewData>("MkpView"));
  kinds.push_back(recordKind<QMXGraphSceneDisplayParametersData>("GraphSceneDisplayParameters"));
  kinds.push_back(recordKind<QMXGraphCameraData>("GraphCamera"));
  kinds.push_back(recordKind<QMXSurfPlaneData>("SurfPlane"));
}

}  // namespace qmx

// The parameter is the full type name, unlike the topology macro, which adds its own prefix. It
// expands outside the namespace, hence the qmx:: on each call.
#define QMX_VIEW_GET_CREATE(Entity)                                                      \
  extern "C" QMXStatus Entity##Get(const Entity* entity, Entity##Data* data) {         \
    QMX_ENTER();                                                                       \
    return qmx::getRecord(entity, data);                                               \
  }                                                                                    \
  extern "C" QMXStatus Entity##Create(const Entity##Data* data, Entity** entity) {     \
    QMX_ENTER();                                                                       \
    return qmx::createEntity(data, entity);                                            \
  }

// Expands to QMXMkpViewGet and QMXMkpViewCreate; the other three follow the same pattern.
QMX_VIEW_GET_CREATE(QMXMkpView)
QMX_VIEW_GET_CREATE(QMXGraphSceneDisplayParameters)
QMX_VIEW_GET_CREATE(QMXGraphCamera)
QMX_VIEW_GET_CREATE(QMXSurfPlane)
#undef QMX_VIEW_GET_CREATE
