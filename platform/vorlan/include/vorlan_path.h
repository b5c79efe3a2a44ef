// Net attribute queries along a path of keys. The path lists the keys innermost first: the
// segment asked about, then the segments or includes above it up to the outermost one; a
// segment's own setting wins over every setting further out. Includes on the path carry no
// attributes of their own and are passed over.
#pragma once

#include "vorlan_base.h"

#ifdef __cplusplus
extern "C" {
#endif

// The net visibility of one type ("faces", "lines", "edges", "markers", "text", ...) as "on" or
// "off". A segment's visibility list answers by the type itself, then "geometry" (for the types
// of geometry), then "everything", then a bare "on" or "off".
KC_API void KC_PShow_One_Net_Visibility(int count, const KKey* keys, const char* type, char* result);

// The net colour map along the path (the innermost one set, KC_Set_Color_Map_By_Value): its
// entry count, and its entries as RGB triples together with the colour space ("RGB"); the
// values buffer holds room for the counted entries.
KC_API void KC_PShow_Net_Color_Map_Count(int count, const KKey* keys, int* entries);
KC_API void KC_PShow_Net_Color_Map_By_Value(int count, const KKey* keys, char* space, int* entries,
                                            float* values);
// The net colour specification along the path as KC_Set_Color takes it; written with its
// terminating zero only when that fits the room (else an empty text); answers its length.
KC_API int KC_PShow_Net_Color(int count, const KKey* keys, char* result, int room);

#ifdef __cplusplus
}
#endif
