/*
 * Keeps the path at the tail of a slot array, so that a push writes just in front of the current
 * keys and they stay contiguous, innermost first. Entering or leaving a level drops the cached
 * colour map. The next request for the map then asks the kit again, unless the path is empty.
 */
#include "KeyPath.h"

#include <algorithm>

#include "vorlan.h"

void KeyPath::Push(KKey key) {
  if (static_cast<std::size_t>(m_depth) == m_slots.size()) {
    // Grows by about a third, 256 to 341, and by at least one slot. The keys move to the new end,
    // since Keys() counts back from there.
    const auto grown = static_cast<std::size_t>(static_cast<double>(m_slots.size()) * 1.333);
    std::vector<KKey> slots(std::max(grown, m_slots.size() + 1), 0);
    std::copy(m_slots.begin(), m_slots.end(), slots.end() - static_cast<std::ptrdiff_t>(m_slots.size()));
    m_slots.swap(slots);
  }
  m_slots[m_slots.size() - static_cast<std::size_t>(m_depth) - 1] = key;
  ++m_depth;
  m_colorMapValid = false;
}

void KeyPath::Pop() {
  if (m_depth > 0) {
    --m_depth;
    m_colorMapValid = false;
  }
  if (m_depth == 0) m_baseDepth = 0;
}

const std::vector<KeyPath::Color>& KeyPath::GetNetColorMap() {
  if (m_depth == 0) {
    m_colorMap.clear();
    return m_colorMap;
  }
  if (m_colorMapValid) return m_colorMap;
  const int count = static_cast<int>(m_depth);
  int entries = 0;
  KC_PShow_Net_Color_Map_Count(count, Keys(), &entries);
  m_colorMap.resize(static_cast<std::size_t>(std::max(entries, 0)), Color{-1.0f, -1.0f, -1.0f});
  char space[8] = {};
  int filled = 0;
  if (!m_colorMap.empty()) {
    // The kit fills at most the entries it counted; a map that shrank in between stays padded.
    KC_PShow_Net_Color_Map_By_Value(count, Keys(), space, sizeof space, &filled, m_colorMap.front().data(),
                                    static_cast<int>(m_colorMap.size()));
  }
  m_colorMapValid = true;
  return m_colorMap;
}
