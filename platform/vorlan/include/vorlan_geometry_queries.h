// Queries on geometry: shells as triangle strips with their vertex and face attributes, net
// normals of an opened vertex or face, lines, polylines, curves, markers and their symbol,
// point transformation, and shells generated from other surfaces.
#pragma once

#include "vorlan_base.h"

// Opens a geometry item for the vertex and face calls below; one at a time.
KC_API void KC_Open_Geometry(KKey key);
KC_API void KC_Close_Geometry(void);
// The key of the open geometry, -1 when none is open.
KC_API KKey KC_Show_Open_Geometry(void);
// A vertex or face of the open shell, by number.
KC_API void KC_Open_Vertex(int offset);
KC_API void KC_Close_Vertex(void);
KC_API void KC_Open_Face(int offset);
KC_API void KC_Close_Face(void);
// The normal of the open vertex (its own, else the mean of its faces') or of the open face.
KC_API void KC_Show_Net_Normal(float* x, float* y, float* z);

// The shell as triangle strips: each strip is its vertex count followed by that many vertex
// numbers; one face number per triangle of the strips.
KC_API void KC_Show_Shell_By_Tristrips_Size(KKey key, int* pointCount, int* tristripsLength, int* faceIndicesLength);
KC_API void KC_Show_Shell_By_Tristrips(KKey key, int* pointCount, float* points, int* tristripsLength, int* tristrips,
                                       int* faceIndicesLength, int* faceIndices);
KC_API void KC_Show_Shell_Face_Count(KKey key, int* count);

// Vertex parameters: the width of the shell's parameters (0 when it has none), and for a range
// of vertices an existence byte each and `width` parameters each; answers how many exist.
KC_API void KC_MShow_Vertex_Parameter_Size(KKey key, int* width);
KC_API int KC_MShow_Vertex_Parameters_W_Ex(KKey key, int offset, int count, char* existence, int* width,
                                            float* parameters);
// Colours of a range of vertices or faces for the type ("faces", "edges", "vertices", ...):
// per entry an existence kind (0 none, 1 colour-map index in the first value, 2 RGB, 3 RGBA
// for vertices only) and four values; answers how many exist.
KC_API int KC_MShow_Vertex_Colors_With_Ex(KKey key, const char* type, int offset, int count, char* existence,
                                           float* values);
KC_API int KC_MShow_Face_Colors_With_Ex(KKey key, const char* type, int offset, int count, char* existence,
                                         float* values);
// Explicit visibilities of a range of faces: existence byte and 1 on or 0 off each.
KC_API void KC_MSet_Face_Visibilities(KKey key, int offset, int count, const char* visible);
KC_API int KC_MShow_Face_Vis_W_Ex(KKey key, int offset, int count, char* existence, char* visible);

// Lines of two points.
KC_API KKey KC_Insert_Line(double xa, double ya, double za, double xb, double yb, double zb);
KC_API KKey KC_DInsert_Line(double xa, double ya, double za, double xb, double yb, double zb);
KC_API void KC_Show_Line(KKey key, float* xa, float* ya, float* za, float* xb, float* yb, float* zb);
KC_API void KC_DShow_Line(KKey key, double* xa, double* ya, double* za, double* xb, double* yb, double* zb);
// True when the item keeps its points in double precision.
KC_API bool KC_Check_Double_Precision(KKey key, const char* options);

KC_API void KC_Show_Polyline_Count(KKey key, int* count);
KC_API void KC_Show_Polyline(KKey key, int* count, float* points);
KC_API void KC_DShow_Polyline(KKey key, int* count, double* points);

// The polyline of a curve (circular arc, elliptical arc, ellipse, NURBS curve). This kit keeps
// no curves, so every key is refused.
KC_API void KC_Compute_Pline_From_Crv_Size(KKey key, const char* options, int* size);
KC_API void KC_Compute_Polyline_From_Curve(KKey key, const char* options, float* points);
KC_API void KC_DCompute_Polyline_From_Curve(KKey key, const char* options, double* points);

KC_API void KC_Show_Marker(KKey key, float* x, float* y, float* z);
KC_API void KC_Set_Marker_Symbol(const char* symbol);
// The net marker symbol along a path of keys (innermost first); "(*)" when none is set.
// Writes it with its terminating zero only when that fits the room (else an empty text) and
// answers its length.
KC_API int KC_PShow_Net_Marker_Symbol(int count, const KKey* keys, char* symbol, int room);
// The net value of one rendering option along a path, empty when none is set or when it does
// not fit in `room` bytes.
KC_API void KC_PShow_One_Net_Rendering_Opti(int count, const KKey* keys, const char* type, char* result, int room);

// Row vectors times the matrix (translation in 12 to 14).
KC_API void KC_Compute_Transformed_Points(int count, const float* points, const float* matrix, float* out);

// A shell in the open segment made from a surface (sphere, mesh, polygon, ...). This kit keeps
// none of those, so every key is refused with -1.
KC_API KKey KC_Generate_Shell_From_Geometry(KKey key, const char* options);
