// Colours, materials, line styles, images and textures.
//
// Colours are option texts of targets ("geometry", "faces", "edges", ...). A target's value in
// parentheses whose items are channels ("diffuse", "specular", "emission", "gloss",
// "environment", "mirror", "transmission") sets each channel on its own, so that setting the
// specular channel keeps the diffuse one; a later value of a target channel replaces the earlier.
#pragma once

#include "vorlan_base.h"

KC_API void KC_Set_Color(const char* list);
// One channel of a geometry type: an RGB value (may be null) and/or a texture name (may be
// null or empty); the options are kept with it.
KC_API void KC_Set_Explicit_Color(const char* type, const char* channel, const float* rgb, const char* texture,
                                  const char* options);
// `space` must be "rgb"; sets the diffuse channel of the target.
// The segment's colour map: count RGB triples (space "rgb").
KC_API void KC_Set_Color_Map_By_Value(const char* space, int count, const float* values);
KC_API void KC_Set_Color_By_Value(const char* type, const char* space, double a, double b, double c);
// The merged colour items as "target channel=value,..." (empty when unset).
KC_API void KC_Show_Color(char* list);

// Removes one rendering option by name ("attribute lock = color" removes the attribute locks);
// nothing happens when the segment has none.
KC_API void KC_UnSet_One_Rendering_Option(const char* which);

// Named line styles of the open segment; a definition is a comma-separated list of
// "LENGTH dash" and "LENGTH blank" items, or a single "dash" for a solid line. Each definition
// is recorded in the call log (vorlan_testing.h) with its name.
KC_API void KC_Define_Line_Style(const char* name, const char* definition);
// The definition of the name in the open segment into a buffer of `size` bytes; empty when it
// has none of that name. A longer definition is cut to size - 1 bytes, so that the caller can
// tell one that did not fit by its length.
KC_API void KC_Show_Line_Style(const char* name, char* definition, int size);
KC_API void KC_Set_Line_Pattern(const char* pattern);

// Physically based material of the open segment's faces; empty map names mean no map.
KC_API void KC_Set_PBR_Material(const char* baseColorMap, const char* normalMap, const char* emissiveMap,
                                const char* metalnessMap, int metalnessChannel, const char* roughnessMap,
                                int roughnessChannel, const char* occlusionMap, int occlusionChannel,
                                const float* baseColorFactor, float normalFactor, float metalnessFactor,
                                float roughnessFactor, float occlusionFactor, float alphaFactor,
                                const char* options);

// An image of width x height pixels, rows in the order given. The format text starts with
// "rgb" or "rgba" (3 or 4 bytes a pixel) and may name the image ("name = ...") and make it
// local. Answers -1 (with an error) for a bad size, format or missing data.
KC_API KKey KC_Insert_Image(double x, double y, double z, const char* format, int width, int height,
                            const void* data);

// A named texture of the open segment, defined by an option text ("source = image 3, ...").
KC_API void KC_Define_Local_Texture(const char* name, const char* definition);
// Row-major 4x4 matrix applied to texture parameters in the open segment.
KC_API void KC_Set_Texture_Matrix(const float matrix[16]);
// The open segment's texture matrix; an error (matrix untouched) when it has none.
KC_API void KC_Show_Texture_Matrix(float matrix[16]);
// Inverse of a row-major 4x4 matrix; false (out untouched) when it is singular.
KC_API bool KC_Compute_Matrix_Inverse(const float matrix[16], float out[16]);
