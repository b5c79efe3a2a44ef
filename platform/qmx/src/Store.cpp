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
    if (it == m_entities.end()) continue;
    std::unique_ptr<Entity> entity = std::move(it->second);
    m_entities.erase(it);
    pending.insert(pending.end(), entity->m_references.begin(), entity->m_references.end());
  }
  return true;
}

void Store::addLiveGet(const void* record, std::unique_ptr<LiveGet> get) {
  m_liveGets[record].push_back(std::move(get));
  ++m_liveGetCount;
}

bool Store::releaseLiveGet(const void* record) {
  const auto it = m_liveGets.find(record);
  if (it == m_liveGets.end()) return false;
  it->second.pop_back();
  if (it->second.empty()) m_liveGets.erase(it);
  --m_liveGetCount;
  return true;
}

void Store::clear() {
  m_liveGets.clear();
  m_liveGetCount = 0;
  m_entities.clear();
  m_globals.clear();
}

}  // namespace qmx
