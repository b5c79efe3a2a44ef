// Attributes of the open segment.
//
// Visibility, heuristics and rendering options are option texts: comma-separated items of the
// form "name = value" or "name"; a later item with the same name replaces the earlier one.
#pragma once

#include "vorlan_base.h"

KC_API void KC_Set_Visibility(const char* list);
KC_API void KC_Set_Heuristics(const char* list);
KC_API void KC_Set_Rendering_Options(const char* list);
// "left" or "right".
KC_API void KC_Set_Handedness(const char* value);

// The merged option texts as "name=value,..." (empty when unset), into a buffer of `room`
// bytes with the terminating zero; a text that does not fit is not written (empty instead).
KC_API void KC_Show_Visibility(char* list, int room);
KC_API void KC_Show_Heuristics(char* list, int room);
KC_API void KC_Show_Rendering_Options(char* list, int room);
KC_API void KC_Show_Handedness(char* value, int room);

// Row-major 4x4 matrix, translation in elements 12 to 14; replaces the segment's matrix.
KC_API void KC_Set_Modelling_Matrix(const float matrix[16]);
// The segment's matrix; the identity when it has none.
KC_API void KC_Show_Modelling_Matrix(float matrix[16]);
KC_API void KC_UnSet_Modelling_Matrix(void);
