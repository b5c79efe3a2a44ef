// Declarations of every library function. Functions with a settled signature are declared
// with their types; the rest take (...) until their records are laid out and they are typed.
#pragma once

#include "QMXTypes.h"
#include "QMXRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

QMX_API QMXStatus QMXAsmModelFileLoadFromFile(const char* path, const QMXRWParamsLoadData* params, QMXAsmModelFile** modelFile);
QMX_API QMXStatus QMXAsmModelFileExportToPrcFile(const QMXAsmModelFile* modelFile, const QMXRWParamsExportPrcData* params, const char* path, QMXRWParamsPrcWriteHelper** helper);
QMX_API QMXStatus QMXAsmModelFileExportToStepFile(const QMXAsmModelFile* modelFile, const QMXRWParamsExportStepData* params, const char* path);
QMX_API QMXStatus QMXAsmModelFileExportToIgesFile(const QMXAsmModelFile* modelFile, const QMXRWParamsExportIgesData* params, const char* path);
QMX_API QMXStatus QMXAsmModelFileExportToStlFile(const QMXAsmModelFile* modelFile, const QMXRWParamsExportStlData* params, const char* path);
QMX_API QMXStatus QMXDllInitialize(int32_t major, int32_t minor);
QMX_API QMXStatus QMXDllGetVersion(int32_t* major, int32_t* minor);
QMX_API QMXStatus QMXDllSetCallbacksProgress(QMXCallbackProgressStart start, QMXCallbackProgressSize size, QMXCallbackProgressIncrement increment, QMXCallbackProgressEnd end, QMXCallbackProgressTitle title, const int32_t* cancel);
QMX_API QMXStatus QMXDrawingModelGet(const QMXDrawingModel* entity, QMXDrawingModelData* data);
QMX_API QMXStatus QMXDrawingModelCreate(const QMXDrawingModelData* data, QMXDrawingModel** entity);
QMX_API QMXStatus QMXDrawingSheetFormatGet(const QMXDrawingSheetFormat* entity, QMXDrawingSheetFormatData* data);
QMX_API QMXStatus QMXDrawingSheetFormatCreate(const QMXDrawingSheetFormatData* data, QMXDrawingSheetFormat** entity);
QMX_API QMXStatus QMXDrawingSheetGet(const QMXDrawingSheet* entity, QMXDrawingSheetData* data);
QMX_API QMXStatus QMXDrawingSheetCreate(const QMXDrawingSheetData* data, QMXDrawingSheet** entity);
QMX_API QMXStatus QMXDrawingClipFrameGet(const QMXDrawingClipFrame* entity, QMXDrawingClipFrameData* data);
QMX_API QMXStatus QMXDrawingClipFrameCreate(const QMXDrawingClipFrameData* data, QMXDrawingClipFrame** entity);
QMX_API QMXStatus QMXDrawingViewGet(const QMXDrawingView* entity, QMXDrawingViewData* data);
QMX_API QMXStatus QMXDrawingViewCreate(const QMXDrawingViewData* data, QMXDrawingView** entity);
QMX_API QMXStatus QMXDrawingBlockBasicGet(const QMXDrawingBlockBasic* entity, QMXDrawingBlockBasicData* data);
QMX_API QMXStatus QMXDrawingBlockBasicCreate(const QMXDrawingBlockBasicData* data, QMXDrawingBlockBasic** entity);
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
QMX_API QMXStatus QMXGlobalGetPointer(QMXGlobal** global);
QMX_API QMXStatus QMXGlobalGet(const QMXGlobal* entity, QMXGlobalData* data);
QMX_API bool QMXGlobalIsMaterialTexture(uint32_t materialIndex);
QMX_API QMXStatus QMXGraphicsGet(const QMXGraphics* entity, QMXGraphicsData* data);
QMX_API QMXStatus QMXGraphicsCreate(const QMXGraphicsData* data, QMXGraphics** entity);
QMX_API QMXStatus QMXGlobalGetGraphStyleData(uint32_t index, QMXGraphStyleData* data);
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
QMX_API QMXStatus QMXGraphCameraGet(const QMXGraphCamera* entity, QMXGraphCameraData* data);
QMX_API QMXStatus QMXGraphCameraCreate(const QMXGraphCameraData* data, QMXGraphCamera** entity);
QMX_API QMXStatus QMXGraphSceneDisplayParametersGet(const QMXGraphSceneDisplayParameters* entity, QMXGraphSceneDisplayParametersData* data);
QMX_API QMXStatus QMXGraphSceneDisplayParametersCreate(const QMXGraphSceneDisplayParametersData* data, QMXGraphSceneDisplayParameters** entity);
QMX_API QMXStatus QMXMiscCascadedAttributesCreate(QMXMiscCascadedAttributes** attributes);
QMX_API QMXStatus QMXMiscCascadedAttributesDelete(QMXMiscCascadedAttributes* attributes);
QMX_API QMXStatus QMXMiscCascadedAttributesGet(const QMXMiscCascadedAttributes* entity, QMXMiscCascadedAttributesData* data);
QMX_API QMXStatus QMXMiscCascadedAttributesPush(QMXMiscCascadedAttributes* attributes, const QMXEntity* entity, const QMXMiscCascadedAttributes* parent);
QMX_API QMXStatus QMXMiscCascadedAttributesPushTessFace(QMXMiscCascadedAttributes* attributes, const QMXRiRepresentationItem* item, const QMXTessBase* tessellation, const QMXTessFaceData* face, uint32_t faceIndex, const QMXMiscCascadedAttributes* parent);
QMX_API QMXStatus QMXMiscPointerFromIndexGet(uint32_t index, QMXTypeCode type, QMXEntity** entity);
QMX_API QMXStatus QMXMkpLeaderGet(const QMXMkpLeader* entity, QMXMkpLeaderData* data);
QMX_API QMXStatus QMXMkpAnnotationItemGet(const QMXMkpAnnotationItem* entity, QMXMkpAnnotationItemData* data);
QMX_API QMXStatus QMXMkpAnnotationItemCreate(const QMXMkpAnnotationItemData* data, QMXMkpAnnotationItem** entity);
QMX_API QMXStatus QMXMkpAnnotationSetGet(const QMXMkpAnnotationSet* entity, QMXMkpAnnotationSetData* data);
QMX_API QMXStatus QMXMkpAnnotationReferenceGet(const QMXMkpAnnotationReference* entity, QMXMkpAnnotationReferenceData* data);
QMX_API QMXStatus QMXMkpViewGet(const QMXMkpView* entity, QMXMkpViewData* data);
QMX_API QMXStatus QMXMkpViewCreate(const QMXMkpViewData* data, QMXMkpView** entity);
QMX_API QMXStatus QMXMiscMarkupLinkedItemGet(const QMXMiscMarkupLinkedItem* entity, QMXMiscMarkupLinkedItemData* data);
QMX_API QMXStatus QMXMkpMarkupGet(const QMXMkpMarkup* entity, QMXMkpMarkupData* data);
QMX_API QMXStatus QMXMkpMarkupCreate(const QMXMkpMarkupData* data, QMXMkpMarkup** entity);
QMX_API QMXStatus QMXMkpRTFFieldCreate(const char* richText, QMXMkpRTFField** iterator);
QMX_API QMXStatus QMXMkpRTFFieldGet(const QMXMkpRTFField* entity, QMXMkpRTFFieldData* data);
QMX_API QMXStatus QMXMkpRTFFieldDelete(QMXMkpRTFField* iterator);
QMX_API QMXStatus QMXGlobalFontKeyGet(const QMXFontKeyData* key, QMXFontData* font);
QMX_API QMXStatus QMXGlobalFontKeyCreate(const QMXFontData* font, QMXFontKeyData* key);
QMX_API QMXStatus QMXMarkupDefinitionGet(const QMXMarkupDefinition* entity, QMXMarkupDefinitionData* data);
QMX_API QMXStatus QMXMDPosition2DGet(const QMXMDPosition2D* entity, QMXMDPosition2DData* data);
QMX_API QMXStatus QMXMarkupRichTextGet(const QMXMarkupRichText* entity, QMXMarkupRichTextData* data);
QMX_API QMXStatus QMXMarkupRichTextCreate(const QMXMarkupRichTextData* data, QMXMarkupRichText** entity);
QMX_API QMXStatus QMXMiscGeneralTransformationGet(const QMXMiscGeneralTransformation* entity, QMXMiscGeneralTransformationData* data);
QMX_API QMXStatus QMXMiscGeneralTransformationCreate(const QMXMiscGeneralTransformationData* data, QMXMiscGeneralTransformation** entity);
QMX_API QMXStatus QMXMiscCartesianTransformationGet(const QMXMiscCartesianTransformation* entity, QMXMiscCartesianTransformationData* data);
QMX_API QMXStatus QMXMiscCartesianTransformationCreate(const QMXMiscCartesianTransformationData* data, QMXMiscCartesianTransformation** entity);
QMX_API QMXStatus QMXMiscEntityReferenceGet(const QMXMiscEntityReference* entity, QMXMiscEntityReferenceData* data);
QMX_API QMXStatus QMXMiscEntityReferenceCreate(const QMXMiscEntityReferenceData* data, QMXMiscEntityReference** entity);
QMX_API QMXStatus QMXMiscReferenceOnTopologyGet(const QMXMiscReferenceOnTopology* entity, QMXMiscReferenceOnTopologyData* data);
QMX_API QMXStatus QMXAsmModelFileExportToParasolidFile(const QMXAsmModelFile* modelFile, const QMXRWParamsExportParasolidData* params, const char* path);
QMX_API QMXStatus QMXRiRepresentationItemGet(const QMXRiRepresentationItem* entity, QMXRiRepresentationItemData* data);
QMX_API QMXStatus QMXRiRepresentationItemSet(QMXRiRepresentationItem* item, const QMXRiRepresentationItemData* data);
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
QMX_API QMXStatus QMXEntityGetType(const QMXEntity* entity, QMXTypeCode* type);
QMX_API QMXStatus QMXRootBaseGet(const QMXEntity* entity, QMXRootBaseData* data);
QMX_API QMXStatus QMXRootBaseSet(QMXEntity* entity, const QMXRootBaseData* data);
QMX_API QMXStatus QMXRootBaseWithGraphicsGet(const QMXEntity* entity, QMXRootBaseWithGraphicsData* data);
QMX_API QMXStatus QMXRootBaseWithGraphicsSet(QMXEntity* entity, const QMXRootBaseWithGraphicsData* data);
QMX_API QMXStatus QMXMiscAttributeGet(const QMXMiscAttribute* entity, QMXMiscAttributeData* data);
QMX_API QMXStatus QMXMiscAttributeCreate(const QMXMiscAttributeData* data, QMXMiscAttribute** entity);
QMX_API QMXStatus QMXAsmModelFileGet(const QMXAsmModelFile* entity, QMXAsmModelFileData* data);
QMX_API QMXStatus QMXAsmModelFileCreate(const QMXAsmModelFileData* data, QMXAsmModelFile** entity);
QMX_API QMXStatus QMXAsmModelFileDelete(QMXAsmModelFile* modelFile);
QMX_API QMXStatus QMXAsmProductOccurrenceGet(const QMXAsmProductOccurrence* entity, QMXAsmProductOccurrenceData* data);
QMX_API QMXStatus QMXAsmProductOccurrenceCreate(const QMXAsmProductOccurrenceData* data, QMXAsmProductOccurrence** entity);
QMX_API QMXStatus QMXAsmProductOccurrenceGetLayerList(const QMXAsmProductOccurrence* occurrence, uint32_t* count, QMXAsmLayer** layers);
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
QMX_API QMXStatus QMXEntityDelete(QMXEntity* entity);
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

// Not typed yet: every one of these answers QMX_NOT_IMPLEMENTED.
#define QMX_FOR_EACH_UNTYPED_FUNCTION(X) \
  X(QMXAsmModelFileLoadFromPrcStream) \
  X(QMXRWParamsPrcReadHelperFree) \
  X(QMXAsmModelFileLoadFromPrcFile) \
  X(QMXGet3DPDFStreams) \
  X(QMXRWParamsPrcWriteHelperFree) \
  X(QMXAsmModelFileExportToU3DFile) \
  X(QMXAsmModelFileExportToJTFile) \
  X(QMXAsmModelFileExportToVrmlFile) \
  X(QMXAsmModelFileExportTo3mfFile) \
  X(QMXAsmModelFileExportToXMLFile) \
  X(QMXAsmModelFileExportToObjFile) \
  X(QMXAsmModelFileExportToFbxFile) \
  X(QMXAsmModelFileExportToGltfFile) \
  X(QMXCrvGetInterval) \
  X(QMXCrvEvaluate) \
  X(QMXCrvEvaluatePointAndNormal) \
  X(QMXCrvIsPeriodic) \
  X(QMXSurfGetDomain) \
  X(QMXSurfEvaluate) \
  X(QMXSurfIsDegenerated) \
  X(QMXSurfIsPeriodic) \
  X(QMXSurfIsG1Continuous) \
  X(QMXSimplifyCurveWithAnalytics) \
  X(QMXSimplifyCurveWithAnalyticsFromCoEdge) \
  X(QMXSimplifySurfaceWithAnalytics) \
  X(QMXCrvProjectPoint) \
  X(QMXSurfProjectPoint) \
  X(QMXCrvLocalProjectPoint) \
  X(QMXSurfLocalProjectPoint) \
  X(QMXSurfEvaluateNormal) \
  X(QMXSewBrep) \
  X(QMXAsmModelFileSew) \
  X(QMXFaceUVPointInsideManagerCreate) \
  X(QMXFaceUVPointInsideManagerDelete) \
  X(QMXFaceUVPointInside) \
  X(QMXProjectPointCloud) \
  X(QMXProjectPointCloudManagerCreateFromRI) \
  X(QMXProjectPointCloudManagerCreateFromModelFile) \
  X(QMXProjectPointCloudManagerDelete) \
  X(QMXProjectPointCloud3) \
  X(QMXComputePlanarSectionOnRepresentationItem) \
  X(QMXComputePlanarSectionOnModelFile) \
  X(QMXCurveLength) \
  X(QMXCompareFaces) \
  X(QMXCompareFacesInBrepModels) \
  X(QMXCutWithMultiPlanarSectionOnRepresentationItems) \
  X(QMXCutWithMultiPlanarSectionOnModelFile) \
  X(QMXComputeOrthoHLROnRepresentationItems) \
  X(QMXComputeOrthoHLROnModelFile3) \
  X(QMXHLRRepresentationItemGet) \
  X(QMXDllActivateXMLTrace) \
  X(QMXXmlParsing) \
  X(QMXCollisionCompute) \
  X(QMXDllTerminate) \
  X(QMXDllGetBuildInformation) \
  X(QMXDllIsInitialized) \
  X(QMXDllSetCallbacksMemory) \
  X(QMXDllSetCallbacksReport) \
  X(QMXDllSetCallbackAPITrace) \
  X(QMXBIMDataGet) \
  X(QMXBIMRelContainedInSpatialStructureGet) \
  X(QMXBIMRelFillsElementGet) \
  X(QMXBIMRelSpaceBoundaryGet) \
  X(QMXBIMRelAggregatesGet) \
  X(QMXBIMRelAssignsToGroupGet) \
  X(QMXBIMRelVoidsElementGet) \
  X(QMXBIMRelConnectsPathElementsGet) \
  X(QMXBIMRootGet) \
  X(QMXAsmModelFileExportToIfcXMLFile) \
  X(QMXMiscConstraintLinkedItemGet) \
  X(QMXAsmConstraintGet) \
  X(QMXDrawingBlockPushMiscCascadedAttributes) \
  X(QMXFRMTreeGet) \
  X(QMXFRMParameterGet) \
  X(QMXFRMStringDataGet) \
  X(QMXFRMDoubleDataGet) \
  X(QMXFRMIntegerDataGet) \
  X(QMXFRMEnumDataGet) \
  X(QMXFRMLinkedItemGet) \
  X(QMXFRMFeatureGet) \
  X(QMXFRMFeatureGetTypeAsString) \
  X(QMXFRMGetSpecificNodes) \
  X(QMXFRMGeomEntitiesExtract) \
  X(QMXCrvNurbsGet) \
  X(QMXCrvNurbsCreate) \
  X(QMXCrvBaseGetAsNurbs) \
  X(QMXCrvEquationGet) \
  X(QMXCrvEquationCreate) \
  X(QMXSurfNurbsGet) \
  X(QMXSurfNurbsCreate) \
  X(QMXSurfBaseWithDomainGetAsNurbs) \
  X(QMXSurfSphereGet) \
  X(QMXSurfSphereCreate) \
  X(QMXSurfCylinderGet) \
  X(QMXSurfCylinderCreate) \
  X(QMXSurfTorusGet) \
  X(QMXSurfTorusCreate) \
  X(QMXSurfRevolutionGet) \
  X(QMXSurfRevolutionCreate) \
  X(QMXSurfExtrusionGet) \
  X(QMXSurfExtrusionCreate) \
  X(QMXSurfOffsetGet) \
  X(QMXSurfOffsetCreate) \
  X(QMXSurfBlend01Get) \
  X(QMXSurfBlend01Create) \
  X(QMXSurfBlend02Get) \
  X(QMXSurfBlend02Create) \
  X(QMXSurfBlend03Get) \
  X(QMXSurfBlend03Create) \
  X(QMXSurfConeGet) \
  X(QMXSurfConeCreate) \
  X(QMXSurfCylindricalGet) \
  X(QMXSurfCylindricalCreate) \
  X(QMXSurfRuledGet) \
  X(QMXSurfRuledCreate) \
  X(QMXSurfPipeGet) \
  X(QMXSurfPipeCreate) \
  X(QMXSurfTransformGet) \
  X(QMXSurfTransformCreate) \
  X(QMXSurfFromCurvesGet) \
  X(QMXSurfFromCurvesCreate) \
  X(QMXGlobalGetFillPatternType) \
  X(QMXGraphicsDelete) \
  X(QMXGlobalGetGraphDottingPatternData) \
  X(QMXGlobalInsertGraphDottingPattern) \
  X(QMXGlobalGetGraphSolidPatternData) \
  X(QMXGlobalInsertGraphSolidPattern) \
  X(QMXGlobalInsertGraphVPicturePattern) \
  X(QMXGraphAmbientLightGet) \
  X(QMXGraphAmbientLightCreate) \
  X(QMXGraphPointLightGet) \
  X(QMXGraphPointLightCreate) \
  X(QMXGraphSpotLightGet) \
  X(QMXGraphSpotLightCreate) \
  X(QMXGraphDirectionalLightGet) \
  X(QMXGraphDirectionalLightCreate) \
  X(QMXMiscCascadedAttributesEntityReferencePush) \
  X(QMXMiscRootBaseInsertAttribute) \
  X(QMXMkpLeaderCreate) \
  X(QMXMkpAnnotationSetCreate) \
  X(QMXMkpAnnotationReferenceCreate) \
  X(QMXMkpViewGetFlags) \
  X(QMXMiscMarkupLinkedItemCreate) \
  X(QMXMkpLinkForMarkupReferenceGet) \
  X(QMXMkpLinkForAdditionalMarkupReferenceGet) \
  X(QMXGlobalFontTextBoxGet) \
  X(QMXGlobalFontTextBoxAndScaleGet) \
  X(QMXGlobalFontTextTessellationGet) \
  X(QMXMDTextPropertiesGet) \
  X(QMXMarkupPositionIsScreenLocation) \
  X(QMXMDDimensionValueFormatGet) \
  X(QMXMDDimensionSimpleToleranceFormatGet) \
  X(QMXMDDimensionCombinedToleranceFormatGet) \
  X(QMXMDDimensionValueGet) \
  X(QMXMDDimensionSecondPartGet) \
  X(QMXMDDimensionForeshortenedGet) \
  X(QMXMDDimensionLineSymbolGet) \
  X(QMXMDDimensionLineGet) \
  X(QMXMDDimensionFunnelGet) \
  X(QMXMDDimensionExtremityGet) \
  X(QMXMDDimensionExtentionLineGet) \
  X(QMXMarkupDimensionGet) \
  X(QMXMDPosition3DGet) \
  X(QMXMDPositionReferenceGet) \
  X(QMXMDLeaderSymbolGet) \
  X(QMXMDMarkupLeaderStubGet) \
  X(QMXMDLeaderDefinitionGet) \
  X(QMXMarkupRoughnessGet) \
  X(QMXMarkupBalloonGet) \
  X(QMXMarkupFastenerGet) \
  X(QMXMarkupLocatorGet) \
  X(QMXMarkupMeasurementPointGet) \
  X(QMXMDTextPositionGet) \
  X(QMXMarkupTextGet) \
  X(QMXMarkupCoordinateGet) \
  X(QMXMarkupDatumGet) \
  X(QMXMDFCFDraftingRowGet) \
  X(QMXMDFCValueGet) \
  X(QMXMDFCTolerancePerUnitGet) \
  X(QMXMDFCProjectedZoneGet) \
  X(QMXMDFCFToleranceValueGet) \
  X(QMXMDFCFRowDatumGet) \
  X(QMXMDFCFDrawingRowGet) \
  X(QMXMDFCFSemanticRowGet) \
  X(QMXMDFCFIndicatorGet) \
  X(QMXMDFCFDraftingIndicatorGet) \
  X(QMXMDFeatureControlFrameGet) \
  X(QMXMDSemanticFeatureControlFrameGet) \
  X(QMXMDToleranceSizeGet) \
  X(QMXMDToleranceSizeValueGet) \
  X(QMXMarkupGDTGet) \
  X(QMXMarkupSpotWeldingGet) \
  X(QMXMarkupLineWeldingGet) \
  X(QMXMathFct1DPolynomGet) \
  X(QMXMathFct1DPolynomCreate) \
  X(QMXMathFct1DTrigonometricGet) \
  X(QMXMathFct1DTrigonometricCreate) \
  X(QMXMathFct1DFractionGet) \
  X(QMXMathFct1DFractionCreate) \
  X(QMXMathFct1DArctanCosGet) \
  X(QMXMathFct1DArctanCosCreate) \
  X(QMXMathFct1DCombinationGet) \
  X(QMXMathFct1DCombinationCreate) \
  X(QMXMathFct3DLinearGet) \
  X(QMXMathFct3DLinearCreate) \
  X(QMXMathFct3DNonLinearGet) \
  X(QMXMathFct3DNonLinearCreate) \
  X(QMXMiscEntityReferenceSet) \
  X(QMXMiscReferenceOnTessGet) \
  X(QMXMiscReferenceOnTessCreate) \
  X(QMXMiscReferenceOnTopologyCreate) \
  X(QMXMiscReferenceOnCsysItemGet) \
  X(QMXMiscReferenceOnCsysItemCreate) \
  X(QMXMiscUTF8ToUnicode) \
  X(QMXMiscUnicodeToUTF8) \
  X(QMXMiscUTF8ToUTF16) \
  X(QMXMiscUTF16ToUTF8) \
  X(QMXMiscGetErrorMsg) \
  X(QMXMiscGetEntityTypeMsg) \
  X(QMXMiscGetMaterialProperties) \
  X(QMXMiscSetMaterialProperties) \
  X(QMXMiscGetBoundingBox) \
  X(QMXMiscComputeBoundingBox) \
  X(QMXAsmPublicationLinkedItemGet) \
  X(QMXAsmPublicationGet) \
  X(QMXAsmPublicationSetGet) \
  X(QMXGetFileFormat) \
  X(QMXCheckFileFormat) \
  X(QMXExtractFileThumbnail) \
  X(QMXGetFileInformation) \
  X(QMXAsmGetFilesPathFromModelFile) \
  X(QMXAsmGetFilesContextsFromModelFile) \
  X(QMXFileContextDelete) \
  X(QMXAsmModelFileLoadFromPRCFiles) \
  X(QMXAsmModelFileLoadFromMultiplePrcFile) \
  X(QMXChainedBufferFree) \
  X(QMXAsmModelFileExportToParasolidBuffer) \
  X(QMXRepresentationItemExportToParasolidFile) \
  X(QMXRepresentationItemExportToParasolidBuffer) \
  X(QMXAsmModelFileTranslateToPkParts) \
  X(QMXRepresentationItemTranslateToPkParts) \
  X(QMXRepresentationItemsTranslateToPkPartsMultiProcess) \
  X(QMXHealPkParts) \
  X(QMXMiscPKMapperGetPKEntitiesFromQMXEntity) \
  X(QMXMiscPKMapperGetQMXEntitiesFromPKEntity) \
  X(QMXAsmModelFileExportToParasolidFileWithMapper) \
  X(QMXPkPartsTranslateToQMXAsmModelFile) \
  X(QMXAsmModelFileExportToParasolidBufferWithMapper) \
  X(QMXAsmModelFileExportToPrcStream) \
  X(QMXAsmModelFileLoadFromXMLFile) \
  X(QMXAsmModelFileLoadFromXMLStream) \
  X(QMXRiRepresentationItemDeepCopy) \
  X(QMXRiReleaseTessellation) \
  X(QMXRiComputeMesh) \
  X(QMXRiRepresentationItemEditCoordinateSystem) \
  X(QMXRiRepresentationItemSupportGet) \
  X(QMXRiSetEdit) \
  X(QMXRiPointSetEdit) \
  X(QMXRiDirectionGet) \
  X(QMXRiDirectionCreate) \
  X(QMXRiDirectionEdit) \
  X(QMXRiCoordinateSystemEdit) \
  X(QMXRiCurveEdit) \
  X(QMXRiCurveSupportGet) \
  X(QMXRiPlaneGet) \
  X(QMXRiPlaneCreate) \
  X(QMXRiPlaneEdit) \
  X(QMXRiPlaneSupportGet) \
  X(QMXRiBrepModelEdit) \
  X(QMXRiPolyBrepModelGet) \
  X(QMXRiPolyBrepModelEdit) \
  X(QMXRiPolyWireGet) \
  X(QMXEntityIsBaseWithGraphicsType) \
  X(QMXEntityIsBaseType) \
  X(QMXRootBaseAttributeRemoveAll) \
  X(QMXRootBaseAttributeRemove) \
  X(QMXRootBaseAttributeRemoveAt) \
  X(QMXRootBaseAttributeAppend) \
  X(QMXRootBaseAttributeAdd) \
  X(QMXGlobalGetUnit) \
  X(QMXGlobalGetUnitData) \
  X(QMXMDTextPropertiesCreate) \
  X(QMXMDTextPositionCreate) \
  X(QMXMkpMarkupSet) \
  X(QMXMDLeaderDefinitionSet) \
  X(QMXMarkupDefinitionSet) \
  X(QMXMarkupTextSet) \
  X(QMXMarkupTextCreate) \
  X(QMXMarkupCoordinateCreate) \
  X(QMXMarkupRoughnessCreate) \
  X(QMXMarkupBalloonCreate) \
  X(QMXMarkupFastenerCreate) \
  X(QMXMarkupLocatorCreate) \
  X(QMXMarkupMeasurementPointCreate) \
  X(QMXMarkupDatumCreate) \
  X(QMXMkpDatumTargetSetDatumOwner) \
  X(QMXMkpAddMarkupLinkedItemTag) \
  X(QMXMDFCFRowDatumCreate) \
  X(QMXMDFCFDrawingRowCreate) \
  X(QMXMDFeatureControlFrameCreate) \
  X(QMXMarkupGDTCreate) \
  X(QMXMDFCValueCreate) \
  X(QMXMDFCTolerancePerUnitCreate) \
  X(QMXMDFCProjectedZoneCreate) \
  X(QMXMDFCFToleranceValueCreate) \
  X(QMXMDDimensionSimpleToleranceFormatCreate) \
  X(QMXMDDimensionCombinedToleranceFormatCreate) \
  X(QMXMDDimensionValueCreate) \
  X(QMXMDDimensionValueFormatCreate) \
  X(QMXMarkupDimensionCreate) \
  X(QMXAsmModelFileUnloadParts) \
  X(QMXAsmModelFileGetUnit) \
  X(QMXTreeCompute) \
  X(QMXTreeGetRootNode) \
  X(QMXTreeNodeGetChildren) \
  X(QMXTreeNodeGetParent) \
  X(QMXTreeNodeGetEntity) \
  X(QMXTreeNodeGetName) \
  X(QMXTreeNodeGetTransformation) \
  X(QMXTreeNodeGetNetTransformation) \
  X(QMXTreeNodeGetNetVisibility) \
  X(QMXTreeNodeGetNetStyle) \
  X(QMXTreeNodeGetGeometry) \
  X(QMXUnitGetFromValue) \
  X(QMXUnitGetFromEnum) \
  X(QMXAsmProductOccurrenceSetProductPrototype) \
  X(QMXAsmProductOccurrenceGetFilePathName) \
  X(QMXAsmProductOccurrenceGetOriginalFilePathName) \
  X(QMXAsmProductOccurrenceAddView) \
  X(QMXAsmProductOccurrenceEdit) \
  X(QMXAsmProductOccurrenceDeepCopy) \
  X(QMXAsmProductOccurrenceGetFather) \
  X(QMXAsmProductOccurrenceGetUg) \
  X(QMXAsmProductOccurrenceGetProe) \
  X(QMXAsmProductOccurrenceGetInv) \
  X(QMXAsmProductOccurrenceGetJT) \
  X(QMXAsmLayerEntityGet) \
  X(QMXAsmProductOccurrenceGetIdentifier) \
  X(QMXDrawingGetReferencesList) \
  X(QMXAsmPartDefinitionAddView) \
  X(QMXAsmPartDefinitionEdit) \
  X(QMXAsmFilterGet) \
  X(QMXAsmFilterCreate) \
  X(QMXAsmGetFixedComponents) \
  X(QMXAsmGetFixedTogetherComponents) \
  X(QMXAsmGetFlexibleComponents) \
  X(QMXTessBaseSetNoHash) \
  X(QMXMeshRepair) \
  X(QMXCopyAndAdaptBrepModel) \
  X(QMXCopyAndAdaptBrepModelAdvanced) \
  X(QMXAdaptAndReplaceAllBrepInModelFile) \
  X(QMXAdaptAndReplaceAllBrepInModelFileAdvanced) \
  X(QMXEntityGetPDFNodeIdFromWrite) \
  X(QMXEntityGetPDFNodeIdFromRead) \
  X(QMXEntityGetPrcIdFromWrite) \
  X(QMXTopoItemOwnersManagerGet) \
  X(QMXTopoItemOwnersGet) \
  X(QMXComputeFaceArea) \
  X(QMXComputePolyBrepPhysicalProperties) \
  X(QMXSimplifyModelFileWithAnalytics) \
  X(QMXTopoBrepDataGetFaces) \
  X(QMXTopoBrepDataGetEdges) \
  X(QMXTopoFaceGetShellAndOrientation) \
  X(QMXTopoFaceGetShell) \
  X(QMXTopoLoopGetFace) \
  X(QMXTopoCoEdgeSetNeighbour) \
  X(QMXTopoCoedgeGetLoop) \
  X(QMXTopoEdgeGetCoEdges) \
  X(QMXTopoEdgeGetSurfaces) \
  X(QMXTopoEdgeGetOrCompute3DCurve)

#define QMX_DECLARE_UNTYPED(name) QMX_API QMXStatus name(...);
QMX_FOR_EACH_UNTYPED_FUNCTION(QMX_DECLARE_UNTYPED)
#undef QMX_DECLARE_UNTYPED

#ifdef __cplusplus
}
#endif
