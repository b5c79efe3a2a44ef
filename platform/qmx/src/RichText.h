// Rich-text markups and the field iterator over their rich text.
//
// A rich text is RTF in UTF-8. The library reads the subset that markup notes use: the font
// table (\fonttbl) and colour table (\colortbl), groups, \plain, \fN, \fsN (half points),
// \b, \i, \ul, \ulnone, \strike, \v (hidden text), each with its 0 form, \cfN, \par and
// \line (a line break), \tab, \'hh (a Latin-1 byte), \uN with \ucN replacement characters,
// the escapes \\ \{ \} \~, and skips every other destination (\*, \stylesheet, \info, \pict,
// ...). Every other control word is ignored, and so is what follows the document's group. A
// text that does not start with "{\rtf", has unbalanced or too deeply nested groups (64), or
// ends inside a control word is refused.
//
// The iterator is an entity of the store (so that tests see one that was never deleted):
// QMXMkpRTFFieldCreate splits the text into fields, one per run of text in one format, and
// each QMXMkpRTFFieldGet hands out the next one as a live get that the caller releases with a
// null iterator; QMX_ERROR answers a get after the last field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Store.h"

namespace qmx {

// Type code of the iterator entities.
constexpr QMXTypeCode kTypeRTFFieldIterator = 10002;

struct RichTextField {
  std::string m_text;
  std::string m_fontName;
  bool m_hidden = false;
  int32_t m_red = 0, m_green = 0, m_blue = 0;
  float m_fontSize = 12.0f;
  uint8_t m_styleFlags = 0;
};

// The fields of a rich text, in order; false when the text is not one this library reads.
bool parseRichText(const char* text, std::vector<RichTextField>& fields);

template <>
struct RecordTraits<QMXMarkupRichTextData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_MARKUP_RICH_TEXT;
  template <class V>
  static void fields(V& v, QMXMarkupRichTextData& r) {
    v.text(r.m_richText);
  }
};

template <>
struct RecordTraits<QMXMkpRTFFieldData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;
  template <class V>
  static void fields(V& v, QMXMkpRTFFieldData& r) {
    v.text(r.m_text);
    v.text(r.m_fontName);
  }
};

}  // namespace qmx
