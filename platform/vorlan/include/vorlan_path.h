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
// of geometry), then "everything", then a bare "on" or "off". Into `room` bytes (empty when it
// does not fit).
KC_API void KC_PShow_One_Net_Visibility(int count, const KKey* keys, const char* type, char* result, int room);

// The net colour map along the path (the innermost one set, KC_Set_Color_Map_By_Value): its
// entry count, and its entries as RGB triples together with the colour space ("RGB", into
// `spaceRoom` bytes); the values buffer holds room for `entryRoom` entries, and a map of more
// entries copies none of them.
KC_API void KC_PShow_Net_Color_Map_Count(int count, const KKey* keys, int* entries);
KC_API void KC_PShow_Net_Color_Map_By_Value(int count, const KKey* keys, char* space, int spaceRoom, int* entries,
                                            float* values, int entryRoom);
// The net colour text along the path as KC_Set_Color takes it; written with its
// terminating zero only when that fits the room (else an empty text); answers its length.
KC_API int KC_PShow_Net_Color(int count, const KKey* keys, char* result, int room);

// The net explicit colour of a geometry type and channel (as KC_Show_Explicit_Color) along the
// path; an empty path asks at the open segment, through its owners up to the root. True when a
// segment on the path sets that channel with a colour value (or, for a texture, names one that
// fits in `textureRoom` bytes; a longer name comes out empty and answers false).
KC_API bool KC_PShow_Net_Explicit_Color(int count, const KKey* keys, const char* type, const char* channel,
                                        float* rgb, char* texture, int textureRoom, char* options,
                                        int optionsRoom);

// The texture of that name seen along the path: a local texture of a segment on it (innermost
// first, an empty path starting at the open segment), else a texture of the database. Its
// definition goes to `definition` (`room` bytes) and the key of the image its "source" names to
// `image` (-1 when no image has that name). False, with an empty definition, when there is none
// or its definition does not fit.
KC_API bool KC_PShow_Net_Texture(int count, const KKey* keys, const char* name, char* definition, int room,
                                 KKey* image);

#ifdef __cplusplus
}
#endif
