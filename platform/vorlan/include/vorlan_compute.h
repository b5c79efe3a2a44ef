// Geometric computations on row-major 4x4 matrices (row vectors, translation in 12 to 14) and
// on vectors.
#pragma once

#include "vorlan_base.h"

// out = a * b (a point goes through a first). out may be a or b.
KC_API void KC_Compute_Matrix_Product(const float a[16], const float b[16], float out[16]);
KC_API double KC_Compute_Vector_Length(const float v[3]);
KC_API void KC_Compute_Scale_Matrix(double x, double y, double z, float out[16]);
// Rotations by degrees about the x, then the y, then the z axis.
KC_API void KC_Compute_Rotation_Matrix(double x, double y, double z, float out[16]);
// Rotation by degrees about an axis through the origin; the identity for a zero axis.
KC_API void KC_Compute_Offaxis_Rotation(double x, double y, double z, double degrees, float out[16]);
// The angle between two vectors in degrees (0 to 180); 0 when one of them is zero.
KC_API double KC_Compute_Vector_Angle(const float a[3], const float b[3]);
