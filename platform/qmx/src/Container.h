// The library's own model-file container: what QMXStandInSaveModelFile writes and
// QMXAsmModelFileLoadFromFile reads back (recognised by its magic bytes, whatever the file's
// extension). It is this library's format only; it is no PRC, STEP or any other exchange format.
//
// Layout (all numbers little-endian, no alignment):
//   magic        8 bytes  "QMXCNTR\x1a"
//   version      u32      4 (1 to 3 are still read: files without graphics tables, without
//                         the hatching-pattern table, and without the picture-pattern table)
//   entityCount  u32      number of entities; entity 0 is the model file, and no other is one
//   types        entityCount * i32: the type code of each entity
//   per entity, in index order:
//     records    u32      number of records that follow
//     per record:
//       kind     u32 length + that many bytes: the record kind's name (see recordKinds())
//       size     u32      byte size of the record; must be the kind's record size
//       bytes    size     the record with every pointer field zeroed
//       fields            the payload of each pointer field, in the order the record's
//                         RecordTraits::fields() names them:
//         entity     u32 index of the entity, 0xFFFFFFFF for null
//         entities   the count is the record's own count field; that many u32 indexes
//         array      the count is the record's own count field; count * element bytes
//         text       u32 length (0xFFFFFFFF for null) + that many bytes, no terminator
//         records    count * element bytes (pointers zeroed), then per element its fields
//   graphics tables (version 2; a version 1 file has none and leaves the library's tables as
//   they are): per table, in the order styles, colours, line patterns, pictures, texture
//   definitions, materials, texture applications, hatching patterns (version 3), vector
//   picture patterns (version 4; their markup tessellations are saved as entities):
//     count      u32
//     per entry: u32 1 followed by the record bytes and fields as above, or u32 0 for an empty
//                slot (materials and texture applications share one index space)
//
// A load of a version 2 file or later replaces the library's graphics tables with the file's; they then
// belong to that model file and go with its delete, so that an export after an import starts
// from empty tables.
//
// The loader treats the file as untrusted: every length, count, index, size word and type code
// is checked before use, each record goes through its create-time check once every entity is
// in the store, and any failure deletes all that the load made and answers QMX_BAD_FILE.
//
// Flags of a model file (QMXStandInSetModelFileFlags) are a record of the model file and travel
// with it: a warning makes the load answer QMX_LOAD_WARNING, configurations make a load without
// configuration names answer QMX_LOAD_CHOOSE_CONFIGURATION.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "Store.h"

namespace qmx {

constexpr char kContainerMagic[8] = {'Q', 'M', 'X', 'C', 'N', 'T', 'R', '\x1a'};
constexpr uint32_t kContainerVersion = 4;
constexpr uint32_t kNullIndex = 0xFFFFFFFFu;

// Appends the container's bytes; entity handles become indexes through the save's table.
class ContainerWriter {
 public:
  explicit ContainerWriter(const std::unordered_map<const void*, uint32_t>& indexes) : m_indexes(indexes) {}

  // Grows the buffer, then copies: a range insert of a few constant bytes makes GCC's -O3
  // inliner see a copy past a fresh 8-byte block on a path that never runs.
  void put(const void* data, size_t size) { fill(reserve(size), data, size); }
  // The same for bytes that stay where they are until the container is written (a stored
  // array): a large one is not copied but written from where it lies.
  void putLasting(const void* data, size_t size) {
    if (size < kCopiedBytes) return put(data, size);
    m_lasting.push_back({m_bytes.size(), std::string_view(static_cast<const char*>(data), size)});
  }
  void putU32(uint32_t value) { put(&value, sizeof value); }
  void putIndex(const void* handle) {
    if (handle == nullptr) return putU32(kNullIndex);
    const auto it = m_indexes.find(handle);
    if (it == m_indexes.end()) {
      m_failed = true;  // refers to an entity that is not live any more
      return putU32(kNullIndex);
    }
    putU32(it->second);
  }
  // Room for `size` bytes at the end, left unset for fill(): a container of a model of
  // millions of triangles is not cleared first, and it grows on large pages.
  size_t reserve(size_t size) {
    m_bytes.resize(m_bytes.size() + size);
    return m_bytes.size() - size;
  }
  void fill(size_t at, const void* data, size_t size) {
    if (size != 0) std::memcpy(m_bytes.data() + at, data, size);
  }
  void fail() { m_failed = true; }
  bool failed() const { return m_failed; }
  // The container's bytes in order: the written bytes with the lasting ones in their places.
  std::vector<std::string_view> pieces() const {
    std::vector<std::string_view> out;
    const char* bytes = reinterpret_cast<const char*>(m_bytes.data());
    size_t at = 0;
    for (const Lasting& lasting : m_lasting) {
      if (lasting.m_at > at) out.emplace_back(bytes + at, lasting.m_at - at);
      out.push_back(lasting.m_bytes);
      at = lasting.m_at;
    }
    if (m_bytes.size() > at) out.emplace_back(bytes + at, m_bytes.size() - at);
    return out;
  }

 private:
  static constexpr size_t kCopiedBytes = size_t(1) << 20;
  struct Lasting {
    size_t m_at;  // where in the written bytes they stand
    std::string_view m_bytes;
  };
  const std::unordered_map<const void*, uint32_t>& m_indexes;
  LargeArray<unsigned char> m_bytes;
  std::vector<Lasting> m_lasting;
  bool m_failed = false;
};

// Cursor over the bytes of a container; indexes become the load's entity handles.
class ContainerReader {
 public:
  ContainerReader(const std::string& bytes, size_t at) : m_bytes(bytes), m_at(at) {}

  void setHandles(const std::vector<const void*>* handles) { m_handles = handles; }
  bool failed() const { return m_failed; }
  void fail() { m_failed = true; }
  bool atEnd() const { return m_at == m_bytes.size(); }

  // True when `count` elements of `size` bytes are left.
  bool has(uint64_t count, uint64_t size) {
    if (m_failed) return false;
    if (size != 0 && count > (m_bytes.size() - m_at) / size) m_failed = true;
    return !m_failed;
  }
  const char* take(size_t size) {
    if (!has(1, size)) return nullptr;
    const char* at = m_bytes.data() + m_at;
    m_at += size;
    return at;
  }
  bool read(void* target, size_t size) {
    const char* at = take(size);
    if (at != nullptr && size != 0) std::memcpy(target, at, size);
    return at != nullptr;
  }
  uint32_t u32() {
    uint32_t value = 0;
    read(&value, sizeof value);
    return value;
  }
  // An entity index: null, or one of the load's entities.
  const void* handle() {
    const uint32_t index = u32();
    if (m_failed || index == kNullIndex) return nullptr;
    if (m_handles == nullptr || index >= m_handles->size()) {
      m_failed = true;
      return nullptr;
    }
    return (*m_handles)[index];
  }

 private:
  const std::string& m_bytes;
  size_t m_at;
  const std::vector<const void*>* m_handles = nullptr;
  bool m_failed = false;
};

// Entity handles a record refers to through its fields (the save's walk over the graph).
struct HandleVisitor {
  std::vector<const void*>& m_out;
  template <class T>
  void entity(T*& handle) {
    if (handle != nullptr) m_out.push_back(handle);
  }
  template <class T, class C>
  void entities(T**& array, C count) {
    for (C i = 0; array != nullptr && i < count; ++i)
      if (array[i] != nullptr) m_out.push_back(array[i]);
  }
  template <class T, class C>
  void array(T*&, C) {}
  template <class T>
  void text(T*&) {}
  void unsupported() {}
  template <class T, class C, class F>
  void records(T*& array, C count, F nested) {
    for (C i = 0; array != nullptr && i < count; ++i) nested(*this, array[i]);
  }
};

// Writes each field's payload and zeroes the pointer in the copy that is written.
struct WriteVisitor {
  ContainerWriter& m_writer;
  // A record whose pointers the container cannot follow is not written.
  void unsupported() { m_writer.fail(); }
  template <class T>
  void entity(T*& handle) {
    m_writer.putIndex(handle);
    handle = nullptr;
  }
  template <class T, class C>
  void entities(T**& array, C count) {
    if (count != 0 && array == nullptr) m_writer.fail();
    for (C i = 0; array != nullptr && i < count; ++i) m_writer.putIndex(array[i]);
    array = nullptr;
  }
  template <class T, class C>
  void array(T*& array, C count) {
    if (count != 0 && array == nullptr) m_writer.fail();
    if (array != nullptr) m_writer.putLasting(array, sizeof(T) * count);
    array = nullptr;
  }
  template <class T>
  void text(T*& text) {
    if (text == nullptr) {
      m_writer.putU32(kNullIndex);
    } else {
      const size_t length = std::strlen(text);
      m_writer.putU32(static_cast<uint32_t>(length));
      m_writer.put(text, length);
    }
    text = nullptr;
  }
  template <class T, class C, class F>
  void records(T*& array, C count, F nested) {
    if (count != 0 && array == nullptr) return m_writer.fail();
    std::vector<T> copies(array, array + count);
    const size_t at = m_writer.reserve(sizeof(T) * count);
    for (T& element : copies) nested(*this, element);
    m_writer.fill(at, copies.data(), sizeof(T) * count);
    array = nullptr;
  }
};

// Reads each field's payload into the stored record's buffers.
struct ReadVisitor {
  ContainerReader& m_reader;
  Buffers& m_buffers;
  // Nor is it read: its bytes would hand the reader pointers from the file.
  void unsupported() { m_reader.fail(); }
  template <class T>
  void entity(T*& handle) {
    handle = static_cast<T*>(const_cast<void*>(m_reader.handle()));
  }
  template <class T, class C>
  void entities(T**& array, C count) {
    array = nullptr;
    if (!m_reader.has(count, sizeof(uint32_t))) return;
    std::vector<T*> handles(count);
    for (T*& handle : handles) entity(handle);
    if (!m_reader.failed()) array = m_buffers.copyBytes<T*>(handles.data(), handles.size());
  }
  template <class T, class C>
  void array(T*& array, C count) {
    array = nullptr;
    if (!m_reader.has(count, sizeof(T))) return;
    array = m_buffers.copyBytes<T>(m_reader.take(sizeof(T) * count), count);
  }
  template <class T>
  void text(T*& text) {
    text = nullptr;
    const uint32_t length = m_reader.u32();
    if (m_reader.failed() || length == kNullIndex) return;
    const char* bytes = m_reader.take(length);
    if (bytes == nullptr) return;
    std::string copy(bytes, length);
    text = m_buffers.copyBytes<char>(copy.c_str(), copy.size() + 1);
  }
  template <class T, class C, class F>
  void records(T*& array, C count, F nested) {
    array = nullptr;
    if (!m_reader.has(count, sizeof(T))) return;
    array = m_buffers.copyBytes<T>(m_reader.take(sizeof(T) * count), count);
    for (C i = 0; !m_reader.failed() && i < count; ++i) nested(*this, array[i]);
  }
};

// One kind of record the container knows: its name in the file and how it is written, read
// and checked.
struct RecordKind {
  const char* m_name;
  std::type_index m_type;
  size_t m_recordSize;
  void (*m_handles)(const StoredRecordBase&, std::vector<const void*>&);
  void (*m_write)(const StoredRecordBase&, ContainerWriter&);
  // Reads one record into the entity; false when the bytes are malformed.
  bool (*m_read)(ContainerReader&, Entity&);
  // Once every loaded entity is in the store: the record's create-time check, and the
  // references the entity gets from it.
  QMXStatus (*m_finish)(Entity&);
};

template <class R>
RecordKind recordKind(const char* name) {
  RecordKind kind{name, std::type_index(typeid(R)), sizeof(R), nullptr, nullptr, nullptr, nullptr};
  kind.m_handles = [](const StoredRecordBase& stored, std::vector<const void*>& out) {
    R record = static_cast<const StoredRecord<R>&>(stored).m_record;
    HandleVisitor visitor{out};
    RecordTraits<R>::fields(visitor, record);
  };
  kind.m_write = [](const StoredRecordBase& stored, ContainerWriter& writer) {
    R record = static_cast<const StoredRecord<R>&>(stored).m_record;
    const size_t at = writer.reserve(sizeof(R));
    WriteVisitor visitor{writer};
    RecordTraits<R>::fields(visitor, record);
    writer.fill(at, &record, sizeof(R));
  };
  kind.m_read = [](ContainerReader& reader, Entity& entity) {
    if (entity.find<R>() != nullptr) return false;  // one record of a kind per entity
    auto stored = std::make_unique<StoredRecord<R>>();
    if (!reader.read(&stored->m_record, sizeof(R))) return false;
    if constexpr (requires(const R& r) { r.m_size; })
      if (checkSizes(stored->m_record) != QMX_SUCCESS) return false;
    ReadVisitor visitor{reader, stored->m_buffers};
    RecordTraits<R>::fields(visitor, stored->m_record);
    if (reader.failed()) return false;
    entity.put(std::type_index(typeid(R)), std::move(stored));
    return true;
  };
  kind.m_finish = [](Entity& entity) -> QMXStatus {
    const StoredRecord<R>* stored = entity.find<R>();
    if (stored == nullptr) return QMX_BAD_FILE;
    if (RecordTraits<R>::check(stored->m_record) != QMX_SUCCESS) return QMX_BAD_FILE;
    RecordTraits<R>::references(stored->m_record, entity.m_references);
    return QMX_SUCCESS;
  };
  return kind;
}

// The record kinds of each source that keeps records in the store.
void addModelFileKinds(std::vector<RecordKind>& kinds);
void addAssemblyKinds(std::vector<RecordKind>& kinds);
void addGeometryKinds(std::vector<RecordKind>& kinds);
void addTessellationKinds(std::vector<RecordKind>& kinds);
void addHolderKinds(std::vector<RecordKind>& kinds);
void addAttributeKinds(std::vector<RecordKind>& kinds);
void addTopologyKinds(std::vector<RecordKind>& kinds);
void addViewKinds(std::vector<RecordKind>& kinds);

// The graphics tables as the container keeps them (GraphicsRecords.cpp).
struct GraphicsTables;
struct GraphicsTablesDeleter {
  void operator()(GraphicsTables* tables) const;
};
using GraphicsTablesPointer = std::unique_ptr<GraphicsTables, GraphicsTablesDeleter>;
// Entities the library's tables refer to (texture transformations).
void graphicsTableHandles(std::vector<const void*>& out);
void writeGraphicsTables(ContainerWriter& writer);
// Reads the tables of a file; null when the bytes are malformed.
GraphicsTablesPointer readGraphicsTables(ContainerReader& reader, uint32_t version);
// Checks the read tables against the store and makes them the library's, owned by the model
// file; false (tables untouched) when a record does not pass its check.
bool installGraphicsTables(GraphicsTablesPointer tables, const void* modelFile);
// Empties the tables when the model file owns them; null only forgets their owner.
void forgetGraphicsTables(const void* modelFile);

// Replaces a model file's record (the configuration a load chose).
QMXStatus setModelFileRecord(void* modelFile, const QMXAsmModelFileData& record);

// Writes the model file and everything reachable from it.
QMXStatus saveContainer(const void* modelFile, const char* path);

// Forgets the parameters of the last load (QMXStandInReset).
void resetLastLoad();

// True when the bytes start with the container's magic.
bool isContainer(std::string_view bytes);

// Loads a container's bytes into the store. With configuration names the chosen configuration
// becomes the model file's one top occurrence.
QMXStatus loadContainer(const std::string& bytes, const QMXRWParamsConfigurationData& configuration,
                        QMXAsmModelFile** modelFile);

}  // namespace qmx
