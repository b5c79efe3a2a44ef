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

// A shell given as triangle strips (each its vertex count, at least 3, then that many vertex
// numbers) with one face number per triangle (-1 for a triangle of no face; no face numbers
// at all make every triangle one of no face). Each face keeps its first triangle as its face.
KC_API KKey KC_Insert_Shell_By_Tristrips(int pointCount, const float* points, int tristripsLength, const int* tristrips,
                                         int faceIndicesLength, const int* faceIndices);
// Face normals of a shell from face `offset` on; faces without one take the geometry's.
KC_API void KC_MSet_Face_Normals(KKey shell, int offset, int count, const float* normals);
// Vertex colours as indices into the net colour map (a fraction blends two entries).
KC_API void KC_MSet_Vertex_Colors_By_FIndex(KKey shell, const char* type, int offset, int count, const float* indices);
// Moves the points of a shell from vertex `offset` on.
KC_API void KC_Edit_Shell_Points(KKey shell, int offset, int count, const float* points);

// A reference in the open segment to another geometry item, drawn here with the reference's
// own modelling matrix (set with the reference opened as geometry). The referenced item, -1
// when it is gone.
KC_API KKey KC_Reference_Geometry_By_Key(KKey geometry);
KC_API KKey KC_Show_Reference_Geometry(KKey reference);
// Copies a shell, polyline or marker into the named segment ("." the open one); the copy's key.
KC_API KKey KC_Copy_Geometry(KKey key, const char* segment);

KC_API KKey KC_Insert_Polyline(int count, const float* points);
KC_API KKey KC_DInsert_Polyline(int count, const double* points);
KC_API KKey KC_Insert_Marker(double x, double y, double z);

// Row-major, translation in 12 to 14; the segment's matrix becomes a double-precision one.
KC_API void KC_DSet_Modelling_Matrix(const double matrix[16]);
// The matrix becomes M * A (A applies after what the segment had).
KC_API void KC_Append_Modelling_Matrix(const float matrix[16]);
KC_API void KC_DAppend_Modelling_Matrix(const double matrix[16]);
KC_API void KC_Scale_Object(double x, double y, double z);
// Rotation about x, then y, then z, in degrees.
KC_API void KC_Rotate_Object(double x, double y, double z);
// A polygonal clip region of the open segment (the options name its space and type).
KC_API void KC_Set_Polygonal_Clip_Region(int count, const float* points, const char* options);
// A clip region of several loops (point counts, then all points one loop after the other).
KC_API void KC_Set_Complex_Clip_Region(int loops, const int* counts, const float* points, const char* options);
KC_API void KC_Set_Line_Weight(double weight);
KC_API void KC_DScale_Object(double x, double y, double z);
KC_API void KC_DTranslate_Object(double x, double y, double z);

KC_API void KC_Compute_Cross_Product(const float a[3], const float b[3], float out[3]);
KC_API void KC_DCompute_Cross_Product(const double a[3], const double b[3], double out[3]);
