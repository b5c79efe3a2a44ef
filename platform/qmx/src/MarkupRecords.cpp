// Markup tessellations (code words and texts; the doubles are the entity's base record) and
// the font table behind font keys.
#include <array>
#include <cstring>

#include "Container.h"
#include "Entry.h"
#include "MarkupRecords.h"

namespace qmx {

template <>
struct RecordTraits<QMXTessMarkupData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_TESS_MARKUP;
  template <class V>
  static void fields(V& v, QMXTessMarkupData& r) {
    v.array(r.m_codes, r.m_codeCount);
    v.records(r.m_texts, r.m_textCount, [](V& v, char*& text) { v.text(text); });
  }
};

template <>
struct RecordTraits<QMXFontData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;
  template <class V>
  static void fields(V& v, QMXFontData& r) {
    v.text(r.m_familyName);
  }
};

template <>
struct RecordTraits<QMXFontKeyData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;
};

void addMarkupKinds(std::vector<RecordKind>& kinds) {
  kinds.push_back(recordKind<QMXTessMarkupData>("TessMarkup"));
}

namespace {

// The families this library knows; a font of any other family is made with the default one.
constexpr std::array<const char*, 4> kFamilies = {"Arial", "Times New Roman", "Courier New", "Symbol"};
constexpr int32_t kDefaultFamily = 1;

}  // namespace
}  // namespace qmx

extern "C" QMXStatus QMXTessMarkupGet(const QMXTessMarkup* entity, QMXTessMarkupData* data) {
  QMX_ENTER();
  return qmx::getRecord(entity, data);
}

extern "C" QMXStatus QMXTessMarkupCreate(const QMXTessMarkupData* data, QMXTessMarkup** entity) {
  QMX_ENTER();
  return qmx::createEntity(data, entity);
}

extern "C" QMXStatus QMXGlobalGetGraphVPicturePatternData(uint32_t index, QMXGraphVPicturePatternData* data) {
  QMX_ENTER();
  return qmx::getGlobal(index, data);
}

extern "C" QMXStatus QMXGlobalInsertGraphVPicturePattern(const QMXGraphVPicturePatternData* data, uint32_t* index) {
  QMX_ENTER();
  return qmx::insertGlobal(data, index);
}

// The key's second value is the character set + 1, its third the size: both fit the widths
// that a markup stream gives them (8 and 12 bits).
extern "C" QMXStatus QMXGlobalFontKeyCreate(const QMXFontData* font, QMXFontKeyData* key) {
  QMX_ENTER();
  if (font == nullptr || key == nullptr || font->m_familyName == nullptr) return QMX_BAD_ARGUMENT;
  if (const QMXStatus status = qmx::checkSizes(*font); status != QMX_SUCCESS) return status;
  if (const QMXStatus status = qmx::checkSizes(*key); status != QMX_SUCCESS) return status;
  int32_t family = qmx::kDefaultFamily;
  for (size_t i = 0; i < qmx::kFamilies.size(); ++i)
    if (std::strcmp(qmx::kFamilies[i], font->m_familyName) == 0) family = static_cast<int32_t>(i);
  QMXFontKeyData made{};
  made.m_size = sizeof made;
  made.m_familyIndex = family;
  made.m_styleIndex = (font->m_characterSet + 1) & 0xFF;
  made.m_sizeIndex = static_cast<int32_t>(font->m_fontSize & 0xFFF);
  made.m_attributes = font->m_attributes;
  *key = made;
  return QMX_SUCCESS;
}

// A null key releases what an earlier call put into the font record.
extern "C" QMXStatus QMXGlobalFontKeyGet(const QMXFontKeyData* key, QMXFontData* font) {
  QMX_ENTER();
  if (font == nullptr) return QMX_BAD_ARGUMENT;
  if (key == nullptr) return qmx::releaseRecord(font);
  if (const QMXStatus status = qmx::checkSizes(*font); status != QMX_SUCCESS) return status;
  if (const QMXStatus status = qmx::checkSizes(*key); status != QMX_SUCCESS) return status;
  if (key->m_familyIndex < 0 || static_cast<size_t>(key->m_familyIndex) >= qmx::kFamilies.size())
    return QMX_INDEX_OUT_OF_RANGE;
  qmx::StoredRecord<QMXFontData> resolved;
  resolved.m_record.m_size = sizeof(QMXFontData);
  resolved.m_record.m_familyName = const_cast<char*>(qmx::kFamilies[static_cast<size_t>(key->m_familyIndex)]);
  resolved.m_record.m_characterSet = (key->m_styleIndex & 0xFF) - 1;
  resolved.m_record.m_fontSize = static_cast<uint32_t>(key->m_sizeIndex & 0xFFF);
  resolved.m_record.m_attributes = key->m_attributes;
  return qmx::fillRecord(resolved, font);
}

// A character is 0.6 of the size wide and the size high; an empty size has no box.
extern "C" QMXStatus QMXGlobalFontTextBoxGet(const QMXFontKeyData* key, const char* text, double* width,
                                            double* height) {
  QMX_ENTER();
  if (key == nullptr || text == nullptr || width == nullptr || height == nullptr) return QMX_BAD_ARGUMENT;
  if (const QMXStatus status = qmx::checkSizes(*key); status != QMX_SUCCESS) return status;
  if (key->m_familyIndex < 0 || static_cast<size_t>(key->m_familyIndex) >= qmx::kFamilies.size() ||
      key->m_sizeIndex <= 0)
    return QMX_INDEX_OUT_OF_RANGE;
  std::size_t characters = 0;
  for (const char* c = text; *c != '\0'; ++c)
    if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80) ++characters;
  *width = 0.6 * key->m_sizeIndex * static_cast<double>(characters);
  *height = key->m_sizeIndex;
  return QMX_SUCCESS;
}
