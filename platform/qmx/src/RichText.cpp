// Rich-text markups, their RTF reader and the field iterator (see RichText.h).
#include "RichText.h"

#include <cctype>
#include <cstring>
#include <map>
#include <string_view>
#include <typeindex>

#include "Container.h"
#include "Entry.h"
#include "win_text.h"

namespace qmx {

namespace {

// The 65th nested open brace makes the read fail, which bounds the group stack whatever the input.
constexpr int kMaxDepth = 64;

// Formatting in force at one point of the text. The defaulted comparison decides where one field
// ends and the next begins, so a member added here also splits fields. The defaults are no font,
// 24 half points (12 points) and colour index 0.
struct CharFormat {
  int32_t m_font = -1;
  int32_t m_halfPoints = 24;
  int32_t m_colour = 0;
  uint8_t m_flags = 0;
  bool m_hidden = false;
  bool operator==(const CharFormat&) const = default;
};

// Where the characters of a group go. Nested groups inherit it, so everything inside a skipped
// group is skipped too.
enum class Destination { Text, FontTable, ColourTable, Skip };

// All that an open brace saves and its closing brace restores. State that must outlive a group,
// such as the font and colour tables, belongs in RtfReader instead.
struct GroupState {
  CharFormat m_format;
  Destination m_destination = Destination::Text;
  int32_t m_skipAfterUnicode = 1;  // \ucN
};

struct Colour {
  int32_t m_red = 0, m_green = 0, m_blue = 0;
};

// The code point is passed as a single wchar_t, so values above 0xFFFF need a 32-bit wchar_t, as
// on Linux.
void appendUtf8(std::string& out, uint32_t cp) { out += win::WideToUtf8(std::wstring(1, static_cast<wchar_t>(cp))); }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the text once from front to back. read() splits it into braces, control words and
// characters; apply() changes the current state, and text() gathers characters of equal format
// until flush() turns them into a field. The reader keeps a view of the text and a reference to
// the field list, so both must outlive it.
class RtfReader {
 public:
  RtfReader(std::string_view text, std::vector<RichTextField>& fields) : m_text(text), m_fields(fields) {}

  // Returns false on a missing {\rtf start, unbalanced braces, too deep nesting or a broken
  // escape. Fields already flushed then stay in the list, and parseRichText clears them.
  bool read() {
    size_t start = 0;
    while (start < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[start]))) ++start;
    if (m_text.substr(start, 5) != "{\\rtf") return false;
    m_at = start;
    while (m_at < m_text.size()) {
      const char c = m_text[m_at++];
      if (c == '{') {
        if (m_stack.size() >= kMaxDepth) return false;
        // Saves the outer state; m_state itself is left as it is, so the new group starts with its
        // parent's format and destination.
        m_stack.push_back(m_state);
        m_groupStart = true;
        m_skipPending = 0;
        continue;
      }
      if (c == '}') {
        if (m_stack.empty()) return false;
        endGroup();
        m_groupStart = false;
        m_skipPending = 0;
        if (m_stack.empty()) break;  // the document's group is closed; what follows is not read
        continue;
      }
      if (m_stack.empty()) return false;  // text outside the document's group
      // Only the first item after an open brace counts as the group's start, which \* depends on.
      const bool first = m_groupStart;
      m_groupStart = false;
      if (c == '\\') {
        if (!controlWord(first)) return false;
        continue;
      }
      if (c == '\r' || c == '\n') continue;  // line ends of the file are not text
      if (!skipped()) character(static_cast<unsigned char>(c));
    }
    // The text ended with a group still open.
    if (!m_stack.empty()) return false;
    flush();
    return true;
  }

 private:
  void endGroup() {
    // Stores a font entry that was closed by its brace without a semicolon. After a semicolon the
    // entry is already empty and this does nothing.
    if (m_state.m_destination == Destination::FontTable) endFontEntry();
    m_state = m_stack.back();
    m_stack.pop_back();
  }

  // One byte of text in the current destination (UTF-8 bytes pass through as they are).
  void character(unsigned char c) {
    switch (m_state.m_destination) {
      case Destination::Skip: return;
      case Destination::FontTable:
        if (c == ';') endFontEntry();
        else m_fontName += static_cast<char>(c);
        return;
      case Destination::ColourTable:
        if (c == ';') {
          // Each semicolon closes one entry, even an empty one, so positions match the \cfN
          // indexes: ";\red255\green0\blue0;" gives black at 0 and red at 1.
          m_colours.push_back(m_colour);
          m_colour = Colour{};
        }
        return;
      case Destination::Text: text(std::string(1, static_cast<char>(c))); return;
    }
  }

  void text(const std::string& bytes) {
    if (m_state.m_destination != Destination::Text) return;
    // Compares formats only when text arrives, so format changes with no text between them make no
    // empty fields, and a change that is undone before the next character splits nothing.
    if (!m_pending.empty() && !(m_pendingFormat == m_state.m_format)) flush();
    m_pendingFormat = m_state.m_format;
    m_pending += bytes;
  }

  void codePoint(uint32_t cp) {
    if (m_state.m_destination == Destination::FontTable) {
      appendUtf8(m_fontName, cp);
      return;
    }
    std::string bytes;
    appendUtf8(bytes, cp);
    text(bytes);
  }

  // Turns the pending text into a field with the format it was gathered under, not the current
  // one, which may have changed since. Fonts and colours are looked up here, so their tables must
  // come before the text that uses them.
  void flush() {
    if (m_pending.empty()) return;
    RichTextField field;
    field.m_text = std::move(m_pending);
    m_pending.clear();
    const CharFormat& f = m_pendingFormat;
    if (const auto it = m_fonts.find(f.m_font); it != m_fonts.end()) field.m_fontName = it->second;
    field.m_hidden = f.m_hidden;
    // Index 0, a negative index and one past the table leave the field's own default colour.
    if (f.m_colour > 0 && static_cast<size_t>(f.m_colour) < m_colours.size()) {
      const Colour& colour = m_colours[static_cast<size_t>(f.m_colour)];
      field.m_red = colour.m_red;
      field.m_green = colour.m_green;
      field.m_blue = colour.m_blue;
    }
    field.m_fontSize = static_cast<float>(f.m_halfPoints) / 2.0f;
    field.m_styleFlags = f.m_flags;
    m_fields.push_back(std::move(field));
  }

  // Trims spaces and stores the name under the number from \fN. An entry without a number or with
  // a blank name is dropped, and a repeated number replaces the earlier name.
  void endFontEntry() {
    size_t begin = 0, end = m_fontName.size();
    while (begin < end && m_fontName[begin] == ' ') ++begin;
    while (end > begin && m_fontName[end - 1] == ' ') --end;
    if (m_entryFont >= 0 && end > begin) m_fonts[m_entryFont] = m_fontName.substr(begin, end - begin);
    m_fontName.clear();
    m_entryFont = -1;
  }

  // After a backslash: a control symbol or a control word with its parameter.
  bool controlWord(bool firstInGroup) {
    if (m_at >= m_text.size()) return false;
    const char c = m_text[m_at];
    if (!isLetter(c)) {
      ++m_at;
      switch (c) {
        case '\\': case '{': case '}':
          if (!skipped()) character(static_cast<unsigned char>(c));
          return true;
        case '~': codePoint(0xA0); return true;
        case '*':
          // Marks an optional group, whose text is left out. A later word of the same group can
          // still choose another destination.
          if (firstInGroup) m_state.m_destination = Destination::Skip;
          return true;
        case '\'': {
          if (m_at + 2 > m_text.size()) return false;
          const int high = hexDigit(m_text[m_at]), low = hexDigit(m_text[m_at + 1]);
          if (high < 0 || low < 0) return false;
          m_at += 2;
          if (!skipped()) codePoint(static_cast<uint32_t>(high * 16 + low));
          return true;
        }
        // A backslash before a line end acts as a paragraph break, unlike a bare line end, which
        // is dropped.
        case '\r': case '\n': text("\n"); return true;
        default: return true;  // other symbols (\-, \_, \|, \:) carry no text here
      }
    }
    const size_t wordStart = m_at;
    while (m_at < m_text.size() && isLetter(m_text[m_at])) ++m_at;
    const std::string_view word = m_text.substr(wordStart, m_at - wordStart);
    bool hasValue = false, negative = false;
    int64_t value = 0;
    // A minus sign belongs to the word only when a digit follows; otherwise it is left to be read
    // as text.
    if (m_at < m_text.size() && m_text[m_at] == '-' && m_at + 1 < m_text.size() && isDigit(m_text[m_at + 1])) {
      negative = true;
      ++m_at;
    }
    for (int digits = 0; m_at < m_text.size() && isDigit(m_text[m_at]); ++m_at, ++digits) {
      hasValue = true;
      // Digits after the tenth are consumed but not added, so the 64-bit value cannot overflow
      // before it is clamped to 32 bits.
      if (digits < 10) value = value * 10 + (m_text[m_at] - '0');
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    // One space ends the word and is not text; a second space is.
    if (m_at < m_text.size() && m_text[m_at] == ' ') ++m_at;
    if (word != "u") m_skipPending = 0;
    apply(word, hasValue, static_cast<int32_t>(value));
    return true;
  }

  void apply(std::string_view word, bool hasValue, int32_t value) {
    CharFormat& f = m_state.m_format;
    // A switch such as \b is on without a number or with a nonzero one; \b0 turns it off.
    const bool on = !hasValue || value != 0;
    const auto flag = [&](uint8_t bit) { f.m_flags = on ? static_cast<uint8_t>(f.m_flags | bit) : static_cast<uint8_t>(f.m_flags & ~bit); };
    if (word == "u") {
      uint32_t cp = static_cast<uint32_t>(value < 0 ? value + 65536 : value) & 0xFFFFu;
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        m_highSurrogate = cp;
      } else {
        if (cp >= 0xDC00 && cp <= 0xDFFF && m_highSurrogate != 0) cp = 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (cp - 0xDC00);
        m_highSurrogate = 0;
        codePoint(cp);
      }
      m_skipPending = m_state.m_skipAfterUnicode;  // the replacement characters that follow
      return;
    }
    if (word == "fonttbl") return void(m_state.m_destination = Destination::FontTable);
    if (word == "colortbl") return void(m_state.m_destination = Destination::ColourTable);
    if (word == "stylesheet" || word == "info" || word == "pict" || word == "header" || word == "footer" ||
        word == "fldinst" || word == "object" || word == "listtable" || word == "listoverridetable")
      return void(m_state.m_destination = Destination::Skip);
    // Inside the font table \f names the entry being defined instead of choosing a font for text,
    // so the format words below must not be reached.
    if (m_state.m_destination == Destination::FontTable) {
      if (word == "f") m_entryFont = value;
      return;
    }
    if (m_state.m_destination == Destination::ColourTable) {
      const int32_t component = value < 0 ? 0 : value > 255 ? 255 : value;
      if (word == "red") m_colour.m_red = component;
      if (word == "green") m_colour.m_green = component;
      if (word == "blue") m_colour.m_blue = component;
      return;
    }
    if (word == "uc") m_state.m_skipAfterUnicode = value < 0 ? 0 : value;
    else if (word == "plain") f = CharFormat{};
    else if (word == "f") f.m_font = value;
    else if (word == "fs") f.m_halfPoints = hasValue && value > 0 ? value : 24;
    else if (word == "cf") f.m_colour = value;
    else if (word == "b") flag(0x02);
    else if (word == "i") flag(0x04);
    else if (word == "ul") flag(0x08);
    else if (word == "ulnone") f.m_flags = static_cast<uint8_t>(f.m_flags & ~0x08);
    else if (word == "strike") flag(0x10);
    else if (word == "v") f.m_hidden = on;
    else if (word == "par" || word == "line") text("\n");
    else if (word == "tab") text("\t");
  }

  // True when the character is one of the replacement characters after \uN.
  bool skipped() {
    // Asking uses up one pending character, so call it exactly once per character read.
    if (m_skipPending <= 0) return false;
    --m_skipPending;
    return true;
  }

  std::string_view m_text;
  std::vector<RichTextField>& m_fields;
  size_t m_at = 0;
  GroupState m_state;
  std::vector<GroupState> m_stack;
  bool m_groupStart = false;
  std::map<int32_t, std::string> m_fonts;
  int32_t m_entryFont = -1;
  std::string m_fontName;
  std::vector<Colour> m_colours;
  Colour m_colour;
  std::string m_pending;
  CharFormat m_pendingFormat;
  int32_t m_skipPending = 0;
  uint32_t m_highSurrogate = 0;
};

// The iterator entity's record: the fields and the next one to hand out.
struct FieldIterator : StoredRecordBase {
  std::vector<std::unique_ptr<StoredRecord<QMXMkpRTFFieldData>>> m_fields;
  size_t m_next = 0;
};

// Returns null for an unknown handle, an entity of another type or one without the iterator
// record, so callers need no type check of their own.
FieldIterator* findIterator(const void* handle) {
  Entity* entity = Store::instance().find(handle);
  if (entity == nullptr || entity->type() != kTypeRTFFieldIterator) return nullptr;
  const auto it = entity->records().find(std::type_index(typeid(FieldIterator)));
  return it == entity->records().end() ? nullptr : static_cast<FieldIterator*>(it->second.get());
}

}  // namespace

bool parseRichText(const char* text, std::vector<RichTextField>& fields) {
  fields.clear();
  if (text == nullptr) return false;
  RtfReader reader(text, fields);
  // Fields flushed before an error are discarded, so a caller sees either the whole text or
  // nothing.
  if (reader.read()) return true;
  fields.clear();
  return false;
}

void addRichTextKinds(std::vector<RecordKind>& kinds) {
  kinds.push_back(recordKind<QMXMarkupRichTextData>("MarkupRichText"));
}

}  // namespace qmx

extern "C" QMXStatus QMXMarkupRichTextGet(const QMXMarkupRichText* entity, QMXMarkupRichTextData* data) {
  QMX_ENTER();
  return qmx::getRecord(entity, data);
}

extern "C" QMXStatus QMXMarkupRichTextCreate(const QMXMarkupRichTextData* data, QMXMarkupRichText** entity) {
  QMX_ENTER();
  return qmx::createEntity(data, entity);
}

extern "C" QMXStatus QMXMkpRTFFieldCreate(const char* richText, QMXMkpRTFField** iterator) {
  QMX_ENTER();
  if (richText == nullptr || iterator == nullptr) return QMX_BAD_ARGUMENT;
  std::vector<qmx::RichTextField> fields;
  if (!qmx::parseRichText(richText, fields)) return QMX_BAD_ARGUMENT;
  auto made = std::make_unique<qmx::FieldIterator>();
  for (const qmx::RichTextField& field : fields) {
    QMXMkpRTFFieldData record{};
    record.m_size = sizeof record;
    // Borrowed from the local field list, which has to stay alive until makeStored has taken the
    // record.
    record.m_text = const_cast<char*>(field.m_text.c_str());
    record.m_fontName = const_cast<char*>(field.m_fontName.c_str());
    record.m_hidden = field.m_hidden ? 1u : 0u;
    record.m_red = field.m_red;
    record.m_green = field.m_green;
    record.m_blue = field.m_blue;
    record.m_fontSize = field.m_fontSize;
    record.m_styleFlags = field.m_styleFlags;
    std::unique_ptr<qmx::StoredRecord<QMXMkpRTFFieldData>> stored;
    if (const QMXStatus status = qmx::makeStored(record, stored); status != QMX_SUCCESS) return status;
    made->m_fields.push_back(std::move(stored));
  }
  auto entity = std::make_unique<qmx::Entity>(qmx::kTypeRTFFieldIterator);
  entity->put(std::type_index(typeid(qmx::FieldIterator)), std::move(made));
  *iterator = const_cast<void*>(qmx::Store::instance().add(std::move(entity)));
  return QMX_SUCCESS;
}

extern "C" QMXStatus QMXMkpRTFFieldGet(const QMXMkpRTFField* iterator, QMXMkpRTFFieldData* data) {
  QMX_ENTER();
  if (data == nullptr) return QMX_BAD_ARGUMENT;
  if (iterator == nullptr) return qmx::releaseRecord(data);
  if (const QMXStatus status = qmx::checkSizes(*data); status != QMX_SUCCESS) return status;
  qmx::FieldIterator* found = qmx::findIterator(iterator);
  if (found == nullptr) return QMX_BAD_ENTITY;
  // This status also marks the end of the iteration; a text without any fields gives it on the
  // first call.
  if (found->m_next >= found->m_fields.size()) return QMX_ERROR;
  const QMXStatus status = qmx::fillRecord(*found->m_fields[found->m_next], data);
  // Moves on only after a successful fill, so a failed call can be repeated for the same field.
  if (status == QMX_SUCCESS) ++found->m_next;
  return status;
}

extern "C" QMXStatus QMXMkpRTFFieldDelete(QMXMkpRTFField* iterator) {
  QMX_ENTER();
  if (iterator == nullptr) return QMX_BAD_ARGUMENT;
  if (qmx::findIterator(iterator) == nullptr) return QMX_BAD_ENTITY;
  qmx::Store::instance().remove(iterator);
  return QMX_SUCCESS;
}
