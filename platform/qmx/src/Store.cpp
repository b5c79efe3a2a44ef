/*
 * Keeps entities in a map keyed by their own address, which doubles as the handle given to
 * callers, and tracks the gets that callers still hold. Entities leave singly or as a tree that
 * follows their references. Live gets are stacked per record address; under the write watch, a
 * checksum taken on adding is compared on release.
 */
#include "Store.h"

namespace qmx {

Store& Store::instance() {
  static Store store;
  return store;
}

const void* Store::add(std::unique_ptr<Entity> entity) {
  const void* handle = entity.get();
  m_entities.emplace(handle, std::move(entity));
  return handle;
}

Entity* Store::find(const void* handle) const {
  const auto it = m_entities.find(handle);
  return it == m_entities.end() ? nullptr : it->second.get();
}

bool Store::remove(const void* handle) { return m_entities.erase(handle) != 0; }

bool Store::removeTree(const void* handle) {
  if (find(handle) == nullptr) return false;
  // Shared entities (prototypes) are reachable more than once; each goes once.
  std::vector<const void*> pending{handle};
  while (!pending.empty()) {
    const void* next = pending.back();
    pending.pop_back();
    const auto it = m_entities.find(next);
    // With A referring to B and C, and both to D, D is queued twice; the second lookup misses and
    // is skipped. Erasing before queuing the references also ends cycles.
    if (it == m_entities.end()) continue;
    std::unique_ptr<Entity> entity = std::move(it->second);
    m_entities.erase(it);
    pending.insert(pending.end(), entity->m_references.begin(), entity->m_references.end());
  }
  return true;
}

namespace {

// FNV-1a over the bytes, in order.
void hashBytes(uint64_t& hash, const void* bytes, size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size; ++i) {
    hash ^= p[i];
    hash *= 0x100000001b3ull;
  }
}

}  // namespace

uint64_t LiveGet::checksum() const {
  uint64_t hash = 0xcbf29ce484222325ull;
  m_buffers.forEachBlock([&hash](const void* bytes, size_t size) { hashBytes(hash, bytes, size); });
  for (const Span& span : m_watched) hashBytes(hash, span.m_bytes, span.m_size);
  return hash;
}

void Store::addLiveGet(const void* record, std::unique_ptr<LiveGet> get) {
  // A get added while the watch is off stays unsealed, so it is not compared even if the watch is
  // on at release.
  if (m_watchWrites) {
    get->m_checksum = get->checksum();
    get->m_sealed = true;
  }
  m_liveGets[record].push_back(std::move(get));
  ++m_liveGetCount;
}

bool Store::releaseLiveGet(const void* record) {
  const auto it = m_liveGets.find(record);
  if (it == m_liveGets.end()) return false;
  // back() needs a non-empty stack, which holds because the key is erased with its last get.
  const LiveGet& get = *it->second.back();
  if (get.m_sealed && get.checksum() != get.m_checksum) ++m_writeViolations;
  it->second.pop_back();
  if (it->second.empty()) m_liveGets.erase(it);
  --m_liveGetCount;
  return true;
}

size_t Store::writeViolations() const {
  // Counts into a local, so asking twice does not count a live get's change twice.
  size_t count = m_writeViolations;
  for (const auto& [record, gets] : m_liveGets)
    for (const auto& get : gets)
      if (get->m_sealed && get->checksum() != get->m_checksum) ++count;
  return count;
}

void Store::clear() {
  // Live gets are dropped here without a comparison.
  m_writeViolations = 0;
  m_liveGets.clear();
  m_liveGetCount = 0;
  m_entities.clear();
  m_globals.clear();
}

}  // namespace qmx
