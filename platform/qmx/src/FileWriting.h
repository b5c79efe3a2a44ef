// Writing a whole file safely: the bytes go to a new file beside the target, which is renamed
// over the target only once every byte is written and the file is closed. A write that fails
// (no such folder, no permission, a full disk, a file size limit) leaves the target as it was
// and nothing else behind, and says why in its status.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "QMXStatus.h"

namespace qmx {

// The pieces are written one after the other as the file's content.
QMXStatus writeFileSafely(const char* path, const std::vector<std::string_view>& pieces);

inline QMXStatus writeFileSafely(const char* path, std::string_view bytes) {
  return writeFileSafely(path, std::vector<std::string_view>{bytes});
}

}  // namespace qmx
