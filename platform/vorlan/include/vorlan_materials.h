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
// The merged colour items as "target channel=value,..." (empty when unset or when they do not
// fit in `room` bytes).
KC_API void KC_Show_Color(char* list, int room);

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

// An encoded image ("jpeg" or "png" as the first item of the format, which may name the image
// like KC_Insert_Image) of width x height pixels, kept as the `size` bytes given. Answers -1
// (with an error) for a bad size, format or missing data.
KC_API KKey KC_Insert_Compressed_Image(double x, double y, double z, const char* format, int width, int height,
                                       int size, const void* data);
// Position, format text (into `formatRoom` bytes; empty when it does not fit) and size of an
// image.
KC_API void KC_Show_Image_Size(KKey key, float* x, float* y, float* z, char* format, int formatRoom, int* width,
                               int* height);
// The same and, when `data` is not null, its pixels (width x height x 3 or 4 bytes, rows in the
// order they were inserted) into a buffer of `dataRoom` bytes; pixels that do not fit are not
// copied (an error). An encoded image has no pixels here: its data stays untouched.
KC_API void KC_Show_Image(KKey key, float* x, float* y, float* z, char* format, int formatRoom, int* width,
                          int* height, void* data, long long dataRoom);
// The name the image's format gives it ("name = ..."); empty without one or when it does not
// fit in `room` bytes.
KC_API void KC_Show_Image_Name(KKey key, char* name, int room);
// Format (into `formatRoom` bytes) and byte count of an encoded image (0 for a raw one), and its
// bytes into a buffer of `room` bytes; nothing is copied when they do not fit.
KC_API void KC_Show_Compressed_Image_Size(KKey key, char* format, int formatRoom, int* size);
KC_API void KC_Show_Compressed_Image(KKey key, int room, void* data);

// Textures defined for the whole database, by name.
KC_API void KC_Define_Texture(const char* name, const char* definition);
// Its definition into `room` bytes (empty when there is none or it does not fit).
KC_API void KC_Show_Texture(const char* name, char* definition, int room);
// The open segment's texture of that name (empty when it has none or it does not fit).
KC_API void KC_Show_Local_Texture(const char* name, char* definition, int room);
// Searches over the names of the database's textures or of the open segment's local textures;
// KC_Find_Texture hands out one name a call, into `room` bytes (a name that does not fit comes
// out empty), until it answers false.
KC_API void KC_Begin_Texture_Search(void);
KC_API void KC_Begin_Local_Texture_Search(void);
KC_API bool KC_Find_Texture(char* name, int room);
KC_API void KC_End_Texture_Search(void);

// An explicit colour of the open geometry (after KC_Open_Geometry) or else of the open segment,
// for a geometry type ("faces", "lines", "markers", "ambient", ...) and a channel: "diffuse
// color", "diffuse texture", "specular", "transmission", "environment", ... (an empty channel
// reads the type's diffuse value). The colour's three components go to rgb and stay untouched
// when no colour is set; a texture name goes to texture, of `textureRoom` bytes (empty when
// none or when it does not fit); options, of `optionsRoom` bytes, are empty.
KC_API void KC_Show_Explicit_Color(const char* type, const char* channel, float* rgb, char* texture,
                                   int textureRoom, char* options, int optionsRoom);
