// A path taken apart into drive, folder (with its trailing separator), name and extension (with
// its dot). A path whose parts exceed the splitter's limits leaves every part empty.
#pragma once

#include "ZString.h"

namespace importhost {

// Separator of the paths that the host makes.
inline constexpr wchar_t kPathSeparator = L'/';

struct SplitPath {
  explicit SplitPath(const ZString& path);

  ZString m_path;
  ZString m_drive;
  ZString m_dir;
  ZString m_name;
  ZString m_ext;
};

}  // namespace importhost
