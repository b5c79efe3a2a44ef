#include "Store.h"

#include <atomic>
#include <new>

namespace qmx {

namespace {
// Records and entities the library may still make before memory runs out; negative when nothing
// is armed. The STL readers' workers make none, but the count is shared all the same.
std::atomic<long long> allocationsLeft{-1};
std::atomic<bool> allocationFailed{false};
}  // namespace

void allocationPoint() {
  if (allocationsLeft.load(std::memory_order_relaxed) < 0) return;
  if (allocationsLeft.fetch_sub(1, std::memory_order_relaxed) == 0) {
    allocationsLeft.store(-1, std::memory_order_relaxed);
    allocationFailed.store(true, std::memory_order_relaxed);
    throw std::bad_alloc();
  }
}

void armAllocationFailure(long long after) {
  allocationFailed.store(false);
  allocationsLeft.store(after < 0 ? -1 : after);
}

bool allocationFailureHappened() { return allocationFailed.load(); }

Store& Store::instance() {
  static Store store;
  return store;
}

const void* Store::add(std::unique_ptr<Entity> entity) {
  allocationPoint();
  const void* handle = entity.get();
  m_entities.emplace(handle, std::move(entity));
  remember(handle, false);
  return handle;
}

void Store::takeBack(size_t from) {
  // Most recent first, so that a record filled twice gives back its own get.
  for (size_t i = m_made.size(); i > from; --i) {
    const Made& made = m_made[i - 1];
    if (made.m_isGet)
      releaseLiveGet(made.m_handle);
    else
      remove(made.m_handle);
  }
  m_made.resize(from);
}

void Store::endCall() {
  if (--m_callDepth > 0) return;
  // A call that made millions of entities does not keep its list's memory.
  if (m_made.capacity() > 4096)
    std::vector<Made>().swap(m_made);
  else
    m_made.clear();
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
  if (m_watchWrites) {
    get->m_checksum = get->checksum();
    get->m_sealed = true;
  }
  m_liveGets[record].push_back(std::move(get));
  ++m_liveGetCount;
  remember(record, true);
}

void Store::remember(const void* handle, bool isGet) {
  if (m_callDepth == 0) return;
  try {
    m_made.push_back({handle, isGet});
  } catch (...) {
    // What cannot be remembered is given back at once.
    if (isGet)
      releaseLiveGet(handle);
    else
      remove(handle);
    throw;
  }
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
  m_writeViolations = 0;
  m_liveGets.clear();
  m_liveGetCount = 0;
  m_entities.clear();
  m_globals.clear();
  m_made.clear();
}

}  // namespace qmx
