// printf-style narrow text that always writes "." as decimal separator, and two small
// number-to-text helpers beside it.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>

#include <locale.h>

// Short texts (up to 31 bytes) stay in the inline buffer; longer ones move to a heap buffer
// whose size is a power of two, doubled as often as the output needs.
class FormattedText {
 public:
  FormattedText();
  // Formats under the process-wide "C" formatting locale. The format must not be null;
  // an empty format gives the empty text.
  explicit FormattedText(const char* format, ...) __attribute__((format(printf, 2, 3)));
  FormattedText(const FormattedText& other);
  FormattedText& operator=(const FormattedText& other);
  ~FormattedText();

  // Appends under ThreadLocaleSwitch ("C" numbers, the user's character types).
  FormattedText& AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const char* Text() const { return m_text; }
  std::uint64_t Capacity() const { return m_capacity; }
  bool IsInline() const { return m_text == m_inline; }

 private:
  static constexpr std::uint64_t kInlineSize = 32;

  void AppendV(locale_t locale, const char* format, va_list args);
  void TakeHeap(std::unique_ptr<char[]> buffer, std::uint64_t capacity);

  char* m_text;
  char m_inline[kInlineSize];
  std::uint64_t m_capacity;
  std::uint64_t m_length;  // bytes in use, terminator included
  std::unique_ptr<char[]> m_heap;  // owns m_text when it is not m_inline
};

// A 64-bit value as "0x" and 16 lower-case hexadecimal digits, or the digits alone.
class PointerText {
 public:
  explicit PointerText(std::uint64_t value, bool dropPrefix = false) : m_value(value), m_dropPrefix(dropPrefix) {}
  PointerText(const PointerText&) = delete;
  PointerText& operator=(const PointerText&) = delete;

  // Made on the first call; the same text afterwards.
  const char* Text();

 private:
  std::uint64_t m_value;
  const char* m_text = nullptr;
  char m_buffer[24] = {};
  bool m_dropPrefix;
};

// One double as "%f" with "." as decimal separator, under the thread's current locale.
class FloatText {
 public:
  explicit FloatText(double value) : m_value(value) {}
  FloatText(const FloatText&) = delete;
  FloatText& operator=(const FloatText&) = delete;

  // Made on the first call; the same text afterwards.
  const char* Text();

 private:
  double m_value;
  char m_buffer[352] = {};  // "%f" of the largest double is 316 bytes with sign and NUL
};
