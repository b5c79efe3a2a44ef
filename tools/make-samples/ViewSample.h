// Builds views through the library's create functions: cameras, planes, scene display
// parameters, linked items that move or hide an entity, and views of every kind.
#pragma once

#include <cstdint>
#include <vector>

#include "QMXLIBS.h"
#include "SampleModel.h"

namespace samples {

// Returns a filled struct, not a library entity: MakePlane embeds it, and MakeLinkedItem creates a
// transformation from it. Nothing here normalizes x and y, so callers pass perpendicular unit
// vectors.
inline QMXMiscCartesianTransformationData Frame(Point origin, Point x, Point y) {
  QMXMiscCartesianTransformationData data{};
  data.m_size = sizeof data;
  for (QMXVector3dData* v : {&data.m_origin, &data.m_xAxis, &data.m_yAxis, &data.m_scale}) v->m_size = sizeof *v;
  // The values are positional: the size, an empty second member, then the three coordinates. They
  // therefore depend on the member order of QMXVector3dData.
  data.m_origin = {sizeof(QMXVector3dData), {}, origin[0], origin[1], origin[2]};
  data.m_xAxis = {sizeof(QMXVector3dData), {}, x[0], x[1], x[2]};
  data.m_yAxis = {sizeof(QMXVector3dData), {}, y[0], y[1], y[2]};
  data.m_scale = {sizeof(QMXVector3dData), {}, 1, 1, 1};
  return data;
}

inline QMXSurfPlane* MakePlane(Point origin, Point x, Point y) {
  QMXSurfPlaneData data{};
  data.m_size = sizeof data;
  data.m_transformation = Frame(origin, x, y);
  // The parameterization keeps its zero values and each nested level just gets its own size. The
  // transformation above needs no such step, as Frame has already filled in its sizes.
  data.m_parameterization.m_size = sizeof data.m_parameterization;
  data.m_parameterization.m_domain.m_size = sizeof data.m_parameterization.m_domain;
  data.m_parameterization.m_domain.m_min.m_size = sizeof(QMXVector2dData);
  data.m_parameterization.m_domain.m_max.m_size = sizeof(QMXVector2dData);
  QMXSurfPlane* plane = nullptr;
  return QMXSurfPlaneCreate(&data, &plane) == QMX_SUCCESS ? plane : nullptr;
}

inline QMXGraphCamera* MakeCamera(bool orthographic, Point location, Point lookAt, Point up, double xFov, double yFov) {
  QMXGraphCameraData data{};
  data.m_size = sizeof data;
  data.m_orthographic = orthographic ? 1 : 0;
  data.m_location = {sizeof(QMXVector3dData), {}, location[0], location[1], location[2]};
  data.m_lookAt = {sizeof(QMXVector3dData), {}, lookAt[0], lookAt[1], lookAt[2]};
  data.m_up = {sizeof(QMXVector3dData), {}, up[0], up[1], up[2]};
  data.m_xFov = xFov;
  data.m_yFov = yFov;
  QMXGraphCamera* camera = nullptr;
  return QMXGraphCameraCreate(&data, &camera) == QMX_SUCCESS ? camera : nullptr;
}

// A null camera and an empty plane list are both accepted here and passed on, as the unnamed
// sample view does.
inline QMXGraphSceneDisplayParameters* MakeScene(QMXGraphCamera* camera, std::vector<QMXSurfPlane*> planes) {
  QMXGraphSceneDisplayParametersData data{};
  data.m_size = sizeof data;
  data.m_rotationCentre.m_size = sizeof data.m_rotationCentre;
  data.m_camera = camera;
  data.m_clippingPlaneCount = static_cast<uint32_t>(planes.size());
  data.m_clippingPlanes = planes.data();
  QMXGraphSceneDisplayParameters* scene = nullptr;
  return QMXGraphSceneDisplayParametersCreate(&data, &scene) == QMX_SUCCESS ? scene : nullptr;
}

// Graphics with the behaviour bits on any entity that can carry them.
inline void SetBehaviour(void* entity, uint16_t behaviour) {
  QMXGraphicsData graphics{};
  graphics.m_size = sizeof graphics;
  // 0xFFFF is the same "no style" value, 65535, that SetGraphics takes. The layer gets it here
  // too, whereas SetGraphics leaves the layer at 0.
  graphics.m_layerIndex = graphics.m_styleIndex = 0xFFFF;
  graphics.m_behaviour = behaviour;
  QMXGraphics* made = nullptr;
  if (QMXGraphicsCreate(&graphics, &made) != QMX_SUCCESS) return;
  QMXRootBaseWithGraphicsData link{};
  link.m_size = sizeof link;
  link.m_graphics = made;
  QMXRootBaseWithGraphicsSet(static_cast<QMXEntity*>(entity), &link);
}

// A linked item of the entity; with `offset` it moves the entity there, with `behaviour` it
// shows (bit 0x0001) or hides it.
inline QMXMiscMarkupLinkedItem* MakeLinkedItem(void* entity, const Point* offset, int behaviour) {
  QMXMiscMarkupLinkedItemData data{};
  data.m_size = sizeof data;
  data.m_reference = static_cast<QMXEntity*>(entity);
  QMXMiscMarkupLinkedItem* item = nullptr;
  if (QMXMiscMarkupLinkedItemCreate(&data, &item) != QMX_SUCCESS) return nullptr;
  if (offset != nullptr) {
    // The axes are unrotated, so this is a pure shift. It is wrapped step by step: struct,
    // transformation, coordinate system, and last the reference that ties it to the item.
    QMXMiscCartesianTransformationData placement = Frame(*offset, {1, 0, 0}, {0, 1, 0});
    QMXMiscCartesianTransformation* transformation = nullptr;
    QMXMiscCartesianTransformationCreate(&placement, &transformation);
    QMXRiCoordinateSystemData system{};
    system.m_size = sizeof system;
    system.m_transformation = static_cast<QMXEntity*>(transformation);
    QMXRiCoordinateSystem* made = nullptr;
    QMXRiCoordinateSystemCreate(&system, &made);
    QMXMiscEntityReferenceData reference{};
    reference.m_size = sizeof reference;
    // The entity is given again although the item was created with it, because this struct starts
    // zeroed and would otherwise carry a null entity.
    reference.m_entity = static_cast<QMXEntity*>(entity);
    reference.m_coordinateSystem = made;
    QMXMiscEntityReferenceSet(item, &reference);
  }
  // Zero is a real value that hides the entity, so a negative number has to stand for "no
  // graphics" and the test must include 0.
  if (behaviour >= 0) SetBehaviour(item, static_cast<uint16_t>(behaviour));
  return item;
}

struct ViewRecipe {
  const char* m_name = nullptr;
  uint32_t m_identifier = 0;
  uint32_t m_persistentIdentifier = 0;
  std::vector<QMXEntity*> m_annotations;
  QMXSurfPlane* m_annotationPlane = nullptr;
  QMXGraphSceneDisplayParameters* m_scene = nullptr;
  bool m_annotationView = false;
  bool m_defaultView = false;
  std::vector<QMXMiscMarkupLinkedItem*> m_linkedItems;
  int m_behaviour = -1;  // graphics behaviour bits; none without
};

inline QMXMkpView* MakeView(ViewRecipe recipe) {
  QMXMkpViewData data{};
  data.m_size = sizeof data;
  data.m_annotationCount = static_cast<uint32_t>(recipe.m_annotations.size());
  data.m_annotations = recipe.m_annotations.data();
  data.m_annotationPlane = recipe.m_annotationPlane;
  data.m_displayParameters = recipe.m_scene;
  data.m_isAnnotationView = recipe.m_annotationView ? 1 : 0;
  data.m_isDefaultView = recipe.m_defaultView ? 1 : 0;
  data.m_linkedItemCount = static_cast<uint32_t>(recipe.m_linkedItems.size());
  data.m_linkedItems = recipe.m_linkedItems.data();
  QMXMkpView* view = nullptr;
  if (QMXMkpViewCreate(&data, &view) != QMX_SUCCESS) return nullptr;
  QMXRootBaseData base{};
  base.m_size = sizeof base;
  base.m_name = const_cast<char*>(recipe.m_name);
  base.m_identifier = recipe.m_identifier;
  base.m_persistentIdentifier = recipe.m_persistentIdentifier;
  QMXRootBaseSet(static_cast<QMXEntity*>(view), &base);
  if (recipe.m_behaviour >= 0) SetBehaviour(view, static_cast<uint16_t>(recipe.m_behaviour));
  return view;
}

// The part's views for the annotated sample: a named view with a perspective camera, one
// clipping plane, a moved and a hidden linked item and an annotation of its own; an annotation
// view on a plane with its own annotation; an unnamed view; and the default view with an
// orthographic camera.
inline std::vector<QMXMkpView*> MakeSampleViews(void* moved, void* hidden, QMXEntity* viewNote, QMXEntity* planeNote) {
  // MakeLinkedItem takes the offset by address so that null can mean no move, which the hidden
  // item uses.
  const Point lift{0, 0, 20};
  std::vector<QMXMkpView*> views;
  // The clipping plane passes through x = 50 and spans y and z, so its normal, y cross z, is +x.
  // The moved item is raised by 20 and shown with behaviour 1; the hidden one gets behaviour 0.
  views.push_back(MakeView(
      {.m_name = "Front [A], B/C",
       .m_annotations = {viewNote},
       .m_scene = MakeScene(MakeCamera(false, {200, -300, 150}, {50, 25, 10}, {0, 0, 1}, 0.5, 0.4),
                            {MakePlane({50, 0, 0}, {0, 1, 0}, {0, 0, 1})}),
       .m_linkedItems = {MakeLinkedItem(moved, &lift, 1), MakeLinkedItem(hidden, nullptr, 0)},
       .m_behaviour = 1}));
  // The annotation plane is horizontal at z = 5. No scene is given, so the display parameters stay
  // null.
  views.push_back(MakeView({.m_name = "Notes 1",
                            .m_annotations = {planeNote},
                            .m_annotationPlane = MakePlane({0, 0, 5}, {1, 0, 0}, {0, 1, 0}),
                            .m_annotationView = true,
                            .m_behaviour = 1}));
  // The behaviour stays at -1, so this view gets no graphics; its scene exists but has neither
  // camera nor clipping planes.
  views.push_back(MakeView({.m_scene = MakeScene(nullptr, {})}));
  // The camera looks straight down from z = 200 to z = 0, so up is the y axis; z would be parallel
  // to the line of sight.
  views.push_back(MakeView({.m_name = "Top",
                            .m_scene = MakeScene(MakeCamera(true, {50, 25, 200}, {50, 25, 0}, {0, 1, 0}, 5.0, 3.0), {}),
                            .m_defaultView = true}));
  return views;
}

}  // namespace samples

