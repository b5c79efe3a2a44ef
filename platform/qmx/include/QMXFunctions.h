// Declarations of every library function. Functions with a settled signature are declared
// with their types; the rest take (...) until their records are laid out and they are typed.
#pragma once

#include "QMXTypes.h"
#include "QMXRecords.h"
#include "QMXFunctionNames.h"

#ifdef __cplusplus
extern "C" {
#endif

// The library is loaded at run time and its functions are looked up by name, so the linker does
// not compare these parameter lists with the library. A changed parameter here still compiles, and
// a caller whose function pointer type follows the declaration then passes the wrong arguments.
// Keep the order and width of the parameters in step with the library itself.
QMX_API QMXStatus QMXAsmModelFileLoadFromFile(const char* path, const QMXRWParamsLoadData* params, QMXAsmModelFile** modelFile);
// Unlike the other exporters, this one takes an out pointer after the path, through which a write
// helper can be handed back to the caller. The source model is const, as it is for the STEP, IGES,
// STL and Parasolid exporters.
QMX_API QMXStatus QMXAsmModelFileExportToPrcFile(const QMXAsmModelFile* modelFile, const QMXRWParamsExportPrcData* params, const char* path, QMXRWParamsPrcWriteHelper** helper);
QMX_API QMXStatus QMXAsmModelFileExportToStepFile(const QMXAsmModelFile* modelFile, const QMXRWParamsExportStepData* params, const char* path);
QMX_API QMXStatus QMXAsmModelFileExportToIgesFile(const QMXAsmModelFile* modelFile, const QMXRWParamsExportIgesData* params, const char* path);
QMX_API QMXStatus QMXAsmModelFileExportToStlFile(const QMXAsmModelFile* modelFile, const QMXRWParamsExportStlData* params, const char* path);
QMX_API QMXStatus QMXDllInitialize(int32_t major, int32_t minor);
QMX_API QMXStatus QMXDllGetVersion(int32_t* major, int32_t* minor);
// The cancel flag is passed by address and as const: the library can read it but not set it
// through this pointer. The int32_t therefore has to outlive the work that may consult it, so a
// local variable of a function that returns early will not do.
QMX_API QMXStatus QMXDllSetCallbacksProgress(QMXCallbackProgressStart start, QMXCallbackProgressSize size, QMXCallbackProgressIncrement increment, QMXCallbackProgressEnd end, QMXCallbackProgressTitle title, const int32_t* cancel);
// The Get calls share one shape: a const entity goes in and a plain record is filled. The record
// starts with a 16-bit m_size that states its own length, 24 for a drawing model, so a buffer of
// another record type cannot stand in for it. The sheets come as a count at 4 and an array at 8;
// use the count as the bound, as the array has no stated end mark.
QMX_API QMXStatus QMXDrawingModelGet(const QMXDrawingModel* entity, QMXDrawingModelData* data);
QMX_API QMXStatus QMXDrawingModelCreate(const QMXDrawingModelData* data, QMXDrawingModel** entity);
QMX_API QMXStatus QMXDrawingSheetFormatGet(const QMXDrawingSheetFormat* entity, QMXDrawingSheetFormatData* data);
QMX_API QMXStatus QMXDrawingSheetFormatCreate(const QMXDrawingSheetFormatData* data, QMXDrawingSheetFormat** entity);
// A sheet holds one block in m_firstBlock and more in m_blocks, so a walk over the array alone
// misses the first. Nested points have an 8-byte head of their own: m_sheetSize starts at 16,
// which puts the width at 16 + 8 = 24 and the height at 32.
QMX_API QMXStatus QMXDrawingSheetGet(const QMXDrawingSheet* entity, QMXDrawingSheetData* data);
QMX_API QMXStatus QMXDrawingSheetCreate(const QMXDrawingSheetData* data, QMXDrawingSheet** entity);
// m_outlineKind decides which outline fields count: 1 means the rectangle of the two corners, 2
// means m_outlineCurve. The inner m_boxSize of 56 covers its own 8-byte head and two points of 24
// bytes each.
QMX_API QMXStatus QMXDrawingClipFrameGet(const QMXDrawingClipFrame* entity, QMXDrawingClipFrameData* data);
QMX_API QMXStatus QMXDrawingClipFrameCreate(const QMXDrawingClipFrameData* data, QMXDrawingClipFrame** entity);
QMX_API QMXStatus QMXDrawingViewGet(const QMXDrawingView* entity, QMXDrawingViewData* data);
QMX_API QMXStatus QMXDrawingViewCreate(const QMXDrawingViewData* data, QMXDrawingView** entity);
QMX_API QMXStatus QMXDrawingBlockBasicGet(const QMXDrawingBlockBasic* entity, QMXDrawingBlockBasicData* data);
QMX_API QMXStatus QMXDrawingBlockBasicCreate(const QMXDrawingBlockBasicData* data, QMXDrawingBlockBasic** entity);
// An operator block has the same three lists as a basic block, but each lies 16 bytes further on:
// entities at 24 instead of 8, markups at 40 instead of 24, blocks at 56 instead of 40. Reading
// one kind through the other's record would take a wrong field for a pointer, so settle the kind
// with QMXEntityGetType first.
QMX_API QMXStatus QMXDrawingBlockOperatorGet(const QMXDrawingBlockOperator* entity, QMXDrawingBlockOperatorData* data);
QMX_API QMXStatus QMXDrawingBlockOperatorCreate(const QMXDrawingBlockOperatorData* data, QMXDrawingBlockOperator** entity);
QMX_API QMXStatus QMXDrawingCurveGet(const QMXDrawingCurve* entity, QMXDrawingCurveData* data);
QMX_API QMXStatus QMXDrawingCurveCreate(const QMXDrawingCurveData* data, QMXDrawingCurve** entity);
QMX_API QMXStatus QMXDrawingFilledAreaGet(const QMXDrawingFilledArea* entity, QMXDrawingFilledAreaData* data);
QMX_API QMXStatus QMXDrawingFilledAreaCreate(const QMXDrawingFilledAreaData* data, QMXDrawingFilledArea** entity);
QMX_API QMXStatus QMXDrawingPictureGet(const QMXDrawingPicture* entity, QMXDrawingPictureData* data);
QMX_API QMXStatus QMXDrawingPictureCreate(const QMXDrawingPictureData* data, QMXDrawingPicture** entity);
QMX_API QMXStatus QMXDrawingVerticesGet(const QMXDrawingVertices* entity, QMXDrawingVerticesData* data);
QMX_API QMXStatus QMXDrawingVerticesCreate(const QMXDrawingVerticesData* data, QMXDrawingVertices** entity);
// Each curve kind has its own record and its own pair of calls. Code that holds a curve as a plain
// QMXEntity has to ask QMXEntityGetType before it picks the Get.
QMX_API QMXStatus QMXCrvLineGet(const QMXCrvLine* entity, QMXCrvLineData* data);
QMX_API QMXStatus QMXCrvLineCreate(const QMXCrvLineData* data, QMXCrvLine** entity);
QMX_API QMXStatus QMXCrvCircleGet(const QMXCrvCircle* entity, QMXCrvCircleData* data);
QMX_API QMXStatus QMXCrvCircleCreate(const QMXCrvCircleData* data, QMXCrvCircle** entity);
QMX_API QMXStatus QMXCrvEllipseGet(const QMXCrvEllipse* entity, QMXCrvEllipseData* data);
QMX_API QMXStatus QMXCrvEllipseCreate(const QMXCrvEllipseData* data, QMXCrvEllipse** entity);
QMX_API QMXStatus QMXCrvParabolaGet(const QMXCrvParabola* entity, QMXCrvParabolaData* data);
QMX_API QMXStatus QMXCrvParabolaCreate(const QMXCrvParabolaData* data, QMXCrvParabola** entity);
QMX_API QMXStatus QMXCrvHyperbolaGet(const QMXCrvHyperbola* entity, QMXCrvHyperbolaData* data);
QMX_API QMXStatus QMXCrvHyperbolaCreate(const QMXCrvHyperbolaData* data, QMXCrvHyperbola** entity);
QMX_API QMXStatus QMXCrvPolyLineGet(const QMXCrvPolyLine* entity, QMXCrvPolyLineData* data);
QMX_API QMXStatus QMXCrvPolyLineCreate(const QMXCrvPolyLineData* data, QMXCrvPolyLine** entity);
QMX_API QMXStatus QMXCrvCompositeGet(const QMXCrvComposite* entity, QMXCrvCompositeData* data);
QMX_API QMXStatus QMXCrvCompositeCreate(const QMXCrvCompositeData* data, QMXCrvComposite** entity);
QMX_API QMXStatus QMXCrvTransformGet(const QMXCrvTransform* entity, QMXCrvTransformData* data);
QMX_API QMXStatus QMXCrvTransformCreate(const QMXCrvTransformData* data, QMXCrvTransform** entity);
QMX_API QMXStatus QMXCrvOnSurfGet(const QMXCrvOnSurf* entity, QMXCrvOnSurfData* data);
QMX_API QMXStatus QMXCrvOnSurfCreate(const QMXCrvOnSurfData* data, QMXCrvOnSurf** entity);
QMX_API QMXStatus QMXCrvOffsetGet(const QMXCrvOffset* entity, QMXCrvOffsetData* data);
QMX_API QMXStatus QMXCrvOffsetCreate(const QMXCrvOffsetData* data, QMXCrvOffset** entity);
QMX_API QMXStatus QMXCrvHelixGet(const QMXCrvHelix* entity, QMXCrvHelixData* data);
QMX_API QMXStatus QMXCrvHelixCreate(const QMXCrvHelixData* data, QMXCrvHelix** entity);
QMX_API QMXStatus QMXCrvIntersectionGet(const QMXCrvIntersection* entity, QMXCrvIntersectionData* data);
QMX_API QMXStatus QMXCrvIntersectionCreate(const QMXCrvIntersectionData* data, QMXCrvIntersection** entity);
QMX_API QMXStatus QMXCrvBlend02BoundaryGet(const QMXCrvBlend02Boundary* entity, QMXCrvBlend02BoundaryData* data);
QMX_API QMXStatus QMXCrvBlend02BoundaryCreate(const QMXCrvBlend02BoundaryData* data, QMXCrvBlend02Boundary** entity);
QMX_API QMXStatus QMXSurfPlaneGet(const QMXSurfPlane* entity, QMXSurfPlaneData* data);
QMX_API QMXStatus QMXSurfPlaneCreate(const QMXSurfPlaneData* data, QMXSurfPlane** entity);
// Hands out the global object that QMXGlobalGet reads. The indexed tables below are reached
// without it: their calls take an index or a record and no QMXGlobal.
QMX_API QMXStatus QMXGlobalGetPointer(QMXGlobal** global);
QMX_API QMXStatus QMXGlobalGet(const QMXGlobal* entity, QMXGlobalData* data);
// Answers with a bool, not a status, so a bad index cannot be told from a plain "no" by the
// result.
QMX_API bool QMXGlobalIsMaterialTexture(uint32_t materialIndex);
// A layer or style index of 0xFFFF means none and must not be looked up in a table. Behaviour is a
// set of bits: 0x0001 is shown and 0x2000 is removed, so 0x2001 carries both, and a test of the
// shown bit alone would still accept a removed entity.
QMX_API QMXStatus QMXGraphicsGet(const QMXGraphics* entity, QMXGraphicsData* data);
QMX_API QMXStatus QMXGraphicsCreate(const QMXGraphicsData* data, QMXGraphics** entity);
QMX_API QMXStatus QMXGlobalGetGraphStyleData(uint32_t index, QMXGraphStyleData* data);
// The new index comes back as 32 bits, but drawing sheets and clip frames store style indices in
// 16. An index has to stay below 0xFFFF to be usable there: 70000 would be cut to 70000 - 65536 =
// 4464 and name another style.
QMX_API QMXStatus QMXGlobalInsertGraphStyle(const QMXGraphStyleData* data, uint32_t* index);
QMX_API QMXStatus QMXGlobalGetGraphRgbColorData(uint32_t index, QMXGraphRgbColorData* data);
QMX_API QMXStatus QMXGlobalInsertGraphRgbColor(const QMXGraphRgbColorData* data, uint32_t* index);
QMX_API QMXStatus QMXGlobalGetGraphLinePatternData(uint32_t index, QMXGraphLinePatternData* data);
QMX_API QMXStatus QMXGlobalInsertGraphLinePattern(const QMXGraphLinePatternData* data, uint32_t* index);
QMX_API QMXStatus QMXGlobalGetGraphMaterialData(uint32_t index, QMXGraphMaterialData* data);
QMX_API QMXStatus QMXGlobalInsertGraphMaterial(const QMXGraphMaterialData* data, uint32_t* index);
QMX_API QMXStatus QMXGlobalGetGraphPictureData(uint32_t index, QMXGraphPictureData* data);
QMX_API QMXStatus QMXGlobalInsertGraphPicture(const QMXGraphPictureData* data, uint32_t* index);
QMX_API QMXStatus QMXGlobalGetGraphHatchingPatternData(uint32_t index, QMXGraphHatchingPatternData* data);
QMX_API QMXStatus QMXGlobalInsertGraphHatchingPattern(const QMXGraphHatchingPatternData* data, uint32_t* index);
QMX_API QMXStatus QMXGlobalGetGraphVPicturePatternData(uint32_t index, QMXGraphVPicturePatternData* data);
QMX_API QMXStatus QMXGlobalInsertGraphVPicturePattern(const QMXGraphVPicturePatternData* data, uint32_t* index);
QMX_API QMXStatus QMXGraphCameraGet(const QMXGraphCamera* entity, QMXGraphCameraData* data);
QMX_API QMXStatus QMXGraphCameraCreate(const QMXGraphCameraData* data, QMXGraphCamera** entity);
QMX_API QMXStatus QMXGraphSceneDisplayParametersGet(const QMXGraphSceneDisplayParameters* entity, QMXGraphSceneDisplayParametersData* data);
QMX_API QMXStatus QMXGraphSceneDisplayParametersCreate(const QMXGraphSceneDisplayParametersData* data, QMXGraphSceneDisplayParameters** entity);
// Starts without a record, unlike most Create calls. The order of use is Create, then a Push for
// the entity, then Get for the resolved result, and last QMXMiscCascadedAttributesDelete.
QMX_API QMXStatus QMXMiscCascadedAttributesCreate(QMXMiscCascadedAttributes** attributes);
QMX_API QMXStatus QMXMiscCascadedAttributesDelete(QMXMiscCascadedAttributes* attributes);
QMX_API QMXStatus QMXMiscCascadedAttributesGet(const QMXMiscCascadedAttributes* entity, QMXMiscCascadedAttributesData* data);
// Resolves the entity against its parent: the entity's own style applies, else the parent's. While
// walking a tree, keep the parent's object alive until its children have been pushed, since each
// child's call reads it. The parent is const, so one object can serve several children.
QMX_API QMXStatus QMXMiscCascadedAttributesPush(QMXMiscCascadedAttributes* attributes, const QMXEntity* entity, const QMXMiscCascadedAttributes* parent);
// The variant for a single face of a tessellation. It takes the item, the tessellation, the face
// record and the face's index together, because a face here is a record inside the tessellation
// and not an entity that the plain Push could take.
QMX_API QMXStatus QMXMiscCascadedAttributesPushTessFace(QMXMiscCascadedAttributes* attributes, const QMXRiRepresentationItem* item, const QMXTessBase* tessellation, const QMXTessFaceData* face, uint32_t faceIndex, const QMXMiscCascadedAttributes* parent);
// The type goes along with the index because the result is an untyped QMXEntity: the number alone
// does not say which kind of object is meant.
QMX_API QMXStatus QMXMiscPointerFromIndexGet(uint32_t index, QMXTypeCode type, QMXEntity** entity);
// Both pointers in the leader record may be null: m_linkedItem when the leader points at nothing,
// m_tessellation when it has no drawing. Check each before passing it on.
QMX_API QMXStatus QMXMkpLeaderGet(const QMXMkpLeader* entity, QMXMkpLeaderData* data);
QMX_API QMXStatus QMXMkpLeaderCreate(const QMXMkpLeaderData* data, QMXMkpLeader** entity);
// The array may hold annotation items and further sets, mixed. The count covers direct members:
// two items and one nested set make 3, whatever the nested set contains. Readers need
// QMXEntityGetType for each member and recursion for the sets.
QMX_API QMXStatus QMXMkpAnnotationSetCreate(const QMXMkpAnnotationSetData* data, QMXMkpAnnotationSet** entity);
QMX_API QMXStatus QMXMkpAnnotationReferenceCreate(const QMXMkpAnnotationReferenceData* data, QMXMkpAnnotationReference** entity);
QMX_API QMXStatus QMXMiscMarkupLinkedItemCreate(const QMXMiscMarkupLinkedItemData* data, QMXMiscMarkupLinkedItem** entity);
// The record names topology by index into the body's face order, not by pointer. If faces are
// added, removed or reordered, the same numbers stand for other faces. Topology type 0 means
// faces, and m_brepData may be null.
QMX_API QMXStatus QMXMiscReferenceOnTopologyCreate(const QMXMiscReferenceOnTopologyData* data, QMXMiscReferenceOnTopology** entity);
QMX_API QMXStatus QMXMkpAnnotationItemGet(const QMXMkpAnnotationItem* entity, QMXMkpAnnotationItemData* data);
QMX_API QMXStatus QMXMkpAnnotationItemCreate(const QMXMkpAnnotationItemData* data, QMXMkpAnnotationItem** entity);
QMX_API QMXStatus QMXMkpAnnotationSetGet(const QMXMkpAnnotationSet* entity, QMXMkpAnnotationSetData* data);
QMX_API QMXStatus QMXMkpAnnotationReferenceGet(const QMXMkpAnnotationReference* entity, QMXMkpAnnotationReferenceData* data);
QMX_API QMXStatus QMXMkpViewGet(const QMXMkpView* entity, QMXMkpViewData* data);
QMX_API QMXStatus QMXMkpViewCreate(const QMXMkpViewData* data, QMXMkpView** entity);
QMX_API QMXStatus QMXMiscMarkupLinkedItemGet(const QMXMiscMarkupLinkedItem* entity, QMXMiscMarkupLinkedItemData* data);
// m_subType has meaning only together with m_type. Subtype 1 is a distance when the type is 2
// (dimension), but an identifier when the type is 7 (datum), so switch on the type first. The
// drawing in m_tessellation may be null.
QMX_API QMXStatus QMXMkpMarkupGet(const QMXMkpMarkup* entity, QMXMkpMarkupData* data);
// The record points at finished leaders, linked items and a markup tessellation, so those are
// created first. The markup then goes into an annotation item, and the item into a set if one is
// wanted.
QMX_API QMXStatus QMXMkpMarkupCreate(const QMXMkpMarkupData* data, QMXMkpMarkup** entity);
QMX_API QMXStatus QMXMkpRTFFieldCreate(const char* richText, QMXMkpRTFField** iterator);
QMX_API QMXStatus QMXMkpRTFFieldGet(const QMXMkpRTFField* entity, QMXMkpRTFFieldData* data);
QMX_API QMXStatus QMXMkpRTFFieldDelete(QMXMkpRTFField* iterator);
// Goes from a key to the font's data; QMXGlobalFontKeyCreate goes the other way and yields the key
// that the text box call takes.
QMX_API QMXStatus QMXGlobalFontKeyGet(const QMXFontKeyData* key, QMXFontData* font);
// The box of a UTF-8 text in the font of the key, in the font's size units.
QMX_API QMXStatus QMXGlobalFontTextBoxGet(const QMXFontKeyData* key, const char* text, double* width, double* height);
QMX_API QMXStatus QMXGlobalFontKeyCreate(const QMXFontData* font, QMXFontKeyData* key);
QMX_API QMXStatus QMXMarkupDefinitionGet(const QMXMarkupDefinition* entity, QMXMarkupDefinitionData* data);
QMX_API QMXStatus QMXMDPosition2DGet(const QMXMDPosition2D* entity, QMXMDPosition2DData* data);
QMX_API QMXStatus QMXMarkupRichTextGet(const QMXMarkupRichText* entity, QMXMarkupRichTextData* data);
QMX_API QMXStatus QMXMarkupRichTextCreate(const QMXMarkupRichTextData* data, QMXMarkupRichText** entity);
QMX_API QMXStatus QMXMiscGeneralTransformationGet(const QMXMiscGeneralTransformation* entity, QMXMiscGeneralTransformationData* data);
QMX_API QMXStatus QMXMiscGeneralTransformationCreate(const QMXMiscGeneralTransformationData* data, QMXMiscGeneralTransformation** entity);
// An occurrence's m_location has this Cartesian type, not the general one above, and may be null,
// so check it before the call.
QMX_API QMXStatus QMXMiscCartesianTransformationGet(const QMXMiscCartesianTransformation* entity, QMXMiscCartesianTransformationData* data);
QMX_API QMXStatus QMXMiscCartesianTransformationCreate(const QMXMiscCartesianTransformationData* data, QMXMiscCartesianTransformation** entity);
QMX_API QMXStatus QMXMiscEntityReferenceGet(const QMXMiscEntityReference* entity, QMXMiscEntityReferenceData* data);
QMX_API QMXStatus QMXMiscEntityReferenceCreate(const QMXMiscEntityReferenceData* data, QMXMiscEntityReference** entity);
QMX_API QMXStatus QMXMiscReferenceOnTopologyGet(const QMXMiscReferenceOnTopology* entity, QMXMiscReferenceOnTopologyData* data);
QMX_API QMXStatus QMXAsmModelFileExportToParasolidFile(const QMXAsmModelFile* modelFile, const QMXRWParamsExportParasolidData* params, const char* path);
QMX_API QMXStatus QMXRiRepresentationItemGet(const QMXRiRepresentationItem* entity, QMXRiRepresentationItemData* data);
QMX_API QMXStatus QMXRiRepresentationItemSet(QMXRiRepresentationItem* item, const QMXRiRepresentationItemData* data);
// The item is not const, unlike in the Get calls: the tessellation is computed for the item itself
// and no separate result is handed back.
QMX_API QMXStatus QMXRiRepresentationItemComputeTessellation(QMXRiRepresentationItem* item, const QMXRWParamsTessellationData* params);
QMX_API QMXStatus QMXRiSetGet(const QMXRiSet* entity, QMXRiSetData* data);
QMX_API QMXStatus QMXRiSetCreate(const QMXRiSetData* data, QMXRiSet** entity);
QMX_API QMXStatus QMXRiPointSetGet(const QMXRiPointSet* entity, QMXRiPointSetData* data);
QMX_API QMXStatus QMXRiPointSetCreate(const QMXRiPointSetData* data, QMXRiPointSet** entity);
QMX_API QMXStatus QMXRiCoordinateSystemGet(const QMXRiCoordinateSystem* entity, QMXRiCoordinateSystemData* data);
QMX_API QMXStatus QMXRiCoordinateSystemCreate(const QMXRiCoordinateSystemData* data, QMXRiCoordinateSystem** entity);
QMX_API QMXStatus QMXRiCurveGet(const QMXRiCurve* entity, QMXRiCurveData* data);
QMX_API QMXStatus QMXRiCurveCreate(const QMXRiCurveData* data, QMXRiCurve** entity);
QMX_API QMXStatus QMXRiBrepModelGet(const QMXRiBrepModel* entity, QMXRiBrepModelData* data);
QMX_API QMXStatus QMXRiPolyBrepModelCreate(const QMXRiPolyBrepModelData* data, QMXRiPolyBrepModel** entity);
QMX_API QMXStatus QMXRiPolyWireCreate(const QMXRiPolyWireData* data, QMXRiPolyWire** entity);
// The step that comes before most typed reads. Many lists in the records, such as annotations and
// drawing blocks, hold plain QMXEntity pointers, and the code returned here says which Get and
// which record fit.
QMX_API QMXStatus QMXEntityGetType(const QMXEntity* entity, QMXTypeCode* type);
QMX_API QMXStatus QMXRootBaseGet(const QMXEntity* entity, QMXRootBaseData* data);
// Takes the whole root base at once: name, attributes and both identifiers. To change just the
// name, read the record with QMXRootBaseGet first and decide on the other fields too. The name is
// UTF-8 or null, and 0 stands for no identifier.
QMX_API QMXStatus QMXRootBaseSet(QMXEntity* entity, const QMXRootBaseData* data);
// First step from an entity to its look. m_graphics may be null; otherwise QMXGraphicsGet gives
// the style index, and QMXGlobalGetGraphStyleData the style behind it.
QMX_API QMXStatus QMXRootBaseWithGraphicsGet(const QMXEntity* entity, QMXRootBaseWithGraphicsData* data);
QMX_API QMXStatus QMXRootBaseWithGraphicsSet(QMXEntity* entity, const QMXRootBaseWithGraphicsData* data);
QMX_API QMXStatus QMXMiscAttributeGet(const QMXMiscAttribute* entity, QMXMiscAttributeData* data);
QMX_API QMXStatus QMXMiscAttributeCreate(const QMXMiscAttributeData* data, QMXMiscAttribute** entity);
QMX_API QMXStatus QMXAsmModelFileGet(const QMXAsmModelFile* entity, QMXAsmModelFileData* data);
QMX_API QMXStatus QMXAsmModelFileCreate(const QMXAsmModelFileData* data, QMXAsmModelFile** entity);
QMX_API QMXStatus QMXAsmModelFileDelete(QMXAsmModelFile* modelFile);
// The part, prototype, external data and location may each be null, so a walk down the assembly
// checks them one by one. m_configurationFlags holds bits, not one value: 10 is 2 + 8, a
// sub-configuration that is also among its parent's children. Comparing with == would miss it.
QMX_API QMXStatus QMXAsmProductOccurrenceGet(const QMXAsmProductOccurrence* entity, QMXAsmProductOccurrenceData* data);
QMX_API QMXStatus QMXAsmProductOccurrenceCreate(const QMXAsmProductOccurrenceData* data, QMXAsmProductOccurrence** entity);
QMX_API QMXStatus QMXAsmProductOccurrenceGetLayerList(const QMXAsmProductOccurrence* occurrence, uint32_t* count, QMXAsmLayer** layers);
// The bounding box is a nested record with nested corners, each with an 8-byte head that carries
// its own size word. The box starts at 8, its lower corner at 8 + 8 = 16 and its upper corner at
// 16 + 32 = 48. A record filled by hand has three inner sizes besides the outer 152: 72, 32 and
// 32.
QMX_API QMXStatus QMXAsmPartDefinitionGet(const QMXAsmPartDefinition* entity, QMXAsmPartDefinitionData* data);
QMX_API QMXStatus QMXAsmPartDefinitionCreate(const QMXAsmPartDefinitionData* data, QMXAsmPartDefinition** entity);
QMX_API QMXStatus QMXTessBaseGet(const QMXTessBase* entity, QMXTessBaseData* data);
QMX_API QMXStatus QMXTessBaseSet(QMXTessBase* tessellation, const QMXTessBaseData* data);
QMX_API QMXStatus QMXTess3DGet(const QMXTess3D* entity, QMXTess3DData* data);
QMX_API QMXStatus QMXTess3DCreate(const QMXTess3DData* data, QMXTess3D** entity);
QMX_API QMXStatus QMXTess3DWireGet(const QMXTess3DWire* entity, QMXTess3DWireData* data);
QMX_API QMXStatus QMXTess3DWireCreate(const QMXTess3DWireData* data, QMXTess3DWire** entity);
QMX_API QMXStatus QMXTessMarkupGet(const QMXTessMarkup* entity, QMXTessMarkupData* data);
QMX_API QMXStatus QMXTessMarkupCreate(const QMXTessMarkupData* data, QMXTessMarkup** entity);
QMX_API QMXStatus QMXGraphTextureTransformationGet(const QMXGraphTextureTransformation* entity, QMXGraphTextureTransformationData* data);
QMX_API QMXStatus QMXGraphTextureTransformationCreate(const QMXGraphTextureTransformationData* data, QMXGraphTextureTransformation** entity);
QMX_API QMXStatus QMXGlobalGetGraphTextureDefinitionData(uint32_t index, QMXGraphTextureDefinitionData* data);
QMX_API QMXStatus QMXGlobalInsertGraphTextureDefinition(const QMXGraphTextureDefinitionData* data, uint32_t* index);
QMX_API QMXStatus QMXGlobalGetGraphTextureApplicationData(uint32_t index, QMXGraphTextureApplicationData* data);
QMX_API QMXStatus QMXGlobalInsertGraphTextureApplication(const QMXGraphTextureApplicationData* data, uint32_t* index);
// Takes a general entity. Model files, cascaded attributes and rich text fields have Delete calls
// of their own above, to be used for those objects.
QMX_API QMXStatus QMXEntityDelete(QMXEntity* entity);
// The transformation is wanted as a record, not as an entity. A caller that holds an occurrence's
// location reads it with QMXMiscCartesianTransformationGet and passes the result. The model file
// variant below takes no transformation.
QMX_API QMXStatus QMXComputePhysicalProperties(const QMXRiBrepModel* item, const QMXMiscCartesianTransformationData* transformation, QMXPhysicalPropertiesData* properties);
QMX_API QMXStatus QMXComputeModelFilePhysicalProperties(const QMXAsmModelFile* modelFile, QMXPhysicalPropertiesData* properties);
QMX_API QMXStatus QMXTopoBodyGet(const QMXTopoBody* entity, QMXTopoBodyData* data);
QMX_API QMXStatus QMXTopoContextGet(const QMXTopoContext* entity, QMXTopoContextData* data);
QMX_API QMXStatus QMXTopoSingleWireBodyCreate(const QMXTopoSingleWireBodyData* data, QMXTopoSingleWireBody** entity);
QMX_API QMXStatus QMXTopoBrepDataGet(const QMXTopoBrepData* entity, QMXTopoBrepDataData* data);
QMX_API QMXStatus QMXTopoConnexGet(const QMXTopoConnex* entity, QMXTopoConnexData* data);
QMX_API QMXStatus QMXTopoShellGet(const QMXTopoShell* entity, QMXTopoShellData* data);
QMX_API QMXStatus QMXTopoFaceGet(const QMXTopoFace* entity, QMXTopoFaceData* data);
QMX_API QMXStatus QMXTopoLoopGet(const QMXTopoLoop* entity, QMXTopoLoopData* data);
QMX_API QMXStatus QMXTopoCoEdgeGet(const QMXTopoCoEdge* entity, QMXTopoCoEdgeData* data);
QMX_API QMXStatus QMXTopoEdgeGet(const QMXTopoEdge* entity, QMXTopoEdgeData* data);
QMX_API QMXStatus QMXTopoWireEdgeCreate(const QMXTopoWireEdgeData* data, QMXTopoWireEdge** entity);
QMX_API QMXStatus QMXTopoUniqueVertexGet(const QMXTopoUniqueVertex* entity, QMXTopoUniqueVertexData* data);
QMX_API QMXStatus QMXTopoMultipleVertexGet(const QMXTopoMultipleVertex* entity, QMXTopoMultipleVertexData* data);
QMX_API QMXStatus QMXRiBrepModelCreate(const QMXRiBrepModelData* data, QMXRiBrepModel** entity);
// The one typed call that changes an existing topology object. The other topology objects are
// described in full when they are created, so build them from the bottom up: vertices before
// edges, edges before loops, faces before shells.
QMX_API QMXStatus QMXTopoBodySet(QMXTopoBody* entity, const QMXTopoBodyData* data);
QMX_API QMXStatus QMXTopoContextCreate(const QMXTopoContextData* data, QMXTopoContext** entity);
QMX_API QMXStatus QMXTopoSingleWireBodyGet(const QMXTopoSingleWireBody* entity, QMXTopoSingleWireBodyData* data);
QMX_API QMXStatus QMXTopoBrepDataCreate(const QMXTopoBrepDataData* data, QMXTopoBrepData** entity);
QMX_API QMXStatus QMXTopoConnexCreate(const QMXTopoConnexData* data, QMXTopoConnex** entity);
QMX_API QMXStatus QMXTopoShellCreate(const QMXTopoShellData* data, QMXTopoShell** entity);
QMX_API QMXStatus QMXTopoFaceCreate(const QMXTopoFaceData* data, QMXTopoFace** entity);
QMX_API QMXStatus QMXTopoLoopCreate(const QMXTopoLoopData* data, QMXTopoLoop** entity);
QMX_API QMXStatus QMXTopoCoEdgeCreate(const QMXTopoCoEdgeData* data, QMXTopoCoEdge** entity);
QMX_API QMXStatus QMXTopoEdgeCreate(const QMXTopoEdgeData* data, QMXTopoEdge** entity);
QMX_API QMXStatus QMXTopoWireEdgeGet(const QMXTopoWireEdge* entity, QMXTopoWireEdgeData* data);
QMX_API QMXStatus QMXTopoUniqueVertexCreate(const QMXTopoUniqueVertexData* data, QMXTopoUniqueVertex** entity);
QMX_API QMXStatus QMXTopoMultipleVertexCreate(const QMXTopoMultipleVertexData* data, QMXTopoMultipleVertex** entity);
QMX_API QMXStatus QMXMiscEntityReferenceSet(QMXMiscEntityReference* entity, const QMXMiscEntityReferenceData* data);
// A text that says what a status means (a failed write: why), never null; the library owns it.
// Asked right after a failed call, the detail of that failure where the library kept one (a
// refused file: why, and where in it).
QMX_API const char* QMXMiscGetErrorMsg(QMXStatus status);

// With (...) the compiler checks neither the number nor the types of the arguments. Small integers
// are widened to int and float to double, and a bare 0 meant as a null pointer travels as an int,
// so pass a typed null pointer and integers of the exact width the library expects.
#define QMX_DECLARE_UNTYPED(name) QMX_API QMXStatus name(...);
// Expands to one declaration per listed name; the semicolon is already in the macro. When a
// function gets a typed declaration above, take its name off the untyped list, because two
// declarations of one C-linkage name with different parameters do not compile.
QMX_FOR_EACH_UNTYPED_FUNCTION(QMX_DECLARE_UNTYPED)
#undef QMX_DECLARE_UNTYPED

#ifdef __cplusplus
}
#endif
