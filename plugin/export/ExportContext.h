// The state of one export and the driver of its steps.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "KeyPath.h"
#include "PMI.h"
#include "QMXLIBS.h"
#include "TextMarkupExport.h"
#include "VHashTable.h"
#include "vorlan_kit.h"

class KBaseView;

// Segments with at least this many visible lines get one merged wire item. A PRC export with
// options sets it; it then stays for every later export in the process.
extern std::int64_t WireMergeThreshold;

// The surface colours of a segment (net) or of a geometry (its own) for one geometry type.
struct SurfaceColors {
  // Not a number while no colour is set on the way.
  float diffuse[3] = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
  float transmission = 0;
  std::string texture;  // the diffuse texture, else the environment texture; empty for none
};
SurfaceColors ReadSurfaceColors(KKey key, const char* keyType, const char* geometryType);

class ExportContext {
 public:
  // Makes the handler the active output handler of the progress relay.
  explicit ExportContext(KOutputHandler* handler);
  ~ExportContext();
  ExportContext(const ExportContext&) = delete;
  ExportContext& operator=(const ExportContext&) = delete;

  KFileIOResult WriteFile(const wchar_t* fileName, KKey key, KOutputHandlerOptions* options);
  // The model file built from the tree under the key, owned by the caller; null when the CAD
  // library cannot be started.
  void* BuildModel(KKey key, KOutputHandlerOptions* options);
  // The model file built from the tree under rootKey, or null.
  QMXAsmModelFile* BuildModelFromTree(KOutputHandlerOptions* options);

  // One product occurrence for the segment and everything below it; null when it is excluded.
  QMXAsmProductOccurrence* ExportSegment(KKey key, bool inheritGraphics, bool allowModelInclude);
  // Names the entity after the user data, the given text or the segment. With keepEmptyUserName,
  // name user data that is present but empty (an entity read without a name) leaves it unnamed.
  void SetEntityName(QMXEntity* entity, KKey key, const char* given, bool keepEmptyUserName = false);

  // Visits that the walk makes for the key: itself, its sub-segments and include targets below;
  // counted in 64 bits and saturated, as shared prototypes multiply the visits per level.
  std::int64_t CountSegmentsAndIncludes(KKey key, std::unordered_map<KKey, std::int64_t>& memo);

  // Steps of the geometry, graphics, PMI and view export.
  void CollectPmiMarkups(KKey segment, std::vector<QMXEntity*>& markups);
  QMXMkpView* CreateMarkupView(KKey segment);
  QMXEntity* CreatePmiMarkup(KKey segment);
  QMXTessMarkup* CreatePmiTessellation(const PMI::Entity& entity);
  QMXAsmPartDefinition* CreatePartDefinition(KKey segment, bool inheritGraphics, bool linesVisible,
                                             bool facesVisible);
  // Representation items of a segment's geometry, and the tessellations they carry. Key lists
  // are taken over.
  QMXRiRepresentationItem* CreateRepresentationItem(KKey geometry, bool inheritGraphics, bool linesVisible,
                                                    bool facesVisible, bool objectTexture,
                                                    const float* textureTransform);
  // The item of a reference to a shell: a copy with the reference's matrix applied to its points
  // and the net colour of the reference; null for a reference to anything else.
  QMXRiRepresentationItem* CreateReferenceItem(KKey reference, bool inheritGraphics, bool linesVisible,
                                               bool facesVisible, bool objectTexture, const float* textureTransform);
  QMXRiRepresentationItem* CreateMergedPolyWireItem(std::vector<KKey> keys);
  QMXRiRepresentationItem* CreateMarkerItem(KKey segment, bool inheritGraphics);
  QMXTess3D* CreateShellTessellation(KKey geometry, bool objectTexture, const float* textureTransform);
  QMXTess3DWire* CreateWireTessellation(KKey geometry);
  QMXTess3DWire* CreateMergedWireTessellation(std::vector<KKey> keys);
  QMXEntity* CreateAnnotationMarkup(KKey segment);
  QMXEntity* CreateTextMarkup(KKey text);
  // Markup tessellations of the text or annotation segment at the top of the key path.
  QMXTessMarkup* CreateTextTessellation();
  QMXTessMarkup* CreateAnnotationTessellation();
  // Path of the segment that texts are measured in: the view's segment, or without a
  // view a nameless segment of this export's own, made on first use.
  std::string MeasuringSegment();
  // The keys entered from the root down; steps push what they enter below a segment.
  KeyPath& GetKeyPath() { return keyPath; }
  void CreateGraphics(QMXEntity* entity, KKey key, bool inheritGraphics, bool visible, const char* type);
  // Picture and texture-application indexes, each inserted once per export; 0xFFFFFFFF when
  // the insert failed.
  std::uint32_t InsertPicture(KKey image);
  std::uint32_t InsertTextureAndMaterial(const char* definition, KKey image);
  // Whether an environment texture below the root maps the image of that name.
  bool FindEnvironmentTexture(const char* imageName);
  // The texture mapping of the segment on top of the key path: whether its net diffuse texture
  // is mapped by object coordinates, and the inverse of its texture's "transform=" matrix.
  void ReadTextureMapping(bool& objectTexture, float textureTransform[16]);

 private:
  friend bool EncodeTextTessellation(ExportContext& context, MarkupStream& stream, const float* anchor);
  friend std::string FindFontFamily(ExportContext& context, const char* fontNames);

  struct TextureKeyHash {
    std::size_t operator()(const std::pair<std::string, KKey>& k) const {
      return std::hash<std::string>()(k.first) ^ (std::hash<KKey>()(k.second) << 1);
    }
  };

  void ReportWalkProgress();
  // The segment is the export's root or one being exported above the current one: an include
  // of it closes a cycle.
  bool IsBeingExported(KKey segment) const;

  KKey rootKey = -1;
  KBaseView* view = nullptr;
  VHashTable* includeOccurrences = nullptr;
  std::unordered_map<KKey, std::uint32_t> pictureIndices;
  std::unordered_map<std::pair<std::string, KKey>, std::uint32_t, TextureKeyHash> textureIndices;
  VHashTable* pmiMarkups = nullptr;
  KeyPath keyPath;
  std::unordered_map<std::string, std::string, FontFamilyKeyHash, FontFamilyKeyEqual> fontFamilies;
  KKey ownMeasuringSegment = -1;
  KOutputHandler* outputHandler = nullptr;
  std::int64_t progressTotal = 0;
  std::int64_t progressDone = 0;
  std::unordered_map<KKey, std::int64_t> includeProgress;
  KOutputHandlerOptions* options = nullptr;
};
