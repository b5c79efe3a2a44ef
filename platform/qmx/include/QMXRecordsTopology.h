// Records of the exact (B-rep) topology of bodies and of the wire bodies of curves. Included at
// the end of QMXRecords.h; the edge record sits with the geometry records.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "QMXTypes.h"

// A B-rep model item: its body, which carries both the body record and the B-rep data record.
struct QMXRiBrepModelData {
  uint16_t m_size;  // 0: 16
  uint8_t m_reserved[6];
  QMXTopoBrepData* m_brepData;  // 8
};
QMX_STATIC_ASSERT(sizeof(struct QMXRiBrepModelData) == 16, "B-rep model record");
QMX_STATIC_ASSERT(offsetof(struct QMXRiBrepModelData, m_brepData) == 8, "B-rep data");

struct QMXTopoBodyData {
  uint16_t m_size;  // 0: 16
  uint8_t m_reserved[6];
  QMXTopoContext* m_context;  // 8: may be null
};
QMX_STATIC_ASSERT(sizeof(struct QMXTopoBodyData) == 16, "body record");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoBodyData, m_context) == 8, "body context");

struct QMXTopoContextData {
  uint16_t m_size;  // 0: 56
  uint8_t m_reserved0[38];
  uint8_t m_hasScale;  // 40
  uint8_t m_reserved1[7];
  double m_scale;      // 48: model units per topology unit
};
QMX_STATIC_ASSERT(sizeof(struct QMXTopoContextData) == 56, "topology context record");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoContextData, m_hasScale) == 40, "context has scale");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoContextData, m_scale) == 48, "context scale");

// The bounding box nested in the B-rep data: size word 72, two corner records of 32.
typedef struct QMXTopoBoundingBoxData {
  uint16_t m_size;  // 0: 72
  uint8_t m_reserved[6];
  QMXVector3dData m_min;  // 8
  QMXVector3dData m_max;  // 40
} QMXTopoBoundingBoxData;
QMX_STATIC_ASSERT(sizeof(QMXTopoBoundingBoxData) == 72, "bounding box record");

struct QMXTopoBrepDataData {
  uint16_t m_size;  // 0: 88
  uint8_t m_reserved[2];
  uint32_t m_connexCount;            // 4
  QMXTopoConnex** m_connexes;        // 8
  QMXTopoBoundingBoxData m_box;      // 16: 72 (corners at 24 and 56: 32)
};
QMX_STATIC_ASSERT(sizeof(struct QMXTopoBrepDataData) == 88, "B-rep data record");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoBrepDataData, m_connexCount) == 4, "connex count");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoBrepDataData, m_connexes) == 8, "connexes");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoBrepDataData, m_box) == 16, "box");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoBrepDataData, m_box.m_min) == 24, "box min");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoBrepDataData, m_box.m_max) == 56, "box max");

struct QMXTopoConnexData {
  uint16_t m_size;  // 0: 16
  uint8_t m_reserved[2];
  uint32_t m_shellCount;       // 4
  QMXTopoShell** m_shells;     // 8
};
QMX_STATIC_ASSERT(sizeof(struct QMXTopoConnexData) == 16, "connex record");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoConnexData, m_shellCount) == 4, "shell count");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoConnexData, m_shells) == 8, "shells");

struct QMXTopoShellData {
  uint16_t m_size;   // 0: 24
  uint8_t m_closed;  // 2
  uint8_t m_reserved0;
  uint32_t m_faceCount;      // 4
  QMXTopoFace** m_faces;     // 8
  uint8_t m_reserved1[8];    // 16
};
QMX_STATIC_ASSERT(sizeof(struct QMXTopoShellData) == 24, "shell record");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoShellData, m_closed) == 2, "shell closed");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoShellData, m_faceCount) == 4, "face count");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoShellData, m_faces) == 8, "faces");

// A parameter point of a face's domain: size word 24, then u and v.
typedef struct QMXVector2dData {
  uint16_t m_size;  // 0: 24
  uint8_t m_reserved[6];
  double m_u;       // 8
  double m_v;       // 16
} QMXVector2dData;
QMX_STATIC_ASSERT(sizeof(QMXVector2dData) == 24, "2D vector record");

// The parameter domain nested in a face: size word 56, two corners of 24.
typedef struct QMXTopoDomainData {
  uint16_t m_size;  // 0: 56
  uint8_t m_reserved[6];
  QMXVector2dData m_min;  // 8
  QMXVector2dData m_max;  // 32
} QMXTopoDomainData;
QMX_STATIC_ASSERT(sizeof(QMXTopoDomainData) == 56, "domain record");

struct QMXTopoFaceData {
  uint16_t m_size;  // 0: 112
  uint8_t m_reserved0[6];
  QMXEntity* m_surface;          // 8: may be null
  uint8_t m_reserved1[8];        // 16
  QMXTopoDomainData m_domain;    // 24: 56 (corners at 32 and 56: 24)
  uint32_t m_loopCount;          // 80
  uint8_t m_reserved2[4];
  QMXTopoLoop** m_loops;         // 88
  uint8_t m_reserved3[16];       // 96
};
QMX_STATIC_ASSERT(sizeof(struct QMXTopoFaceData) == 112, "face record");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoFaceData, m_domain) == 24, "face domain");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoFaceData, m_domain.m_min) == 32, "domain min");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoFaceData, m_domain.m_max) == 56, "domain max");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoFaceData, m_loopCount) == 80, "loop count");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoFaceData, m_loops) == 88, "loops");

struct QMXTopoLoopData {
  uint16_t m_size;  // 0: 16
  uint8_t m_reserved[2];
  uint32_t m_coEdgeCount;        // 4
  QMXTopoCoEdge** m_coEdges;     // 8
};
QMX_STATIC_ASSERT(sizeof(struct QMXTopoLoopData) == 16, "loop record");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoLoopData, m_coEdgeCount) == 4, "co-edge count");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoLoopData, m_coEdges) == 8, "co-edges");

struct QMXTopoCoEdgeData {
  uint16_t m_size;  // 0: 32
  uint8_t m_reserved0[6];
  QMXTopoEdge* m_edge;       // 8: may be null
  uint8_t m_reserved1[16];   // 16
};
QMX_STATIC_ASSERT(sizeof(struct QMXTopoCoEdgeData) == 32, "co-edge record");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoCoEdgeData, m_edge) == 8, "co-edge edge");

// A vertex that stands for several nearby points (a tolerant vertex).
struct QMXTopoMultipleVertexData {
  uint16_t m_size;  // 0: 16
  uint8_t m_reserved[2];
  uint32_t m_pointCount;       // 4
  QMXVector3dData* m_points;   // 8: each with its own size word 32
};
QMX_STATIC_ASSERT(sizeof(struct QMXTopoMultipleVertexData) == 16, "multiple vertex record");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoMultipleVertexData, m_pointCount) == 4, "point count");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoMultipleVertexData, m_points) == 8, "points");

struct QMXTopoUniqueVertexData {
  uint16_t m_size;  // 0: 48
  uint8_t m_reserved[14];
  QMXVector3dData m_point;  // 16: 32 (x, y, z at 24, 32, 40)
};
QMX_STATIC_ASSERT(sizeof(struct QMXTopoUniqueVertexData) == 48, "unique vertex record");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoUniqueVertexData, m_point.m_x) == 24, "vertex x");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoUniqueVertexData, m_point.m_z) == 40, "vertex z");

// An edge of a wire body: its curve and, when given, the part of the curve it uses.
struct QMXTopoWireEdgeData {
  uint16_t m_size;  // 0: 48
  uint8_t m_reserved0[6];
  QMXEntity* m_curve;        // 8
  uint8_t m_hasInterval;     // 16
  uint8_t m_reserved1[7];
  uint16_t m_intervalSize;   // 24: 24 (nested interval record)
  uint8_t m_reserved2[6];
  double m_intervalMin;      // 32
  double m_intervalMax;      // 40
};
QMX_STATIC_ASSERT(sizeof(struct QMXTopoWireEdgeData) == 48, "wire edge record");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoWireEdgeData, m_curve) == 8, "wire edge curve");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoWireEdgeData, m_hasInterval) == 16, "wire edge has interval");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoWireEdgeData, m_intervalSize) == 24, "wire edge interval");

struct QMXTopoSingleWireBodyData {
  uint16_t m_size;  // 0: 16
  uint8_t m_reserved[6];
  QMXTopoWireEdge* m_wireEdge;  // 8: may be null
};
QMX_STATIC_ASSERT(sizeof(struct QMXTopoSingleWireBodyData) == 16, "single-wire body record");
QMX_STATIC_ASSERT(offsetof(struct QMXTopoSingleWireBodyData, m_wireEdge) == 8, "wire body edge");
