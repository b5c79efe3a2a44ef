// Segments: the open-segment stack, creation, deletion and key queries.
//
// Segment names are paths of components separated by "/". A leading "/" starts at the root
// segment; otherwise a path starts at the open segment (at the root when nothing is open).
// "." names the segment a path has reached so far, ".." its owner. A component may be quoted in
// backquotes, with a doubled backquote standing for one, so that it may hold "/" and blanks.
// Unquoted components are trimmed of blanks. The empty name makes a new unnamed segment.
#pragma once

#include "vorlan_base.h"

// Opens the named segment below the open one (creating what is missing) and returns its key.
KC_API KKey KC_Open_Segment(const char* segment);
// Opens an existing segment by key.
KC_API void KC_Open_Segment_By_Key(KKey key);
// Closes the segment opened last; opens and closes nest strictly.
KC_API void KC_Close_Segment(void);
// The number of opens not closed yet, so that a caller whose step stopped half-way can close
// down to what was open before it.
KC_API void KC_Show_Open_Segment_Count(int* count);
// Like KC_Open_Segment without opening; "." answers the key of the open segment.
KC_API KKey KC_Create_Segment(const char* segment);
// The key of an existing segment by path, -1 when there is none; creates nothing.
KC_API KKey KC_Find_Segment(const char* segment);
// Deletes a segment with everything below it (or another item). An open segment is not deleted.
KC_API void KC_Delete_By_Key(KKey key);

// Writes the type word of a key ("segment", ...; "invalid" for an unknown key) into type, of
// `room` bytes (type words are shorter than 64).
KC_API void KC_Show_Key_Type(KKey key, char* type, int room);
// The stable form of a key; keys of this kit are stable already. -1 for an unknown key.
KC_API KKey KC_Show_Original_Key(KKey key);
// The key of the segment that owns the item; -1 for the root or an unknown key.
KC_API KKey KC_Show_Owner_Original_Key(KKey key);
// Full path name of a segment ("/a/b", unnamed segments as "@" and the key), and its length.
// Show calls write into a buffer of `room` bytes with the terminating zero; a text that does not
// fit is not written (the buffer holds an empty text), so ask the length first.
KC_API void KC_Show_Segment(KKey key, char* pathname, int room);
KC_API void KC_Show_Segment_Length(KKey key, int* length);
// The last component of a segment's name (empty for an unnamed segment), and its length.
KC_API void KC_Show_Segment_Name(KKey key, char* name, int room);
KC_API void KC_Show_Segment_Name_Length(KKey key, int* length);

// Tree optimisation requests are recorded in the call log (vorlan_testing.h); the tree is
// left as it is.
KC_API void KC_Optimize_Segment_Tree_By_Key(KKey key, const char* options);
KC_API void KC_Optimize_Segment_Tree(const char* segment, const char* options);

// Field `field` of the text split at each of the delimiter characters (-1 the last, -2 the
// one before); false (empty result) when there is no such field or it does not fit in `room`.
KC_API bool KC_Parse_String(const char* text, const char* delimiter, int field, char* result, int room);
