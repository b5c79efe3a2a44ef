// Graphics tables of the library: styles, colours, materials, texture applications, line
// patterns, pictures and texture definitions, read by index and appended to by insert; the
// texture transformation entity; the global record with the table sizes; the material entity
// behind a material index.
//
// Materials and texture applications share one index space, as a style's material index may
// name either: each insert takes the next index and leaves an empty slot in the other table.
#include <memory>
#include <type_traits>
#include <vector>

#include "Container.h"
#include "Entry.h"
#include "HoldersRecords.h"
#include "MarkupRecords.h"
#include "Store.h"

namespace qmx {

// Type code of texture transformation entities (the library's header does not name it).
constexpr QMXTypeCode kTypeGraphTextureTransformation = 706;

namespace {

// Null means no transformation and passes; a handle the store does not know, or one of another
// type, gives QMX_BAD_ENTITY.
QMXStatus checkTransformation(const void* handle) {
  if (handle == nullptr) return QMX_SUCCESS;
  const Entity* entity = Store::instance().find(handle);
  return entity != nullptr && entity->type() == kTypeGraphTextureTransformation ? QMX_SUCCESS
                                                                                : QMX_BAD_ENTITY;
}

// The material entity made for a material index (null for a texture application's slot).
struct MaterialEntityLink {
  // A handle only: the entity belongs to the store, so dropping the link does not remove it.
  // Installing and forgetting tables call Store::remove first for that reason.
  const void* m_entity = nullptr;
};

}  // namespace

template <>
struct RecordTraits<QMXGraphStyleData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;
};
template <>
struct RecordTraits<QMXGraphRgbColorData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;
};
template <>
struct RecordTraits<QMXGraphMaterialData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;
};
template <>
struct RecordTraits<QMXGraphTextureApplicationData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;
  static constexpr std::array<NestedSize, 1> kNested{{{24, 24}}};
};
template <>
struct RecordTraits<QMXGraphLinePatternData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;
  template <class V>
  static void fields(V& v, QMXGraphLinePatternData& r) {
    v.array(r.m_lengths, r.m_lengthCount);
  }
};
template <>
struct RecordTraits<QMXGraphPictureData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;
  template <class V>
  static void fields(V& v, QMXGraphPictureData& r) {
    v.array(r.m_bytes, r.m_byteCount);
  }
};
template <>
struct RecordTraits<QMXGraphTextureDefinitionData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;
  static QMXStatus check(const QMXGraphTextureDefinitionData& r) {
    return checkTransformation(r.m_textureTransformation);
  }
  template <class V>
  static void fields(V& v, QMXGraphTextureDefinitionData& r) {
    // Writing and reading both run through this function, so the order of these calls is the order
    // of the arrays in the container; a change to it would make existing files read wrongly.
    v.array(r.m_intensities, r.m_intensityCount);
    v.array(r.m_components, r.m_componentCount);
    v.entity(r.m_textureTransformation);
  }
};
template <>
struct RecordTraits<QMXGraphTextureTransformationData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = kTypeGraphTextureTransformation;
};
template <>
struct RecordTraits<QMXGlobalData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;
};

void addGraphicsKinds(std::vector<RecordKind>& kinds) {
  kinds.push_back(recordKind<QMXGraphTextureTransformationData>("GraphTextureTransformation"));
}

namespace {

// Handle of the one global entity; it is no entity of the store.
const char g_global = 0;

// Get from a table with empty slots (the shared material index space).
template <class R>
QMXStatus getSlot(uint32_t index, R* record) {
  if (record == nullptr) return QMX_BAD_ARGUMENT;
  // The release index is no place in the table, so it is dealt with before the range test.
  if (index == kReleaseIndex) return releaseRecord(record);
  if (const QMXStatus status = checkSizes(*record); status != QMX_SUCCESS) return status;
  auto& table = Store::instance().globalTable<R>();
  // An empty slot answers as an index past the end does. After a material and then a texture
  // application both tables have two slots, and asking for material 1 gives
  // QMX_INDEX_OUT_OF_RANGE.
  if (index >= table.size() || !table[index]) return QMX_INDEX_OUT_OF_RANGE;
  return fillRecord(*table[index], record);
}

// Inserts into one table of the shared index space and pads the other to the same length.
template <class R, class Other>
QMXStatus insertSlot(const R* record, uint32_t* index) {
  const QMXStatus status = insertGlobal(record, index);
  if (status != QMX_SUCCESS) return status;
  // Both tables have the same length before an insert and must have it after. With three slots
  // each, the new row takes index 3 and the other table grows to four with a null at 3; unpadded,
  // it would hand out 3 a second time.
  Store::instance().globalTable<Other>().resize(*index + 1);
  return QMX_SUCCESS;
}

}  // namespace
}  // namespace qmx

// These tables have no empty slots, so the plain getGlobal and insertGlobal serve; the two tables
// that share their indexes are written out below.
#define QMX_GRAPHICS_TABLE(Name)                                                                   \
  extern "C" QMXStatus QMXGlobalGetGraph##Name##Data(uint32_t index, QMXGraph##Name##Data* data) { \
    QMX_ENTER();                                                                                   \
    return qmx::getGlobal(index, data);                                                            \
  }                                                                                                \
  extern "C" QMXStatus QMXGlobalInsertGraph##Name(const QMXGraph##Name##Data* data, uint32_t* index) { \
    QMX_ENTER();                                                                                   \
    return qmx::insertGlobal(data, index);                                                         \
  }
QMX_GRAPHICS_TABLE(Style)
QMX_GRAPHICS_TABLE(RgbColor)
QMX_GRAPHICS_TABLE(LinePattern)
QMX_GRAPHICS_TABLE(Picture)
QMX_GRAPHICS_TABLE(TextureDefinition)
#undef QMX_GRAPHICS_TABLE

extern "C" QMXStatus QMXGlobalGetGraphMaterialData(uint32_t index, QMXGraphMaterialData* data) {
  QMX_ENTER();
  return qmx::getSlot(index, data);
}

extern "C" QMXStatus QMXGlobalInsertGraphMaterial(const QMXGraphMaterialData* data, uint32_t* index) {
  QMX_ENTER();
  using qmx::Store;
  const QMXStatus status = qmx::insertSlot<QMXGraphMaterialData, QMXGraphTextureApplicationData>(data, index);
  if (status != QMX_SUCCESS) return status;
  // The material's own entity, which carries its attributes.
  auto link = std::make_unique<qmx::StoredRecord<qmx::MaterialEntityLink>>();
  link->m_record.m_entity = Store::instance().add(std::make_unique<qmx::Entity>(QMX_TYPE_GRAPH_MATERIAL));
  auto& links = Store::instance().globalTable<qmx::MaterialEntityLink>();
  // The links grow only at a material, so texture applications inserted since the last one get
  // null links. After material 0 and application 1 there is one link; material 2 takes the table
  // to three, with a null at 1.
  links.resize(*index + 1);
  links[*index] = std::move(link);
  return QMX_SUCCESS;
}

extern "C" QMXStatus QMXGlobalGetGraphTextureApplicationData(uint32_t index,
                                                            QMXGraphTextureApplicationData* data) {
  QMX_ENTER();
  return qmx::getSlot(index, data);
}

extern "C" QMXStatus QMXGlobalInsertGraphTextureApplication(const QMXGraphTextureApplicationData* data,
                                                           uint32_t* index) {
  QMX_ENTER();
  return qmx::insertSlot<QMXGraphTextureApplicationData, QMXGraphMaterialData>(data, index);
}

extern "C" bool QMXGlobalIsMaterialTexture(uint32_t materialIndex) {
  // The answer is a bool, so enter is called directly, and a refused entry reads as false.
  if (qmx::enter(__func__, true) != QMX_SUCCESS) return false;
  const auto& table = qmx::Store::instance().globalTable<QMXGraphTextureApplicationData>();
  return materialIndex < table.size() && table[materialIndex] != nullptr;
}

extern "C" QMXStatus QMXMiscPointerFromIndexGet(uint32_t index, QMXTypeCode type, QMXEntity** entity) {
  QMX_ENTER();
  if (entity == nullptr) return QMX_BAD_ARGUMENT;
  *entity = nullptr;
  // Only materials have an entity behind their index here; other types are refused with *entity
  // already null.
  if (type != QMX_TYPE_GRAPH_MATERIAL) return QMX_NOT_IMPLEMENTED;
  const auto& links = qmx::Store::instance().globalTable<qmx::MaterialEntityLink>();
  // Both tests are needed: a texture application after the last material lies past the end of the
  // links, one before it has a null link.
  if (index >= links.size() || !links[index]) return QMX_INDEX_OUT_OF_RANGE;
  *entity = const_cast<void*>(links[index]->m_record.m_entity);
  return QMX_SUCCESS;
}

extern "C" QMXStatus QMXGraphTextureTransformationGet(const QMXGraphTextureTransformation* entity,
                                                     QMXGraphTextureTransformationData* data) {
  QMX_ENTER();
  return qmx::getRecord(entity, data);
}

extern "C" QMXStatus QMXGraphTextureTransformationCreate(const QMXGraphTextureTransformationData* data,
                                                        QMXGraphTextureTransformation** entity) {
  QMX_ENTER();
  return qmx::createEntity(data, entity);
}

extern "C" QMXStatus QMXGlobalGetPointer(QMXGlobal** global) {
  QMX_ENTER();
  if (global == nullptr) return QMX_BAD_ARGUMENT;
  *global = const_cast<char*>(&qmx::g_global);
  return QMX_SUCCESS;
}

extern "C" QMXStatus QMXGlobalGet(const QMXGlobal* entity, QMXGlobalData* data) {
  QMX_ENTER();
  using qmx::Store;
  if (data == nullptr) return QMX_BAD_ARGUMENT;
  // A null entity asks for the release of `data`, which is dealt with before its sizes are tested.
  if (entity == nullptr) return qmx::releaseRecord(data);
  if (const QMXStatus status = qmx::checkSizes(*data); status != QMX_SUCCESS) return status;
  // The global is known by its address alone, the one QMXGlobalGetPointer gives out; a search of
  // the store would not find it.
  if (entity != &qmx::g_global) return QMX_BAD_ENTITY;
  qmx::StoredRecord<QMXGlobalData> counts;
  counts.m_record.m_size = sizeof(QMXGlobalData);
  counts.m_record.m_pictureCount =
      static_cast<uint32_t>(Store::instance().globalTable<QMXGraphPictureData>().size());
  counts.m_record.m_textureDefinitionCount =
      static_cast<uint32_t>(Store::instance().globalTable<QMXGraphTextureDefinitionData>().size());
  return qmx::fillRecord(counts, data);
}

namespace qmx {

// Serves two ends: as a passing holder of the library's own tables while they are walked, and as
// the owner of tables read from a file until they are installed.
struct GraphicsTables {
  template <class R>
  using Table = std::vector<std::unique_ptr<StoredRecord<R>>>;
  Table<QMXGraphStyleData> m_styles;
  Table<QMXGraphRgbColorData> m_colors;
  Table<QMXGraphLinePatternData> m_linePatterns;
  Table<QMXGraphPictureData> m_pictures;
  Table<QMXGraphTextureDefinitionData> m_definitions;
  Table<QMXGraphMaterialData> m_materials;
  Table<QMXGraphTextureApplicationData> m_applications;
  Table<QMXGraphHatchingPatternData> m_hatchingPatterns;
  Table<QMXGraphVPicturePatternData> m_picturePatterns;

  // Calls f on each table with whether it may hold empty slots, in the container's order; a
  // file of an older version holds the tables up to its own.
  template <class F>
  void each(F f, uint32_t version = kContainerVersion) {
    // This order is the file's layout, so a new table goes at the end behind a version test. A
    // file of version 2 holds seven tables, version 3 eight, version 4 nine.
    f(m_styles, false);
    f(m_colors, false);
    f(m_linePatterns, false);
    f(m_pictures, false);
    f(m_definitions, false);
    f(m_materials, true);
    f(m_applications, true);
    if (version >= 3) f(m_hatchingPatterns, false);
    if (version >= 4) f(m_picturePatterns, false);
  }
};

void GraphicsTablesDeleter::operator()(GraphicsTables* tables) const { delete tables; }

namespace {

// The model file whose load filled the tables.
const void* g_tablesOwner = nullptr;

// The library's tables as one GraphicsTables, by reference (handed back before it goes).
GraphicsTables takeLibraryTables() {
  Store& store = Store::instance();
  GraphicsTables tables;
  tables.each([&](auto& table, bool) {
    using Entry = typename std::decay_t<decltype(table)>::value_type::element_type;
    using R = decltype(Entry::m_record);
    // A swap with an empty table, so no row is copied. Until putLibraryTables runs, the library's
    // own tables are empty, and nothing in between may look a row up there.
    table.swap(store.globalTable<R>());
  });
  return tables;
}

// Swaps as well, so `tables` comes back with whatever the library held: empty tables after a
// write, the replaced rows after an install.
void putLibraryTables(GraphicsTables& tables) {
  Store& store = Store::instance();
  tables.each([&](auto& table, bool) {
    using Entry = typename std::decay_t<decltype(table)>::value_type::element_type;
    using R = decltype(Entry::m_record);
    table.swap(store.globalTable<R>());
  });
}

}  // namespace

void graphicsTableHandles(std::vector<const void*>& out) {
  // A transformation used by two definitions is given twice, as nothing here drops repeats.
  for (const auto& entry : Store::instance().globalTable<QMXGraphTextureDefinitionData>())
    if (entry && entry->m_record.m_textureTransformation != nullptr) out.push_back(entry->m_record.m_textureTransformation);
  for (const auto& entry : Store::instance().globalTable<QMXGraphVPicturePatternData>())
    if (entry && entry->m_record.m_markup != nullptr) out.push_back(entry->m_record.m_markup);
}

void writeGraphicsTables(ContainerWriter& writer) {
  GraphicsTables tables = takeLibraryTables();
  tables.each([&](auto& table, bool) {
    writer.putU32(static_cast<uint32_t>(table.size()));
    for (const auto& entry : table) {
      // One word says whether a row follows. A material table of three with a texture application
      // at 1 goes out as 3, 1, row, 0, 1, row.
      writer.putU32(entry ? 1 : 0);
      if (!entry) continue;
      // The visitor takes the record by reference and may change it, so it works on a copy and the
      // library's row keeps its own pointers.
      auto record = entry->m_record;
      // Room for the record is kept ahead of its arrays, as the reader takes the record first, but
      // it is filled only after the visitor has run.
      const size_t at = writer.reserve(sizeof record);
      WriteVisitor visitor{writer};
      RecordTraits<decltype(record)>::fields(visitor, record);
      writer.fill(at, &record, sizeof record);
    }
  });
  // Without this the library would lose its rows when `tables` goes.
  putLibraryTables(tables);
}

GraphicsTablesPointer readGraphicsTables(ContainerReader& reader, uint32_t version) {
  GraphicsTablesPointer tables(new GraphicsTables);
  tables->each([&](auto& table, bool slots) {
    using Entry = typename std::decay_t<decltype(table)>::value_type::element_type;
    using R = decltype(Entry::m_record);
    const uint32_t count = reader.u32();
    // Each row takes at least its four-byte presence word, so a count that the input cannot hold
    // is dropped before the loop. The return leaves the lambda only; `each` goes on to the next
    // table.
    if (!reader.has(count, sizeof(uint32_t))) return;
    for (uint32_t i = 0; i < count && !reader.failed(); ++i) {
      const uint32_t present = reader.u32();
      // A zero word is an empty slot only where slots are allowed; elsewhere it falls through to
      // the test below, which wants 1 and fails the reader.
      if (present == 0 && slots) {
        table.emplace_back();
        continue;
      }
      auto stored = std::make_unique<StoredRecord<R>>();
      if (present != 1 || !reader.read(&stored->m_record, sizeof(R)) || checkSizes(stored->m_record) != QMX_SUCCESS) {
        reader.fail();
        return;
      }
      ReadVisitor visitor{reader, stored->m_buffers};
      RecordTraits<R>::fields(visitor, stored->m_record);
      table.push_back(std::move(stored));
    }
  }, version);
  if (reader.failed() || tables->m_materials.size() != tables->m_applications.size()) return nullptr;
  // At each index exactly one of the two tables has a row. Both empty or both filled is refused,
  // as a style's material index would then name nothing or two things.
  for (size_t i = 0; i < tables->m_materials.size(); ++i)
    if ((tables->m_materials[i] == nullptr) == (tables->m_applications[i] == nullptr)) return nullptr;
  return tables;
}

bool installGraphicsTables(GraphicsTablesPointer tables, const void* modelFile) {
  bool checked = true;
  // All rows are tested before anything is swapped, so a refusal leaves the library as it was. The
  // test of a texture definition looks its transformation up in the store, so the file's entities
  // must be there by now.
  tables->each([&](auto& table, bool) {
    for (const auto& entry : table)
      if (entry && RecordTraits<decltype(entry->m_record)>::check(entry->m_record) != QMX_SUCCESS) checked = false;
  });
  if (!checked) return false;
  Store& store = Store::instance();
  putLibraryTables(*tables);
  // Each material gets its own entity again, as its insert made one; those of the tables
  // replaced go with them.
  auto& links = store.globalTable<MaterialEntityLink>();
  // The links still describe the rows just replaced, so they are walked before the clear:
  // afterwards nothing here would know those entities.
  for (const auto& link : links)
    if (link) store.remove(link->m_record.m_entity);
  links.clear();
  const auto& materials = store.globalTable<QMXGraphMaterialData>();
  // One link for each shared index; those of texture applications stay null.
  links.resize(materials.size());
  for (size_t i = 0; i < materials.size(); ++i) {
    if (!materials[i]) continue;
    links[i] = std::make_unique<StoredRecord<MaterialEntityLink>>();
    links[i]->m_record.m_entity = store.add(std::make_unique<Entity>(QMX_TYPE_GRAPH_MATERIAL));
  }
  g_tablesOwner = modelFile;
  return true;
}

void forgetGraphicsTables(const void* modelFile) {
  // Null: the store was emptied; nothing owns the tables any more.
  if (modelFile == nullptr) {
    g_tablesOwner = nullptr;
    return;
  }
  // Another load has taken the tables over since, or this file never filled them: the rows there
  // must not go with it.
  if (modelFile != g_tablesOwner) return;
  g_tablesOwner = nullptr;
  // The local takes the rows out and is not put back, so they are freed when it goes at the end.
  GraphicsTables tables = takeLibraryTables();
  Store& store = Store::instance();
  for (const auto& link : store.globalTable<MaterialEntityLink>())
    if (link) store.remove(link->m_record.m_entity);
  store.globalTable<MaterialEntityLink>().clear();
}

}  // namespace qmx
