// Includes: a segment shown inside another one without being copied. A conditional include
// is shown only where its condition is set.
#pragma once

#include "vorlan_base.h"

// Includes the segment into the open segment; answers the include's key (-1 on failure).
KC_API KKey KC_Include_Segment_By_Key(KKey segment);
// The same under a condition (a name, or an expression of names).
KC_API KKey KC_Conditional_Include_By_Key(KKey segment, const char* condition);
// Full path name of the segment that an include leads to (empty for an unknown include, and
// when it does not fit in `room` bytes with the terminating zero).
KC_API void KC_Show_Include_Segment(KKey include, char* pathname, int room);
// Length of that path name, without the terminating zero.
KC_API void KC_Show_Include_Segment_Length(KKey include, int* length);
