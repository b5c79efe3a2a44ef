// Records of loading a model file (load parameters with their tessellation and configuration
// sub-records) and of the physical properties of a model file. Included at the end of
// QMXRecords.h. Bytes that no caller names stay opaque: callers write the library's values into
// them by offset.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "QMXTypes.h"

// Tessellation settings of a load (nested record, size word 72).
struct QMXRWParamsTessellationData {
  // Set separately from the size word of the load record that embeds this one at 168.
  uint16_t m_size;           // 0: 72
  uint8_t m_reserved0[2];    // 2
  int32_t m_level;           // 4
  double m_value1;           // 8
  double m_value2;           // 16
  double m_value3;           // 24
  double m_value4;           // 32
  // The flag numbers do not follow memory order: flags 1 and 3 are at 40 and 41, flags 2, 4 and 5
  // at 57 to 59, with m_value5 between the groups. Assign by member name; a positional initialiser
  // in number order would put values into the wrong fields.
  uint8_t m_flag1;           // 40
  uint8_t m_flag3;           // 41
  uint8_t m_reserved1[6];    // 42
  double m_value5;           // 48
  // Flag 2 is at 57, not directly behind the double, so this byte has to stay.
  uint8_t m_reserved2;       // 56
  uint8_t m_flag2;           // 57
  uint8_t m_flag4;           // 58
  uint8_t m_flag5;           // 59
  uint8_t m_reserved3[4];    // 60
  double m_value6;           // 64
};
QMX_STATIC_ASSERT(sizeof(struct QMXRWParamsTessellationData) == 72, "tessellation record");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsTessellationData, m_level) == 4, "level");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsTessellationData, m_value1) == 8, "value 1");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsTessellationData, m_value2) == 16, "value 2");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsTessellationData, m_value3) == 24, "value 3");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsTessellationData, m_value4) == 32, "value 4");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsTessellationData, m_flag1) == 40, "flag 1");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsTessellationData, m_flag3) == 41, "flag 3");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsTessellationData, m_value5) == 48, "value 5");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsTessellationData, m_flag2) == 57, "flag 2");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsTessellationData, m_flag4) == 58, "flag 4");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsTessellationData, m_flag5) == 59, "flag 5");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsTessellationData, m_value6) == 64, "value 6");

// Which configurations of a file to load (nested record, size word 16).
typedef struct QMXRWParamsConfigurationData {
  uint16_t m_size;                    // 0: 16
  uint8_t m_flag;                     // 2
  uint8_t m_reserved0;                // 3
  // Number of entries in m_names. To choose configuration B inside outer configuration A, the
  // count is 2, m_names[0] is A and m_names[1] is B.
  uint32_t m_nameCount;               // 4
  // The record holds just the pointer, so the array and its strings have to be valid whenever the
  // record is read.
  const char* const* m_names;         // 8: UTF-8 names, the outer configuration first
} QMXRWParamsConfigurationData;
QMX_STATIC_ASSERT(sizeof(QMXRWParamsConfigurationData) == 16, "configuration record");

// Load parameters (704 bytes).
struct QMXRWParamsLoadData {
  // Covers all sub-records, but does not replace their own size words: the ones at 8, 88, 168 and
  // 272 are filled in as well, with 80, 80, 72 and 16.
  uint16_t m_size;                               // 0: 704
  uint8_t m_reserved0[6];                        // 2
  uint16_t m_generalSize;                        // 8: 80 (general sub-record, 8 to 87)
  // Element 0 is byte 10 and element 4 is byte 14. An index of 5 would land on m_loadHiddenItems.
  uint8_t m_generalFlags[5];                     // 10 to 14
  uint8_t m_loadHiddenItems;                     // 15
  uint8_t m_reserved16;                          // 16
  uint8_t m_generalFlag17;                       // 17
  uint8_t m_reserved18[2];                       // 18
  int32_t m_optionWord;                          // 20
  // 24 + 64 = 88, the end of the general sub-record. An offset counted from the start of that
  // sub-record is 8 less than one counted from the start of the load record.
  uint8_t m_general24[64];                       // 24 to 87
  uint16_t m_secondSize;                         // 88: 80 (second sub-record, 88 to 167)
  uint8_t m_reserved90[6];                       // 90
  // At 8 within the second sub-record, 96 in the whole. A pointer, so it needs the 8-byte boundary
  // that the six reserved bytes provide.
  const char* m_applicationName;                 // 96
  uint8_t m_second104[64];                       // 104 to 167
  QMXRWParamsTessellationData m_tessellation;    // 168 to 239
  // To reach a byte by its offset in the load record, subtract the number in the member's name:
  // offset 248 is m_sub240[8]. Copy wider values in with memcpy, since this is an array of bytes.
  uint8_t m_sub240[32];                          // 240 to 271
  QMXRWParamsConfigurationData m_configuration;  // 272 to 287
  // 288 + 352 = 640. The start is a multiple of 8, so an index that is a multiple of 8 is also an
  // aligned place for an 8-byte value.
  uint8_t m_sub288[352];                         // 288 to 639
  uint8_t m_optionByte;                          // 640
  // Starts at an odd offset, so array indexes and alignment do not coincide here: offset 648 is
  // element 648 - 641 = 7.
  uint8_t m_sub641[63];                          // 641 to 703
};
QMX_STATIC_ASSERT(sizeof(struct QMXRWParamsLoadData) == 704, "load parameters");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsLoadData, m_generalSize) == 8, "general");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsLoadData, m_generalFlags) == 10, "general flags");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsLoadData, m_loadHiddenItems) == 15, "hidden items");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsLoadData, m_generalFlag17) == 17, "general flag");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsLoadData, m_optionWord) == 20, "option word");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsLoadData, m_secondSize) == 88, "second");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsLoadData, m_applicationName) == 96, "application");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsLoadData, m_tessellation) == 168, "tessellation");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsLoadData, m_sub240) == 240, "sub-record 240");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsLoadData, m_configuration) == 272, "configuration");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsLoadData, m_sub288) == 288, "sub-record 288");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsLoadData, m_optionByte) == 640, "option byte");

// A point or vector of the physical properties (nested record, size word 32).
typedef struct QMXPhysicalVectorData {
  // Same layout as the vector record of the geometry header but a distinct type, so pointers to
  // the two do not convert without a cast.
  uint16_t m_size;         // 0: 32
  uint8_t m_reserved[6];   // 2
  double m_x;              // 8
  double m_y;              // 16
  double m_z;              // 24
} QMXPhysicalVectorData;
QMX_STATIC_ASSERT(sizeof(QMXPhysicalVectorData) == 32, "physical vector");

// Physical properties of a model file or a body (264 bytes).
struct QMXPhysicalPropertiesData {
  uint16_t m_size;                         // 0: 264
  uint8_t m_reserved0[6];                  // 2
  // Its size word is at 8 and its coordinates end at 39, directly before m_surface. The nested
  // size word of 32 is separate from the 264 above.
  QMXPhysicalVectorData m_gravityCentre;   // 8: 32 (x at 16, y at 24, z at 32)
  double m_surface;                        // 40
  double m_surfaceAccuracy;                // 48
  double m_volume;                         // 56
  QMXPhysicalVectorData m_inertiaAxis;     // 64: 32
  // 96 + 152 = 248, which keeps m_accuracy in place.
  uint8_t m_reserved96[152];               // 96
  // A request from the caller, unlike m_surfaceAccuracy at 48, which belongs to the surface value.
  double m_accuracy;                       // 248: asked accuracy, 0 to 1
  uint8_t m_useGeometry;                   // 256
  uint8_t m_reserved257[7];                // 257
};
QMX_STATIC_ASSERT(sizeof(struct QMXPhysicalPropertiesData) == 264, "physical properties");
QMX_STATIC_ASSERT(offsetof(struct QMXPhysicalPropertiesData, m_gravityCentre) == 8, "centre");
// Checks the nesting as well as the member: 8 for the start of the centre plus 8 for x inside it.
QMX_STATIC_ASSERT(offsetof(struct QMXPhysicalPropertiesData, m_gravityCentre.m_x) == 16, "centre x");
QMX_STATIC_ASSERT(offsetof(struct QMXPhysicalPropertiesData, m_surface) == 40, "surface");
QMX_STATIC_ASSERT(offsetof(struct QMXPhysicalPropertiesData, m_volume) == 56, "volume");
QMX_STATIC_ASSERT(offsetof(struct QMXPhysicalPropertiesData, m_inertiaAxis) == 64, "inertia");
QMX_STATIC_ASSERT(offsetof(struct QMXPhysicalPropertiesData, m_accuracy) == 248, "accuracy");
QMX_STATIC_ASSERT(offsetof(struct QMXPhysicalPropertiesData, m_useGeometry) == 256, "geometry flag");
