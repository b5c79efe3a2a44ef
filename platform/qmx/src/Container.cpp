// Saving and loading the library's own model-file container (format in Container.h).
#include "Container.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string_view>

#include "Entry.h"
#include "FileWriting.h"
#include "Progress.h"
#include "QMXStandIn.h"

namespace qmx {

// Flags of a model file (QMXStandInSetModelFileFlags), kept as a record of the model file.
struct ModelFileFlags {
  uint16_t m_size;  // 8
  uint8_t m_reserved[2];
  uint32_t m_flags;
};

template <>
struct RecordTraits<ModelFileFlags> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;
};

namespace {

// Built once, on first use. A save looks a kind up by its type and a load by its name, so a record
// type missing here makes the save answer QMX_NOT_IMPLEMENTED, and an unknown name makes the load
// answer QMX_BAD_FILE.
const std::vector<RecordKind>& recordKinds() {
  static const std::vector<RecordKind> kinds = [] {
    std::vector<RecordKind> all;
    all.push_back(recordKind<ModelFileFlags>("ModelFileFlags"));
    addModelFileKinds(all);
    addAssemblyKinds(all);
    addGeometryKinds(all);
    addTessellationKinds(all);
    addHolderKinds(all);
    addAttributeKinds(all);
    addTopologyKinds(all);
    addViewKinds(all);
    return all;
  }();
  return kinds;
}

const RecordKind* kindOf(std::type_index type) {
  for (const RecordKind& kind : recordKinds())
    if (kind.m_type == type) return &kind;
  return nullptr;
}

const RecordKind* kindNamed(std::string_view name) {
  for (const RecordKind& kind : recordKinds())
    if (name == kind.m_name) return &kind;
  return nullptr;
}

struct KindedRecord {
  const RecordKind* m_kind;
  const StoredRecordBase* m_record;
};

// The entity's records in the order of their kind names, so that a file's bytes do not depend
// on hash order; false when a record has no kind.
bool sortedRecords(const Entity& entity, std::vector<KindedRecord>& out) {
  // The save reuses one vector for all entities, so what the last one left must go first.
  out.clear();
  for (const auto& [type, record] : entity.records()) {
    const RecordKind* kind = kindOf(type);
    if (kind == nullptr) return false;
    out.push_back({kind, record.get()});
  }
  std::sort(out.begin(), out.end(), [](const KindedRecord& a, const KindedRecord& b) {
    return std::strcmp(a.m_kind->m_name, b.m_kind->m_name) < 0;
  });
  return true;
}

constexpr uint32_t kFlagMask = QMX_STANDIN_FILE_WARNING | QMX_STANDIN_FILE_CONFIGURATIONS;

// Everything a load made, deleted unless the load succeeds.
class LoadedEntities {
 public:
  // Covers each early return after the entities have moved into the store; before that they still
  // belong to the loader's own vector.
  ~LoadedEntities() {
    for (const void* handle : m_added) Store::instance().remove(handle);
  }
  void keep() { m_added.clear(); }
  std::vector<const void*> m_added;
};

// A missing entity, root base or name gives an empty string, so the comparison with a
// configuration name needs no null check.
std::string nameOf(const void* entity) {
  const Entity* found = Store::instance().find(entity);
  const auto* base = found == nullptr ? nullptr : found->find<QMXRootBaseData>();
  return base == nullptr || base->m_record.m_name == nullptr ? std::string() : base->m_record.m_name;
}

std::vector<QMXAsmProductOccurrence*> childrenOf(const void* occurrence) {
  const Entity* found = Store::instance().find(occurrence);
  const auto* record = found == nullptr ? nullptr : found->find<QMXAsmProductOccurrenceData>();
  if (record == nullptr || record->m_record.m_children == nullptr) return {};
  // Handles are void pointers: a braced list would hold the two bounds themselves.
  return std::vector<QMXAsmProductOccurrence*>(record->m_record.m_children,
                                               record->m_record.m_children + record->m_record.m_childCount);
}

// The configuration the names lead to: the first name among the top occurrences (or, with one
// top occurrence, among its children), each further name among the children of the last.
QMXAsmProductOccurrence* chooseConfiguration(const QMXAsmModelFileData& model,
                                             const QMXRWParamsConfigurationData& configuration) {
  std::vector<QMXAsmProductOccurrence*> candidates(model.m_occurrences, model.m_occurrences + model.m_occurrenceCount);
  // A single top occurrence is stepped over, and its own name is not compared. With one top "A"
  // holding "X" and "Y", the names {"Y"} choose Y; with tops "A" and "B", the names {"B", "Y"}
  // choose the Y below B.
  if (candidates.size() == 1) candidates = childrenOf(candidates[0]);
  QMXAsmProductOccurrence* chosen = nullptr;
  for (uint32_t level = 0; level < configuration.m_nameCount; ++level) {
    const char* name = configuration.m_names[level];
    if (name == nullptr) return nullptr;
    const auto it = std::find_if(candidates.begin(), candidates.end(),
                                 [&](const void* occurrence) { return nameOf(occurrence) == name; });
    // One name without a match fails the whole choice; the occurrence found so far is not used in
    // its place.
    if (it == candidates.end()) return nullptr;
    chosen = *it;
    candidates = childrenOf(chosen);
  }
  return chosen;
}

}  // namespace

bool isContainer(std::string_view bytes) {
  return bytes.size() >= sizeof kContainerMagic && std::memcmp(bytes.data(), kContainerMagic, sizeof kContainerMagic) == 0;
}

QMXStatus saveContainer(const void* modelFile, const char* path) {
  Store& store = Store::instance();
  const Entity* root = store.find(modelFile);
  if (root == nullptr || root->type() != QMX_TYPE_ASM_MODEL_FILE) return QMX_BAD_ENTITY;

  // Every entity reachable from the model file, numbered in the order they are found.
  std::vector<const void*> order{modelFile};
  std::unordered_map<const void*, uint32_t> indexes{{modelFile, 0}};
  std::vector<KindedRecord> records;
  // The entities the graphics tables refer to come along with the model's own.
  std::vector<const void*> tableHandles;
  graphicsTableHandles(tableHandles);
  // The list grows while it is walked, so the loop goes by index and reads the size anew each
  // time; an iterator would not survive push_back.
  for (size_t i = 0; i < order.size(); ++i) {
    // Table entities join once the walk stands at the last known entity, so that what they refer
    // to is walked too. The condition can hold again later, but then they are already in the
    // index. One that is no longer live is skipped, while a dead handle in a record fails the save
    // below.
    if (i + 1 == order.size())
      for (const void* handle : tableHandles)
        if (indexes.count(handle) == 0 && store.find(handle) != nullptr) {
          indexes.emplace(handle, static_cast<uint32_t>(order.size()));
          order.push_back(handle);
        }
    const Entity* entity = store.find(order[i]);
    if (entity == nullptr) return QMX_BAD_ENTITY;
    // The loader refuses a file with a second model file, so none is written.
    if (i != 0 && entity->type() == QMX_TYPE_ASM_MODEL_FILE) return QMX_BAD_ENTITY;
    // A record without a kind stops the save, as leaving it out would lose data silently.
    if (!sortedRecords(*entity, records)) return QMX_NOT_IMPLEMENTED;
    std::vector<const void*> handles;
    for (const KindedRecord& record : records) record.m_kind->m_handles(*record.m_record, handles);
    for (const void* handle : handles) {
      if (indexes.count(handle) != 0) continue;
      if (store.find(handle) == nullptr) return QMX_BAD_ENTITY;
      indexes.emplace(handle, static_cast<uint32_t>(order.size()));
      order.push_back(handle);
    }
  }

  // The writer keeps a reference to the index and turns handles into numbers through it, so the
  // walk has to be complete by now.
  ContainerWriter writer(indexes);
  writer.put(kContainerMagic, sizeof kContainerMagic);
  writer.putU32(kContainerVersion);
  writer.putU32(static_cast<uint32_t>(order.size()));
  // All type codes come before the first record. The loader can then make every entity up front,
  // and a record may refer to an entity with a higher index.
  for (const void* handle : order) {
    const QMXTypeCode type = store.find(handle)->type();
    writer.put(&type, sizeof type);
  }
  for (const void* handle : order) {
    // The result needs no check: the walk above has already sorted the records of each of these
    // entities.
    sortedRecords(*store.find(handle), records);
    writer.putU32(static_cast<uint32_t>(records.size()));
    for (const KindedRecord& record : records) {
      const size_t length = std::strlen(record.m_kind->m_name);
      writer.putU32(static_cast<uint32_t>(length));
      writer.put(record.m_kind->m_name, length);
      writer.putU32(static_cast<uint32_t>(record.m_kind->m_recordSize));
      record.m_kind->m_write(*record.m_record, writer);
    }
  }
  writeGraphicsTables(writer);
  // Asked before the path is touched, so a failed conversion writes no file.
  if (writer.failed()) return QMX_BAD_ENTITY;

  // The pieces are views into the writer and into large stored arrays, so both must stay unchanged
  // until the write returns.
  return writeFileSafely(path, writer.pieces());
}

QMXStatus loadContainer(const std::string& bytes, const QMXRWParamsConfigurationData& configuration,
                        QMXAsmModelFile** modelFile) {
  // The magic is skipped here, not compared. The caller has to have checked the bytes with
  // isContainer(), which also ensures that the start position lies within them.
  ContainerReader reader(bytes, sizeof kContainerMagic);
  const uint32_t version = reader.u32();
  if (version < 1 || version > kContainerVersion) return QMX_BAD_FILE;
  const uint32_t count = reader.u32();
  // Each entity takes at least its type code and its record count.
  if (count == 0 || !reader.has(count, 2 * sizeof(uint32_t))) return QMX_BAD_FILE;

  std::vector<std::unique_ptr<Entity>> made;
  std::vector<const void*> handles;
  // The check above ties the count to the bytes left, so a false count cannot ask for a huge
  // block. In a 32-byte file 16 bytes remain after magic, version and count, which allows at most
  // 2 entities.
  made.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    QMXTypeCode type = 0;
    reader.read(&type, sizeof type);
    // Both sides must agree: entity 0 has to be a model file and no later entity may be one.
    if ((i == 0) != (type == QMX_TYPE_ASM_MODEL_FILE)) return QMX_BAD_FILE;
    made.push_back(std::make_unique<Entity>(type));
    // The entity's address is its handle. It stays the same when the owning pointer moves, so
    // records can refer to entities that are not in the store yet.
    handles.push_back(made.back().get());
  }
  // Has to come before the first record, since the reader fails on any index other than null while
  // it has no handles.
  reader.setHandles(&handles);

  ProgressPhase progress(1, nullptr);
  progress.setTotal(static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX)));
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t records = reader.u32();
    // A record takes at least its name length and its size word, 8 bytes together.
    if (!reader.has(records, 2 * sizeof(uint32_t))) return QMX_BAD_FILE;
    for (uint32_t r = 0; r < records; ++r) {
      const uint32_t length = reader.u32();
      const char* name = reader.has(length, 1) ? reader.take(length) : nullptr;
      if (name == nullptr) return QMX_BAD_FILE;
      const RecordKind* kind = kindNamed(std::string_view(name, length));
      if (kind == nullptr || reader.u32() != kind->m_recordSize || reader.failed()) return QMX_BAD_FILE;
      if (!kind->m_read(reader, *made[i])) return QMX_BAD_FILE;
    }
    // Reports after each 256 entities and after the last: 600 entities give 256, 512 and 600.
    // Cancelling here leaves the store as it was, because the entities are still outside it.
    if ((i + 1) % 256 == 0 || i + 1 == count) {
      progress.advance(static_cast<int32_t>(std::min<uint32_t>(i + 1, INT32_MAX)));
      if (progress.cancelled()) return QMX_CANCELLED;
    }
  }
  GraphicsTablesPointer tables;
  // A version 1 file leaves the pointer null, and the install step further down is then skipped.
  if (version >= 2 && !(tables = readGraphicsTables(reader, version))) return QMX_BAD_FILE;
  // Bytes left over after the last table count as damage too.
  if (reader.failed() || !reader.atEnd()) return QMX_BAD_FILE;
  // The configuration step below uses this record without asking again whether it is there.
  if (made[0]->find<QMXAsmModelFileData>() == nullptr) return QMX_BAD_FILE;

  // Into the store, then each record's own checks against the loaded graph.
  LoadedEntities loaded;
  Store& store = Store::instance();
  // Added in file order, so the first handle is the model file's. From here on a failure is undone
  // by the destructor of `loaded`.
  for (auto& entity : made) loaded.m_added.push_back(store.add(std::move(entity)));
  for (const void* handle : loaded.m_added) {
    Entity* entity = store.find(handle);
    std::vector<KindedRecord> records;
    if (!sortedRecords(*entity, records)) return QMX_BAD_FILE;
    for (const KindedRecord& record : records)
      if (record.m_kind->m_finish(*entity) != QMX_SUCCESS) return QMX_BAD_FILE;
  }
  // The model file owns everything the file held, reachable or not, so that its delete
  // leaves nothing behind.
  Entity* root = store.find(loaded.m_added[0]);
  // Starts at the second handle, so that the model file does not own itself.
  root->m_references.insert(root->m_references.end(), loaded.m_added.begin() + 1, loaded.m_added.end());

  uint32_t flags = 0;
  if (const auto* stored = root->find<ModelFileFlags>()) flags = stored->m_record.m_flags;
  // The warning is only a starting value. With both flags set and no names given, the request to
  // choose a configuration replaces it; with names given, the warning stays.
  QMXStatus status = (flags & QMX_STANDIN_FILE_WARNING) ? QMX_LOAD_WARNING : QMX_SUCCESS;
  if (flags & QMX_STANDIN_FILE_CONFIGURATIONS) {
    if (configuration.m_nameCount == 0) {
      // Not a failure: the load goes on, hands out the model file and keeps all its entities.
      status = QMX_LOAD_CHOOSE_CONFIGURATION;
    } else {
      if (configuration.m_names == nullptr) return QMX_BAD_ARGUMENT;
      // Works on a copy, so the stored record keeps all top occurrences until setModelFileRecord()
      // is called.
      QMXAsmModelFileData model = root->find<QMXAsmModelFileData>()->m_record;
      QMXAsmProductOccurrence* chosen = chooseConfiguration(model, configuration);
      if (chosen == nullptr) return QMX_BAD_ARGUMENT;
      model.m_occurrenceCount = 1;
      model.m_occurrences = &chosen;
      if (const QMXStatus set = setModelFileRecord(root, model); set != QMX_SUCCESS) return set;
    }
  }
  // The last step that can fail. Placed here, it leaves the library's current tables alone when
  // anything earlier goes wrong.
  if (tables && !installGraphicsTables(std::move(tables), loaded.m_added[0])) return QMX_BAD_FILE;
  *modelFile = static_cast<QMXAsmModelFile*>(const_cast<void*>(loaded.m_added[0]));
  // Must follow the last failing return; any earlier and a failed load would leave its entities in
  // the store.
  loaded.keep();
  return status;
}

}  // namespace qmx

extern "C" QMXStatus QMXStandInSaveModelFile(const void* modelFile, const char* path) {
  if (path == nullptr) return QMX_BAD_ARGUMENT;
  return qmx::saveContainer(modelFile, path);
}

extern "C" QMXStatus QMXStandInSetModelFileFlags(void* modelFile, uint32_t flags) {
  qmx::Entity* entity = qmx::Store::instance().find(modelFile);
  if (entity == nullptr || entity->type() != QMX_TYPE_ASM_MODEL_FILE) return QMX_BAD_ENTITY;
  // Unknown bits are refused before anything is stored, so the flags set earlier stay in place.
  if ((flags & ~qmx::kFlagMask) != 0) return QMX_BAD_ARGUMENT;
  qmx::ModelFileFlags record{};
  record.m_size = sizeof record;
  // The new flags take the place of the old ones and are not combined with them; 0 switches both
  // off.
  record.m_flags = flags;
  return qmx::setRecord(modelFile, &record);
}
