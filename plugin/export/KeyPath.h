// The keys of the segments and includes entered from the export's root down to the current
// segment, kept innermost first for the kit's net queries, with the net colour map of the
// current path cached.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vorlan_base.h"

class KeyPath {
 public:
  using Color = std::array<float, 3>;

  KeyPath() : m_slots(256, 0) {}

  void Push(KKey key);
  void Pop();

  std::int64_t Depth() const { return m_depth; }
  std::int64_t BaseDepth() const { return m_baseDepth; }
  void SetBaseDepth(std::int64_t depth) { m_baseDepth = depth; }
  // The path, innermost first: Depth() keys.
  const KKey* Keys() const { return m_slots.data() + (m_slots.size() - static_cast<std::size_t>(m_depth)); }
  std::size_t SlotCount() const { return m_slots.size(); }

  // The net colour map along the current path, asked once per path.
  const std::vector<Color>& GetNetColorMap();

 private:
  std::int64_t m_depth = 0;
  std::int64_t m_baseDepth = 0;
  std::vector<KKey> m_slots;  // filled from the end backwards
  bool m_colorMapValid = false;
  std::vector<Color> m_colorMap;
};
