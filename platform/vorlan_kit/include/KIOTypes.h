// Result codes and handler styles of the kit's I/O framework.
#pragma once

#include "vorlan_base.h"

enum class KFileIOResult : int {
    Success = 1,
    VersionFailure = 2,
    Failure = 3,
    BadFileName = 5,
    LibraryNotLoadable = 8,
};

// What a handler reads or writes: a model into segments, or a picture.
enum class KInputHandlerStyle : int {
    Model = 0,
    Image = 1,
};

enum class KOutputHandlerStyle : int {
    Model = 0,
    Image = 1,
};

class KInputHandlerOptions;
class KOutputHandlerOptions;
