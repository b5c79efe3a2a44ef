// The state of one import and the driver of its steps. Every walking step of the import is a
// method of this class; each group of steps lives in a source file of its own.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "EntityReferences.h"
#include "ModelTreeWalk.h"
#include "QMXLIBS.h"
#include "UnicodeTextFwd.h"
#include "VArray.h"
#include "VHash.h"
#include "VHashTable.h"
#include "vlist.h"
#include "vorlan_kit.h"

class KBaseView;
class BREP_Topology;
namespace PMI {
class Entity;
class Polyline;
class Polygon;
}

// Lowest transparency that the material import keeps; read from the target segment's user
// option "transparency_minimum" at the start of every model-file import.
extern double TransparencyMinimum;

class KFolvoQuarixImporter {
 public:
  // Makes the handler (may be null) the active input handler of the progress relay.
  explicit KFolvoQuarixImporter(KInputHandler* handler);
  virtual ~KFolvoQuarixImporter();
  KFolvoQuarixImporter(const KFolvoQuarixImporter&) = delete;
  KFolvoQuarixImporter& operator=(const KFolvoQuarixImporter&) = delete;

  virtual KFileIOResult Import(const wchar_t* fileName, KKey key, KInputHandlerOptions* options);

  // ---- import driver and model-file loading (ImportDriver.cpp, ModelLoading.cpp) ----
  // Writes the model under m_targetKey.
  void ImportModelFile(QMXAsmModelFile* modelFile);
  // 1 with the loaded model file in the options' model file, else 3 (options untouched).
  KFileIOResult LoadModelFile(const wchar_t* fileName, KInputHandlerOptions* options);
  // Deletes a model file left to the caller and clears the caller's pointer; 0 when deleted.
  static unsigned char ModelFileReleaseCallback(void** modelFile);
  void ReportImportStart();
  void ReportImportProgress();
  void ReportImportEnd();
  // Empties the six prototype caches, so that no segment key outlives one import.
  void FlushPrototypeCaches();
  // Moves items far from the scene towards the origin after the walk.
  void RecentreLargeCoordinates();
  // Reads an earlier import's extracted translation below m_previousImportKey.
  void ReadBackExtractedTranslation();

  // ---- model tree walk (ModelTreeWalk.cpp) ----
  void ImportProductOccurrence(const QMXAsmProductOccurrence* occurrence, QMXMiscCascadedAttributes* parentAttributes);
  void ImportOccurrencePart(const QMXAsmProductOccurrenceData& record, QMXMiscCascadedAttributes* attributes);
  void ImportOccurrenceChildren(const QMXAsmProductOccurrenceData* record, QMXMiscCascadedAttributes* attributes);
  void ImportPart(const QMXAsmPartDefinition* part, QMXMiscCascadedAttributes* parentAttributes);
  // Mode 0 follows the prototype chain, mode 1 the prototypes' external data.
  bool ImportPartPrototype(const QMXAsmProductOccurrence* prototype, QMXMiscCascadedAttributes* attributes, int mode);
  bool ImportOccurrencePrototype(const QMXAsmProductOccurrence* prototype, QMXMiscCascadedAttributes* attributes);
  void ImportPrototypeAnnotationsAndViews(const QMXAsmProductOccurrenceData& record, KKey key, EntityReferenceList* list);
  void CollectEntityReferences(EntityReferenceList& list, const QMXAsmProductOccurrenceData& record);
  static int IndexOfEntity(EntityReferenceList& list, const QMXEntity* entity);
  static bool IsEntityRemoved(EntityReferenceList& list, const QMXEntity* entity);
  void SetNameUserData(const QMXEntity* entity, const K_UTF8& defaultText);
  void SetRootBaseNameUserData(const QMXEntity* entity);
  // A new "model_include" segment named from the format, included into the open segment and
  // opened; the include's key goes to `include`.
  KKey OpenPrototypeSegment(const char* format, KKey& include);
  // Entities that the walk is inside of, by kind, so that a model that refers to itself ends
  // the branch instead of recursing without end; their number is the walk's depth.
  std::set<std::pair<int, const void*>> m_walkActive;
  // Occurrences, prototypes, drawing blocks and annotation sets walked so far, by the look they
  // inherited, and their segments: one met again with its look is included, not walked again.
  WalkLooks m_looks;
  SharedSegments m_shared;
  // Set once a branch was cut at the depth limit; the warning is given once per import.
  bool m_walkCut = false;
  // Reports the depth-limit warning the first time a branch is cut.
  void NoteWalkCut();
  // Progress of an occurrence (`own` 1) or prototype (`own` 0) that is included again: what the
  // total counted for it.
  void CountRepeatedUse(const QMXAsmProductOccurrence* occurrence, std::uint32_t own);

  // ---- representation items, transformations, shell tessellation
  //      (RepresentationItems.cpp, ShellTessellation.cpp) ----
  void ImportRepresentationItem(const QMXRiRepresentationItem* item, QMXMiscCascadedAttributes* parentAttributes);
  void ApplyTransformation(const QMXEntity* transformation);
  void ApplyCoordinateSystem(const QMXRiCoordinateSystem* coordinateSystem);
  void SetCartesianMatrix(const QMXMiscCartesianTransformationData& record);
  void ImportTessellation(const QMXTessBase* tessellation, const QMXRiRepresentationItem* item, QMXMiscCascadedAttributes* attributes);
  void ImportWireTessellation(const QMXTess3DWire* tessellation, const QMXRiRepresentationItem* item, QMXMiscCascadedAttributes* attributes, const QMXTessBaseData& base);
  void ImportShellTessellation(const QMXTess3D* tessellation, const QMXRiRepresentationItem* item, QMXMiscCascadedAttributes* attributes, const QMXTessBaseData& base);
  void ImportTessellationFace(struct ShellFaceContext& context, std::uint32_t index);
  // The item's cascaded style and its line pattern on the open segment.
  void ApplyItemLineStyle(QMXMiscCascadedAttributes* attributes);
  // A markup's tessellation stream decoded into the open segment (MarkupDecoder.cpp).
  void ImportMarkupTessellation(const QMXTessMarkup* tessellation, const QMXTessBaseData& base);
  // The segment that the last ImportRepresentationItem made (-1 for none), and the members of
  // item sets imported in the part being imported, by the look they inherited.
  KKey m_lastItemSegment = -1;
  SharedSegments m_partSetMembers;
  // Parts of the file that were dropped because they index outside their arrays, or could not be read.
  std::uint32_t m_failedFaces = 0;
  std::uint32_t m_failedWires = 0;
  std::uint32_t m_failedTransformations = 0;
  // The last opaque face handle given out; handles stay distinct across items and imports.
  std::uintptr_t m_lastFaceHandle = 0;

  // ---- B-rep topology capture (BrepTopology.cpp) ----
  // Faces and per-face edges of a B-rep body item into m_faceList and m_faceLoopLists, with
  // the item segment open; also the body's scale and, when asked, its physical properties.
  void CaptureBrepModel(const QMXRiRepresentationItem* item);
  void CaptureShellFaces(const QMXTopoShell* shell);
  void CaptureLoop(const QMXTopoLoop* loop);
  // The marker of a CAD vertex in the "vertices" segment, made once per vertex; -1 for none.
  static KKey AddTopologyVertex(const QMXEntity* vertex, double scale, KKey vertices, BREP_Topology* topology, KIOConnector* connector);
  // False for a null entity (its branch ends there) and, with the body's topology marked bad,
  // for one met before in the same body (a cycle, or a record shared where each belongs to one
  // owner).
  bool VisitTopology(const void* entity);
  std::unordered_set<const void*> m_topologyVisited;
  bool m_topologyBad = false;
  // Bodies whose topology was dropped because it did not hold together.
  std::uint32_t m_failedTopologies = 0;

  // ---- CAD attributes as user options (Attributes.cpp) ----
  // The entity's attributes, one user option per value, and an occurrence's layers, on the
  // open segment; nothing when m_importAttributes is off.
  void ApplyAttributes(const QMXEntity* entity);

  // ---- materials, line patterns, images and textures (Materials.cpp, Textures.cpp) ----
  // The entity's style as transparency, colour or material, locks and line pattern on the open
  // segment, whose key is given.
  void ApplyGraphics(const QMXEntity* entity, KKey key);
  // A resolved style's transparency and colour or material, and its line pattern.
  void ApplyCascadedStyle(const QMXMiscCascadedAttributesData& data);
  void ApplyMaterial(const QMXGraphStyleData& style);
  void ApplyLinePattern(const QMXGraphStyleData& style);
  // Defines the pattern as a line style of the target segment once; `name` gets its name, or
  // stays empty when there is no pattern to define.
  void DefineLinePattern(K_UTF8& name, std::uint32_t index);
  // Every picture as an image and every texture definition as a local texture of the open
  // target segment.
  void DefineTextures();
  // Swaps rows top to bottom in place (3 or 4 bytes a pixel).
  static void FlipImageRows(unsigned char* pixels, std::int32_t width, std::int32_t height, bool hasAlpha);
  // Sets the lock unless the rendering options of an owner below the target lock as much.
  void LockUnlessOwnerLocks(KKey key, const char* lock);
  // PBR factors from the material entity's attributes; true when one was found.
  bool ScanPbrAttributes(const QMXEntity* material, struct PbrMaterialSettings& settings);
  // Texture maps of the chain of texture applications that starts at `first`.
  void CollectTextureMaps(std::uint32_t first, struct PbrMaterialSettings& settings);

  // ---- PMI annotations and markups (PmiImport.cpp) ----
  // A "_pmi" segment below the open segment with the markups of the annotations; nothing for
  // count 0.
  void ImportPmi(const QMXEntity* const* annotations, std::uint32_t count);
  // The markup of an annotation item, or the items of an annotation set, below the open segment.
  void ImportAnnotationEntity(const QMXEntity* entity, QMXMiscCascadedAttributes* parentAttributes);
  // An "Annotation %05d" segment below the open segment with the markups of the annotation
  // (item, set or reference).
  void ImportAnnotation(const QMXEntity* entity);
  // A "Markup %05d" segment below the open segment; `data` (may be null) gives its visibility,
  // `key` (may be null) receives the segment's key.
  void ImportMarkup(const QMXMkpMarkup* markup, const QMXMiscCascadedAttributesData* data, KKey* key);
  // The leader's graphics appended to the two lists; its texts are dropped.
  void ImportMarkupLeaders(const QMXMkpLeader* leader, std::vector<PMI::Polyline>& lines,
                           std::vector<PMI::Polygon>& polygons);
  // Destroys the entries of m_viewEntities and empties it.
  void ClearViewEntities();
  // Connects the kit keys of the faces that a markup's linked items name to the markup.
  void ConnectMarkupFaces(const QMXMkpMarkup* markup, const QMXMkpMarkupData& record);

  // ---- views, cameras, cutting planes and styles (ViewImport.cpp) ----
  // View segment, styles and markup layer of each view, in order, below the part or occurrence
  // segment of the key (which is open).
  void ImportViews(KKey key, const QMXEntity* const* views, std::uint32_t count);
  void ImportView(const QMXEntity* view, KKey key);
  void BuildViewDefinition(const QMXMkpViewData& record, const char* name, KKey key, std::uint16_t behaviour);
  void LinkViewAnnotation(const QMXEntity* annotation, const char* condition, bool isDefault);
  // The annotation sets linked for the view being built.
  std::unordered_set<const void*> m_linkedSets;
  void ApplyLinkedItemStyles(const QMXMkpViewData& record, const char* name);
  void CreateViewMarkupLayer(const QMXEntity* view, const QMXMkpViewData& record, KKey key, const char* name);
  // 0 when the camera option was written, 1 when none.
  int SetCameraFromView(const QMXEntity* camera, KKey key, KKey layer);
  // Called with the layer open.
  void SetCameraFromAnnotationPlane(KKey key, const QMXMkpViewData& record, const char* name, KKey layer);
  // 0 done, -1 without a plane.
  int ImportCuttingPlane(KKey key, const QMXEntity* plane, const char* condition);
  // Default display of the markups of the "_pmi" segment below the key.
  void ApplyViewStyles(KKey key, const QMXEntity* const* views, std::uint32_t count);
  // The "_pmi" segment that ApplyViewStyles styles, or -1; m_pmiBelow remembers the answer for
  // the segments below the keys asked about.
  KKey FirstPmiSegment(KKey key);
  std::unordered_map<KKey, KKey> m_pmiBelow;
  // Markups of "_pmi" segments that have the "cad_default" style.
  std::unordered_set<KKey> m_defaultStyledMarkups;
  // The layer that the viewer opens first; 0 done, -1 without a view or markup manager.
  int ImportDefaultView(const QMXAsmProductOccurrence* occurrence, KKey key);
  // 0 when the camera option was written, 1 for an empty segment.
  int ComputeDefaultCamera(KKey key, KKey layer);
  // The first drawing sheet below the occurrence, or null.
  const QMXDrawingSheet* FindDrawingModel(const QMXAsmProductOccurrence* occurrence);
  const QMXDrawingSheet* FindDrawingModelAt(const QMXAsmProductOccurrence* occurrence,
                                            std::unordered_set<const void*>& searched);
  const QMXDrawingSheet* FindDrawingSheetInOccurrenceData(const QMXAsmProductOccurrence* occurrence);
  // The two shared style segments of "?Style Library/reset_style", made on first use.
  KKey DefaultDisplayStyle();
  KKey HideAllStyle();

  // ---- 2D drawings (DrawingImport.cpp, DrawingEntities.cpp) ----
  // One drawing model in the open part segment; its sheets go under the target's
  // "model_include" and are included under a condition.
  void ImportDrawingModel(const QMXDrawingModel* model, std::uint32_t index, QMXMiscCascadedAttributes* parentAttributes);
  void ImportDrawingSheet(const QMXDrawingSheet* sheet, std::uint32_t index, QMXMiscCascadedAttributes* parentAttributes);
  // Colour of the open sheet segment.
  void ApplySheetStyle(const QMXDrawingSheetData& sheet, const QMXMiscCascadedAttributesData& attributes);
  // Basic and operator blocks, recursively; other types nothing.
  void ImportDrawingBlock(const QMXEntity* block, QMXMiscCascadedAttributes* parentAttributes);
  void ApplyBlockCoordinateSystem(const QMXEntity* block);
  void ImportDrawingMarkup(const QMXEntity* markup, QMXMiscCascadedAttributes* parentAttributes);
  void ImportDrawingView(const QMXDrawingView* view, std::uint32_t index, QMXMiscCascadedAttributes* parentAttributes);
  // The view's "clip_frame" segment, or -1 without a usable clip frame.
  KKey ImportDrawingClipFrame(const QMXDrawingClipFrame* frame);
  // Closes the sheet, makes its layer and includes it (the destructor of the sheet context).
  void FinishDrawingSheet(struct DrawingSheetContext& context);
  KKey CreateSheetMarkupLayer(struct DrawingSheetContext& context);
  void SetSheetCameraOptions(struct DrawingSheetContext& context, KKey layer);
  // One entity of a block (curves, filled areas, pictures, vertices).
  void ImportDrawingEntity(const QMXEntity* entity, QMXMiscCascadedAttributes* parentAttributes);
  void ImportDrawingCurve(const QMXEntity* curve, QMXMiscCascadedAttributes* parentAttributes);
  void ImportDrawingFilledArea(const QMXEntity* area);
  void ImportDrawingPicture(const QMXEntity* picture);
  void ImportDrawingVertices(const QMXEntity* vertices, QMXMiscCascadedAttributes* parentAttributes);
  // A rich-text markup: its shown fields joined, in the font, size, style and colour of the
  // first field.
  void ImportDrawingRichText(const QMXEntity* markup);
  // The text at the markup's 2D position in a "rich_text" segment; nothing for an empty text.
  void InsertDrawingRichText(const QMXEntity* markup, const std::string& text, const std::string& font, float size,
                             std::uint8_t flags, const float colour[3]);

  // An item translation recorded in single precision, for the re-centring after the walk.
  struct TranslatedItem {
    double x;
    double y;
    double z;
    KKey key;
  };

  // Members, in the order of the importer's state.
  KIOConnector* m_connector = nullptr;
  KIOConnector* m_markupConnector = nullptr;
  KKey m_targetKey = -1;
  KBaseView* m_view = nullptr;
  KKey m_hideAllStyle = -1;
  KKey m_defaultDisplayStyle = -1;
  KKey m_currentOccurrenceSegment = -1;
  VHash<const void*, KKey> m_partPrototypesDone;
  VHash<const void*, KKey> m_partPrototypesFailed;
  VHash<const void*, KKey> m_externalPartPrototypesDone;
  VHash<const void*, KKey> m_externalPartPrototypesFailed;
  VHash<const void*, KKey> m_occurrencePrototypesDone;
  VHash<const void*, KKey> m_occurrencePrototypesFailed;
  std::vector<PMI::Entity*> m_viewEntities;
  VHashTable* m_markupSegments = nullptr;
  vlist_s* m_faceList = nullptr;
  BREP_Topology* m_topology = nullptr;
  float m_targetUnit = 0.0f;
  bool m_skipTopology = false;
  bool m_computeBrepProperties = false;
  bool m_itemHasTopology = false;
  VArray<const void*> m_shellFaces;
  vlist_s* m_faceLoopLists = nullptr;
  double m_brepScale = 1.0;
  bool m_importAttributes = true;
  double m_modelUnit = 1.0;
  VArray<const void*> m_itemFaces;
  bool m_importHidden = false;
  std::int32_t m_loadOptionWord = 0;
  std::uint8_t m_loadOptionByte = 0;
  bool m_connectFaces = true;
  std::int32_t m_modellerType = 0;
  float m_creaseCosine = 0.9998477f;
  KInputHandler* m_inputHandler = nullptr;
  std::uint32_t m_progressTotal = 0;
  std::uint32_t m_progressDone = 0;
  VHash<const void*, std::uintptr_t> m_occurrenceCounts;
  bool m_drawingProgress = false;
  std::int32_t m_precisionMode = 3;
  bool m_usedDoublePrecision = false;
  bool m_recentreLargeCoordinates = false;
  std::vector<TranslatedItem> m_translatedItems;
  KKey m_previousImportKey = -1;
  double m_extractedTranslation[3] = {0.0, 0.0, 0.0};
};
