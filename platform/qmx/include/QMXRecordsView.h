// Records of views: the view with its annotations and linked items, its scene display
// parameters with camera and clipping planes, and the plane surface. A linked item of a view
// (QMXRecordsAnnotation.h) is also an entity reference: QMXMiscEntityReferenceSet gives it the
// coordinate system that moves the linked entity.
// Included at the end of QMXRecords.h.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "QMXTypes.h"

// Lays out, byte for byte, the records through which a view, its display parameters, a camera and
// a plane surface are read. A view record leads by handle to display parameters, and these lead on
// to a camera and to clipping planes; the annotation plane and the clipping planes share one plane
// record. Points and domains are nested by value, each with a size word of its own besides the
// outer one. The type codes add to QMXTypeCodeValue without reusing its values.
enum QMXViewTypeCodeValue {
  QMX_TYPE_SURF_PLANE = 87,
  QMX_TYPE_MKP_VIEW = 509,
  QMX_TYPE_GRAPH_CAMERA = 705,
  QMX_TYPE_GRAPH_SCENE_DISPLAY_PARAMETERS = 706
};

// Each handle array goes with its own count: m_annotationCount with m_annotations,
// m_linkedItemCount with m_linkedItems. The two handles that may be null need a test before the
// plane or the display parameters are read.
struct QMXMkpViewData {
  uint16_t m_size;                              // 0: 64
  uint8_t m_reserved0[2];                       // 2
  uint32_t m_annotationCount;                   // 4
  // Untyped because the entries are of mixed kinds: the entity type tells item (504), set (505)
  // and reference (506) apart, and so which record to get.
  QMXEntity** m_annotations;                    // 8: annotation items, sets or references
  QMXSurfPlane* m_annotationPlane;              // 16: may be null
  QMXGraphSceneDisplayParameters* m_displayParameters;  // 24: may be null
  uint8_t m_isAnnotationView;                   // 32
  uint8_t m_isDefaultView;                      // 33
  // The two flags end at 34; these bytes bring the next 32-bit count to 36 and its array to 40.
  uint8_t m_reserved1[2];                       // 34
  uint32_t m_linkedItemCount;                   // 36
  QMXMiscMarkupLinkedItem** m_linkedItems;      // 40
  uint8_t m_reserved2[16];                      // 48
};
// The offsets beside the fields are only comments; these checks make the compiler refuse a field
// that has moved. They hold only with 8-byte pointers: with 4-byte ones m_annotationPlane would
// land at 12 instead of 16.
QMX_STATIC_ASSERT(sizeof(struct QMXMkpViewData) == 64, "view record");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpViewData, m_annotationCount) == 4, "annotation count");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpViewData, m_annotations) == 8, "annotations");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpViewData, m_annotationPlane) == 16, "annotation plane");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpViewData, m_displayParameters) == 24, "display parameters");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpViewData, m_isAnnotationView) == 32, "annotation view");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpViewData, m_isDefaultView) == 33, "default view");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpViewData, m_linkedItemCount) == 36, "linked item count");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpViewData, m_linkedItems) == 40, "linked items");

// Camera and clipping planes are entities of their own, reached by handle, whereas the rotation
// centre lies inside this record and so can't be null.
struct QMXGraphSceneDisplayParametersData {
  uint16_t m_size;                    // 0: 120
  uint8_t m_reserved0[6];             // 2
  QMXGraphCamera* m_camera;           // 8: may be null
  uint8_t m_reserved1[16];            // 16
  uint32_t m_clippingPlaneCount;      // 32
  uint8_t m_reserved2[4];             // 36
  QMXSurfPlane** m_clippingPlanes;    // 40
  uint8_t m_reserved3[8];             // 48
  // Takes bytes 56 to 87: size word at 56, then x at 64, y at 72 and z at 80.
  QMXVector3dData m_rotationCentre;   // 56: nested, size word 32
  uint8_t m_reserved4[32];            // 88
};
QMX_STATIC_ASSERT(sizeof(struct QMXGraphSceneDisplayParametersData) == 120, "scene display parameters");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphSceneDisplayParametersData, m_camera) == 8, "camera");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphSceneDisplayParametersData, m_clippingPlaneCount) == 32, "plane count");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphSceneDisplayParametersData, m_clippingPlanes) == 40, "planes");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphSceneDisplayParametersData, m_rotationCentre) == 56, "nested point");

// Three nested points of 32 bytes fill 8 to 103, so the two fields of view start at 104. Each
// point carries its own size word of 32 besides the outer 152, and a wrong nested size counts as
// QMX_WRONG_SIZE just as a wrong outer one does.
struct QMXGraphCameraData {
  uint16_t m_size;            // 0: 152
  uint8_t m_orthographic;     // 2
  uint8_t m_reserved0[5];     // 3
  QMXVector3dData m_location; // 8
  QMXVector3dData m_lookAt;   // 40
  QMXVector3dData m_up;       // 72
  double m_xFov;              // 104: horizontal field
  double m_yFov;              // 112: vertical field
  uint8_t m_reserved1[32];    // 120
};
QMX_STATIC_ASSERT(sizeof(struct QMXGraphCameraData) == 152, "camera record");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphCameraData, m_orthographic) == 2, "orthographic");
// Adds the offset of x within the nested point to pin the coordinate itself: 8 + 8 = 16 here, then
// 40 + 8 = 48 and 72 + 8 = 80. A change to QMXVector3dData that moves x fails here too.
QMX_STATIC_ASSERT(offsetof(struct QMXGraphCameraData, m_location) + offsetof(QMXVector3dData, m_x) == 16, "location");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphCameraData, m_lookAt) + offsetof(QMXVector3dData, m_x) == 48, "look-at");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphCameraData, m_up) + offsetof(QMXVector3dData, m_x) == 80, "up");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphCameraData, m_xFov) == 104, "horizontal field");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphCameraData, m_yFov) == 112, "vertical field");

// What every surface carries after its placement: the parameter domain and its mapping.
typedef struct QMXSurfParameterizationData {
  uint16_t m_size;              // 0: 104
  uint8_t m_reserved0[6];       // 2
  // Within a plane record this domain starts at 152 + 8 = 160, so its corners lie at 168 and 192.
  QMXTopoDomainData m_domain;   // 8: size word 56, corners of 24 at 16 and 40
  uint8_t m_reserved1[40];      // 64
} QMXSurfParameterizationData;
QMX_STATIC_ASSERT(sizeof(QMXSurfParameterizationData) == 104, "surface parameterisation");

// The frame takes bytes 8 to 151 and the parameterisation 152 to 255, which together with the
// first 8 bytes makes 256.
struct QMXSurfPlaneData {
  uint16_t m_size;                                    // 0: 256
  uint8_t m_reserved0[6];                             // 2
  QMXMiscCartesianTransformationData m_transformation;  // 8: the plane's frame
  QMXSurfParameterizationData m_parameterization;     // 152
};
QMX_STATIC_ASSERT(sizeof(struct QMXSurfPlaneData) == 256, "plane record");
QMX_STATIC_ASSERT(offsetof(struct QMXSurfPlaneData, m_transformation) == 8, "plane frame");
// Three offsets add up: the frame in the plane, the vector in the frame, x in the vector. That is
// 8 + 8 + 8 = 24 for the origin, 8 + 40 + 8 = 56 for the x axis and 8 + 72 + 8 = 88 for the y
// axis.
QMX_STATIC_ASSERT(offsetof(struct QMXSurfPlaneData, m_transformation) + offsetof(struct QMXMiscCartesianTransformationData, m_origin) + offsetof(QMXVector3dData, m_x) == 24, "plane origin");
QMX_STATIC_ASSERT(offsetof(struct QMXSurfPlaneData, m_transformation) + offsetof(struct QMXMiscCartesianTransformationData, m_xAxis) + offsetof(QMXVector3dData, m_x) == 56, "plane x");
QMX_STATIC_ASSERT(offsetof(struct QMXSurfPlaneData, m_transformation) + offsetof(struct QMXMiscCartesianTransformationData, m_yAxis) + offsetof(QMXVector3dData, m_x) == 88, "plane y");
QMX_STATIC_ASSERT(offsetof(struct QMXSurfPlaneData, m_parameterization) == 152, "parameterisation");
