// Data records of the library. Every record starts with a 16-bit size word that holds the
// record's size in bytes; nested records carry their own size word. The caller zeroes a record
// and sets its size words before a get or create call; the library refuses a wrong size word.
//
// Records whose fields nothing reads yet are sized blocks: the size word, then opaque bytes.
// They take their named fields when the code that reads them arrives; size and nested size-word
// places stay as they are.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "QMXTypes.h"

#ifdef __cplusplus
// Both branches give a check at compile time that costs nothing at run time, and the caller
// supplies the closing semicolon. The message must be a string literal, which is why
// QMX_SIZED_RECORD can join #name to its own text.
#define QMX_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
// _Static_assert is a C11 keyword, so C callers need no <assert.h> here.
#define QMX_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

// These names stand before the record headers included at the end, so records can point to one
// another in any order and C code can leave out the word struct. Until its struct body is seen a
// type is incomplete: a pointer to it compiles, but sizeof or a member held by value does not.
typedef struct QMXAsmModelFileData QMXAsmModelFileData;
typedef struct QMXAsmPartDefinitionData QMXAsmPartDefinitionData;
typedef struct QMXAsmProductOccurrenceData QMXAsmProductOccurrenceData;
typedef struct QMXCrvBlend02BoundaryData QMXCrvBlend02BoundaryData;
typedef struct QMXCrvCircleData QMXCrvCircleData;
typedef struct QMXCrvCompositeData QMXCrvCompositeData;
typedef struct QMXCrvEllipseData QMXCrvEllipseData;
typedef struct QMXCrvHelixData QMXCrvHelixData;
typedef struct QMXCrvHyperbolaData QMXCrvHyperbolaData;
typedef struct QMXCrvIntersectionData QMXCrvIntersectionData;
typedef struct QMXCrvLineData QMXCrvLineData;
typedef struct QMXCrvOffsetData QMXCrvOffsetData;
typedef struct QMXCrvOnSurfData QMXCrvOnSurfData;
typedef struct QMXCrvParabolaData QMXCrvParabolaData;
typedef struct QMXCrvPolyLineData QMXCrvPolyLineData;
typedef struct QMXCrvTransformData QMXCrvTransformData;
typedef struct QMXDrawingBlockBasicData QMXDrawingBlockBasicData;
typedef struct QMXDrawingBlockOperatorData QMXDrawingBlockOperatorData;
typedef struct QMXDrawingClipFrameData QMXDrawingClipFrameData;
typedef struct QMXDrawingCurveData QMXDrawingCurveData;
typedef struct QMXDrawingFilledAreaData QMXDrawingFilledAreaData;
typedef struct QMXDrawingModelData QMXDrawingModelData;
// Completed by QMX_SIZED_RECORD as 2 bytes of size word and 54 opaque bytes. As m_opaque begins at
// offset 2, the nested size words at offsets 8 and 32 are at m_opaque[6] and m_opaque[30], and
// each must be set to 24 besides the outer 56.
typedef struct QMXDrawingPictureData QMXDrawingPictureData;
typedef struct QMXDrawingSheetData QMXDrawingSheetData;
typedef struct QMXDrawingSheetFormatData QMXDrawingSheetFormatData;
typedef struct QMXDrawingVerticesData QMXDrawingVerticesData;
typedef struct QMXDrawingViewData QMXDrawingViewData;
typedef struct QMXFontData QMXFontData;
typedef struct QMXFontKeyData QMXFontKeyData;
typedef struct QMXGlobalData QMXGlobalData;
typedef struct QMXGraphCameraData QMXGraphCameraData;
typedef struct QMXGraphHatchingPatternData QMXGraphHatchingPatternData;
typedef struct QMXGraphLinePatternData QMXGraphLinePatternData;
typedef struct QMXGraphMaterialData QMXGraphMaterialData;
typedef struct QMXGraphPictureData QMXGraphPictureData;
typedef struct QMXGraphRgbColorData QMXGraphRgbColorData;
typedef struct QMXGraphSceneDisplayParametersData QMXGraphSceneDisplayParametersData;
typedef struct QMXGraphStyleData QMXGraphStyleData;
typedef struct QMXGraphTextureApplicationData QMXGraphTextureApplicationData;
typedef struct QMXGraphTextureDefinitionData QMXGraphTextureDefinitionData;
typedef struct QMXGraphTextureTransformationData QMXGraphTextureTransformationData;
typedef struct QMXGraphVPicturePatternData QMXGraphVPicturePatternData;
typedef struct QMXGraphicsData QMXGraphicsData;
typedef struct QMXMDPosition2DData QMXMDPosition2DData;
typedef struct QMXMarkupDefinitionData QMXMarkupDefinitionData;
typedef struct QMXMarkupRichTextData QMXMarkupRichTextData;
typedef struct QMXMiscAttributeData QMXMiscAttributeData;
typedef struct QMXMiscCartesianTransformationData QMXMiscCartesianTransformationData;
typedef struct QMXMiscCascadedAttributesData QMXMiscCascadedAttributesData;
typedef struct QMXMiscEntityReferenceData QMXMiscEntityReferenceData;
typedef struct QMXMiscGeneralTransformationData QMXMiscGeneralTransformationData;
typedef struct QMXMiscMarkupLinkedItemData QMXMiscMarkupLinkedItemData;
// The index array has meaning only together with m_topologyType and the body it counts in. The
// body pointer may be null, so test it before resolving an index.
typedef struct QMXMiscReferenceOnTopologyData QMXMiscReferenceOnTopologyData;
typedef struct QMXMkpAnnotationItemData QMXMkpAnnotationItemData;
typedef struct QMXMkpAnnotationReferenceData QMXMkpAnnotationReferenceData;
// Entries are plain QMXEntity pointers because a set holds items or further sets. A reader must
// find the type of each entry before choosing the record to fill, and descend again for a nested
// set.
typedef struct QMXMkpAnnotationSetData QMXMkpAnnotationSetData;
typedef struct QMXMkpLeaderData QMXMkpLeaderData;
// The subtype can be read only after the type: m_subType 1 is a distance when m_type is 2
// (dimension), but an identifier when m_type is 7 (datum).
typedef struct QMXMkpMarkupData QMXMkpMarkupData;
typedef struct QMXMkpRTFFieldData QMXMkpRTFFieldData;
typedef struct QMXMkpViewData QMXMkpViewData;
typedef struct QMXPhysicalPropertiesData QMXPhysicalPropertiesData;
typedef struct QMXRWParamsExportIgesData QMXRWParamsExportIgesData;
typedef struct QMXRWParamsExportParasolidData QMXRWParamsExportParasolidData;
typedef struct QMXRWParamsExportPrcData QMXRWParamsExportPrcData;
typedef struct QMXRWParamsExportStepData QMXRWParamsExportStepData;
typedef struct QMXRWParamsExportStlData QMXRWParamsExportStlData;
typedef struct QMXRWParamsLoadData QMXRWParamsLoadData;
typedef struct QMXRWParamsTessellationData QMXRWParamsTessellationData;
typedef struct QMXRiBrepModelData QMXRiBrepModelData;
typedef struct QMXRiCoordinateSystemData QMXRiCoordinateSystemData;
typedef struct QMXRiCurveData QMXRiCurveData;
typedef struct QMXRiPointSetData QMXRiPointSetData;
typedef struct QMXRiPolyBrepModelData QMXRiPolyBrepModelData;
typedef struct QMXRiPolyWireData QMXRiPolyWireData;
typedef struct QMXRiRepresentationItemData QMXRiRepresentationItemData;
typedef struct QMXRiSetData QMXRiSetData;
typedef struct QMXRootBaseData QMXRootBaseData;
typedef struct QMXRootBaseWithGraphicsData QMXRootBaseWithGraphicsData;
typedef struct QMXSurfPlaneData QMXSurfPlaneData;
typedef struct QMXTess3DData QMXTess3DData;
typedef struct QMXTess3DWireData QMXTess3DWireData;
typedef struct QMXTessBaseData QMXTessBaseData;
typedef struct QMXTessFaceData QMXTessFaceData;
typedef struct QMXTessMarkupData QMXTessMarkupData;
typedef struct QMXTopoBodyData QMXTopoBodyData;
typedef struct QMXTopoBrepDataData QMXTopoBrepDataData;
typedef struct QMXTopoCoEdgeData QMXTopoCoEdgeData;
typedef struct QMXTopoConnexData QMXTopoConnexData;
typedef struct QMXTopoContextData QMXTopoContextData;
typedef struct QMXTopoEdgeData QMXTopoEdgeData;
typedef struct QMXTopoFaceData QMXTopoFaceData;
typedef struct QMXTopoLoopData QMXTopoLoopData;
typedef struct QMXTopoMultipleVertexData QMXTopoMultipleVertexData;
typedef struct QMXTopoShellData QMXTopoShellData;
typedef struct QMXTopoSingleWireBodyData QMXTopoSingleWireBodyData;
typedef struct QMXTopoUniqueVertexData QMXTopoUniqueVertexData;
typedef struct QMXTopoWireEdgeData QMXTopoWireEdgeData;
// Unlike the names above, this one has no Data suffix.
typedef struct QMXAsmLayer QMXAsmLayer;

// A record of the given size whose fields are not laid out yet.
#define QMX_SIZED_RECORD(name, bytes)                                        \
  struct __attribute__((aligned(8))) name {                                  \
    uint16_t m_size;                                                         \
    uint8_t m_opaque[(bytes) - 2];                                           \
  };                                                                         \
  QMX_STATIC_ASSERT(sizeof(struct name) == (bytes), #name " has the wrong size")

// Model file: its unit and its top product occurrences.
struct QMXAsmModelFileData {
  // Set this to sizeof the struct after zeroing the record; zeroing afterwards would wipe it and
  // the call would be refused.
  uint16_t m_size;                              // 0: 48
  uint8_t m_reserved0[2];                       // 2
  int32_t m_modellerType;                       // 4
  // Test this before m_unit: when it is 0 the file has stated no unit to convert with.
  uint8_t m_hasUnit;                            // 8: the file states its unit
  // Fills 9 to 15 so that the double starts on an 8-byte boundary.
  uint8_t m_reserved1[7];                       // 9
  // Multiply a model length by this to get millimetres: with 25.4, a length of 2 is 50.8 mm.
  double m_unit;                                // 16: millimetres per model unit
  // Number of pointers in m_occurrences; valid indices run from 0 to one less than this, and at 0
  // the array must not be read.
  uint32_t m_occurrenceCount;                   // 24
  // Reading the low word alone gives the full count only while this word is 0 and the low word
  // comes first, as on little-endian machines: a count of 3 is 3 at 24 and 0 here.
  uint32_t m_reserved2;                         // 28: high word of a 64-bit count, 0
  // An array of pointers to entities, not of records; each occurrence needs its own get call with
  // its own record. The next offset, 40, relies on 8-byte pointers.
  QMXAsmProductOccurrence** m_occurrences;      // 32
  // Nothing is read from these bytes, but they bring the record from 40 to 48. Without them the
  // size word would be wrong.
  uint8_t m_reserved3[8];                       // 40
};
// A layout change stops the build here instead of making the library refuse the record at run
// time.
QMX_STATIC_ASSERT(sizeof(struct QMXAsmModelFileData) == 48, "model file record");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmModelFileData, m_modellerType) == 4, "modeller type");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmModelFileData, m_hasUnit) == 8, "has-unit flag");
// The size check alone would miss some mistakes: swapping m_unit and m_occurrences, both 8 bytes
// wide, still gives 48. The offset checks catch that.
QMX_STATIC_ASSERT(offsetof(struct QMXAsmModelFileData, m_unit) == 16, "unit");
// This proves only where the count starts, not its width; a 64-bit field would pass as well.
QMX_STATIC_ASSERT(offsetof(struct QMXAsmModelFileData, m_occurrenceCount) == 24, "count");
// 24 plus two 4-byte words gives 32.
QMX_STATIC_ASSERT(offsetof(struct QMXAsmModelFileData, m_occurrences) == 32, "occurrences");

// Sized records (nested size words, where a record has them, are noted by offset: size).
// The curves and the drawing entities that hold them are laid out in QMXRecordsCurves.h.
QMX_SIZED_RECORD(QMXDrawingPictureData, 56);            // 8: 24; 32: 24

#include "QMXRecordsGraphics.h"
#include "QMXRecordsAssembly.h"
#include "QMXRecordsGeometry.h"
#include "QMXRecordsCurves.h"
#include "QMXRecordsTopology.h"
#include "QMXRecordsLoad.h"
#include "QMXRecordsExport.h"
#include "QMXRecordsMarkup.h"
#include "QMXRecordsAnnotation.h"
#include "QMXRecordsView.h"
