// Annotations and markups: annotation items, sets and references, markups with their leaders
// and linked items, and references on topology.
#pragma once

#include "QMXRecords.h"

// Annotation item: one markup.
struct QMXMkpAnnotationItemData {
  uint16_t m_size;               // 0: 16
  uint8_t m_reserved0[6];        // 2
  QMXMkpMarkup* m_markup;        // 8
};
QMX_STATIC_ASSERT(sizeof(struct QMXMkpAnnotationItemData) == 16, "annotation item record");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpAnnotationItemData, m_markup) == 8, "item markup");

// Annotation set: annotation items and nested sets.
struct QMXMkpAnnotationSetData {
  uint16_t m_size;               // 0: 16
  uint8_t m_reserved0[2];        // 2
  uint32_t m_annotationCount;    // 4
  QMXEntity** m_annotations;     // 8: items or sets
};
QMX_STATIC_ASSERT(sizeof(struct QMXMkpAnnotationSetData) == 16, "annotation set record");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpAnnotationSetData, m_annotationCount) == 4, "set count");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpAnnotationSetData, m_annotations) == 8, "set annotations");

// Annotation reference: linked items that name what an annotation refers to.
struct QMXMkpAnnotationReferenceData {
  uint16_t m_size;               // 0: 16
  uint8_t m_reserved0[2];        // 2
  uint32_t m_linkedItemCount;    // 4
  QMXMiscMarkupLinkedItem** m_linkedItems;  // 8
};
QMX_STATIC_ASSERT(sizeof(struct QMXMkpAnnotationReferenceData) == 16, "annotation reference record");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpAnnotationReferenceData, m_linkedItemCount) == 4, "reference count");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpAnnotationReferenceData, m_linkedItems) == 8, "reference items");

// Markup types (the library's numbering) and the subtypes of dimensions and datums.
enum QMXMarkupType {
  QMX_MARKUP_UNKNOWN = 0,
  QMX_MARKUP_TEXT = 1,
  QMX_MARKUP_DIMENSION = 2,
  QMX_MARKUP_ARROW = 3,
  QMX_MARKUP_BALLOON = 4,
  QMX_MARKUP_CIRCLE_CENTER = 5,
  QMX_MARKUP_COORDINATE = 6,
  QMX_MARKUP_DATUM = 7,
  QMX_MARKUP_FASTENER = 8,
  QMX_MARKUP_GDT = 9,
  QMX_MARKUP_LOCATOR = 10,
  QMX_MARKUP_MEASUREMENT_POINT = 11,
  QMX_MARKUP_ROUGHNESS = 12,
  QMX_MARKUP_WELDING = 13,
  QMX_MARKUP_TABLE = 14,
  QMX_MARKUP_OTHER = 15
};
enum QMXMarkupDimensionSubType {
  QMX_DIMENSION_DISTANCE = 1,
  QMX_DIMENSION_CHAMFER = 4,
  QMX_DIMENSION_SLOPE = 5,
  QMX_DIMENSION_ORDINATE = 6,
  QMX_DIMENSION_RADIUS = 7,
  QMX_DIMENSION_DIAMETER = 11,
  QMX_DIMENSION_LENGTH = 16,
  QMX_DIMENSION_LENGTH_CURVILINEAR = 17,
  QMX_DIMENSION_ANGLE = 19
};
enum QMXMarkupDatumSubType { QMX_DATUM_IDENT = 1, QMX_DATUM_TARGET = 2 };

// Markup: its kind, leaders, linked items and drawing.
struct QMXMkpMarkupData {
  uint16_t m_size;               // 0: 48
  uint8_t m_reserved0[2];        // 2
  int32_t m_type;                // 4: QMXMarkupType
  int32_t m_subType;             // 8
  uint32_t m_leaderCount;        // 12
  QMXMkpLeader** m_leaders;      // 16
  uint32_t m_linkedItemCount;    // 24
  uint32_t m_reserved1;          // 28
  QMXMiscMarkupLinkedItem** m_linkedItems;  // 32
  QMXTessMarkup* m_tessellation; // 40: null for none
};
QMX_STATIC_ASSERT(sizeof(struct QMXMkpMarkupData) == 48, "markup record");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpMarkupData, m_type) == 4, "markup type");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpMarkupData, m_subType) == 8, "markup subtype");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpMarkupData, m_leaderCount) == 12, "leader count");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpMarkupData, m_leaders) == 16, "leaders");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpMarkupData, m_linkedItemCount) == 24, "linked item count");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpMarkupData, m_linkedItems) == 32, "linked items");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpMarkupData, m_tessellation) == 40, "markup tessellation");

// Leader of a markup: its own markup tessellation.
struct QMXMkpLeaderData {
  uint16_t m_size;               // 0: 24
  uint8_t m_reserved0[6];        // 2
  QMXMiscMarkupLinkedItem* m_linkedItem;  // 8: what the leader points at, null for nothing
  QMXTessMarkup* m_tessellation; // 16: null for none
};
QMX_STATIC_ASSERT(sizeof(struct QMXMkpLeaderData) == 24, "leader record");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpLeaderData, m_tessellation) == 16, "leader tessellation");

// Linked item: an entity a markup refers to.
struct QMXMiscMarkupLinkedItemData {
  uint16_t m_size;               // 0: 24
  uint8_t m_reserved0[14];       // 2
  QMXEntity* m_reference;        // 16
};
QMX_STATIC_ASSERT(sizeof(struct QMXMiscMarkupLinkedItemData) == 24, "linked item record");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscMarkupLinkedItemData, m_reference) == 16, "linked entity");

// Reference on topology: faces of a body by their index in the body's face order.
struct QMXMiscReferenceOnTopologyData {
  uint16_t m_size;               // 0: 32
  uint8_t m_reserved0[2];        // 2
  int32_t m_topologyType;        // 4: the kind of topology named, 0 for faces
  QMXEntity* m_brepData;         // 8: the body's topology, may be null
  uint32_t m_indexCount;         // 16
  uint32_t m_reserved1;          // 20
  uint32_t* m_indices;           // 24
};
QMX_STATIC_ASSERT(sizeof(struct QMXMiscReferenceOnTopologyData) == 32, "reference on topology record");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscReferenceOnTopologyData, m_indexCount) == 16, "index count");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscReferenceOnTopologyData, m_indices) == 24, "face indices");
