// Parameter records of the model-file writers. Included at the end of QMXRecords.h.
// Fields that the writers of this library do not interpret stay opaque bytes; their places and
// the record sizes are what callers fill in, so they are fixed here.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The size word counts the whole record, itself included: 2 + 2 + 2 + 18 = 24. No member needs
// more than 2-byte alignment, so the compiler adds no padding of its own.
struct QMXRWParamsExportIgesData {
  uint16_t m_size;           // 0: 24
  uint8_t m_reserved0[2];    // 2
  uint16_t m_field4;         // 4
  uint8_t m_reserved1[18];   // 6
};
QMX_STATIC_ASSERT(sizeof(struct QMXRWParamsExportIgesData) == 24, "IGES parameters");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsExportIgesData, m_field4) == 4, "IGES field 4");

// The two bytes at 2 are spelled out because m_format needs 4-byte alignment; without them the
// compiler would leave an unnamed gap there.
struct QMXRWParamsExportStepData {
  uint16_t m_size;           // 0: 80
  uint8_t m_reserved0[2];    // 2
  int32_t m_format;          // 4
  uint16_t m_field8;         // 8
  uint8_t m_byte10;          // 10
  // 11 + 69 = 80. A field carved out of these bytes has to shorten the array by its own size plus
  // any alignment gap, or the size check below stops the build.
  uint8_t m_reserved1[69];   // 11
};
QMX_STATIC_ASSERT(sizeof(struct QMXRWParamsExportStepData) == 80, "STEP parameters");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsExportStepData, m_format) == 4, "STEP format");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsExportStepData, m_field8) == 8, "STEP field 8");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsExportStepData, m_byte10) == 10, "STEP byte 10");

struct QMXRWParamsExportParasolidData {
  uint16_t m_size;           // 0: 32
  uint8_t m_byte2;           // 2
  // Fills 3 to 31, so the record stays at 32 with a single interpreted byte after the size word.
  uint8_t m_reserved[29];    // 3
};
QMX_STATIC_ASSERT(sizeof(struct QMXRWParamsExportParasolidData) == 32, "x_t parameters");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsExportParasolidData, m_byte2) == 2, "x_t byte 2");

struct QMXRWParamsExportStlData {
  uint16_t m_size;           // 0: 80
  uint8_t m_binary;          // 2: 1 binary, 0 text
  uint8_t m_reserved0;       // 3
  int32_t m_field4;          // 4
  // 8 + 64 = 72 places m_field72, and the four bytes after that field bring the record to 80.
  uint8_t m_reserved1[64];   // 8
  int32_t m_field72;         // 72
  uint8_t m_reserved2[4];    // 76
};
QMX_STATIC_ASSERT(sizeof(struct QMXRWParamsExportStlData) == 80, "STL parameters");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsExportStlData, m_binary) == 2, "STL binary flag");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsExportStlData, m_field4) == 4, "STL field 4");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsExportStlData, m_field72) == 72, "STL field 72");

struct QMXRWParamsExportPrcData {
  uint16_t m_size;              // 0: 12
  uint8_t m_compress;           // 2: 1 compressed
  uint8_t m_byte3;              // 3
  // Separate from m_compress: storing a level here does not set the flag at 2.
  int32_t m_compressionLevel;   // 4
  uint8_t m_byte8;              // 8
  uint8_t m_byte9;              // 9
  // The fields end at 10 and 4-byte alignment would round the size up to 12 anyway; naming the two
  // bytes lets a caller clear them.
  uint8_t m_reserved[2];        // 10
};
QMX_STATIC_ASSERT(sizeof(struct QMXRWParamsExportPrcData) == 12, "PRC parameters");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsExportPrcData, m_compress) == 2, "PRC compression flag");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsExportPrcData, m_byte3) == 3, "PRC byte 3");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsExportPrcData, m_compressionLevel) == 4, "PRC level");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsExportPrcData, m_byte8) == 8, "PRC byte 8");
QMX_STATIC_ASSERT(offsetof(struct QMXRWParamsExportPrcData, m_byte9) == 9, "PRC byte 9");
