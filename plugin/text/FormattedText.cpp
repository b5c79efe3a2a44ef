#include "FormattedText.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "ThreadLocaleSwitch.h"

namespace {

// The smallest power of two above the current capacity that holds at least `needed` bytes.
std::uint64_t GrownCapacity(std::uint64_t capacity, std::uint64_t needed) {
  do {
    capacity *= 2;
  } while (capacity < needed);
  return capacity;
}

}  // namespace

FormattedText::FormattedText() : m_text(m_inline), m_inline{}, m_capacity(kInlineSize), m_length(1) {}

FormattedText::FormattedText(const char* format, ...) : FormattedText() {
  if (format[0] == '\0') return;
  va_list args;
  va_start(args, format);
  AppendV(ThreadLocaleSwitch::FormattingLocale(), format, args);
  va_end(args);
}

FormattedText::FormattedText(const FormattedText& other) : FormattedText() { *this = other; }

FormattedText& FormattedText::operator=(const FormattedText& other) {
  if (&other == this) return *this;
  const bool tooSmall = IsInline() ? other.m_length > kInlineSize : m_capacity < other.m_length;
  if (tooSmall) {
    m_heap.reset();
    m_text = m_inline;
    m_capacity = kInlineSize;
    if (other.m_length > kInlineSize) {
      std::uint64_t capacity = kInlineSize;
      while (capacity < other.m_length) capacity *= 2;
      TakeHeap(std::make_unique<char[]>(capacity), capacity);
    }
  }
  // A heap buffer that is large enough stays, even for a text that would fit inline.
  std::memcpy(m_text, other.m_text, other.m_length);
  m_length = other.m_length;
  return *this;
}

FormattedText::~FormattedText() = default;

FormattedText& FormattedText::AppendFormat(const char* format, ...) {
  if (format[0] == '\0') return *this;
  va_list args;
  va_start(args, format);
  AppendV(ThreadLocaleSwitch::ConversionLocale(), format, args);
  va_end(args);
  return *this;
}

void FormattedText::TakeHeap(std::unique_ptr<char[]> buffer, std::uint64_t capacity) {
  m_heap = std::move(buffer);
  m_text = m_heap.get();
  m_capacity = capacity;
}

// vsnprintf reports the length it needed, so one retry into a buffer sized from that length
// always fits; a negative result is a formatting error (a wide character the locale cannot
// write, for one) and ends the append with the old text kept.
void FormattedText::AppendV(locale_t locale, const char* format, va_list args) {
  const std::uint64_t offset = m_length - 1;
  std::uint64_t room = m_capacity - offset;
  int count;
  {
    va_list attempt;
    va_copy(attempt, args);
    ThreadLocaleSwitch useLocale(locale);
    count = std::vsnprintf(m_text + offset, room, format, attempt);
    va_end(attempt);
  }
  if (count >= 0 && static_cast<std::uint64_t>(count) < room) {
    m_length += static_cast<std::uint64_t>(count);
    return;
  }
  if (count >= 0) {
    const std::uint64_t capacity = GrownCapacity(m_capacity, m_length + static_cast<std::uint64_t>(count));
    auto buffer = std::make_unique<char[]>(capacity);
    room = capacity - offset;
    {
      va_list attempt;
      va_copy(attempt, args);
      ThreadLocaleSwitch useLocale(locale);
      count = std::vsnprintf(buffer.get() + offset, room, format, attempt);
      va_end(attempt);
    }
    if (count >= 0 && static_cast<std::uint64_t>(count) < room) {
      std::memcpy(buffer.get(), m_text, offset);
      TakeHeap(std::move(buffer), capacity);
      m_length += static_cast<std::uint64_t>(count);
      return;
    }
  }
  m_text[offset] = '\0';  // the failed attempt may have written over the old terminator
}

const char* PointerText::Text() {
  if (m_text != nullptr) return m_text;
  std::snprintf(m_buffer, sizeof m_buffer, "0x%016llx", static_cast<unsigned long long>(m_value));
  m_text = m_buffer;
  if (std::strncmp(m_text, "0x0x", 4) == 0) m_text += 2;
  if (m_dropPrefix && std::strncmp(m_text, "0x", 2) == 0) m_text += 2;
  return m_text;
}

const char* FloatText::Text() {
  if (m_buffer[0] != '\0') return m_buffer;
  std::snprintf(m_buffer, sizeof m_buffer, "%f", m_value);
  if (char* separator = std::strpbrk(m_buffer, ",."); separator != nullptr) *separator = '.';
  return m_buffer;
}
