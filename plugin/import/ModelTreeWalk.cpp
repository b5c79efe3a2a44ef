// The walk over the assembly structure: product occurrences, their parts, shared prototypes,
// external data and entity references become nested segments. Shared prototypes are built
// once below "model_include" and included wherever they are used.
//
// Models may refer to themselves (an occurrence that is its own prototype, child or external
// data, directly or further up). Every recursion keeps the entities it is inside of and ends
// such a branch as if the reference were absent, and goes no deeper than kMaxWalkDepth. An
// occurrence or prototype that several parents list is imported once per look it inherits and
// included where it repeats with that look, and the counts memoise per entity, so that the
// work grows with the file (and the looks in it), not with its paths.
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

using VisitedSet = std::set<const void*>;

// Inserts for the length of a recursion step; the same entity again on the path is a cycle,
// and a path kMaxWalkDepth long goes no deeper.
class PathEntry {
 public:
  PathEntry(VisitedSet& path, const void* entity)
      : m_path(path), m_entity(entity), m_entered(path.size() < kMaxWalkDepth && path.insert(entity).second) {}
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

template <class Value>
bool CacheLookup(VHash<const void*, Value>& cache, const void* entity, Value& value) {
  void* stored = nullptr;
  if (VHashLookup(cache.table, HashKey(entity), &stored) == 0) return false;
  value = static_cast<Value>(reinterpret_cast<std::intptr_t>(stored));
  return true;
}

template <class Value>
void CacheInsert(VHash<const void*, Value>& cache, const void* entity, Value value) {
  VHashInsert(cache.table, HashKey(entity), reinterpret_cast<void*>(static_cast<std::intptr_t>(value)));
}

// Key of the name user data: the bytes "name" in memory order.
constexpr long long kNameUserDataIndex = 0x656D616E;

void StoreName(const K_UTF8& name) {
  KC_Set_User_Data(kNameUserDataIndex, name.EncodedText(), static_cast<long long>(name.EncodedLength() + 1));
}

// ---- occurrence searches along prototype chains ----

// Calls `visit` with the record of the occurrence and of each prototype up its chain, in order,
// until it returns true or the chain ends or comes back to itself; true when a visit did.
template <class Visit>
bool ForEachOnChain(const QMXAsmProductOccurrenceData& record, Visit&& visit) {
  if (visit(record)) return true;
  VisitedSet chain;
  for (const QMXAsmProductOccurrence* at = record.m_prototype; at != nullptr && chain.insert(at).second;) {
    Occurrence prototype(at);
    if (visit(prototype.m_record)) return true;
    at = prototype.m_record.m_prototype;
  }
  return false;
}

// ---- counting ----

// Calls `visit` for each child of the occurrence, or of the first occurrence up its prototype
// chain that has children; false when none has any.
template <class Visit>
bool ForEachChild(const QMXAsmProductOccurrenceData& record, Visit&& visit) {
  return ForEachOnChain(record, [&](const QMXAsmProductOccurrenceData& at) {
    if (at.m_childCount == 0) return false;
    for (std::uint32_t i = 0; i < at.m_childCount; ++i) visit(at.m_children[i]);
    return true;
  });
}

std::uint32_t CountRecord(const QMXAsmProductOccurrenceData& record, VHash<const void*, std::uintptr_t>& memo, VisitedSet& path);

std::uint32_t CountOnPath(const QMXAsmProductOccurrence* occurrence, VHash<const void*, std::uintptr_t>& memo, VisitedSet& path) {
  if (occurrence == nullptr) return 0;
  std::uintptr_t memoised = 0;
  if (CacheLookup(memo, occurrence, memoised)) return static_cast<std::uint32_t>(memoised);
  PathEntry entry(path, occurrence);
  if (!entry.entered()) return 0;  // a cycle or the depth limit adds nothing and is not memoised
  Occurrence data(occurrence);
  const std::uint32_t n = CountRecord(data.m_record, memo, path);
  CacheInsert(memo, occurrence, static_cast<std::uintptr_t>(n));
  return n;
}

std::uint32_t CountRecord(const QMXAsmProductOccurrenceData& record, VHash<const void*, std::uintptr_t>& memo, VisitedSet& path) {
  std::uint32_t n = 0;
  const bool children = ForEachChild(record, [&](const QMXAsmProductOccurrence* child) {
    n = SaturatingAdd(n, SaturatingAdd(1, CountOnPath(child, memo, path)));
  });
  if (record.m_externalData == nullptr) return n;
  if (children) return SaturatingAdd(n, SaturatingAdd(1, CountOnPath(record.m_externalData, memo, path)));
  PathEntry entry(path, record.m_externalData);
  if (!entry.entered()) return n;
  Occurrence external(record.m_externalData);
  return SaturatingAdd(n, CountRecord(external.m_record, memo, path));
}

// The part that the walk's part selection finds for an occurrence (own part, prototype chain,
// the external data when the occurrence has no children), without the external-data search
// of prototypes.
const QMXAsmPartDefinition* SelectPart(const QMXAsmProductOccurrenceData& record, VisitedSet& path) {
  const QMXAsmPartDefinition* part = nullptr;
  if (ForEachOnChain(record, [&](const QMXAsmProductOccurrenceData& at) { return (part = at.m_part) != nullptr; }))
    return part;
  if (record.m_childCount > 0 || record.m_externalData == nullptr) return nullptr;
  PathEntry entry(path, record.m_externalData);
  if (!entry.entered()) return nullptr;
  Occurrence external(record.m_externalData);
  return SelectPart(external.m_record, path);
}

// Folds `partValue` over the parts that an occurrence brings in: the selected part, then
// children and external data as the occurrence count walks them. The external data of a
// childless occurrence continues the fold on its record, whose part the selection has already
// considered. Like the occurrence count, the value of each occurrence is memoised.
template <class Result, class PartValue, class Combine>
struct Fold {
  PartValue& partValue;
  Combine& combine;
  VHash<const void*, std::uintptr_t> memo;
  VisitedSet path;

  Result OfRecord(const QMXAsmProductOccurrenceData& record, bool withPart) {
    Result result{};
    if (withPart)
      if (const QMXAsmPartDefinition* part = SelectPart(record, path)) result = partValue(part);
    const bool children = ForEachChild(record, [&](const QMXAsmProductOccurrence* child) {
      result = combine(result, OfOccurrence(child));
    });
    if (record.m_externalData == nullptr) return result;
    if (children) return combine(result, OfOccurrence(record.m_externalData));
    PathEntry entry(path, record.m_externalData);
    if (!entry.entered()) return result;
    Occurrence external(record.m_externalData);
    return combine(result, OfRecord(external.m_record, false));
  }

  Result OfOccurrence(const QMXAsmProductOccurrence* occurrence) {
    if (occurrence == nullptr) return Result{};
    std::uintptr_t memoised = 0;
    if (CacheLookup(memo, occurrence, memoised)) return static_cast<Result>(memoised);
    PathEntry entry(path, occurrence);
    if (!entry.entered()) return Result{};
    Occurrence data(occurrence);
    const Result result = OfRecord(data.m_record, true);
    CacheInsert(memo, occurrence, static_cast<std::uintptr_t>(result));
    return result;
  }
};

template <class Result, class PartValue, class Combine>
Result FoldOccurrence(const QMXAsmProductOccurrence* occurrence, PartValue partValue, Combine combine) {
  Fold<Result, PartValue, Combine> fold{partValue, combine, {}, {}};
  return fold.OfOccurrence(occurrence);
}

}  // namespace

// ---- shared walks ----

std::uint32_t WalkLooks::LookOf(const QMXMiscCascadedAttributes* attributes) {
  QMXMiscCascadedAttributesData data{};
  data.m_size = sizeof data;
  data.m_style.m_size = sizeof data.m_style;
  if (attributes == nullptr || QuarixFunctions.QMXMiscCascadedAttributesGet(attributes, &data) != QMX_SUCCESS) return 0;
  std::string bytes(reinterpret_cast<const char*>(&data), sizeof data);
  QuarixFunctions.QMXMiscCascadedAttributesGet(nullptr, &data);
  const auto look = static_cast<std::uint32_t>(m_looks.size() + 1);
  return m_looks.emplace(std::move(bytes), look).first->second;
}

KKey SharedSegments::Find(int kind, const void* entity, std::uint32_t look) const {
  const auto found = m_segments.find(Key{kind, entity, look});
  return found == m_segments.end() ? -1 : found->second;
}

void SharedSegments::Record(int kind, const void* entity, std::uint32_t look, KKey segment) {
  m_segments.emplace(Key{kind, entity, look}, segment);
}

std::size_t SharedSegments::KeyHash::operator()(const Key& key) const {
  std::size_t h = std::hash<const void*>()(key.entity);
  h ^= (static_cast<std::size_t>(key.look) << 8) + static_cast<std::size_t>(key.kind) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// ---- free functions ----

const QMXAsmProductOccurrence* FindExternalData(const QMXAsmProductOccurrenceData& record) {
  const QMXAsmProductOccurrence* found = nullptr;
  ForEachOnChain(record, [&](const QMXAsmProductOccurrenceData& at) { return (found = at.m_externalData) != nullptr; });
  return found;
}

const QMXEntity* FindLocation(const QMXAsmProductOccurrenceData& record) {
  const QMXEntity* found = nullptr;
  const QMXAsmProductOccurrence* external = nullptr;
  ForEachOnChain(record, [&](const QMXAsmProductOccurrenceData& at) {
    if ((found = at.m_location) != nullptr) return true;
    // The end of the chain falls back on its own external data; a chain that comes back to
    // itself has no end and no location.
    if (at.m_prototype == nullptr) external = at.m_externalData;
    return false;
  });
  if (found != nullptr || external == nullptr) return found;
  Occurrence data(external);
  return data.m_record.m_location;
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
  return FoldOccurrence<std::uint32_t>(
      occurrence, [](const QMXAsmPartDefinition* part) { return CountPartDrawingViews(part); },
      [](std::uint32_t a, std::uint32_t b) { return SaturatingAdd(a, b); });
}

bool ContainsDrawingModels(const QMXAsmProductOccurrence* occurrence) {
  return FoldOccurrence<bool>(
      occurrence, [](const QMXAsmPartDefinition* part) { return HasDrawingModels(part); },
      [](bool a, bool b) { return a || b; });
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
  // An occurrence that the file lists under several parents (a graph, not a tree) is imported
  // once for each look it inherits and included wherever it repeats with that look, so that
  // the tree grows with the file and not with the number of its paths.
  const std::uint32_t look = m_looks.LookOf(parentAttributes);
  if (const KKey imported = m_shared.Find(kWalkOccurrence, occurrence, look); imported != -1) {
    KC_Include_Segment_By_Key(imported);
    CountRepeatedUse(occurrence, 1);
    return;
  }
  WalkGuard guard(*this, kWalkOccurrence, occurrence);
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
  m_shared.Record(kWalkOccurrence, occurrence, look, key);
  if (!m_drawingProgress) {
    m_progressDone = SaturatingAdd(m_progressDone, 1);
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
  WalkGuard guard(*this, kWalkExternalChildren, external);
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
        m_partSetMembers.Clear();
        for (std::uint32_t i = 0; i < r.m_itemCount; ++i) ImportRepresentationItem(r.m_items[i], attributes.m_object);
        m_partSetMembers.Clear();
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

namespace {

enum class PrototypeUse {
  kKnownFailed,  // recorded as failed before: nothing included
  kKnownDone,    // built before: its segment is included
  kBuilt,        // built now and included
  kNotBuilt,     // tried now without result: nothing stays
  kRefused,      // on the walk's path already, or too deep: not tried
};

// The bookkeeping of every kind of shared prototype: a prototype recorded as failed is not
// tried again, and one built for the look that its user's attributes give is included into
// the open segment; otherwise `build` fills a new prototype segment, opened below
// "model_include" and included, and the outcome is recorded: the segment for the look (the
// done cache keeps the first one built), or, after the include and the segment are deleted,
// the prototype in the failed cache. Whether a prototype chain brings a part or children does
// not depend on the look.
template <class Build>
PrototypeUse UsePrototype(KFolvoQuarixImporter& importer, VHash<const void*, KKey>& done, VHash<const void*, KKey>& failed,
                          int kind, const QMXAsmProductOccurrence* prototype, QMXMiscCascadedAttributes* attributes,
                          const char* format, Build&& build) {
  KKey segment = -1;
  if (CacheLookup(failed, prototype, segment)) return PrototypeUse::kKnownFailed;
  const std::uint32_t look = importer.m_looks.LookOf(attributes);
  if (const KKey shared = importer.m_shared.Find(kind, prototype, look); shared != -1) {
    KC_Include_Segment_By_Key(shared);
    return PrototypeUse::kKnownDone;
  }
  WalkGuard guard(importer, kind, prototype);
  if (!guard.entered()) return PrototypeUse::kRefused;
  KKey include = -1;
  segment = importer.OpenPrototypeSegment(format, include);
  const bool built = build(segment);
  KC_Close_Segment();
  if (built) {
    importer.m_shared.Record(kind, prototype, look, segment);
    KKey first = -1;
    if (!CacheLookup(done, prototype, first)) CacheInsert(done, prototype, segment);
    return PrototypeUse::kBuilt;
  }
  KC_Delete_By_Key(include);
  KC_Delete_By_Key(segment);
  CacheInsert(failed, prototype, KKey{0});
  return PrototypeUse::kNotBuilt;
}

}  // namespace

bool KFolvoQuarixImporter::ImportPartPrototype(const QMXAsmProductOccurrence* prototype,
                                               QMXMiscCascadedAttributes* attributes, int mode) {
  if (prototype == nullptr) return false;
  VHash<const void*, KKey>& done = mode == 0 ? m_partPrototypesDone : m_externalPartPrototypesDone;
  VHash<const void*, KKey>& failed = mode == 0 ? m_partPrototypesFailed : m_externalPartPrototypesFailed;
  const PrototypeUse use = UsePrototype(*this, done, failed, kWalkPartPrototype + mode, prototype, attributes,
                                        "Prototype GPR %05d", [&](KKey segment) {
    Occurrence record(prototype);
    // The part found, and its views' styles applied to the prototype segment.
    const auto importPart = [&](const QMXAsmPartDefinition* part) {
      ImportPart(part, attributes);
      PartDefinition data(part);
      if (data.m_record.m_viewCount != 0) ApplyViewStyles(segment, data.m_record.m_views, data.m_record.m_viewCount);
      return true;
    };
    if (mode == 0) {
      if (record.m_record.m_part != nullptr) return importPart(record.m_record.m_part);
      return ImportPartPrototype(record.m_record.m_prototype, attributes, 0);
    }
    if (record.m_record.m_externalData != nullptr) {
      Occurrence external(record.m_record.m_externalData);
      return external.m_record.m_part != nullptr && importPart(external.m_record.m_part);
    }
    return ImportPartPrototype(record.m_record.m_prototype, attributes, 1);
  });
  // No progress is counted for part prototypes.
  return use == PrototypeUse::kKnownDone || use == PrototypeUse::kBuilt;
}

bool KFolvoQuarixImporter::ImportOccurrencePrototype(const QMXAsmProductOccurrence* prototype,
                                                     QMXMiscCascadedAttributes* attributes) {
  if (prototype == nullptr) return false;
  const PrototypeUse use = UsePrototype(
      *this, m_occurrencePrototypesDone, m_occurrencePrototypesFailed, kWalkOccurrencePrototype, prototype, attributes,
      "Prototype GOR %05d", [&](KKey) {
        Occurrence record(prototype);
        if (record.m_record.m_childCount == 0) return ImportOccurrencePrototype(record.m_record.m_prototype, attributes);
        for (std::uint32_t i = 0; i < record.m_record.m_childCount; ++i)
          ImportProductOccurrence(record.m_record.m_children[i], attributes);
        return true;
      });
  // A prototype reached only as a prototype was counted through its users, never under its own
  // entity; a repeat counts it now so that it adds what the total holds for it.
  if (use == PrototypeUse::kKnownFailed || use == PrototypeUse::kKnownDone) CountRepeatedUse(prototype, 0);
  return use == PrototypeUse::kKnownDone || use == PrototypeUse::kBuilt;
}

void KFolvoQuarixImporter::CountRepeatedUse(const QMXAsmProductOccurrence* occurrence, std::uint32_t own) {
  if (m_drawingProgress) return;
  m_progressDone = SaturatingAdd(m_progressDone, SaturatingAdd(own, CountOccurrences(occurrence, m_occurrenceCounts)));
  ReportImportProgress();
}

void KFolvoQuarixImporter::NoteWalkCut() {
  if (m_walkCut) return;
  m_walkCut = true;
  if (m_inputHandler != nullptr)
    m_inputHandler->ReportInputProgress(
        FormattedText("Warning: the model is nested deeper than %d levels; the branches below are not imported.",
                      static_cast<int>(kMaxWalkDepth))
            .Text());
}

WalkGuard::WalkGuard(KFolvoQuarixImporter& importer, int kind, const void* entity)
    : m_active(importer.m_walkActive), m_entry(kind, entity) {
  if (m_active.size() >= kMaxWalkDepth) {
    importer.NoteWalkCut();
    return;
  }
  m_entered = m_active.insert(m_entry).second;
}

WalkGuard::~WalkGuard() {
  if (m_entered) m_active.erase(m_entry);
}

void KFolvoQuarixImporter::ImportPrototypeAnnotationsAndViews(const QMXAsmProductOccurrenceData& record, KKey key,
                                                              EntityReferenceList* list) {
  if (record.m_viewCount == 0 && record.m_annotationCount == 0 && record.m_prototype != nullptr) {
    WalkGuard guard(*this, kWalkPrototypeViews, record.m_prototype);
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
    WalkGuard guard(*this, kWalkEntityReferences, record.m_prototype);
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
