// Free functions of the model tree walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "EntityReferences.h"
#include "QMXLIBS.h"
#include "VHash.h"
#include "vorlan_base.h"

class KFolvoQuarixImporter;

// How deep a walk over the model's structure goes (occurrences, prototypes, external data,
// item sets, annotation sets, drawing blocks, the search for a drawing), far beyond real
// models; a deeper branch is not descended, and the import warns once.
constexpr std::size_t kMaxWalkDepth = 512;

// Counts of occurrences and views stop at the largest value instead of wrapping around.
inline std::uint32_t SaturatingAdd(std::uint32_t a, std::uint32_t b) {
  return a > std::numeric_limits<std::uint32_t>::max() - b ? std::numeric_limits<std::uint32_t>::max() : a + b;
}

// Kinds of recursion that the walk guard tells apart.
enum WalkKind {
  kWalkOccurrence,
  kWalkExternalChildren,
  kWalkOccurrencePrototype,
  kWalkPartPrototype,  // + mode
  kWalkPrototypeViews = kWalkPartPrototype + 2,
  kWalkEntityReferences,
  kWalkItemSet,
  kWalkAnnotationEntity,  // the PMI import's annotation sets (PmiImport.cpp)
  kWalkAnnotation,
  kWalkLinkedAnnotation,  // annotation sets that a view links (ViewImport.cpp)
  kWalkDrawingSearch,     // the search for the drawing to open first (ViewImport.cpp)
  kWalkDrawingBlock,      // blocks of 2D drawings (DrawingImport.cpp)
};

// Numbers the looks that entities inherit: the data record of the cascaded attributes above
// an entity (shown flag, style and whatever else cascades), equal records by equal numbers.
// Attributes that cannot be read are look 0.
class WalkLooks {
 public:
  std::uint32_t LookOf(const QMXMiscCascadedAttributes* attributes);
  void Clear() { m_looks.clear(); }

 private:
  std::unordered_map<std::string, std::uint32_t> m_looks;
};

// Segments of what a walk has built, by the kind of walk, the entity and the look it inherited:
// content met again under the same look is included instead of walked again; under another
// look it is walked again under its own parent, so that every instance keeps its own look.
class SharedSegments {
 public:
  // The segment built for the entity under the look; -1 for none.
  KKey Find(int kind, const void* entity, std::uint32_t look) const;
  void Record(int kind, const void* entity, std::uint32_t look, KKey segment);
  void Clear() { m_segments.clear(); }

 private:
  struct Key {
    int kind;
    const void* entity;
    std::uint32_t look;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  std::unordered_map<Key, KKey, KeyHash> m_segments;
};

// Marks an entity as being walked for the guard's lifetime. Not entered when the walk is inside
// of it already (a model that refers to itself) or kMaxWalkDepth deep (the importer notes the
// cut and warns once).
class WalkGuard {
 public:
  WalkGuard(KFolvoQuarixImporter& importer, int kind, const void* entity);
  ~WalkGuard();
  WalkGuard(const WalkGuard&) = delete;
  WalkGuard& operator=(const WalkGuard&) = delete;
  bool entered() const { return m_entered; }

 private:
  std::set<std::pair<int, const void*>>& m_active;
  std::pair<int, const void*> m_entry;
  bool m_entered = false;
};

// Number of occurrences below an occurrence, memoised per occurrence entity: each entity is
// counted once per memo, and an entity met again adds its memoised count.
std::uint32_t CountOccurrences(const QMXAsmProductOccurrence* occurrence, VHash<const void*, std::uintptr_t>& memo);
// Number of drawing views that the walk will import below an occurrence (memoised per entity
// within the call, like the occurrence count).
std::uint32_t CountDrawingViews(const QMXAsmProductOccurrence* occurrence);
// Drawing views with content in the drawing models of a part.
std::uint32_t CountPartDrawingViews(const QMXAsmPartDefinition* part);
// Whether any part reachable from the occurrence has drawing models.
bool ContainsDrawingModels(const QMXAsmProductOccurrence* occurrence);
bool HasDrawingModels(const QMXAsmPartDefinition* part);

// The occurrence's own external data, else the first one up its prototype chain; null for none.
const QMXAsmProductOccurrence* FindExternalData(const QMXAsmProductOccurrenceData& record);
// The occurrence's own location, else its prototype chain's, else its external data's.
const QMXEntity* FindLocation(const QMXAsmProductOccurrenceData& record);

// Layer, style and behaviour of an entity's graphics (each output may be null); the defaults
// 0xFFFF, 0xFFFF and 1 when it has none.
void GetGraphicsFlags(const QMXEntity* entity, std::uint32_t* layer, std::uint32_t* style, std::uint16_t* behaviour);

// Makes a cascaded-attributes object on top of the parent's, pushes the entity (or a tessellated
// face of an item) onto it and reads its data; the data record is prepared here. The object is
// made even when a later step fails; free both with DeleteCascadedAttributes.
QMXStatus PushEntityAttributes(const QMXEntity* entity, const QMXMiscCascadedAttributes* parent,
                               QMXMiscCascadedAttributes** object, QMXMiscCascadedAttributesData* data);
QMXStatus PushTessFaceAttributes(const QMXRiRepresentationItem* item, const QMXTessBase* tessellation,
                                 const QMXTessFaceData* face, std::uint32_t faceIndex,
                                 const QMXMiscCascadedAttributes* parent, QMXMiscCascadedAttributes** object,
                                 QMXMiscCascadedAttributesData* data);
// Deletes the object and then releases the data it was read into (status 0 of the push's read).
void DeleteCascadedAttributes(QMXMiscCascadedAttributes* object, QMXMiscCascadedAttributesData* data, bool dataRead);

// An occurrence's or part's cascaded attributes for the length of one step.
class ScopedCascadedAttributes {
 public:
  ScopedCascadedAttributes(const QMXEntity* entity, const QMXMiscCascadedAttributes* parent);
  ~ScopedCascadedAttributes();
  ScopedCascadedAttributes(const ScopedCascadedAttributes&) = delete;
  ScopedCascadedAttributes& operator=(const ScopedCascadedAttributes&) = delete;

  QMXMiscCascadedAttributes* m_object = nullptr;
  QMXMiscCascadedAttributesData m_data{};
  QMXStatus m_status = QMX_ERROR;
  bool m_dataRead = false;
};
