// Markup tessellations (code words and texts; the doubles are the entity's base record) and
// the font table behind font keys.
#include <array>
#include <cstring>

#include "Container.h"
#include "Entry.h"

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

// Vector picture patterns name a markup tessellation of the store (or none).
template <>
struct RecordTraits<QMXGraphVPicturePatternData> : RecordTraitsBase {
  static constexpr QMXTypeCode kType = QMX_TYPE_UNKNOWN;
  static QMXStatus check(const QMXGraphVPicturePatternData& r) {
    if (r.m_markup == nullptr) return QMX_SUCCESS;
    const Entity* entity = Store::instance().find(r.m_markup);
    return entity != nullptr && entity->type() == QMX_TYPE_TESS_MARKUP ? QMX_SUCCESS : QMX_BAD_ENTITY;
  }
  template <class V>
  static void fields(V& v, QMXGraphVPicturePatternData& r) {
    v.entity(r.m_markup);
  }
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
