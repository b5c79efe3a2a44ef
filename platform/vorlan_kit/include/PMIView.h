// The kit's PMI view entity: marks a view segment with "pmi_type" = "view" and keeps the view's
// name, the PMI entities associated with it and the frame around its annotation plane. The
// frame's polylines live in the view segment's child "frame"; name and associations in the
// segment's view record (user data kViewRecordIndex).
#pragma once

#include <string>
#include <vector>

#include "PMI.h"

namespace PMI {

inline constexpr Type ViewType = static_cast<Type>(7);

class KIT_API ViewEntity : public Entity {
 public:
  static constexpr long long kViewRecordIndex = 0x56494557;  // "VIEW"

  explicit ViewEntity(KKey key);

  void SetName(const char* name);
  std::string GetName() const;
  // The segment keys of the entities.
  void SetAssociatedEntities(int count, Entity* const* entities);
  std::vector<KKey> GetAssociatedEntities() const;
  // Replaces the polylines of the child "frame" (made when missing).
  void SetFrame(const Frame& frame);
  // False (and an empty frame) when the view has no frame polylines.
  bool GetFrame(Frame& frame) const;
};

}  // namespace PMI
