// The shell that a surface geometry is tessellated through: the geometry itself when it is a
// shell, else a shell generated in an anonymous segment that lives as long as this object.
#pragma once

#include "vorlan_base.h"

class GeneratedShell {
 public:
  GeneratedShell(KKey geometry, int pathCount, const KKey* path);
  ~GeneratedShell();
  GeneratedShell(const GeneratedShell&) = delete;
  GeneratedShell& operator=(const GeneratedShell&) = delete;

  KKey Shell() const { return m_shellKey; }

 private:
  KKey m_segmentKey = -1;
  KKey m_shellKey = -1;
  bool m_generated = false;
};
