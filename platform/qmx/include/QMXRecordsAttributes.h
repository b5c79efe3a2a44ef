// Records of the attributes that any entity carries through its root base (a title with
// typed single values), and of the layer list of a product occurrence. Included at the end of
// QMXRecordsAssembly.h.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "QMXTypes.h"

// Type code of the attribute entities that QMXMiscAttributeCreate makes.
enum QMXTypeCodeAttributes { QMX_TYPE_MISC_ATTRIBUTE = 201 };

// Value type of a single attribute and what its value pointer leads to.
enum QMXModellerAttributeType {
  QMX_ATTRIBUTE_TYPE_NULL = 0,    // no value
  QMX_ATTRIBUTE_TYPE_INT = 1,     // 32-bit integer
  QMX_ATTRIBUTE_TYPE_REAL = 2,    // double
  QMX_ATTRIBUTE_TYPE_TIME = 3,    // 32-bit unsigned seconds since 1970-01-01 00:00:00 UTC
  QMX_ATTRIBUTE_TYPE_STRING = 4   // the pointer is the UTF-8 text itself
};

// One value of an attribute, with an optional subtitle. Titles and subtitles are UTF-8 text,
// or point to a 32-bit unsigned number when their flag is set; both may be null. The bytes
// marked "library" are the library's own; callers leave them zero.
typedef struct QMXMiscSingleAttributeData {
  uint16_t m_size;                 // 0: 40
  uint8_t m_subtitleIsNumber;      // 2
  uint8_t m_reserved0[5];          // 3: library
  char* m_subtitle;                // 8
  int32_t m_valueType;             // 16: QMXModellerAttributeType
  uint8_t m_reserved1[4];          // 20
  void* m_value;                   // 24: may be null
  uint8_t m_reserved2[8];          // 32: library
} QMXMiscSingleAttributeData;
QMX_STATIC_ASSERT(sizeof(struct QMXMiscSingleAttributeData) == 40, "single attribute record");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscSingleAttributeData, m_subtitleIsNumber) == 2, "subtitle flag");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscSingleAttributeData, m_subtitle) == 8, "subtitle");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscSingleAttributeData, m_valueType) == 16, "value type");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscSingleAttributeData, m_value) == 24, "value");

struct QMXMiscAttributeData {
  uint16_t m_size;                                  // 0: 32
  uint8_t m_titleIsNumber;                          // 2
  uint8_t m_reserved0[5];                           // 3: library
  char* m_title;                                    // 8
  uint32_t m_singleAttributeCount;                  // 16
  uint8_t m_reserved1[4];                           // 20
  QMXMiscSingleAttributeData* m_singleAttributes;   // 24
};
QMX_STATIC_ASSERT(sizeof(struct QMXMiscAttributeData) == 32, "attribute record");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscAttributeData, m_titleIsNumber) == 2, "title flag");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscAttributeData, m_title) == 8, "title");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscAttributeData, m_singleAttributeCount) == 16, "single count");
QMX_STATIC_ASSERT(offsetof(struct QMXMiscAttributeData, m_singleAttributes) == 24, "singles");

// One element of a product occurrence's layer list (no size word: the library fills the array).
struct QMXAsmLayer {
  char* m_name;             // 0: UTF-8, may be null
  uint16_t m_number;        // 8
  uint8_t m_reserved[38];   // 10
};
QMX_STATIC_ASSERT(sizeof(struct QMXAsmLayer) == 48, "layer list element");
QMX_STATIC_ASSERT(offsetof(struct QMXAsmLayer, m_number) == 8, "layer number");
