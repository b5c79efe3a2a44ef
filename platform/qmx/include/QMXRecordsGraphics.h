// Graphics records of the library's global tables: styles, colours, materials, line patterns,
// pictures, texture definitions and applications, texture transformations, and the counts of
// the global tables. Fields that nothing reads stay reserved bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "QMXTypes.h"

// Style: how an entity is drawn (colour or material, line pattern, opacity).
struct QMXGraphStyleData {
  uint16_t m_size;                 // 0: 48
  uint8_t m_reserved0[14];         // 2
  // Selects the table that m_linePatternIndex refers to, so the two have to be read and written
  // together: the same index 5 means line pattern 5 when this is 0 and vector picture 5 when it is
  // set.
  uint8_t m_isVPicture;            // 16: the line-pattern index names a vector picture
  uint8_t m_reserved1[3];          // 17
  uint32_t m_linePatternIndex;     // 20
  // Selects the meaning of m_colorIndex in the same way. Changing this byte without the index
  // makes a colour number be taken for a material number, which no check in the record can detect.
  uint8_t m_isMaterial;            // 24: the colour index names a material (or texture application)
  uint8_t m_reserved2[3];          // 25
  uint32_t m_colorIndex;           // 28: colour index or material index
  uint8_t m_isTransparencyDefined; // 32
  // One byte for the range that the material record expresses as doubles: 255 is opaque and 51 is
  // 51 / 255 = 0.2. A zero-filled style therefore holds the value furthest from opaque, and
  // m_isTransparencyDefined tells whether an opacity was given.
  uint8_t m_opacity;               // 33: 255 is opaque
  uint8_t m_reserved3[14];         // 34
};
QMX_STATIC_ASSERT(sizeof(struct QMXGraphStyleData) == 48, "style record");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphStyleData, m_isVPicture) == 16, "vector-picture byte");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphStyleData, m_linePatternIndex) == 20, "line pattern");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphStyleData, m_isMaterial) == 24, "material byte");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphStyleData, m_colorIndex) == 28, "colour index");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphStyleData, m_isTransparencyDefined) == 32, "transparency byte");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphStyleData, m_opacity) == 33, "opacity");

// Channels are fractions, not bytes: a byte value of 51 is stored as 51 / 255 = 0.2. There is no
// alpha here; transparency is held by the style's opacity or the material's alphas.
struct QMXGraphRgbColorData {
  uint16_t m_size;          // 0: 32
  // Explicit padding up to the 8-byte alignment of the first double.
  uint8_t m_reserved[6];    // 2
  double m_red;             // 8: 0..1
  double m_green;           // 16
  double m_blue;            // 24
};
QMX_STATIC_ASSERT(sizeof(struct QMXGraphRgbColorData) == 32, "colour record");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphRgbColorData, m_red) == 8, "red");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphRgbColorData, m_green) == 16, "green");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphRgbColorData, m_blue) == 24, "blue");

// Classic material; its colours are indexes into the colour table (0xFFFFFFFF for none).
struct QMXGraphMaterialData {
  uint16_t m_size;              // 0: 64
  uint8_t m_reserved0[2];       // 2
  // Zero is a valid table index, so clearing the record does not mean "no colour": an unused slot
  // among these four needs 0xFFFFFFFF written into it.
  uint32_t m_ambient;           // 4
  uint32_t m_diffuse;           // 8
  uint32_t m_emissive;          // 12
  uint32_t m_specular;          // 16
  // Brings the 4-byte fields to 24, a multiple of 8, so that the doubles follow without hidden
  // padding.
  uint32_t m_reserved1;         // 20
  double m_ambientAlpha;        // 24
  double m_diffuseAlpha;        // 32
  double m_emissiveAlpha;       // 40
  double m_specularAlpha;       // 48
  double m_shininess;           // 56
};
QMX_STATIC_ASSERT(sizeof(struct QMXGraphMaterialData) == 64, "material record");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphMaterialData, m_diffuse) == 8, "diffuse");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphMaterialData, m_emissive) == 12, "emission");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphMaterialData, m_specular) == 16, "specular");
// The five doubles from 24 to 56 are adjacent, so this check and the shininess check together also
// pin the three alphas between them at 32, 40 and 48.
QMX_STATIC_ASSERT(offsetof(struct QMXGraphMaterialData, m_ambientAlpha) == 24, "alphas");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphMaterialData, m_shininess) == 56, "shininess");

// Nested record of a texture application (its fields are not read).
struct QMXGraphTextureApplicationParameters {
  // The nested record has a size word of its own, separate from the 56 of the record around it;
  // filling in the outer one leaves this one unset.
  uint16_t m_size;          // 0: 24
  uint8_t m_reserved[22];   // 2
};

// A texture on a material; applications chain through their next index.
struct QMXGraphTextureApplicationData {
  uint16_t m_size;                                    // 0: 56
  uint8_t m_reserved0[2];                             // 2
  uint32_t m_materialIndex;                           // 4
  uint32_t m_textureDefinitionIndex;                  // 8
  uint8_t m_reserved1[12];                            // 12
  // Embedded by value, so its type has to be complete above this point. It covers 24 to 47, which
  // puts the next index at 48.
  struct QMXGraphTextureApplicationParameters m_parameters;  // 24: 24
  // Index 0 names a real application, so a cleared record links to the first table entry instead
  // of ending the chain. With applications 4 and 7 on one material, 4 holds 7 here and 7 holds
  // 0xFFFFFFFF.
  uint32_t m_nextTextureApplicationIndex;             // 48: 0xFFFFFFFF ends the chain
  uint32_t m_reserved2;                               // 52
};
QMX_STATIC_ASSERT(sizeof(struct QMXGraphTextureApplicationData) == 56, "texture application record");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureApplicationData, m_materialIndex) == 4, "material");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureApplicationData, m_textureDefinitionIndex) == 8, "definition");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureApplicationData, m_parameters) == 24, "nested record");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureApplicationData, m_nextTextureApplicationIndex) == 48, "next");

// The record owns no storage for its arrays: intensities and components are pointers with separate
// counts, and both counts have to agree with the mapping bits. With two bits set in
// m_mappingAttributes, m_intensityCount and m_componentCount are both 2, m_intensities points to
// two doubles and m_components to two bytes.
struct QMXGraphTextureDefinitionData {
  uint16_t m_size;                                  // 0: 152
  uint8_t m_reserved0[2];                           // 2
  uint32_t m_pictureIndex;                          // 4
  uint8_t m_dimension;                              // 8
  uint8_t m_reserved1[3];                           // 9
  uint32_t m_mappingType;                           // 12
  uint32_t m_mappingOperator;                       // 16
  uint8_t m_reserved2[12];                          // 20
  uint32_t m_mappingAttributes;                     // 32: map bits (base colour, reflection, ...)
  uint32_t m_intensityCount;                        // 36
  double* m_intensities;                            // 40: one per mapping attribute
  uint32_t m_componentCount;                        // 48
  // Keeps the pointer after it on an 8-byte boundary: 48 + 4 + 4 = 56.
  uint32_t m_reserved3;                             // 52
  uint8_t* m_components;                            // 56: one per mapping attribute
  int32_t m_textureFunction;                        // 64: 1 modulate
  // 68 + 56 = 124, the place of m_alphaTest. These bytes separate two fields that are in use, so
  // their length cannot change without moving every field behind them.
  uint8_t m_reserved4[56];                          // 68
  int32_t m_alphaTest;                              // 124
  uint8_t m_reserved5[8];                           // 128
  int32_t m_tilingMode;                             // 136
  int32_t m_tilingModeT;                            // 140: the same for the second parameter
  QMXGraphTextureTransformation* m_textureTransformation;  // 144: may be null
};
// The size and the offsets after the first pointer hold with 8-byte pointers only; a 32-bit build
// stops at these checks instead of reading fields from the wrong places.
QMX_STATIC_ASSERT(sizeof(struct QMXGraphTextureDefinitionData) == 152, "texture definition record");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureDefinitionData, m_pictureIndex) == 4, "picture");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureDefinitionData, m_dimension) == 8, "dimension");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureDefinitionData, m_mappingType) == 12, "mapping type");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureDefinitionData, m_mappingOperator) == 16, "mapping operator");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureDefinitionData, m_mappingAttributes) == 32, "mapping bits");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureDefinitionData, m_intensityCount) == 36, "intensity count");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureDefinitionData, m_intensities) == 40, "intensities");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureDefinitionData, m_componentCount) == 48, "component count");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureDefinitionData, m_components) == 56, "components");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureDefinitionData, m_alphaTest) == 124, "alpha test");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureDefinitionData, m_tilingModeT) == 140, "second tiling");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureDefinitionData, m_textureFunction) == 64, "function");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureDefinitionData, m_tilingMode) == 136, "tiling");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureDefinitionData, m_textureTransformation) == 144, "transformation");

struct QMXGraphTextureTransformationData {
  uint16_t m_size;          // 0: 144
  uint8_t m_reserved0[6];   // 2
  // The element in row r and column c, both counted from 0, is m_matrix[4 * r + c]: row 3, column
  // 1 is element 13, at byte 8 + 13 * 8 = 112.
  double m_matrix[16];      // 8: 4x4, row by row
  uint8_t m_reserved1[8];   // 136
};
QMX_STATIC_ASSERT(sizeof(struct QMXGraphTextureTransformationData) == 144, "texture transformation record");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphTextureTransformationData, m_matrix) == 8, "matrix");

// Dash and gap lengths, alternating from a dash.
struct QMXGraphLinePatternData {
  uint16_t m_size;          // 0: 32
  uint8_t m_reserved0[2];   // 2
  // Counts single lengths, not dash and gap pairs. For a dash of 3, a gap of 1, a dash of 0.5 and
  // a gap of 1 it is 4; even positions in m_lengths are dashes and odd ones are gaps.
  uint32_t m_lengthCount;   // 4
  double* m_lengths;        // 8
  uint8_t m_reserved1[16];  // 16
};
QMX_STATIC_ASSERT(sizeof(struct QMXGraphLinePatternData) == 32, "line pattern record");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphLinePatternData, m_lengthCount) == 4, "count");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphLinePatternData, m_lengths) == 8, "lengths");

// Picture formats that are raw pixels; any other format is an encoded image file.
enum QMXPictureFormat {
  // The two raw values equal the number of byte channels in a pixel, 3 and 4. That does not extend
  // to other values, so test the format before computing with it.
  QMX_PICTURE_RGB_BYTE = 3,
  QMX_PICTURE_RGBA_BYTE = 4
};

struct QMXGraphPictureData {
  uint16_t m_size;          // 0: 32
  uint8_t m_reserved0[2];   // 2
  int32_t m_format;         // 4
  // Length of the data at m_bytes. For an encoded image it is the length of the file contents,
  // which does not follow from width and height; raw RGB pixels of 4 by 2 take 4 * 2 * 3 = 24
  // bytes.
  uint32_t m_byteCount;     // 8
  // Pads 12 to 15 so that the pointer starts at 16.
  uint32_t m_reserved1;     // 12
  uint8_t* m_bytes;         // 16
  uint32_t m_width;         // 24
  uint32_t m_height;        // 28
};
QMX_STATIC_ASSERT(sizeof(struct QMXGraphPictureData) == 32, "picture record");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphPictureData, m_format) == 4, "format");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphPictureData, m_byteCount) == 8, "byte count");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphPictureData, m_bytes) == 16, "bytes");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphPictureData, m_width) == 24, "width");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphPictureData, m_height) == 28, "height");

// Sizes of the global tables.
struct QMXGlobalData {
  uint16_t m_size;                  // 0: 36
  uint8_t m_reserved0[6];           // 2
  uint32_t m_pictureCount;          // 8
  uint32_t m_textureDefinitionCount;  // 12
  // 16 + 20 = 36, which is no multiple of 8. Declaring a pointer or a double in this space would
  // raise the alignment of the record to 8 and its size to 40, and the size check would fail.
  uint8_t m_reserved1[20];          // 16
};
QMX_STATIC_ASSERT(sizeof(struct QMXGlobalData) == 36, "global record");
QMX_STATIC_ASSERT(offsetof(struct QMXGlobalData, m_pictureCount) == 8, "pictures");
QMX_STATIC_ASSERT(offsetof(struct QMXGlobalData, m_textureDefinitionCount) == 12, "texture definitions");
