// The walk over the assembly structure: product occurrences, their parts, shared prototypes,
// external data and entity references become nested segments. Shared prototypes are built
// once below "model_include" and included wherever they are used.
//
// Models may refer to themselves (an occurrence that is its own prototype, child or external
// data, directly or further up). Every recursion keeps the entities it is inside of and ends
// such a branch as if the reference were absent.
#include "ModelTreeWalk.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "FormattedText.h"
#include "KFolvoQuarixImporter.h"
#include "QuarixBinding.h"
#include "QuarixHolders.h"
#include "RecordHolders.h"
#include "UnicodeText.h"
#include "VListFunctions.h"
#include "vorlan.h"

namespace {

using Occurrence = Query::AsmProductOccurrence;
using PartDefinition = Query::AsmPartDefinition;

// Kinds of recursion that the guard tells apart.
enum WalkKind {
  kWalkOccurrence,
  kWalkExternalChildren,
  kWalkOccurrencePrototype,
  kWalkPartPrototype,  // + mode
  kWalkPrototypeViews = kWalkPartPrototype + 2,
  kWalkEntityReferences,
};

// Marks an entity as being walked for the guard's lifetime; `entered` is false when the walk is
// inside of it already.
class WalkGuard {
 public:
  WalkGuard(std::set<std::pair<int, const void*>>& active, int kind, const void* entity)
      : m_active(active), m_entry(kind, entity), m_entered(active.insert(m_entry).second) {}
  ~WalkGuard() {
    if (m_entered) m_active.erase(m_entry);
  }
  WalkGuard(const WalkGuard&) = delete;
  WalkGuard& operator=(const WalkGuard&) = delete;
  bool entered() const { return m_entered; }

 private:
  std::set<std::pair<int, const void*>>& m_active;
  std::pair<int, const void*> m_entry;
  bool m_entered;
};

using VisitedSet = std::set<const void*>;

// Inserts for the length of a recursion step; the same entity again on the path is a cycle.
class PathEntry {
 public:
  PathEntry(VisitedSet& path, const void* entity) : m_path(path), m_entity(entity), m_entered(path.insert(entity).second) {}
  ~PathEntry() {
    if (m_entered) m_path.erase(m_entity);
  }
  PathEntry(const PathEntry&) = delete;
  PathEntry& operator=(const PathEntry&) = delete;
  bool entered() const { return m_entered; }

 private:
  VisitedSet& m_path;
  const void* m_entity;
  bool m_entered;
};

std::uint64_t HashKey(const void* entity) { return reinterpret_cast<std::uintptr_t>(entity); }

bool CacheLookup(VHash<const void*, KKey>& cache, const void* entity, KKey& value) {
  void* stored = nullptr;
  if (VHashLookup(cache.table, HashKey(entity), &stored) == 0) return false;
  value = static_cast<KKey>(reinterpret_cast<std::intptr_t>(stored));
  return true;
}

void CacheInsert(VHash<const void*, KKey>& cache, const void* entity, KKey value) {
  VHashInsert(cache.table, HashKey(entity), reinterpret_cast<void*>(static_cast<std::intptr_t>(value)));
}

// Key of the name user data: the bytes "name" in memory order.
constexpr long long kNameUserDataIndex = 0x656D616E;

void StoreName(const K_UTF8& name) {
  KC_Set_User_Data(kNameUserDataIndex, name.EncodedText(), static_cast<long long>(name.EncodedLength() + 1));
}

// ---- occurrence searches along prototype chains ----

const QMXAsmProductOccurrence* FindExternalDataOnPath(const QMXAsmProductOccurrenceData& record, VisitedSet& path) {
  if (record.m_externalData != nullptr) return record.m_externalData;
  if (record.m_prototype == nullptr) return nullptr;
  PathEntry entry(path, record.m_prototype);
  if (!entry.entered()) return nullptr;
  Occurrence prototype(record.m_prototype);
  return FindExternalDataOnPath(prototype.m_record, path);
}

const QMXEntity* FindLocationOnPath(const QMXAsmProductOccurrenceData& record, VisitedSet& path) {
  if (record.m_location != nullptr) return record.m_location;
  if (record.m_prototype != nullptr) {
    PathEntry entry(path, record.m_prototype);
    if (!entry.entered()) return nullptr;
    Occurrence prototype(record.m_prototype);
    return FindLocationOnPath(prototype.m_record, path);
  }
  const QMXAsmProductOccurrence* external = FindExternalData(record);
  if (external == nullptr) return nullptr;
  Occurrence data(external);
  return data.m_record.m_location;
}

// ---- counting ----

// Calls `visit` for each child of the occurrence, or of the first occurrence up its prototype
// chain that has children; false when none has any.
template <class Visit>
bool ForEachChild(const QMXAsmProductOccurrenceData& record, VisitedSet& path, Visit&& visit) {
  if (record.m_childCount > 0) {
    for (std::uint32_t i = 0; i < record.m_childCount; ++i) visit(record.m_children[i]);
    return true;
  }
  if (record.m_prototype == nullptr) return false;
  PathEntry entry(path, record.m_prototype);
  if (!entry.entered()) return false;
  Occurrence prototype(record.m_prototype);
  return ForEachChild(prototype.m_record, path, visit);
}

std::uint32_t CountRecord(const QMXAsmProductOccurrenceData& record, VHash<const void*, std::uintptr_t>& memo, VisitedSet& path);

std::uint32_t CountOnPath(const QMXAsmProductOccurrence* occurrence, VHash<const void*, std::uintptr_t>& memo, VisitedSet& path) {
  if (occurrence == nullptr) return 0;
  void* memoised = nullptr;
  if (VHashLookup(memo.table, HashKey(occurrence), &memoised) != 0)
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(memoised));
  PathEntry entry(path, occurrence);
  if (!entry.entered()) return 0;  // a cycle adds nothing and is not memoised
  Occurrence data(occurrence);
  const std::uint32_t n = CountRecord(data.m_record, memo, path);
  VHashInsert(memo.table, HashKey(occurrence), reinterpret_cast<void*>(static_cast<std::uintptr_t>(n)));
  return n;
}

std::uint32_t CountRecord(const QMXAsmProductOccurrenceData& record, VHash<const void*, std::uintptr_t>& memo, VisitedSet& path) {
  std::uint32_t n = 0;
  const bool children = ForEachChild(record, path, [&](const QMXAsmProductOccurrence* child) {
    n += 1 + CountOnPath(child, memo, path);
  });
  if (record.m_externalData == nullptr) return n;
  if (children) return n + 1 + CountOnPath(record.m_externalData, memo, path);
  PathEntry entry(path, record.m_externalData);
  if (!entry.entered()) return n;
  Occurrence external(record.m_externalData);
  return n + CountRecord(external.m_record, memo, path);
}

// The part that the walk's part selection finds for an occurrence (own part, prototype chain,
// the external data when the occurrence has no children), without the external-data search
// of prototypes.
const QMXAsmPartDefinition* SelectPart(const QMXAsmProductOccurrenceData& record, VisitedSet& path) {
  if (record.m_part != nullptr) return record.m_part;
  VisitedSet chain;
  for (const QMXAsmProductOccurrence* at = record.m_prototype; at != nullptr && chain.insert(at).second;) {
    Occurrence prototype(at);
    if (prototype.m_record.m_part != nullptr) return prototype.m_record.m_part;
    at = prototype.m_record.m_prototype;
  }
  if (record.m_childCount > 0 || record.m_externalData == nullptr) return nullptr;
  PathEntry entry(path, record.m_externalData);
  if (!entry.entered()) return nullptr;
  Occurrence external(record.m_externalData);
  return SelectPart(external.m_record, path);
}

// Folds `partValue` over the parts that an occurrence brings in: the selected part, then
// children and external data as the occurrence count walks them. The external data of a
// childless occurrence continues the fold on its record, whose part the selection has already
// considered.
template <class Result, class PartValue, class Combine>
Result FoldOccurrence(const QMXAsmProductOccurrence* occurrence, VisitedSet& path, PartValue& partValue, Combine& combine);

template <class Result, class PartValue, class Combine>
Result FoldRecord(const QMXAsmProductOccurrenceData& record, bool withPart, VisitedSet& path, PartValue& partValue,
                  Combine& combine) {
  Result result{};
  if (withPart)
    if (const QMXAsmPartDefinition* part = SelectPart(record, path)) result = partValue(part);
  const bool children = ForEachChild(record, path, [&](const QMXAsmProductOccurrence* child) {
    result = combine(result, FoldOccurrence<Result>(child, path, partValue, combine));
  });
  if (record.m_externalData == nullptr) return result;
  if (children) return combine(result, FoldOccurrence<Result>(record.m_externalData, path, partValue, combine));
  PathEntry entry(path, record.m_externalData);
  if (!entry.entered()) return result;
  Occurrence external(record.m_externalData);
  return combine(result, FoldRecord<Result>(external.m_record, false, path, partValue, combine));
}

template <class Result, class PartValue, class Combine>
Result FoldOccurrence(const QMXAsmProductOccurrence* occurrence, VisitedSet& path, PartValue& partValue, Combine& combine) {
  if (occurrence == nullptr) return Result{};
  PathEntry entry(path, occurrence);
  if (!entry.entered()) return Result{};
  Occurrence data(occurrence);
  return FoldRecord<Result>(data.m_record, true, path, partValue, combine);
}

}  // namespace

// ---- free functions ----

const QMXAsmProductOccurrence* FindExternalData(const QMXAsmProductOccurrenceData& record) {
  VisitedSet path;
  return FindExternalDataOnPath(record, path);
}

const QMXEntity* FindLocation(const QMXAsmProductOccurrenceData& record) {
  VisitedSet path;
  return FindLocationOnPath(record, path);
}

std::uint32_t CountOccurrences(const QMXAsmProductOccurrence* occurrence, VHash<const void*, std::uintptr_t>& memo) {
  VisitedSet path;
  return CountOnPath(occurrence, memo, path);
}

bool HasDrawingModels(const QMXAsmPartDefinition* part) {
  PartDefinition data(part);
  return data.m_valid && data.m_record.m_drawingModelCount > 0;
}

std::uint32_t CountPartDrawingViews(const QMXAsmPartDefinition* part) {
  std::uint32_t n = 0;
  PartDefinition data(part);
  for (std::uint32_t m = 0; m < data.m_record.m_drawingModelCount; ++m) {
    Query::DrawingModel model(data.m_record.m_drawingModels[m]);
    for (std::uint32_t s = 0; s < model.m_record.m_sheetCount; ++s) {
      Query::DrawingSheet sheet(model.m_record.m_sheets[s]);
      for (std::uint32_t v = 0; v < sheet.m_record.m_viewCount; ++v) {
        Query::DrawingView view(sheet.m_record.m_views[v]);
        if (view.m_valid && (view.m_record.m_blockCount > 0 || view.m_record.m_firstBlock != nullptr)) ++n;
      }
    }
  }
  return n;
}

std::uint32_t CountDrawingViews(const QMXAsmProductOccurrence* occurrence) {
  VisitedSet path;
  auto views = [](const QMXAsmPartDefinition* part) { return CountPartDrawingViews(part); };
  auto sum = [](std::uint32_t a, std::uint32_t b) { return a + b; };
  return FoldOccurrence<std::uint32_t>(occurrence, path, views, sum);
}

bool ContainsDrawingModels(const QMXAsmProductOccurrence* occurrence) {
  VisitedSet path;
  auto has = [](const QMXAsmPartDefinition* part) { return HasDrawingModels(part); };
  auto any = [](bool a, bool b) { return a || b; };
  return FoldOccurrence<bool>(occurrence, path, has, any);
}

void GetGraphicsFlags(const QMXEntity* entity, std::uint32_t* layer, std::uint32_t* style, std::uint16_t* behaviour) {
  std::uint32_t foundLayer = 0xFFFF;
  std::uint32_t foundStyle = 0xFFFF;
  std::uint16_t foundBehaviour = 1;
  Record<QMXRootBaseWithGraphicsData> link(entity, QuarixFunctions.QMXRootBaseWithGraphicsGet);
  if (link.m_valid && link.m_record.m_graphics != nullptr) {
    Record<QMXGraphicsData> graphics(link.m_record.m_graphics, QuarixFunctions.QMXGraphicsGet);
    if (graphics.m_valid) {
      foundLayer = graphics.m_record.m_layerIndex;
      foundStyle = graphics.m_record.m_styleIndex;
      foundBehaviour = graphics.m_record.m_behaviour;
    }
  }
  if (layer) *layer = foundLayer;
  if (style) *style = foundStyle;
  if (behaviour) *behaviour = foundBehaviour;
}

namespace {

void PrepareCascadedData(QMXMiscCascadedAttributesData* data) {
  std::memset(static_cast<void*>(data), 0, sizeof *data);
  data->m_size = sizeof *data;
  data->m_style.m_size = sizeof data->m_style;
}

template <class PushCall>
QMXStatus MakeAttributes(QMXMiscCascadedAttributes** object, QMXMiscCascadedAttributesData* data, PushCall&& push) {
  PrepareCascadedData(data);
  *object = nullptr;
  QMXStatus status = QuarixFunctions.QMXMiscCascadedAttributesCreate(object);
  if (status != QMX_SUCCESS) return status;
  status = push(*object);
  if (status != QMX_SUCCESS) return status;
  return QuarixFunctions.QMXMiscCascadedAttributesGet(*object, data);
}

}  // namespace

QMXStatus PushEntityAttributes(const QMXEntity* entity, const QMXMiscCascadedAttributes* parent,
                               QMXMiscCascadedAttributes** object, QMXMiscCascadedAttributesData* data) {
  return MakeAttributes(object, data, [&](QMXMiscCascadedAttributes* made) {
    return QuarixFunctions.QMXMiscCascadedAttributesPush(made, entity, parent);
  });
}

QMXStatus PushTessFaceAttributes(const QMXRiRepresentationItem* item, const QMXTessBase* tessellation,
                                 const QMXTessFaceData* face, std::uint32_t faceIndex,
                                 const QMXMiscCascadedAttributes* parent, QMXMiscCascadedAttributes** object,
                                 QMXMiscCascadedAttributesData* data) {
  return MakeAttributes(object, data, [&](QMXMiscCascadedAttributes* made) {
    return QuarixFunctions.QMXMiscCascadedAttributesPushTessFace(made, item, tessellation, face, faceIndex, parent);
  });
}

void DeleteCascadedAttributes(QMXMiscCascadedAttributes* object, QMXMiscCascadedAttributesData* data, bool dataRead) {
  if (object != nullptr) QuarixFunctions.QMXMiscCascadedAttributesDelete(object);
  if (dataRead) QuarixFunctions.QMXMiscCascadedAttributesGet(nullptr, data);
}

ScopedCascadedAttributes::ScopedCascadedAttributes(const QMXEntity* entity, const QMXMiscCascadedAttributes* parent) {
  m_status = PushEntityAttributes(entity, parent, &m_object, &m_data);
  m_dataRead = m_status == QMX_SUCCESS;
}

ScopedCascadedAttributes::~ScopedCascadedAttributes() { DeleteCascadedAttributes(m_object, &m_data, m_dataRead); }

// ---- the walk ----

void KFolvoQuarixImporter::ImportProductOccurrence(const QMXAsmProductOccurrence* occurrence,
                                                   QMXMiscCascadedAttributes* parentAttributes) {
  std::uint16_t behaviour = 1;
  GetGraphicsFlags(occurrence, nullptr, nullptr, &behaviour);
  if ((behaviour & 0x2000) != 0) return;
  Occurrence record(occurrence);
  if ((record.m_record.m_flags & 0x01) != 0) return;
  WalkGuard guard(m_walkActive, kWalkOccurrence, occurrence);
  if (!guard.entered()) return;

  const KKey key = KC_Open_Segment(FormattedText("Product Occurrence %05d", KDB::GetUniqueID()).Text());
  KC_Set_User_Options("vqmx_type = product");
  ApplyAttributes(occurrence);
  if (m_connector) m_connector->AddConnection(key, const_cast<void*>(occurrence));
  {
    ScopedCascadedAttributes attributes(occurrence, parentAttributes);
    ApplyGraphics(occurrence, key);
    if (attributes.m_status == QMX_SUCCESS) {
      const QMXAsmProductOccurrenceData& data = record.m_record;
      if (const QMXEntity* location = FindLocation(data)) ApplyTransformation(location);
      SetNameUserData(occurrence, K_UTF8("part"));
      m_currentOccurrenceSegment = key;
      ImportOccurrencePart(data, attributes.m_object);
      ImportOccurrenceChildren(&data, attributes.m_object);

      EntityReferenceList references;
      CollectEntityReferences(references, data);
      bool inherited = true;
      if (data.m_viewCount == 0 && data.m_annotationCount == 0 && data.m_prototype != nullptr) {
        Occurrence prototype(data.m_prototype);
        if (prototype.m_valid) ImportPrototypeAnnotationsAndViews(prototype.m_record, key, &references);
        else inherited = false;
      }
      if (inherited) {
        ImportPmi(data.m_annotations, data.m_annotationCount);
        if (references.IsEmpty()) {
          ImportViews(key, data.m_views, data.m_viewCount);
        } else {
          for (std::uint32_t i = 0; i < data.m_viewCount; ++i) {
            const int index = IndexOfEntity(references, data.m_views[i]);
            if (index >= 0 && (references.m_references.m_elements[index].m_behaviour & 0x2000) != 0) continue;
            ImportView(data.m_views[i], key);
          }
        }
        ApplyViewStyles(key, data.m_views, data.m_viewCount);
      }
    }
  }
  KC_Close_Segment();
  if (!m_drawingProgress) {
    m_progressDone += 1;
    ReportImportProgress();
  }
}

void KFolvoQuarixImporter::ImportOccurrencePart(const QMXAsmProductOccurrenceData& record,
                                                QMXMiscCascadedAttributes* attributes) {
  if (record.m_part != nullptr) {
    ImportPart(record.m_part, attributes);
    return;
  }
  if (ImportPartPrototype(record.m_prototype, attributes, 0)) return;
  if (record.m_childCount > 0) return;
  if (record.m_externalData != nullptr) {
    Occurrence external(record.m_externalData);
    if (external.m_record.m_part != nullptr) ImportPart(external.m_record.m_part, attributes);
    else ImportPartPrototype(record.m_externalData, attributes, 0);
    return;
  }
  ImportPartPrototype(record.m_prototype, attributes, 1);
}

void KFolvoQuarixImporter::ImportOccurrenceChildren(const QMXAsmProductOccurrenceData* record,
                                                    QMXMiscCascadedAttributes* attributes) {
  if (record == nullptr) return;
  bool imported = true;
  if (record->m_childCount > 0) {
    for (std::uint32_t i = 0; i < record->m_childCount; ++i) ImportProductOccurrence(record->m_children[i], attributes);
  } else {
    imported = ImportOccurrencePrototype(record->m_prototype, attributes);
  }
  const QMXAsmProductOccurrence* external = record->m_externalData;
  if (external == nullptr && record->m_prototype != nullptr) {
    Occurrence prototype(record->m_prototype);
    external = FindExternalData(prototype.m_record);
  }
  if (external == nullptr) return;
  if (imported) {
    ImportProductOccurrence(external, attributes);
    return;
  }
  // The external data's content goes straight into the current segment.
  WalkGuard guard(m_walkActive, kWalkExternalChildren, external);
  if (!guard.entered()) return;
  Occurrence data(external);
  ImportOccurrenceChildren(&data.m_record, attributes);
}

void KFolvoQuarixImporter::ImportPart(const QMXAsmPartDefinition* part, QMXMiscCascadedAttributes* parentAttributes) {
  const KKey key = KC_Open_Segment(FormattedText("Part %05d", KDB::GetUniqueID()).Text());
  if (m_connector) m_connector->AddConnection(key, const_cast<void*>(part));
  SetRootBaseNameUserData(part);
  KC_Set_User_Options("vqmx_type = part");
  ApplyAttributes(part);
  ApplyGraphics(part, key);
  {
    ScopedCascadedAttributes attributes(part, parentAttributes);
    PartDefinition data(part);
    if (data.m_valid) {
      const QMXAsmPartDefinitionData& r = data.m_record;
      if (r.m_drawingModelCount > 0) {
        for (std::uint32_t i = 0; i < r.m_drawingModelCount; ++i) ImportDrawingModel(r.m_drawingModels[i], i, attributes.m_object);
      } else if (r.m_itemCount > 0) {
        m_shellFaces = VArray<const void*>();
        m_itemFaces = VArray<const void*>();
        m_brepScale = -1.0;
        m_faceList = VListCreate(std::malloc, std::free);
        for (std::uint32_t i = 0; i < r.m_itemCount; ++i) ImportRepresentationItem(r.m_items[i], attributes.m_object);
        VListDelete(m_faceList);
        m_faceList = nullptr;
        ImportPmi(r.m_annotations, r.m_annotationCount);
        ImportViews(key, r.m_views, r.m_viewCount);
        m_shellFaces = VArray<const void*>();
        m_itemFaces = VArray<const void*>();
      }
    }
    KC_Close_Segment();
  }
}

KKey KFolvoQuarixImporter::OpenPrototypeSegment(const char* format, KKey& include) {
  KC_Open_Segment_By_Key(m_targetKey);
  KC_Open_Segment("model_include");
  const KKey segment = KC_Create_Segment(FormattedText(format, KDB::GetUniqueID()).Text());
  KC_Close_Segment();
  KC_Close_Segment();
  include = KC_Include_Segment_By_Key(segment);
  KC_Open_Segment_By_Key(segment);
  return segment;
}

bool KFolvoQuarixImporter::ImportPartPrototype(const QMXAsmProductOccurrence* prototype,
                                               QMXMiscCascadedAttributes* attributes, int mode) {
  if (prototype == nullptr) return false;
  VHash<const void*, KKey>& done = mode == 0 ? m_partPrototypesDone : m_externalPartPrototypesDone;
  VHash<const void*, KKey>& failed = mode == 0 ? m_partPrototypesFailed : m_externalPartPrototypesFailed;
  KKey segment = -1;
  if (CacheLookup(failed, prototype, segment)) return false;
  if (CacheLookup(done, prototype, segment)) {
    KC_Include_Segment_By_Key(segment);
    return true;
  }
  WalkGuard guard(m_walkActive, kWalkPartPrototype + mode, prototype);
  if (!guard.entered()) return false;  // the chain came back to itself: no part on it

  KKey include = -1;
  segment = OpenPrototypeSegment("Prototype GPR %05d", include);
  bool result = false;
  {
    Occurrence record(prototype);
    // The part found, and its views' styles applied to the prototype segment.
    const auto importPart = [&](const QMXAsmPartDefinition* part) {
      ImportPart(part, attributes);
      PartDefinition data(part);
      if (data.m_record.m_viewCount != 0) ApplyViewStyles(segment, data.m_record.m_views, data.m_record.m_viewCount);
    };
    if (mode == 0) {
      if (record.m_record.m_part != nullptr) {
        importPart(record.m_record.m_part);
        result = true;
      } else {
        result = ImportPartPrototype(record.m_record.m_prototype, attributes, 0);
      }
    } else if (record.m_record.m_externalData != nullptr) {
      Occurrence external(record.m_record.m_externalData);
      if (external.m_record.m_part != nullptr) {
        importPart(external.m_record.m_part);
        result = true;
      }
    } else {
      result = ImportPartPrototype(record.m_record.m_prototype, attributes, 1);
    }
  }
  KC_Close_Segment();
  if (result) {
    CacheInsert(done, prototype, segment);
  } else {
    KC_Delete_By_Key(include);
    KC_Delete_By_Key(segment);
    CacheInsert(failed, prototype, 0);
  }
  return result;
}

bool KFolvoQuarixImporter::ImportOccurrencePrototype(const QMXAsmProductOccurrence* prototype,
                                                     QMXMiscCascadedAttributes* attributes) {
  if (prototype == nullptr) return false;
  const auto countRepeated = [&] {
    if (m_drawingProgress) return;
    // A prototype reached only as a prototype was counted through its users, never under its
    // own entity; count it now so that the repeat adds what the total holds for it.
    m_progressDone += CountOccurrences(prototype, m_occurrenceCounts);
    ReportImportProgress();
  };
  KKey segment = -1;
  if (CacheLookup(m_occurrencePrototypesFailed, prototype, segment)) {
    countRepeated();
    return false;
  }
  if (CacheLookup(m_occurrencePrototypesDone, prototype, segment)) {
    KC_Include_Segment_By_Key(segment);
    countRepeated();
    return true;
  }
  WalkGuard guard(m_walkActive, kWalkOccurrencePrototype, prototype);
  if (!guard.entered()) return false;

  KKey include = -1;
  segment = OpenPrototypeSegment("Prototype GOR %05d", include);
  Occurrence record(prototype);
  bool result = true;
  if (record.m_record.m_childCount > 0) {
    for (std::uint32_t i = 0; i < record.m_record.m_childCount; ++i)
      ImportProductOccurrence(record.m_record.m_children[i], attributes);
  } else {
    result = ImportOccurrencePrototype(record.m_record.m_prototype, attributes);
  }
  KC_Close_Segment();
  if (result) {
    CacheInsert(m_occurrencePrototypesDone, prototype, segment);
  } else {
    KC_Delete_By_Key(include);
    KC_Delete_By_Key(segment);
    CacheInsert(m_occurrencePrototypesFailed, prototype, 0);
  }
  return result;
}

void KFolvoQuarixImporter::ImportPrototypeAnnotationsAndViews(const QMXAsmProductOccurrenceData& record, KKey key,
                                                              EntityReferenceList* list) {
  if (record.m_viewCount == 0 && record.m_annotationCount == 0 && record.m_prototype != nullptr) {
    WalkGuard guard(m_walkActive, kWalkPrototypeViews, record.m_prototype);
    if (!guard.entered()) return;
    Occurrence prototype(record.m_prototype);
    if (!prototype.m_valid) return;
    ImportPrototypeAnnotationsAndViews(prototype.m_record, key, list);
  }
  ImportPmi(record.m_annotations, record.m_annotationCount);
  if (list != nullptr && !list->IsEmpty()) {
    for (std::uint32_t i = 0; i < record.m_viewCount; ++i)
      if (!IsEntityRemoved(*list, record.m_views[i])) ImportView(record.m_views[i], key);
  } else {
    ImportViews(key, record.m_views, record.m_viewCount);
  }
  ApplyViewStyles(key, record.m_views, record.m_viewCount);
}

void KFolvoQuarixImporter::CollectEntityReferences(EntityReferenceList& list, const QMXAsmProductOccurrenceData& record) {
  if (record.m_entityReferenceCount == 0 && record.m_prototype != nullptr) {
    WalkGuard guard(m_walkActive, kWalkEntityReferences, record.m_prototype);
    if (!guard.entered()) return;
    Occurrence prototype(record.m_prototype);
    if (prototype.m_valid) CollectEntityReferences(list, prototype.m_record);
    return;
  }
  for (std::uint32_t i = 0; i < record.m_entityReferenceCount; ++i) {
    KFolvoQuarixEntityReference element;
    Record<QMXMiscEntityReferenceData> reference(record.m_entityReferences[i], QuarixFunctions.QMXMiscEntityReferenceGet);
    if (reference.m_valid && reference.m_record.m_entity != nullptr) {
      element.m_entity = reference.m_record.m_entity;
      GetGraphicsFlags(record.m_entityReferences[i], &element.m_layer, &element.m_style, &element.m_behaviour);
    }
    list.m_references.Append(element);
  }
}

int KFolvoQuarixImporter::IndexOfEntity(EntityReferenceList& list, const QMXEntity* entity) {
  if (list.m_cachedEntity == entity && list.m_cachedIndex >= 0) return list.m_cachedIndex;
  list.m_cachedIndex = -1;
  for (std::uint64_t i = 0; i < list.m_references.m_count; ++i) {
    if (list.m_references.m_elements[i].m_entity == entity) {
      list.m_cachedEntity = entity;
      list.m_cachedIndex = static_cast<int>(i);
      return list.m_cachedIndex;
    }
  }
  return -1;
}

bool KFolvoQuarixImporter::IsEntityRemoved(EntityReferenceList& list, const QMXEntity* entity) {
  const int index = IndexOfEntity(list, entity);
  return index >= 0 && (list.m_references.m_elements[index].m_behaviour & 0x2000) != 0;
}

void KFolvoQuarixImporter::SetNameUserData(const QMXEntity* entity, const K_UTF8& defaultText) {
  Query::RootBase base(entity);
  if (base.m_valid && base.m_record.m_name != nullptr) {
    K_UTF8 name;
    name.SetEncodedText(reinterpret_cast<const K_UTF8::Unit*>(base.m_record.m_name));
    StoreName(name);
  } else {
    StoreName(defaultText);
  }
}

void KFolvoQuarixImporter::SetRootBaseNameUserData(const QMXEntity* entity) {
  Query::RootBase base(entity);
  if (!base.m_valid || base.m_record.m_name == nullptr) return;
  K_UTF8 name;
  name.SetEncodedText(reinterpret_cast<const K_UTF8::Unit*>(base.m_record.m_name));
  StoreName(name);
}
