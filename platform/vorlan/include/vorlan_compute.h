// Geometric computations: matrices (row-major, row vectors, translation in 12 to 14), vectors,
// planes (a, b, c, d with a x + b y + c z + d = 0), bounding boxes and spheres of subtrees,
// and the transformation between coordinate systems along a path of keys.
#pragma once

#include "vorlan_base.h"

// out = a * b (a point goes through a first). out may be a or b.
KC_API void KC_Compute_Matrix_Product(const float a[16], const float b[16], float out[16]);
// The vector scaled to length 1; false (out untouched) for a zero or non-finite vector.
KC_API bool KC_Compute_Normalized_Vector(const float in[3], float out[3]);
KC_API double KC_Compute_Vector_Length(const float v[3]);

// The plane through a polygon (Newell's normal, turned by the handedness "right" or "left"),
// normal of length 1; false for fewer than three points or a polygon without area.
KC_API bool KC_Compute_Polygon_Plane(int count, const float* points, const char* handedness, float plane[4]);
// The plane that the points of `plane` reach through the matrix; false for a singular matrix.
KC_API bool KC_Compute_Transformed_Plane(const float plane[4], const float matrix[16], float out[4]);

// Axis-aligned box of everything below the segment in the coordinates of its owner (its own
// matrix applied, includes followed); false (corners untouched) when it holds no points.
KC_API bool KC_Compute_Circumcuboid(const char* segment, float min[3], float max[3]);
KC_API bool KC_Compute_Circumcuboid_By_Key(KKey key, float min[3], float max[3]);
// Bounding sphere the same way; an empty subtree gives the centre 0, 0, 0 and the radius -1.
KC_API void KC_Compute_Circumsphere(const char* segment, float centre[3], float* radius);

// The product of the modelling matrices along the path (innermost first), then of the owners
// of the outermost key up to the root: object coordinates of the innermost key to world.
KC_API void KC_PShow_Net_Modelling_Matrix(int count, const KKey* keys, float matrix[16]);
// The matrix that takes points from one system ("world" or "object") to the other along the
// path; false for an unknown system or key.
KC_API bool KC_Compute_Transform_By_Path(int count, const KKey* keys, const char* in, const char* out, float matrix[16]);
