// Text geometry, text attributes, measuring and the fonts that the kit knows.
//
// A text keeps its characters in the encoding it was inserted with ("iso latin one", "utf8",
// "utf16", "unicode", "wcs", "utf32"): bytes for the first two, 16-bit units for "utf16" and
// "unicode", wide characters (32-bit here) for "wcs" and 32-bit units for "utf32". Lengths and
// buffer rooms count those units, the terminating zero included in the room.
//
// Text fonts are option texts ("name = Arial, size = 0.1 oru, transforms = off, bold = on",
// "width scale = 1.5" ...); an option may be asked for by a prefix of its name that no other
// set option shares ("transform" finds "transforms").
#pragma once

#include "vorlan_base.h"

KC_API KKey KC_Insert_Text(double x, double y, double z, const char* text);
KC_API KKey KC_Insert_Text_With_Encoding(double x, double y, double z, const char* encoding, const void* text);
// Position and, when `text` is not null, the text as narrow bytes (other encodings are
// narrowed unit by unit); `room` bytes with the zero.
KC_API void KC_Show_Text(KKey key, float* x, float* y, float* z, char* text, int room);
KC_API void KC_Show_Text_Length(KKey key, int* length);
KC_API void KC_Show_Text_Encoding(KKey key, char* encoding, int room);
// The text in its own encoding into `room` units; false (nothing written) when it does not fit.
KC_API bool KC_Show_Text_With_Encoding(KKey key, float* x, float* y, float* z, char* encoding, int encodingRoom,
                                       void* text, int room);

// Attributes of the open segment.
KC_API void KC_Set_Text_Font(const char* list);
KC_API void KC_Show_Text_Font(char* list, int room);
// An alignment text: an optional "." and the characters H ("<", "*", ">"), V ("^", "*", "v")
// and J ("[", "|", "]"); "<v[" when none is set.
KC_API void KC_Set_Text_Alignment(const char* alignment);
// The direction in which characters follow each other; (1, 0, 0) when none is set.
KC_API void KC_Set_Text_Path(double x, double y, double z);

// Net values along a path of keys (innermost first; geometry and includes on the path are
// passed over). The whole net font as "name=value,..." from the outermost setting inwards.
KC_API void KC_PShow_Net_Text_Font(int count, const KKey* keys, char* list, int room);
// One net font option; false (and an empty value) when no segment on the path sets it.
KC_API bool KC_PShow_One_Net_Text_Font(int count, const KKey* keys, const char* which, char* value, int room);
KC_API void KC_PShow_Net_Text_Alignment(int count, const KKey* keys, char* alignment, int room);
KC_API void KC_PShow_Net_Text_Path(int count, const KKey* keys, float* x, float* y, float* z);

// Width and height of the text drawn with the net font of the segment (a path from the open
// segment, "." for itself). Sizes in "oru" and "wsu" measure in those units; "sru", "points"
// and "pixels" measure in sru (a pixel is 0.75 points). A character is 0.6 of the size wide,
// a line the size high. False (extents 0) for an unknown encoding or segment.
KC_API bool KC_Compute_Text_Extent_With_Enc(const char* segment, const char* encoding, const void* text,
                                            float* width, float* height);

// The fonts of a display segment: "specific" lists every font by its full name
// ("Arial-Bold" ...). Searches nest like contents searches do not: one at a time.
KC_API void KC_Begin_Font_Search(const char* segment, const char* filter);
KC_API void KC_Show_Font_Count(int* count);
KC_API bool KC_Find_Font(char* name, int room);
KC_API void KC_End_Font_Search(void);
// "family name" of a font, or "points to sru" (the size of a point in sru); false (empty
// text) for an unknown font or item, or when the answer does not fit.
KC_API bool KC_Show_Font_Info(const char* segment, const char* font, const char* item, char* data, int room);
