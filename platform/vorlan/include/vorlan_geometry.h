// Geometry of the open segment (shells, polylines, markers), vertex attributes of shells, and
// the double-precision and relative forms of the modelling matrix.
#pragma once

#include "vorlan_base.h"

// A shell of points (x, y, z floats) and a face list: per face its vertex count, then that many
// vertex numbers. A shell may have points only. Answers -1 (with an error) for a bad face list.
KC_API KKey KC_Insert_Shell(int pointCount, const float* points, int faceListLength, const int* faceList);
// Per-vertex attributes of a shell, from vertex `offset` on.
KC_API void KC_MSet_Vertex_Normals(KKey shell, int offset, int count, const float* normals);
KC_API void KC_MSet_Vertex_Parameters(KKey shell, int offset, int count, int width, const float* parameters);
// `type` names the geometry the colours apply to ("face", "edge", "marker"), `space` "rgb".
KC_API void KC_MSet_Vertex_Colors_By_Value(KKey shell, const char* type, int offset, const char* space, int count, const float* values);

KC_API KKey KC_Insert_Polyline(int count, const float* points);
KC_API KKey KC_DInsert_Polyline(int count, const double* points);
KC_API KKey KC_Insert_Marker(double x, double y, double z);

// Row-major, translation in 12 to 14; the segment's matrix becomes a double-precision one.
KC_API void KC_DSet_Modelling_Matrix(const double matrix[16]);
// The matrix becomes M * A (A applies after what the segment had).
KC_API void KC_Append_Modelling_Matrix(const float matrix[16]);
KC_API void KC_DAppend_Modelling_Matrix(const double matrix[16]);
KC_API void KC_Scale_Object(double x, double y, double z);
KC_API void KC_DScale_Object(double x, double y, double z);
KC_API void KC_DTranslate_Object(double x, double y, double z);

KC_API void KC_Compute_Cross_Product(const float a[3], const float b[3], float out[3]);
KC_API void KC_DCompute_Cross_Product(const double a[3], const double b[3], double out[3]);
