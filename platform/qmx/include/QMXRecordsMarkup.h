// Markup tessellation and font records.
#pragma once

#include "QMXRecords.h"

// Markup tessellation: the code words and the texts of a coded markup drawing; its doubles are
// the tessellation base record of the same entity.
struct QMXTessMarkupData {
  uint16_t m_size;               // 0: 48
  uint8_t m_reserved0[2];        // 2
  uint32_t m_codeCount;          // 4
  uint32_t* m_codes;             // 8: null when there are none
  uint32_t m_textCount;          // 16
  uint32_t m_reserved1;          // 20: 0
  char** m_texts;                // 24: UTF-8, null when there are none
  uint8_t m_reserved2[16];       // 32: 0
};
QMX_STATIC_ASSERT(sizeof(struct QMXTessMarkupData) == 48, "markup tessellation record");
QMX_STATIC_ASSERT(offsetof(struct QMXTessMarkupData, m_codeCount) == 4, "code count");
QMX_STATIC_ASSERT(offsetof(struct QMXTessMarkupData, m_codes) == 8, "codes");
QMX_STATIC_ASSERT(offsetof(struct QMXTessMarkupData, m_textCount) == 16, "text count");
QMX_STATIC_ASSERT(offsetof(struct QMXTessMarkupData, m_texts) == 24, "texts");

// Font description from which a font key is made and into which it is resolved.
struct QMXFontData {
  uint16_t m_size;               // 0: 40
  uint8_t m_reserved0[6];        // 2
  char* m_familyName;            // 8: UTF-8
  uint8_t m_reserved1[8];        // 16
  int32_t m_characterSet;        // 24: -1 for any
  uint32_t m_fontSize;           // 28
  uint8_t m_attributes;          // 32: 0x02 bold, 0x04 italic, 0x08 underline, 0x10 strike, 0x20 over
  uint8_t m_reserved2[7];        // 33
};
QMX_STATIC_ASSERT(sizeof(struct QMXFontData) == 40, "font record");
QMX_STATIC_ASSERT(offsetof(struct QMXFontData, m_familyName) == 8, "family name");
QMX_STATIC_ASSERT(offsetof(struct QMXFontData, m_characterSet) == 24, "character set");
QMX_STATIC_ASSERT(offsetof(struct QMXFontData, m_fontSize) == 28, "font size");
QMX_STATIC_ASSERT(offsetof(struct QMXFontData, m_attributes) == 32, "attributes");

// Key of a font of the library's font table.
struct QMXFontKeyData {
  uint16_t m_size;               // 0: 20
  uint8_t m_reserved0[2];        // 2
  int32_t m_familyIndex;         // 4
  int32_t m_styleIndex;          // 8: the library's own, 8 bits in a markup stream
  int32_t m_sizeIndex;           // 12: the library's own, 12 bits in a markup stream
  uint8_t m_attributes;          // 16
  uint8_t m_reserved1[3];        // 17
};
QMX_STATIC_ASSERT(sizeof(struct QMXFontKeyData) == 20, "font key record");
QMX_STATIC_ASSERT(offsetof(struct QMXFontKeyData, m_familyIndex) == 4, "family index");
QMX_STATIC_ASSERT(offsetof(struct QMXFontKeyData, m_styleIndex) == 8, "second key value");
QMX_STATIC_ASSERT(offsetof(struct QMXFontKeyData, m_sizeIndex) == 12, "third key value");
QMX_STATIC_ASSERT(offsetof(struct QMXFontKeyData, m_attributes) == 16, "attribute bits");

// Vector picture pattern of the global table: a markup tessellation drawn as the pattern.
struct QMXGraphVPicturePatternData {
  uint16_t m_size;               // 0: 16
  uint8_t m_reserved0[6];        // 2
  QMXTessMarkup* m_markup;       // 8: the pattern's own markup tessellation
};
QMX_STATIC_ASSERT(sizeof(struct QMXGraphVPicturePatternData) == 16, "vector picture pattern record");
QMX_STATIC_ASSERT(offsetof(struct QMXGraphVPicturePatternData, m_markup) == 8, "pattern markup");

// Rich-text markup: the rich text (RTF, UTF-8) from which QMXMkpRTFFieldCreate makes a field
// iterator.
struct QMXMarkupRichTextData {
  uint16_t m_size;               // 0: 56
  uint8_t m_reserved0[6];        // 2
  char* m_richText;              // 8: null for none
  uint8_t m_reserved1[40];       // 16: 0
};
QMX_STATIC_ASSERT(sizeof(struct QMXMarkupRichTextData) == 56, "rich-text markup record");
QMX_STATIC_ASSERT(offsetof(struct QMXMarkupRichTextData, m_richText) == 8, "rich text");

// One field of a rich text: a run of text in one font, size, colour and style.
struct QMXMkpRTFFieldData {
  uint16_t m_size;               // 0: 48
  uint8_t m_reserved0[6];        // 2
  char* m_text;                  // 8: UTF-8
  char* m_fontName;              // 16: UTF-8
  uint32_t m_hidden;             // 24: 0 for text that is shown
  int32_t m_red;                 // 28: 0 to 255
  int32_t m_green;               // 32
  int32_t m_blue;                // 36
  float m_fontSize;              // 40: points
  uint8_t m_styleFlags;          // 44: 0x02 bold, 0x04 italic, 0x08 underline, 0x10 strike
  uint8_t m_reserved1[3];        // 45
};
QMX_STATIC_ASSERT(sizeof(struct QMXMkpRTFFieldData) == 48, "rich-text field record");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpRTFFieldData, m_text) == 8, "field text");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpRTFFieldData, m_fontName) == 16, "font name");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpRTFFieldData, m_hidden) == 24, "hidden word");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpRTFFieldData, m_red) == 28, "red");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpRTFFieldData, m_green) == 32, "green");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpRTFFieldData, m_blue) == 36, "blue");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpRTFFieldData, m_fontSize) == 40, "font size");
QMX_STATIC_ASSERT(offsetof(struct QMXMkpRTFFieldData, m_styleFlags) == 44, "style flags");

// Definition of a markup: where it sits and how its text is aligned there.
struct QMXMarkupDefinitionData {
  uint16_t m_size;               // 0: 40
  uint8_t m_reserved0[6];        // 2
  QMXEntity* m_position;         // 8: a 2D position entity, or null
  int32_t m_alignment;           // 16: 0, 1, 2 top; 10, 11, 12 middle; 20, 21, 22 bottom (left, centre, right)
  uint8_t m_reserved1[20];       // 20: 0
};
QMX_STATIC_ASSERT(sizeof(struct QMXMarkupDefinitionData) == 40, "markup definition record");
QMX_STATIC_ASSERT(offsetof(struct QMXMarkupDefinitionData, m_position) == 8, "position");
QMX_STATIC_ASSERT(offsetof(struct QMXMarkupDefinitionData, m_alignment) == 16, "alignment");

// A markup position on a sheet.
struct QMXMDPosition2DData {
  uint16_t m_size;               // 0: 48
  uint8_t m_reserved0[6];        // 2
  QMXDrawingPointData m_point;   // 8: nested, size word 24 (x at 16, y at 24)
  uint8_t m_reserved1[16];       // 32: 0
};
QMX_STATIC_ASSERT(sizeof(struct QMXMDPosition2DData) == 48, "2D position record");
QMX_STATIC_ASSERT(offsetof(struct QMXMDPosition2DData, m_point) == 8, "point");
QMX_STATIC_ASSERT(offsetof(struct QMXMDPosition2DData, m_point) + offsetof(QMXDrawingPointData, m_x) == 16, "x");
QMX_STATIC_ASSERT(offsetof(struct QMXMDPosition2DData, m_point) + offsetof(QMXDrawingPointData, m_y) == 24, "y");
