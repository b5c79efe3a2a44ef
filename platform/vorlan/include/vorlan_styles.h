// Conditional styles and cutting planes of the open segment.
//
// A style segment (usually below "?Style Library", the kit's root-level library of style
// segments) lends its attributes to the segment that names it wherever the condition is set.
// A path that starts with "?" names a segment at the root ("?Style Library/x" is
// "/?Style Library/x").
#pragma once

#include "vorlan_base.h"

// Styles the open segment with the style segment under the condition; answers the style's key
// (an item of the open segment; -1 on failure).
KC_API KKey KC_Conditional_Style_By_Key(KKey style, const char* condition);
// The full path name of a style item's style segment and its condition; false (both empty)
// for a key that is no style. Either buffer may be null; each has its room in bytes, and a
// text that does not fit is written empty.
KC_API bool KC_Show_Conditional_Style(KKey key, char* style, int styleRoom, char* condition, int conditionRoom);

// A cutting plane a x + b y + c z + d = 0 in the open segment; answers its key.
KC_API KKey KC_Insert_Cutting_Plane(double a, double b, double c, double d);
// The coefficients of a cutting plane; false for a key that is none.
KC_API bool KC_Show_Cutting_Plane(KKey key, float* a, float* b, float* c, float* d);
