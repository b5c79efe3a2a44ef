// Entity store of the library.
//
// An entity is a type code plus the records it was made from, each a deep copy owned by the
// store: arrays and texts that a caller's record points to are copied into the entity, so the
// caller may free its own memory at once. Get calls copy a stored record into the caller's
// record again, with arrays owned by that get; the release (the same get with a null entity,
// or the index 0xFFFFFFFF for a global table) frees them. Live gets are counted so that tests
// can prove every get was released. Size words are checked on every call.
//
// What a get hands out belongs to the library until it is released. Under the write watch (a
// test control, off by default so that benchmarks pay nothing) each live get takes a checksum
// of the bytes it hands out and compares it on release; a changed checksum counts as a write
// violation, and so does a live get whose bytes changed when the count is asked for.
//
// Adding a record type:
//   1. lay the record out in include/QMXRecords.h (with static_asserts on its offsets);
//   2. specialise qmx::RecordTraits<Record>, deriving from qmx::RecordTraitsBase:
//        kType        type code of the entities that the create function makes
//        kNested      {offset, size} of every nested size word (default: none)
//        copy()       deep copy into Buffers (default: plain copy, for records without pointers)
//        check()      validate a record handed to create/set (default: accept)
//        references() entities the record refers to, deleted with their model file (default: none)
//        fields()     its pointer fields, for the model-file container (default: none):
//                       template <class V> static void fields(V& v, R& r) {
//                         v.entity(r.m_part);                         // one entity handle
//                         v.entities(r.m_children, r.m_childCount);   // array of handles
//                         v.array(r.m_points, r.m_pointCount);        // array of plain data
//                         v.text(r.m_name);                           // UTF-8 text
//                         v.records(r.m_faces, r.m_faceCount, [](V& v, Face& f) {...});
//                       }
//                     and a line in the record kinds of its source (Container.h).
//   3. implement each function in one line after QMX_ENTER():
//        entity get      return qmx::getRecord(entity, data);
//        entity create   return qmx::createEntity(data, entity);
//        entity set      return qmx::setRecord(entity, data);
//        global table    return qmx::getGlobal(index, data);  /  qmx::insertGlobal(data, index);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "QMXLIBS.h"
#include "large_pages.h"
#include "worker_threads.h"

namespace qmx {

// Index that releases a record of a global table.
constexpr uint32_t kReleaseIndex = 0xFFFFFFFFu;

// Memory for the arrays and texts that a stored record or a filled caller record points to.
class Buffers {
 public:
  // Buffers of a get hand out a stored record as it is: a null array with a count (a damaged
  // record, which only a test control makes) stays null. Elsewhere that is the caller's error.
  explicit Buffers(bool keepNullArrays = false) : m_keepNullArrays(keepNullArrays) {}

  // Copies `count` elements; null for none. A null source with a count is the caller's error.
  // A large array that the lender holds is shared with it instead (see lendFrom).
  template <class T>
  QMXStatus copyArray(const T* source, size_t count, T*& target) {
    target = nullptr;
    if (count == 0) return QMX_SUCCESS;
    if (source == nullptr) return m_keepNullArrays ? QMX_SUCCESS : QMX_BAD_ARGUMENT;
    if (share(source, count * sizeof(T))) {
      target = const_cast<T*>(source);
      return QMX_SUCCESS;
    }
    target = copyBytes<T>(source, count);
    return QMX_SUCCESS;
  }
  // Copies a NUL-terminated text (UTF-8); null stays null.
  QMXStatus copyText(const char* source, char*& target) {
    target = nullptr;
    if (source == nullptr) return QMX_SUCCESS;
    return copyArray(source, std::strlen(source) + 1, target);
  }
  // Copies `count` elements from raw bytes (which need not be aligned for T). Not zeroed
  // first: every byte is written at once. The arrays of a model of millions of triangles go on
  // large pages and are copied in slices at once, as the kit copies them.
  template <class T>
  T* copyBytes(const void* source, size_t count) {
    if (count == 0) return nullptr;
    const size_t size = count * sizeof(T);
    std::shared_ptr<std::byte[]> block;
    if (size < large_pages::kThreshold) {
      block = std::make_unique_for_overwrite<std::byte[]>(size);
      std::memcpy(block.get(), source, size);
    } else {
      block = std::shared_ptr<std::byte[]>(static_cast<std::byte*>(large_pages::Allocate(size)),
                                           [](std::byte* bytes) { std::free(bytes); });
      copyInSlices(block.get(), static_cast<const std::byte*>(source), size);
    }
    T* target = reinterpret_cast<T*>(block.get());
    m_blocks.push_back({std::move(block), size});
    return target;
  }
  // Takes the vector's storage as a block without copying it; answers its elements.
  template <class T, class A>
  T* adopt(std::vector<T, A>&& elements) {
    if (elements.empty()) return nullptr;
    auto holder = std::make_shared<std::vector<T, A>>(std::move(elements));
    T* data = holder->data();
    m_blocks.push_back({std::shared_ptr<std::byte[]>(holder, reinterpret_cast<std::byte*>(data)), holder->size() * sizeof(T)});
    return data;
  }
  // While set, copyArray shares a block of at least kShareBytes that `lender` holds instead of
  // copying it: a get hands out the library's own memory, kept alive until its release even if
  // the entity goes first, and a create takes over arrays that were adopted for it. Null ends it.
  void lendFrom(const Buffers* lender) { m_lender = lender; }
  static constexpr size_t kShareBytes = 64 * 1024;
  // Calls f(bytes, size) for every block.
  template <class F>
  void forEachBlock(F f) const {
    for (const Block& block : m_blocks) f(static_cast<const void*>(block.m_bytes.get()), block.m_size);
  }

 private:
  struct Block {
    std::shared_ptr<std::byte[]> m_bytes;
    size_t m_size;
  };
  bool share(const void* source, size_t size) {
    if (m_lender == nullptr || size < kShareBytes) return false;
    for (const Block& block : m_lender->m_blocks)
      if (block.m_bytes.get() == source && block.m_size == size) {
        m_blocks.push_back(block);
        return true;
      }
    return false;
  }
  static void copyInSlices(std::byte* target, const std::byte* source, size_t size) {
    constexpr size_t kSliceBytes = size_t(4) << 20;
    const unsigned workers = worker_threads::Count(size, kSliceBytes);
    worker_threads::Run(workers, [&](unsigned w) {
      const auto [begin, end] = worker_threads::Slice(size, w, workers);
      if (end > begin) std::memcpy(target + begin, source + begin, end - begin);
    });
  }
  std::vector<Block> m_blocks;
  bool m_keepNullArrays;
  const Buffers* m_lender = nullptr;
};

struct NestedSize {
  uint16_t m_offset;
  uint16_t m_size;
};

template <class R>
struct RecordTraits;  // specialised per record type

// Deep copy of the pointer fields a record's fields() names; the record itself is already
// copied, so each pointer still leads to the source's memory when it is visited.
struct CopyVisitor {
  Buffers& m_buffers;
  QMXStatus m_status = QMX_SUCCESS;
  void unsupported() {}

  template <class T>
  void entity(T*&) {}
  template <class T, class C>
  void entities(T**& array, C count) {
    if (m_status == QMX_SUCCESS) m_status = m_buffers.copyArray(array, count, array);
  }
  template <class T, class C>
  void array(T*& array, C count) {
    if (m_status == QMX_SUCCESS) m_status = m_buffers.copyArray(array, count, array);
  }
  template <class T>
  void text(T*& text) {
    if (m_status == QMX_SUCCESS) m_status = m_buffers.copyText(text, text);
  }
  template <class T, class C, class F>
  void records(T*& array, C count, F nested) {
    if (m_status == QMX_SUCCESS) m_status = m_buffers.copyArray(array, count, array);
    for (C i = 0; m_status == QMX_SUCCESS && array != nullptr && i < count; ++i) nested(*this, array[i]);
  }
};

struct RecordTraitsBase {
  static constexpr std::array<NestedSize, 0> kNested{};
  // Plain copy, then a deep copy of what fields() names.
  template <class R>
  static QMXStatus copy(R& target, const R& source, Buffers& buffers) {
    target = source;
    CopyVisitor visitor{buffers};
    RecordTraits<R>::fields(visitor, target);
    return visitor.m_status;
  }
  template <class R>
  static QMXStatus check(const R&) {
    return QMX_SUCCESS;
  }
  template <class R>
  static void references(const R&, std::vector<const void*>&) {}
  template <class V, class R>
  static void fields(V&, R&) {}
};

// Outer and nested size words of a caller's record.
template <class R>
QMXStatus checkSizes(const R& record) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  uint16_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if (word != sizeof(R)) return QMX_WRONG_SIZE;
  for (const NestedSize& nested : RecordTraits<R>::kNested) {
    std::memcpy(&word, bytes + nested.m_offset, sizeof word);
    if (word != nested.m_size) return QMX_WRONG_SIZE;
  }
  return QMX_SUCCESS;
}

class StoredRecordBase {
 public:
  virtual ~StoredRecordBase() = default;
};

template <class R>
class StoredRecord : public StoredRecordBase {
 public:
  R m_record{};
  Buffers m_buffers;
};

class Entity {
 public:
  explicit Entity(QMXTypeCode type) : m_type(type) {}
  QMXTypeCode type() const { return m_type; }

  template <class R>
  const StoredRecord<R>* find() const {
    const auto it = m_records.find(std::type_index(typeid(R)));
    return it == m_records.end() ? nullptr : static_cast<const StoredRecord<R>*>(it->second.get());
  }
  void put(std::type_index kind, std::unique_ptr<StoredRecordBase> record) {
    m_records[kind] = std::move(record);
  }
  // Every record the entity holds, in no particular order.
  const std::unordered_map<std::type_index, std::unique_ptr<StoredRecordBase>>& records() const {
    return m_records;
  }

  std::vector<const void*> m_references;  // entities deleted together with this one's model file

 private:
  QMXTypeCode m_type;
  std::unordered_map<std::type_index, std::unique_ptr<StoredRecordBase>> m_records;
};

// One filled caller record: the memory its pointers lead to.
struct LiveGet {
  Buffers m_buffers{true};
  // Bytes handed out beside m_buffers (a get that hands out the store's own memory names them).
  void watch(const void* bytes, size_t size) { m_watched.push_back({bytes, size}); }
  // Checksum of the bytes handed out: m_buffers' blocks and the watched spans.
  uint64_t checksum() const;

  uint64_t m_checksum = 0;
  bool m_sealed = false;  // m_checksum was taken at get time

 private:
  struct Span {
    const void* m_bytes;
    size_t m_size;
  };
  std::vector<Span> m_watched;
};

class Store {
 public:
  static Store& instance();

  const void* add(std::unique_ptr<Entity> entity);
  Entity* find(const void* handle) const;
  // Removes one entity; false when it is not live.
  bool remove(const void* handle);
  // Removes the entity and everything reachable through references (each once).
  bool removeTree(const void* handle);
  size_t entityCount() const { return m_entities.size(); }

  // Live gets, keyed by the caller's record address; a record filled twice without a release
  // holds two live gets, released most recent first.
  void addLiveGet(const void* record, std::unique_ptr<LiveGet> get);
  bool releaseLiveGet(const void* record);
  size_t liveGetCount() const { return m_liveGetCount; }

  // Write watch over the bytes of live gets (see the top of this file).
  void setWatchWrites(bool on) { m_watchWrites = on; }
  // Violations found on release since the last clear, plus live gets whose bytes changed.
  size_t writeViolations() const;

  // Global table of records of type R (styles, pictures, ...), indexed from 0.
  template <class R>
  std::vector<std::unique_ptr<StoredRecord<R>>>& globalTable() {
    auto& slot = m_globals[std::type_index(typeid(R))];
    if (!slot) slot = std::make_unique<GlobalTable<R>>();
    return static_cast<GlobalTable<R>*>(slot.get())->m_entries;
  }

  void clear();

 private:
  struct GlobalTableBase {
    virtual ~GlobalTableBase() = default;
  };
  template <class R>
  struct GlobalTable : GlobalTableBase {
    std::vector<std::unique_ptr<StoredRecord<R>>> m_entries;
  };

  std::unordered_map<const void*, std::unique_ptr<Entity>> m_entities;
  std::map<const void*, std::vector<std::unique_ptr<LiveGet>>> m_liveGets;
  size_t m_liveGetCount = 0;
  bool m_watchWrites = false;  // a test control: not cleared by clear()
  size_t m_writeViolations = 0;
  std::unordered_map<std::type_index, std::unique_ptr<GlobalTableBase>> m_globals;
};

// Deep copy of a caller's record into stored form.
// `donor` holds arrays adopted for the record, which the stored record takes over.
template <class R>
QMXStatus makeStored(const R& source, std::unique_ptr<StoredRecord<R>>& stored, const Buffers* donor = nullptr) {
  auto result = std::make_unique<StoredRecord<R>>();
  if (const QMXStatus status = RecordTraits<R>::check(source); status != QMX_SUCCESS) return status;
  result->m_buffers.lendFrom(donor);
  const QMXStatus copied = RecordTraits<R>::copy(result->m_record, source, result->m_buffers);
  result->m_buffers.lendFrom(nullptr);
  if (copied != QMX_SUCCESS) return copied;
  stored = std::move(result);
  return QMX_SUCCESS;
}

// Fills a caller's record from a stored one and registers the get.
template <class R>
QMXStatus fillRecord(const StoredRecord<R>& stored, R* record) {
  auto get = std::make_unique<LiveGet>();
  R filled{};
  get->m_buffers.lendFrom(&stored.m_buffers);
  const QMXStatus copied = RecordTraits<R>::copy(filled, stored.m_record, get->m_buffers);
  get->m_buffers.lendFrom(nullptr);
  if (copied != QMX_SUCCESS) return copied;
  *record = filled;
  Store::instance().addLiveGet(record, std::move(get));
  return QMX_SUCCESS;
}

template <class R>
QMXStatus releaseRecord(R* record) {
  if (const QMXStatus status = checkSizes(*record); status != QMX_SUCCESS) return status;
  return Store::instance().releaseLiveGet(record) ? QMX_SUCCESS : QMX_BAD_ARGUMENT;
}

// Get function on an entity; a null entity releases what an earlier get put into the record.
template <class R>
QMXStatus getRecord(const void* entity, R* record) {
  if (record == nullptr) return QMX_BAD_ARGUMENT;
  if (entity == nullptr) return releaseRecord(record);
  if (const QMXStatus status = checkSizes(*record); status != QMX_SUCCESS) return status;
  const Entity* found = Store::instance().find(entity);
  if (found == nullptr) return QMX_BAD_ENTITY;
  const StoredRecord<R>* stored = found->find<R>();
  if (stored == nullptr) return QMX_BAD_ENTITY;
  return fillRecord(*stored, record);
}

// Create function: a new entity of the record's type code holding a deep copy of the record.
// The caller's handle is written only on success.
template <class R, class Handle>
QMXStatus createEntity(const R* record, Handle** handle, const Buffers* donor = nullptr) {
  if (record == nullptr || handle == nullptr) return QMX_BAD_ARGUMENT;
  if (const QMXStatus status = checkSizes(*record); status != QMX_SUCCESS) return status;
  std::unique_ptr<StoredRecord<R>> stored;
  if (const QMXStatus status = makeStored(*record, stored, donor); status != QMX_SUCCESS) return status;
  auto entity = std::make_unique<Entity>(RecordTraits<R>::kType);
  RecordTraits<R>::references(stored->m_record, entity->m_references);
  entity->put(std::type_index(typeid(R)), std::move(stored));
  *handle = const_cast<Handle*>(Store::instance().add(std::move(entity)));
  return QMX_SUCCESS;
}

// Set function: replaces (or adds) the entity's record of this type.
template <class R>
QMXStatus setRecord(void* entity, const R* record, const Buffers* donor = nullptr) {
  if (entity == nullptr || record == nullptr) return QMX_BAD_ARGUMENT;
  if (const QMXStatus status = checkSizes(*record); status != QMX_SUCCESS) return status;
  Entity* found = Store::instance().find(entity);
  if (found == nullptr) return QMX_BAD_ENTITY;
  std::unique_ptr<StoredRecord<R>> stored;
  if (const QMXStatus status = makeStored(*record, stored, donor); status != QMX_SUCCESS) return status;
  RecordTraits<R>::references(stored->m_record, found->m_references);
  found->put(std::type_index(typeid(R)), std::move(stored));
  return QMX_SUCCESS;
}

// Get function on a global table; the index 0xFFFFFFFF releases.
template <class R>
QMXStatus getGlobal(uint32_t index, R* record) {
  if (record == nullptr) return QMX_BAD_ARGUMENT;
  if (index == kReleaseIndex) return releaseRecord(record);
  if (const QMXStatus status = checkSizes(*record); status != QMX_SUCCESS) return status;
  auto& table = Store::instance().globalTable<R>();
  if (index >= table.size()) return QMX_INDEX_OUT_OF_RANGE;
  return fillRecord(*table[index], record);
}

// Insert function of a global table: appends a deep copy and answers its index.
template <class R>
QMXStatus insertGlobal(const R* record, uint32_t* index) {
  if (record == nullptr || index == nullptr) return QMX_BAD_ARGUMENT;
  if (const QMXStatus status = checkSizes(*record); status != QMX_SUCCESS) return status;
  std::unique_ptr<StoredRecord<R>> stored;
  if (const QMXStatus status = makeStored(*record, stored); status != QMX_SUCCESS) return status;
  auto& table = Store::instance().globalTable<R>();
  table.push_back(std::move(stored));
  *index = static_cast<uint32_t>(table.size() - 1);
  return QMX_SUCCESS;
}

}  // namespace qmx
