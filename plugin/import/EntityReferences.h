// The entity references of a product occurrence: how entities below it are shown there.
#pragma once

#include <cstdint>

#include "QMXLIBS.h"
#include "VArray.h"

struct KFolvoQuarixEntityReference {
  std::uint16_t m_behaviour = 1;
  std::uint32_t m_layer = 0xFFFF;
  std::uint32_t m_style = 0xFFFF;
  const QMXEntity* m_entity = nullptr;
};

// The references of one occurrence, with the last lookup cached (views are looked up in order,
// often the same one twice).
struct EntityReferenceList {
  VArray<KFolvoQuarixEntityReference> m_references{1};
  const QMXEntity* m_cachedEntity = nullptr;
  int m_cachedIndex = -1;

  bool IsEmpty() const { return m_references.m_count == 0; }
};
