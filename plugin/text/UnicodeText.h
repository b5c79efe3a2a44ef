// The Unicode text family: K_UTF8, Utf16String, Utf32String and UrlEscapedString.
//
// One class template over a coding policy (TextCodings.h) serves all four. Every object keeps
// two index arrays beside its code units, so that positions are code points and every position
// lookup is one array access. Narrow (char) texts given to constructors and operations are in
// the user's code page and are converted under ThreadLocaleSwitch; wide (wchar_t) texts are
// UTF-32 and 16-bit (unsigned short) texts UTF-16. K_UTF8::SetEncodedText and its sibling forms
// take raw units of the class's own coding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "TextCodings.h"
#include "UnicodeTextFwd.h"

// One 64-bit entry per unit of the text's capacity; grown with the text, never shrunk.
class TextIndexArray {
 public:
  TextIndexArray() = default;
  TextIndexArray(TextIndexArray&& other) noexcept;
  TextIndexArray& operator=(TextIndexArray&& other) noexcept;

  // Grows to exactly `count` entries when it has fewer; entries are kept.
  void GrowTo(std::uint64_t count);
  std::int64_t& operator[](std::uint64_t i) { return m_entries[i]; }
  std::int64_t operator[](std::uint64_t i) const { return m_entries[i]; }

 private:
  std::unique_ptr<std::int64_t[]> m_entries;
  std::uint64_t m_capacity = 0;
};

template <class Coding>
class UnicodeText {
 public:
  using Unit = typename Coding::Unit;

  // Walks the code points, the terminator's 0 last.
  class Iterator {
   public:
    Iterator() = default;
    explicit Iterator(const Unit* at) : m_at(at) {}
    char32_t operator*() const;
    Iterator& operator++();
    Iterator operator++(int);
    bool operator==(const Iterator& other) const { return m_at == other.m_at; }

   private:
    const Unit* m_at = nullptr;
  };

  UnicodeText() = default;
  UnicodeText(const wchar_t* text);         // NOLINT: converts like a string literal
  UnicodeText(const unsigned short* text);  // NOLINT
  UnicodeText(const char* text);            // NOLINT: narrow text in the user's code page
  UnicodeText(const UnicodeText& other);
  template <class Other>
    requires(!std::is_same_v<Other, Coding>)
  UnicodeText(const UnicodeText<Other>& other);  // NOLINT
  UnicodeText(UnicodeText&& other) noexcept;
  ~UnicodeText();

  UnicodeText& operator=(UnicodeText&& other) noexcept;
  UnicodeText& operator=(const UnicodeText& other);

  // Code points, and code units, without the terminator.
  int Length() const;
  std::uint64_t EncodedLength() const { return m_unitCount == 0 ? 0 : m_unitCount - 1; }
  // Null when there is no storage.
  const Unit* EncodedText() const { return m_capacity == 0 ? nullptr : m_units.get(); }
  std::uint64_t Capacity() const { return m_capacity; }

  // Raw units of this class's coding up to and including the first 0; null leaves no text.
  UnicodeText& SetEncodedText(const Unit* units);
  // Grows the storage to exactly `units` code units when it is smaller.
  void Reserve(std::uint64_t units);

  // The formatting engine's rules (not printf's): "%s" is narrow text and "%ls" wide text,
  // both copied whole; "%c" a wide character and "%C" a narrow one; integers take the low 32
  // bits of their argument; backslash escapes in the format are expanded.
  UnicodeText& Format(const wchar_t* format, ...);
  UnicodeText& Format(const char* format, ...);

  UnicodeText& Append(const wchar_t* text) { return Insert(kToEnd, text); }
  UnicodeText& Append(const unsigned short* text) { return Insert(kToEnd, text); }
  UnicodeText& Append(const char* text) { return Insert(kToEnd, text); }
  UnicodeText& Append(const UnicodeText& text) { return Insert(kToEnd, text); }

  // Inserts before the code point at the position (clamped to the length).
  UnicodeText& Insert(int position, const wchar_t* text);
  UnicodeText& Insert(int position, const unsigned short* text);
  UnicodeText& Insert(int position, const char* text);
  UnicodeText& Insert(int position, const UnicodeText& text);

  UnicodeText& Erase(int position, int count);
  UnicodeText& Erase(int position) { return Erase(position, kToEnd); }
  // Keeps the storage; the object then holds no text.
  void Clear();

  // Erases as many code points as the new text has, then inserts it there; a null text, or a
  // narrow one that does not convert, changes nothing.
  UnicodeText& Replace(int position, const wchar_t* text);
  UnicodeText& Replace(int position, const unsigned short* text);
  UnicodeText& Replace(int position, const char* text);

  // Code-point index of the first occurrence, or -1; a null needle is found at 0.
  int Find(const wchar_t* needle) const;
  int Find(const unsigned short* needle) const;
  int Find(const char* needle) const;

  Iterator Begin() const;
  Iterator End() const;

  bool operator==(const UnicodeText& other) const;

 private:
  template <class>
  friend class UnicodeText;

  static constexpr int kToEnd = 0x7FFFFFFF;

  template <class Source>
  void ConvertFrom(const typename Source::Unit* units);
  void CopyUnits(const Unit* units, std::uint64_t count);
  void AssignNarrow(const char* text);
  void ReplaceWith(int position, const UnicodeText& text);
  int FindCodePoints(const wchar_t* needle) const;
  void Rebuild(std::uint64_t from);
  void Release();

  std::unique_ptr<Unit[]> m_units;
  std::uint64_t m_capacity = 0;
  TextIndexArray m_unitToPoint;
  TextIndexArray m_pointToUnit;
  std::uint64_t m_unitCount = 0;
};

extern template class UnicodeText<Utf8Coding>;
extern template class UnicodeText<Utf16Coding>;
extern template class UnicodeText<Utf32Coding>;
extern template class UnicodeText<UrlEscapedCoding>;
