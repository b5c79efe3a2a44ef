// Path helpers of the viewer.
#pragma once

#include <string>

#include "ZelmoViewExport.h"

class ZELMOVIEW_API StringUtils {
 public:
  // The absolute, normalised form of a path: a relative path is taken from the current folder,
  // symbolic links of the part that exists are resolved, "." and ".." of the rest are folded.
  // The path need not exist. An empty path gives an empty path.
  static std::wstring realpath(const std::wstring& path);
};
