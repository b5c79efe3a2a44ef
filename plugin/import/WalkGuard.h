// Guard of a recursive walk over entities of a model file, which may refer to themselves.
#pragma once

#include <set>
#include <utility>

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
