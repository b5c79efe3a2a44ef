// Contents searches.
//
// The location is a segment path relative to the open segment: "." searches the segment
// itself, "..." the segment and every segment below it, "...." the same and also the trees
// reached through includes. The type list is comma-separated: "segment(s)", "include(s)",
// "user options", "user data", "modelling matrix", "visibility", "heuristics",
// "rendering options", "handedness", or "everything". Items below a searched segment are
// found with their own key and type; attributes are found with the key of their segment.
// What a search finds is fixed when it begins; searches nest.
#pragma once

#include "vorlan_base.h"

KC_API void KC_Begin_Contents_Search(const char* segment, const char* filter);
// Writes the type (into `room` bytes; type words are shorter than 64) and key of the next item;
// false when there is none.
KC_API bool KC_Find_Contents(char* type, int room, KKey* key);
KC_API void KC_Show_Contents_Count(int* count);
KC_API void KC_End_Contents_Search(void);
// The number of contents and segment searches begun and not ended yet (each ended by
// KC_End_Contents_Search, the innermost first).
KC_API void KC_Show_Search_Count(int* count);

// Segment searches (KC_Find_Next_Segment steps through one): "*" finds the children of the open segment, "..." every segment below it,
// in tree order; each is named by its full path name. What a search finds is fixed when it
// begins; searches nest, with each other and with contents searches.
KC_API void KC_Begin_Segment_Search(const char* pattern);
// Writes the path name of the next segment into a buffer of `room` bytes; false when there is
// none left or the name does not fit (the segment is passed over then).
KC_API bool KC_Find_Next_Segment(char* segment, int room);
KC_API void KC_End_Segment_Search(void);
