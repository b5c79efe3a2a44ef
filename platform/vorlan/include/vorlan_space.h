// Placement of segments in space: relative transformations of the open segment's modelling
// matrix and bounding queries over a subtree.
#pragma once

#include "vorlan_base.h"

// Appends a translation to the open segment's modelling matrix (the matrix becomes M * T).
KC_API void KC_Translate_Object(double x, double y, double z);

// Bounding sphere of everything below the key, in the coordinates of its owner: the points of its
// geometry through every modelling matrix (the key's own included) and include below it. False (centre and radius
// untouched) when the subtree holds no points. The filter text is reserved; pass "".
KC_API bool KC_Filter_Circumsphere_By_Key(KKey key, const char* filter, float centre[3], float* radius);
