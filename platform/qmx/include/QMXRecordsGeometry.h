// Records of representation items, their coordinate systems and transformations, and their
// tessellations. Included at the end of QMXRecords.h.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "QMXTypes.h"

// A point or vector as a nested record: size word 32, then x, y, z.
typedef struct QMXVector3dData {
  uint16_t m_size;  // 0: 32
  uint8_t m_reserved[6];
  double m_x;       // 8
  double m_y;       // 16
  double m_z;       // 24
} QMXVector3dData;
QMX_STATIC_ASSERT(sizeof(QMXVector3dData) == 32, "vector record");
QMX_STATIC_ASSERT(offsetof(QMXVector3dData, m_x) == 8, "vector x");
QMX_STATIC_ASSERT(offsetof(QMXVector3dData, m_z) == 24, "vector z");

// What every representation item carries: its tessellation and its coordinate system.
struct QMXRiRepresentationItemData {
  uint16_t m_size;                            // 0: 24
  uint8_t m_reserved[6];
  QMXTessBase* m_tessellation;                // 8: may be null
  QMXRiCoordinateSystem* m_coordinateSystem;  // 16: may be null
};
QMX_STATIC_ASSERT(sizeof(struct QMXRiRepresentationItemData) == 24, "item record");
QMX_STATIC_ASSERT(offsetof(struct QMXRiRepresentationItemData, m_tessellation) == 8, "item tessellation");
QMX_STATIC_ASSERT(offsetof(struct QMXRiRepresentationItemData, m_coordinateSystem) == 16, "item csys");

struct QMXRiCoordinateSystemData {
  uint16_t m_size;  // 0: 16
  uint8_t m_reserved[6];
  QMXEntity* m_transformation;  // 8: general or cartesian transformation
};
QMX_STATIC_ASSERT(sizeof(struct QMXRiCoordinateSystemData) == 16, "csys record");
QMX_STATIC_ASSERT(offsetof(struct QMXRiCoordinateSystemData, m_transformation) == 8, "csys transformation");

struct QMXRiPointSetData {
  uint16_t m_size;  // 0: 16
  uint8_t m_reserved[2];
  uint32_t m_pointCount;     // 4
  QMXVector3dData* m_points; // 8: each with its own size word 32
};
QMX_STATIC_ASSERT(sizeof(struct QMXRiPointSetData) == 16, "point set record");
QMX_STATIC_ASSERT(offsetof(struct QMXRiPointSetData, m_pointCount) == 4, "point count");
QMX_STATIC_ASSERT(offsetof(struct QMXRiPointSetData, m_points) == 8, "points");

struct QMXRiSetData {
  uint16_t m_size;  // 0: 16
  uint8_t m_reserved[2];
  uint32_t m_itemCount;              // 4
  QMXRiRepresentationItem** m_items; // 8
};
QMX_STATIC_ASSERT(sizeof(struct QMXRiSetData) == 16, "set record");
QMX_STATIC_ASSERT(offsetof(struct QMXRiSetData, m_itemCount) == 4, "set count");
QMX_STATIC_ASSERT(offsetof(struct QMXRiSetData, m_items) == 8, "set items");

struct QMXRiCurveData {
  uint16_t m_size;  // 0: 16
  uint8_t m_reserved[6];
  QMXTopoSingleWireBody* m_body;  // 8: may be null
};
QMX_STATIC_ASSERT(sizeof(struct QMXRiCurveData) == 16, "curve item record");
QMX_STATIC_ASSERT(offsetof(struct QMXRiCurveData, m_body) == 8, "curve body");

struct QMXRiPolyBrepModelData {
  uint16_t m_size;    // 0: 4
  uint8_t m_isClosed; // 2
  uint8_t m_reserved;
};
QMX_STATIC_ASSERT(sizeof(struct QMXRiPolyBrepModelData) == 4, "poly B-rep record");

struct QMXRiPolyWireData {
  uint16_t m_size;  // 0: 2
};
QMX_STATIC_ASSERT(sizeof(struct QMXRiPolyWireData) == 2, "poly wire record");

// Coordinates of a tessellation: three doubles per point.
struct QMXTessBaseData {
  uint16_t m_size;  // 0: 16
  uint8_t m_reserved[2];
  uint32_t m_coordinateCount;  // 4: doubles
  double* m_coordinates;       // 8
};
QMX_STATIC_ASSERT(sizeof(struct QMXTessBaseData) == 16, "tessellation base record");
QMX_STATIC_ASSERT(offsetof(struct QMXTessBaseData, m_coordinateCount) == 4, "coordinate count");
QMX_STATIC_ASSERT(offsetof(struct QMXTessBaseData, m_coordinates) == 8, "coordinates");

// Variant flags of a tessellated face: which index layouts its triangulated stream holds.
enum QMXTessFaceVariant {
  QMX_FACE_TRIANGLE = 0x0002,
  QMX_FACE_FAN = 0x0004,
  QMX_FACE_STRIPE = 0x0008,
  QMX_FACE_TRIANGLE_ONE_NORMAL = 0x0020,
  QMX_FACE_FAN_ONE_NORMAL = 0x0040,
  QMX_FACE_STRIPE_ONE_NORMAL = 0x0080,
  QMX_FACE_TRIANGLE_TEXTURE = 0x0200,
  QMX_FACE_FAN_TEXTURE = 0x0400,
  QMX_FACE_STRIPE_TEXTURE = 0x0800,
  QMX_FACE_TRIANGLE_ONE_NORMAL_TEXTURE = 0x2000,
  QMX_FACE_FAN_ONE_NORMAL_TEXTURE = 0x4000,
  QMX_FACE_STRIPE_ONE_NORMAL_TEXTURE = 0x8000
};
// In the sizes of the one-normal fan and strip variants: one normal for the whole fan or strip.
#define QMX_FACE_SHARED_NORMAL 0x40000000u
// Above the point count of a wire size word.
#define QMX_WIRE_FLAG_A 0x4000u
#define QMX_WIRE_FLAG_B 0x8000u

// One face of a 3D tessellation (an element of the face array, not an entity of its own).
struct QMXTessFaceData {
  uint16_t m_size;  // 0: 80
  uint8_t m_reserved0[14];
  uint32_t m_wireStart;        // 16: first position in the wire index array
  uint32_t m_wireCount;        // 20
  uint32_t* m_wireSizes;       // 24: point count per wire, flags above
  uint16_t m_variants;         // 32: QMXTessFaceVariant bits
  uint8_t m_reserved1[2];
  uint32_t m_triangulatedStart;  // 36: first position in the triangulated index array
  uint32_t m_sizeCount;          // 40: entries of m_sizes
  uint8_t m_reserved2[4];
  uint32_t* m_sizes;             // 48: triangle, fan and strip counts
  uint8_t m_colorsHaveAlpha;     // 56: 4 bytes per colour, else 3
  uint8_t m_reserved3[3];
  uint32_t m_colorByteCount;     // 60
  uint8_t* m_colors;             // 64
  uint8_t m_reserved4[4];
  uint32_t m_texturesPerVertex;  // 76
};
QMX_STATIC_ASSERT(sizeof(struct QMXTessFaceData) == 80, "tessellated face record");
QMX_STATIC_ASSERT(offsetof(struct QMXTessFaceData, m_wireStart) == 16, "face wire start");
QMX_STATIC_ASSERT(offsetof(struct QMXTessFaceData, m_wireCount) == 20, "face wire count");
QMX_STATIC_ASSERT(offsetof(struct QMXTessFaceData, m_wireSizes) == 24, "face wire sizes");
QMX_STATIC_ASSERT(offsetof(struct QMXTessFaceData, m_variants) == 32, "face variants");
QMX_STATIC_ASSERT(offsetof(struct QMXTessFaceData, m_triangulatedStart) == 36, "face start");
QMX_STATIC_ASSERT(offsetof(struct QMXTessFaceData, m_sizeCount) == 40, "face size count");
QMX_STATIC_ASSERT(offsetof(struct QMXTessFaceData, m_sizes) == 48, "face sizes");
QMX_STATIC_ASSERT(offsetof(struct QMXTessFaceData, m_colorsHaveAlpha) == 56, "face alpha");
QMX_STATIC_ASSERT(offsetof(struct QMXTessFaceData, m_colorByteCount) == 60, "face colour count");
QMX_STATIC_ASSERT(offsetof(struct QMXTessFaceData, m_colors) == 64, "face colours");
QMX_STATIC_ASSERT(offsetof(struct QMXTessFaceData, m_texturesPerVertex) == 76, "face texture width");

// A 3D tessellation; its points are in its tessellation base record.
struct QMXTess3DData {
  uint16_t m_size;  // 0: 104
  uint8_t m_reserved0[6];
  uint32_t m_normalCount;          // 8: doubles
  uint8_t m_reserved1[4];
  double* m_normals;               // 16
  uint32_t m_wireIndexCount;       // 24
  uint8_t m_reserved2[4];
  uint32_t* m_wireIndexes;         // 32: coordinate positions
  uint32_t m_triangulatedCount;    // 40
  uint8_t m_reserved3[4];
  uint32_t* m_triangulatedIndexes; // 48
  uint32_t m_faceCount;            // 56
  uint8_t m_reserved4[4];
  QMXTessFaceData* m_faces;        // 64
  uint32_t m_textureCount;         // 72: doubles
  uint8_t m_reserved5[4];
  double* m_textures;              // 80
  uint8_t m_reserved6[16];
};
QMX_STATIC_ASSERT(sizeof(struct QMXTess3DData) == 104, "3D tessellation record");
QMX_STATIC_ASSERT(offsetof(struct QMXTess3DData, m_normalCount) == 8, "normal count");
QMX_STATIC_ASSERT(offsetof(struct QMXTess3DData, m_normals) == 16, "normals");
QMX_STATIC_ASSERT(offsetof(struct QMXTess3DData, m_wireIndexes) == 32, "wire indexes");
QMX_STATIC_ASSERT(offsetof(struct QMXTess3DData, m_triangulatedCount) == 40, "index count");
QMX_STATIC_ASSERT(offsetof(struct QMXTess3DData, m_triangulatedIndexes) == 48, "indexes");
QMX_STATIC_ASSERT(offsetof(struct QMXTess3DData, m_faceCount) == 56, "face count");
QMX_STATIC_ASSERT(offsetof(struct QMXTess3DData, m_faces) == 64, "faces");
QMX_STATIC_ASSERT(offsetof(struct QMXTess3DData, m_textureCount) == 72, "texture count");
QMX_STATIC_ASSERT(offsetof(struct QMXTess3DData, m_textures) == 80, "textures");

// Wire header bits of a wire tessellation's index array.
#define QMX_WIRE_CLOSED 0x10000000u
#define QMX_WIRE_CONTINUES 0x20000000u

struct QMXTess3DWireData {
  uint16_t m_size;  // 0: 32
  uint8_t m_reserved0[2];
  uint32_t m_indexCount;  // 4
  uint32_t* m_indexes;    // 8: per wire a header word, then coordinate positions
  uint8_t m_reserved1[16];
};
QMX_STATIC_ASSERT(sizeof(struct QMXTess3DWireData) == 32, "wire tessellation record");
QMX_STATIC_ASSERT(offsetof(struct QMXTess3DWireData, m_indexCount) == 4, "wire index count");
QMX_STATIC_ASSERT(offsetof(struct QMXTess3DWireData, m_indexes) == 8, "wire index array");

// 16 doubles in the kit's 4x4 order (row vectors, translation in 12 to 14).
struct QMXMiscGeneralTransformationData {
  uint16_t m_size;  // 0: 136
  uint8_t m_reserved[6];
  double m_matrix[16];  // 8
};
QMX_STATIC_ASSERT(sizeof(struct QMXMiscGeneralTransformationData) == 136, "general transformation");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscGeneralTransformationData, m_matrix) == 8, "matrix");

// Behaviour bit of a cartesian transformation: the third axis is second x first.
#define QMX_TRANSFORMATION_MIRROR 0x04u

struct QMXMiscCartesianTransformationData {
  uint16_t m_size;  // 0: 144
  uint8_t m_reserved0[6];
  QMXVector3dData m_origin;  // 8
  QMXVector3dData m_xAxis;   // 40
  QMXVector3dData m_yAxis;   // 72
  QMXVector3dData m_scale;   // 104
  uint8_t m_behaviour;       // 136
  uint8_t m_reserved1[7];
};
QMX_STATIC_ASSERT(sizeof(struct QMXMiscCartesianTransformationData) == 144, "cartesian transformation");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscCartesianTransformationData, m_origin) == 8, "origin");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscCartesianTransformationData, m_xAxis) == 40, "first axis");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscCartesianTransformationData, m_yAxis) == 72, "second axis");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscCartesianTransformationData, m_scale) == 104, "scale");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscCartesianTransformationData, m_behaviour) == 136, "behaviour");

// The tessellation parameters of QMXRiRepresentationItemComputeTessellation are the load
// parameters' tessellation sub-record (QMXRecordsLoad.h).

// An edge of the exact topology: its two vertices.
struct QMXTopoEdgeData {
  uint16_t m_size;  // 0: 72
  uint8_t m_reserved0[6];
  QMXEntity* m_startVertex;  // 8
  QMXEntity* m_endVertex;    // 16
  uint8_t m_reserved1[16];
  uint16_t m_intervalSize;   // 40: 24 (nested interval record)
  uint8_t m_interval[22];
  uint8_t m_reserved2[8];
};
QMX_STATIC_ASSERT(sizeof(struct QMXTopoEdgeData) == 72, "edge record");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoEdgeData, m_startVertex) == 8, "start vertex");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoEdgeData, m_endVertex) == 16, "end vertex");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoEdgeData, m_intervalSize) == 40, "edge interval");
