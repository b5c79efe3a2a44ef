// Controls of the kit's C++ layer for tests; the system never calls them.
#pragma once

#include "KitExport.h"

namespace vorlan::testing {

// The next KDB::GetUniqueID answers next.
KIT_API void ResetUniqueID(int next = 1);

}  // namespace vorlan::testing
