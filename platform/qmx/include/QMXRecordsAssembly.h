// Records of the assembly structure: product occurrences, part definitions, the root base
// (name and attributes) and graphics of any entity, entity references, and the data of a
// cascaded-attributes object. Included at the end of QMXRecords.h.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "QMXTypes.h"

// Type codes of the entities made here that QMXTypes.h does not list.
enum QMXTypeCodeAssembly {
  QMX_TYPE_MISC_ENTITY_REFERENCE = 10,
  QMX_TYPE_MISC_CASCADED_ATTRIBUTES = 11,
  QMX_TYPE_GRAPHICS = 700
};

// Product occurrence: children, own part, prototype, external data, location, the entity
// references that adjust what below it is shown, and its markups and views.
struct QMXAsmProductOccurrenceData {
  uint16_t m_size;                              // 0: 280
  uint8_t m_reserved0[2];                       // 2
  uint32_t m_childCount;                        // 4
  QMXAsmProductOccurrence** m_children;         // 8
  QMXAsmPartDefinition* m_part;                 // 16: may be null
  QMXAsmProductOccurrence* m_prototype;         // 24: may be null
  QMXAsmProductOccurrence* m_externalData;      // 32: may be null
  uint8_t m_flags;                              // 40: bit 0: not imported
  uint8_t m_reserved1[7];                       // 41
  QMXMiscCartesianTransformation* m_location;   // 48: may be null
  uint32_t m_entityReferenceCount;              // 56
  uint8_t m_reserved2[4];                       // 60
  QMXMiscEntityReference** m_entityReferences;  // 64
  uint32_t m_annotationCount;                   // 72
  uint8_t m_reserved3[4];                       // 76
  QMXEntity** m_annotations;                    // 80
  uint32_t m_viewCount;                         // 88
  uint8_t m_reserved4[4];                       // 92
  QMXMkpView** m_views;                         // 96
  uint8_t m_reserved5[44];                      // 104
  uint32_t m_configurationFlags;                // 148: QMXConfigurationFlag bits
  uint8_t m_reserved6[128];                     // 152
};
QMX_STATIC_ASSERT(sizeof(struct QMXAsmProductOccurrenceData) == 280, "occurrence record");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmProductOccurrenceData, m_childCount) == 4, "children");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmProductOccurrenceData, m_children) == 8, "children");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmProductOccurrenceData, m_part) == 16, "part");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmProductOccurrenceData, m_prototype) == 24, "prototype");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmProductOccurrenceData, m_externalData) == 32, "external");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmProductOccurrenceData, m_flags) == 40, "flags");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmProductOccurrenceData, m_location) == 48, "location");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmProductOccurrenceData, m_entityReferenceCount) == 56, "refs");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmProductOccurrenceData, m_entityReferences) == 64, "refs");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmProductOccurrenceData, m_annotationCount) == 72, "annots");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmProductOccurrenceData, m_annotations) == 80, "annots");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmProductOccurrenceData, m_viewCount) == 88, "views");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmProductOccurrenceData, m_views) == 96, "views");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmProductOccurrenceData, m_configurationFlags) == 148, "configuration flags");

// Configuration flags of an occurrence: the file's root of configurations, a sub-configuration,
// a configuration contained in its parent, a configuration among its parent's children.
enum QMXConfigurationFlag {
  QMX_CONFIGURATION_ROOT = 1,
  QMX_CONFIGURATION_SUB = 2,
  QMX_CONFIGURATION_CONTAINED = 4,
  QMX_CONFIGURATION_CHILD = 8
};

// Corner of a part's bounding box (nested record, size word 32).
typedef struct QMXAsmBoxPointData {
  uint16_t m_size;  // 32
  uint8_t m_reserved[6];
  double m_x;
  double m_y;
  double m_z;
} QMXAsmBoxPointData;
QMX_STATIC_ASSERT(sizeof(QMXAsmBoxPointData) == 32, "box point record");

// Bounding box of a part (nested record, size word 72).
typedef struct QMXAsmBoxData {
  uint16_t m_size;  // 72
  uint8_t m_reserved[6];
  QMXAsmBoxPointData m_min;  // 8 within the box
  QMXAsmBoxPointData m_max;  // 40 within the box
} QMXAsmBoxData;
QMX_STATIC_ASSERT(sizeof(QMXAsmBoxData) == 72, "box record");

// Part definition: representation items, markups, views and drawing models.
struct QMXAsmPartDefinitionData {
  uint16_t m_size;                        // 0: 152
  uint8_t m_reserved0[6];                 // 2
  QMXAsmBoxData m_box;                    // 8: 72 (corners at 16: 32 and 48: 32)
  uint32_t m_itemCount;                   // 80
  uint8_t m_reserved1[4];                 // 84
  QMXRiRepresentationItem** m_items;      // 88
  uint32_t m_annotationCount;             // 96
  uint8_t m_reserved2[4];                 // 100
  QMXEntity** m_annotations;              // 104
  uint32_t m_viewCount;                   // 112
  uint8_t m_reserved3[4];                 // 116
  QMXMkpView** m_views;                   // 120
  uint32_t m_drawingModelCount;           // 128
  uint8_t m_reserved4[4];                 // 132
  QMXDrawingModel** m_drawingModels;      // 136
  uint8_t m_reserved5[8];                 // 144
};
QMX_STATIC_ASSERT(sizeof(struct QMXAsmPartDefinitionData) == 152, "part record");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmPartDefinitionData, m_box) == 8, "box");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmPartDefinitionData, m_box.m_min) == 16, "box min");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmPartDefinitionData, m_box.m_max) == 48, "box max");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmPartDefinitionData, m_itemCount) == 80, "items");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmPartDefinitionData, m_items) == 88, "items");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmPartDefinitionData, m_annotationCount) == 96, "annots");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmPartDefinitionData, m_annotations) == 104, "annots");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmPartDefinitionData, m_viewCount) == 112, "views");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmPartDefinitionData, m_views) == 120, "views");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmPartDefinitionData, m_drawingModelCount) == 128, "drawings");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmPartDefinitionData, m_drawingModels) == 136, "drawings");

// Root base of any entity: its attributes and its name.
struct QMXRootBaseData {
  uint16_t m_size;                 // 0: 48
  uint8_t m_reserved0[2];          // 2
  uint32_t m_attributeCount;       // 4
  QMXMiscAttribute** m_attributes; // 8
  char* m_name;                    // 16: UTF-8, may be null
  uint32_t m_identifier;           // 24: first identifier, 0 for none
  uint8_t m_reserved1[12];         // 28
  uint32_t m_persistentIdentifier; // 40: second identifier, 0 for none
  uint8_t m_reserved2[4];          // 44
};
QMX_STATIC_ASSERT(sizeof(struct QMXRootBaseData) == 48, "root base record");
QMX_STATIC_ASSERT(offsetof(struct QMXRootBaseData, m_attributeCount) == 4, "attribute count");
QMX_STATIC_ASSERT(offsetof(struct QMXRootBaseData, m_attributes) == 8, "attributes");
QMX_STATIC_ASSERT(offsetof(struct QMXRootBaseData, m_name) == 16, "name");
QMX_STATIC_ASSERT(offsetof(struct QMXRootBaseData, m_identifier) == 24, "first identifier");
QMX_STATIC_ASSERT(offsetof(struct QMXRootBaseData, m_persistentIdentifier) == 40, "second identifier");

// The graphics of an entity that can carry them.
struct QMXRootBaseWithGraphicsData {
  uint16_t m_size;          // 0: 16
  uint8_t m_reserved[6];    // 2
  QMXGraphics* m_graphics;  // 8: may be null
};
QMX_STATIC_ASSERT(sizeof(struct QMXRootBaseWithGraphicsData) == 16, "graphics link record");
QMX_STATIC_ASSERT(offsetof(struct QMXRootBaseWithGraphicsData, m_graphics) == 8, "graphics");

// Layer, style and behaviour of an entity. Behaviour bit 0x0001: shown; 0x2000: removed.
struct QMXGraphicsData {
  uint16_t m_size;          // 0: 16
  uint8_t m_reserved0[2];   // 2
  uint32_t m_layerIndex;    // 4: 0xFFFF for none
  uint32_t m_styleIndex;    // 8: 0xFFFF for none
  uint16_t m_behaviour;     // 12
  uint8_t m_reserved1[2];   // 14
};
QMX_STATIC_ASSERT(sizeof(struct QMXGraphicsData) == 16, "graphics record");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphicsData, m_layerIndex) == 4, "layer");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphicsData, m_styleIndex) == 8, "style");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphicsData, m_behaviour) == 12, "behaviour");

// Reference from an occurrence to an entity below it; its own graphics say how that entity
// is shown there.
struct QMXMiscEntityReferenceData {
  uint16_t m_size;             // 0: 24
  uint8_t m_reserved0[6];      // 2
  QMXEntity* m_entity;         // 8: the referenced entity
  QMXRiCoordinateSystem* m_coordinateSystem;  // 16: may be null; moves the entity
};
QMX_STATIC_ASSERT(sizeof(struct QMXMiscEntityReferenceData) == 24, "entity reference record");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscEntityReferenceData, m_entity) == 8, "referenced");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscEntityReferenceData, m_coordinateSystem) == 16, "reference csys");

// What a cascaded-attributes object resolved for its entity: whether it is shown and the
// style that applies to it (its own, else its parent's).
struct QMXMiscCascadedAttributesData {
  uint16_t m_size;             // 0: 64
  uint8_t m_shown;             // 2
  uint8_t m_reserved0;         // 3
  uint32_t m_styleIndex;       // 4: the style's index, 0xFFFF for none
  QMXGraphStyleData m_style;   // 8: 48
  uint8_t m_reserved1[8];      // 56
};
QMX_STATIC_ASSERT(sizeof(struct QMXMiscCascadedAttributesData) == 64, "cascaded attributes record");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscCascadedAttributesData, m_shown) == 2, "shown");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscCascadedAttributesData, m_style) == 8, "style");
QMX_STATIC_ASSERT(sizeof(QMXGraphStyleData) == 48, "nested style record");

// 2D drawings as far as the assembly reaches them: a part's drawing models hold sheets, a
// sheet holds views, and a view places blocks on its sheet.

// Point or size on a sheet (nested record, size word 24).
typedef struct QMXDrawingPointData {
  uint16_t m_size;  // 24
  uint8_t m_reserved[6];
  double m_x;
  double m_y;
} QMXDrawingPointData;
QMX_STATIC_ASSERT(sizeof(QMXDrawingPointData) == 24, "drawing point record");

struct QMXDrawingModelData {
  uint16_t m_size;                 // 0: 24
  uint8_t m_reserved0[2];          // 2
  uint32_t m_sheetCount;           // 4
  QMXDrawingSheet** m_sheets;      // 8
  uint8_t m_reserved1[8];          // 16
};
QMX_STATIC_ASSERT(sizeof(struct QMXDrawingModelData) == 24, "drawing model record");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingModelData, m_sheetCount) == 4, "sheet count");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingModelData, m_sheets) == 8, "sheets");

struct QMXDrawingSheetData {
  uint16_t m_size;                        // 0: 120
  uint8_t m_reserved0[6];                 // 2
  QMXDrawingSheetFormat* m_format;        // 8
  QMXDrawingPointData m_sheetSize;        // 16: 24 (width at 24, height at 32)
  QMXDrawingPointData m_referencePoint;   // 40: 24 (x at 48, y at 56)
  double m_scale;                         // 64
  uint8_t m_hasFormat;                    // 72
  uint8_t m_reserved1;                    // 73
  uint16_t m_firstStyleIndex;             // 74
  uint16_t m_secondStyleIndex;            // 76
  uint8_t m_reserved2[2];                 // 78
  QMXEntity* m_firstBlock;                // 80
  uint32_t m_blockCount;                  // 88
  uint8_t m_reserved3[4];                 // 92
  QMXEntity** m_blocks;                   // 96
  uint32_t m_viewCount;                   // 104
  uint8_t m_reserved4[4];                 // 108
  QMXDrawingView** m_views;               // 112
};
QMX_STATIC_ASSERT(sizeof(struct QMXDrawingSheetData) == 120, "drawing sheet record");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingSheetData, m_format) == 8, "format");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingSheetData, m_sheetSize) == 16, "sheet size");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingSheetData, m_sheetSize.m_x) == 24, "width");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingSheetData, m_referencePoint) == 40, "reference");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingSheetData, m_referencePoint.m_y) == 56, "reference y");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingSheetData, m_scale) == 64, "scale");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingSheetData, m_hasFormat) == 72, "has format");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingSheetData, m_firstStyleIndex) == 74, "first style");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingSheetData, m_secondStyleIndex) == 76, "second style");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingSheetData, m_firstBlock) == 80, "first block");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingSheetData, m_blockCount) == 88, "block count");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingSheetData, m_blocks) == 96, "blocks");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingSheetData, m_viewCount) == 104, "view count");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingSheetData, m_views) == 112, "views");

struct QMXDrawingViewData {
  uint16_t m_size;                        // 0: 136
  uint8_t m_reserved0[6];                 // 2
  QMXDrawingClipFrame* m_clipFrame;       // 8
  QMXDrawingPointData m_origin;           // 16: 24 (x at 24, y at 32)
  QMXDrawingPointData m_offset;           // 40: 24 (x at 48, y at 56)
  double m_scale;                         // 64
  double m_angle;                         // 72
  uint8_t m_reserved1[16];                // 80
  QMXEntity* m_firstBlock;                // 96
  uint32_t m_blockCount;                  // 104
  uint8_t m_reserved2[4];                 // 108
  QMXEntity** m_blocks;                   // 112
  uint8_t m_reserved3[16];                // 120
};
QMX_STATIC_ASSERT(sizeof(struct QMXDrawingViewData) == 136, "drawing view record");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingViewData, m_clipFrame) == 8, "clip frame");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingViewData, m_origin) == 16, "origin");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingViewData, m_offset) == 40, "offset");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingViewData, m_scale) == 64, "scale");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingViewData, m_angle) == 72, "angle");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingViewData, m_firstBlock) == 96, "first block");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingViewData, m_blockCount) == 104, "block count");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingViewData, m_blocks) == 112, "blocks");

struct QMXDrawingSheetFormatData {
  uint16_t m_size;                        // 0: 40
  uint8_t m_reserved0[14];                // 2
  QMXDrawingPointData m_formatSize;       // 16: 24 (width at 24, height at 32)
};
QMX_STATIC_ASSERT(sizeof(struct QMXDrawingSheetFormatData) == 40, "sheet format record");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingSheetFormatData, m_formatSize.m_x) == 24, "format width");

struct QMXDrawingClipFrameData {
  uint16_t m_size;                        // 0: 80
  uint16_t m_styleIndex;                  // 2
  uint8_t m_drawFrame;                    // 4
  uint8_t m_active;                       // 5
  uint8_t m_reserved0[2];                 // 6
  int32_t m_outlineKind;                  // 8: 1 rectangle, 2 curve
  uint8_t m_reserved1[4];                 // 12
  uint16_t m_boxSize;                     // 16: 56
  uint8_t m_reserved2[6];                 // 18
  QMXDrawingPointData m_corner1;          // 24 (x at 32, y at 40)
  QMXDrawingPointData m_corner2;          // 48 (x at 56, y at 64)
  QMXEntity* m_outlineCurve;              // 72
};
QMX_STATIC_ASSERT(sizeof(struct QMXDrawingClipFrameData) == 80, "clip frame record");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingClipFrameData, m_outlineKind) == 8, "outline kind");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingClipFrameData, m_corner1.m_x) == 32, "corner 1");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingClipFrameData, m_corner2.m_y) == 64, "corner 2");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingClipFrameData, m_outlineCurve) == 72, "outline curve");

struct QMXDrawingBlockBasicData {
  uint16_t m_size;                        // 0: 48
  uint8_t m_reserved0[2];                 // 2
  uint32_t m_entityCount;                 // 4
  QMXEntity** m_entities;                 // 8
  uint32_t m_markupCount;                 // 16
  uint8_t m_reserved1[4];                 // 20
  QMXEntity** m_markups;                  // 24
  uint32_t m_blockCount;                  // 32
  uint8_t m_reserved2[4];                 // 36
  QMXEntity** m_blocks;                   // 40
};
QMX_STATIC_ASSERT(sizeof(struct QMXDrawingBlockBasicData) == 48, "basic block record");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingBlockBasicData, m_markups) == 24, "basic block markups");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingBlockBasicData, m_blocks) == 40, "basic block blocks");

struct QMXDrawingBlockOperatorData {
  uint16_t m_size;                        // 0: 64
  uint8_t m_reserved0[14];                // 2
  uint32_t m_entityCount;                 // 16
  uint8_t m_reserved1[4];                 // 20
  QMXEntity** m_entities;                 // 24
  uint32_t m_markupCount;                 // 32
  uint8_t m_reserved2[4];                 // 36
  QMXEntity** m_markups;                  // 40
  uint32_t m_blockCount;                  // 48
  uint8_t m_reserved3[4];                 // 52
  QMXEntity** m_blocks;                   // 56
};
QMX_STATIC_ASSERT(sizeof(struct QMXDrawingBlockOperatorData) == 64, "operator block record");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingBlockOperatorData, m_entities) == 24, "operator block entities");
QMX_STATIC_ASSERT(offsetof(struct QMXDrawingBlockOperatorData, m_blocks) == 56, "operator block blocks");
#include "QMXRecordsAttributes.h"
