// User options, user data and existence queries of the open segment.
//
// User options are comma-separated "name = value" items ("name" alone has an empty value).
// Blanks around names and values are dropped. Commas and equals signs inside parentheses do
// not separate items, so "t = (1, 2, 3)" is one option. A backquote makes the next character
// literal; a backquote right after such a quoted character closes it, so "`(" and "`(`" both
// stand for "(". A later value of a name replaces the earlier one and keeps its place.
// Names are compared without regard to case, after quoting is resolved.
#pragma once

#include "vorlan_base.h"

KC_API void KC_Set_User_Options(const char* list);
// The whole text "name=value,..." as the items were given (quoting kept), in order, into a
// buffer of `room` bytes with the terminating zero (empty when it does not fit).
KC_API void KC_Show_User_Options(char* list, int room);
KC_API void KC_Show_User_Options_Length(int* length);
// The value of one option with quoting resolved, into `room` bytes; false (and an empty text)
// when absent or when it does not fit.
KC_API bool KC_Show_One_User_Option(const char* which, char* value, int room);
KC_API void KC_UnSet_One_User_Option(const char* which);

// Counts what the open segment (or the segment of the key) holds. The filter is a
// comma-separated list of: "user options", "user options = NAME", "user data", "visibility",
// "heuristics", "heuristics = ITEM", "rendering options", "rendering options = ITEM",
// "handedness", "modelling matrix", "texture matrix", "segments"/"subsegments"; the counts are
// summed.
KC_API int KC_Show_Existence(const char* filter);
KC_API int KC_Show_Existence_By_Key(KKey key, const char* filter);

// Bytes under a 64-bit index; a later set replaces the bytes.
KC_API void KC_Set_User_Data(long long index, const void* data, long long count);
// With a null buffer: minus the size of the data (0 when there is none). Otherwise copies at
// most count bytes and answers the number copied.
KC_API long long KC_Show_One_User_Data(long long index, void* data, long long count);
KC_API void KC_UnSet_One_User_Data(long long index);
