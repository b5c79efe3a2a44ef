// Process-wide services of the kit's database layer.
#pragma once

#include "KitExport.h"

class KIT_API KDB {
public:
    // A new number on every call (1, 2, 3, ...), shared by the whole process.
    static int GetUniqueID();
};
