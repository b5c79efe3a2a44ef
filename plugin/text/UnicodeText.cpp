#include "UnicodeText.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "NarrowText.h"
#include "TextFormatEngine.h"

TextIndexArray::TextIndexArray(TextIndexArray&& other) noexcept
    : m_entries(std::move(other.m_entries)), m_capacity(std::exchange(other.m_capacity, 0)) {}

TextIndexArray& TextIndexArray::operator=(TextIndexArray&& other) noexcept {
  m_entries = std::move(other.m_entries);
  m_capacity = std::exchange(other.m_capacity, 0);
  return *this;
}

void TextIndexArray::GrowTo(std::uint64_t count) {
  if (m_capacity >= count) return;
  auto grown = std::make_unique<std::int64_t[]>(count);
  if (m_capacity != 0) std::copy_n(m_entries.get(), m_capacity, grown.get());
  m_entries = std::move(grown);
  m_capacity = count;
}

namespace {

// Units up to and including the first 0 unit.
template <class Unit>
std::uint64_t TerminatedLength(const Unit* units) {
  std::uint64_t count = 0;
  while (units[count] != 0) ++count;
  return count + 1;
}

}  // namespace

// --- Iterator ---------------------------------------------------------------------------

template <class Coding>
char32_t UnicodeText<Coding>::Iterator::operator*() const {
  std::size_t count;
  return Coding::Decode(m_at, count);
}

template <class Coding>
auto UnicodeText<Coding>::Iterator::operator++() -> Iterator& {
  std::size_t count;
  Coding::Decode(m_at, count);
  m_at += count;
  return *this;
}

template <class Coding>
auto UnicodeText<Coding>::Iterator::operator++(int) -> Iterator {
  Iterator before = *this;
  ++*this;
  return before;
}

// --- Construction and assignment ---------------------------------------------------------

template <class Coding>
UnicodeText<Coding>::UnicodeText(const wchar_t* text) {
  if (text != nullptr) ConvertFrom<Utf32Coding>(text);
}

template <class Coding>
UnicodeText<Coding>::UnicodeText(const unsigned short* text) {
  if (text != nullptr) ConvertFrom<Utf16Coding>(text);
}

template <class Coding>
UnicodeText<Coding>::UnicodeText(const char* text) {
  AssignNarrow(text);
}

template <class Coding>
UnicodeText<Coding>::UnicodeText(const UnicodeText& other) {
  if (other.m_unitCount != 0) CopyUnits(other.m_units.get(), other.m_unitCount);
}

template <class Coding>
template <class Other>
  requires(!std::is_same_v<Other, Coding>)
UnicodeText<Coding>::UnicodeText(const UnicodeText<Other>& other) {
  if (other.EncodedText() != nullptr) ConvertFrom<Other>(other.EncodedText());
}

template <class Coding>
UnicodeText<Coding>::UnicodeText(UnicodeText&& other) noexcept {
  *this = std::move(other);
}

template <class Coding>
UnicodeText<Coding>::~UnicodeText() = default;

template <class Coding>
auto UnicodeText<Coding>::operator=(UnicodeText&& other) noexcept -> UnicodeText& {
  if (&other == this) return *this;
  m_units = std::move(other.m_units);
  m_capacity = std::exchange(other.m_capacity, 0);
  m_unitToPoint = std::move(other.m_unitToPoint);
  m_pointToUnit = std::move(other.m_pointToUnit);
  m_unitCount = std::exchange(other.m_unitCount, 0);
  return *this;
}

template <class Coding>
auto UnicodeText<Coding>::operator=(const UnicodeText& other) -> UnicodeText& {
  if (&other == this) return *this;
  Clear();
  if (other.m_unitCount != 0) CopyUnits(other.m_units.get(), other.m_unitCount);
  return *this;
}

template <class Coding>
void UnicodeText<Coding>::Release() {
  *this = UnicodeText();
}

// Sizes the result exactly with a counting pass, then writes it. A code point the target
// cannot hold is dropped, and so is a 0 that malformed units decode to: only the terminator
// may be 0 in the result. The same coding is copied unit for unit, without re-encoding.
template <class Coding>
template <class Source>
void UnicodeText<Coding>::ConvertFrom(const typename Source::Unit* units) {
  if constexpr (std::is_same_v<Source, Coding>) {
    CopyUnits(units, TerminatedLength(units));
  } else {
    std::uint64_t count = 1;
    std::size_t k;
    for (const auto* at = units; *at != 0; at += k) {
      const char32_t codePoint = Source::Decode(at, k);
      if (codePoint != 0) count += Coding::Size(codePoint);
    }
    Reserve(count);
    Unit* out = m_units.get();
    for (const auto* at = units; *at != 0; at += k) {
      const char32_t codePoint = Source::Decode(at, k);
      if (codePoint != 0) out = Coding::Encode(codePoint, out);
    }
    *out = 0;
    m_unitCount = count;
    Rebuild(0);
  }
}

template <class Coding>
void UnicodeText<Coding>::CopyUnits(const Unit* units, std::uint64_t count) {
  Reserve(count);
  std::copy_n(units, count, m_units.get());
  m_unitCount = count;
  Rebuild(0);
}

// Through wide text; a text that is not valid in the user's code page leaves no text at all.
template <class Coding>
void UnicodeText<Coding>::AssignNarrow(const char* text) {
  if (text == nullptr) return;
  std::wstring wide;
  if (!NarrowToWide(text, wide)) {
    Release();
    return;
  }
  UnicodeText converted(wide.c_str());
  *this = std::move(converted);
}

template <class Coding>
auto UnicodeText<Coding>::SetEncodedText(const Unit* units) -> UnicodeText& {
  if (units != nullptr && m_capacity != 0 && std::less_equal<>()(m_units.get(), units) &&
      std::less<>()(units, m_units.get() + m_capacity)) {
    // Units of this object itself: Clear would overwrite them.
    const std::vector<Unit> own(units, units + TerminatedLength(units));
    return SetEncodedText(own.data());
  }
  Clear();
  if (units != nullptr) CopyUnits(units, TerminatedLength(units));
  return *this;
}

template <class Coding>
void UnicodeText<Coding>::Reserve(std::uint64_t units) {
  if (m_capacity < units) {
    auto grown = std::make_unique<Unit[]>(units);
    if (m_capacity != 0) std::copy_n(m_units.get(), m_capacity, grown.get());
    m_units = std::move(grown);
    m_capacity = units;
  }
  if (m_capacity != 0 && m_unitCount == 0) m_units[0] = 0;
}

template <class Coding>
void UnicodeText<Coding>::Clear() {
  if (m_capacity != 0) m_units[0] = 0;
  m_unitCount = 0;
}

// From the first unit of a code point whose index is already right to the end. Decode stops
// at the terminator, so every step stays inside the units in use. A code point before `from`
// that was cut short (a lead byte, a high surrogate or an escape at the old end) may absorb
// the units now at `from`: the rebuild starts far enough back that every code point which can
// reach `from` is decoded again. The longest code point of any coding reads 12 units (four
// escaped bytes), so 11 code points back is enough.
template <class Coding>
void UnicodeText<Coding>::Rebuild(std::uint64_t from) {
  if (m_capacity == 0) return;
  m_unitToPoint.GrowTo(m_capacity);
  m_pointToUnit.GrowTo(m_capacity);
  if (from != 0) {
    constexpr std::int64_t kReach = 11;
    const std::int64_t start = std::max<std::int64_t>(m_unitToPoint[from] - kReach, 0);
    from = static_cast<std::uint64_t>(m_pointToUnit[static_cast<std::uint64_t>(start)]);
  }
  m_unitToPoint[0] = 0;
  m_pointToUnit[0] = 0;
  std::int64_t point = m_unitToPoint[from];
  std::uint64_t unit = from;
  while (unit < m_unitCount) {
    m_unitToPoint[unit] = point;
    m_pointToUnit[static_cast<std::uint64_t>(point)] = static_cast<std::int64_t>(unit);
    std::size_t k;
    Coding::Decode(m_units.get() + unit, k);
    for (std::size_t j = 1; j < k; ++j) m_unitToPoint[unit + j] = -1;
    unit += k;
    ++point;
  }
}

// --- Queries ------------------------------------------------------------------------------

template <class Coding>
int UnicodeText<Coding>::Length() const {
  return m_unitCount == 0 ? 0 : static_cast<int>(m_unitToPoint[m_unitCount - 1]);
}

template <class Coding>
auto UnicodeText<Coding>::Begin() const -> Iterator {
  return Iterator(EncodedText());
}

template <class Coding>
auto UnicodeText<Coding>::End() const -> Iterator {
  return m_capacity == 0 ? Iterator() : Iterator(m_units.get() + m_unitCount);
}

template <class Coding>
bool UnicodeText<Coding>::operator==(const UnicodeText& other) const {
  const std::uint64_t length = EncodedLength();
  return length == other.EncodedLength() &&
         (length == 0 || std::equal(m_units.get(), m_units.get() + length, other.m_units.get()));
}

template <class Coding>
int UnicodeText<Coding>::Find(const wchar_t* needle) const {
  return FindCodePoints(needle);
}

template <class Coding>
int UnicodeText<Coding>::Find(const unsigned short* needle) const {
  return FindCodePoints(Utf32String(needle).EncodedText());
}

template <class Coding>
int UnicodeText<Coding>::Find(const char* needle) const {
  return FindCodePoints(Utf32String(needle).EncodedText());
}

// The needle as wide text, one unit per code point.
template <class Coding>
int UnicodeText<Coding>::FindCodePoints(const wchar_t* needle) const {
  if (m_unitCount == 0) return -1;
  if (needle == nullptr) return 0;
  const int length = Length();
  for (int position = 0; position <= length; ++position) {
    const Unit* at = m_units.get() + m_pointToUnit[static_cast<std::uint64_t>(position)];
    const wchar_t* wanted = needle;
    for (;;) {
      std::size_t k;
      const char32_t codePoint = Coding::Decode(at, k);
      if (codePoint != static_cast<char32_t>(static_cast<unsigned>(*wanted)) || codePoint == 0) break;
      at += k;
      ++wanted;
    }
    if (*wanted == 0) return position;
  }
  return -1;
}

// --- Changes ------------------------------------------------------------------------------

template <class Coding>
auto UnicodeText<Coding>::Insert(int position, const wchar_t* text) -> UnicodeText& {
  return Insert(position, UnicodeText(text));
}

template <class Coding>
auto UnicodeText<Coding>::Insert(int position, const unsigned short* text) -> UnicodeText& {
  return Insert(position, UnicodeText(text));
}

template <class Coding>
auto UnicodeText<Coding>::Insert(int position, const char* text) -> UnicodeText& {
  return Insert(position, UnicodeText(text));
}

template <class Coding>
auto UnicodeText<Coding>::Insert(int position, const UnicodeText& text) -> UnicodeText& {
  if (&text == this) return Insert(position, UnicodeText(text));
  if (m_unitCount == 0) return *this = text;
  if (text.Length() == 0) return *this;
  const int length = Length();
  const std::uint64_t count = EncodedLength();
  const std::uint64_t added = text.EncodedLength();
  std::uint64_t capacity = std::max<std::uint64_t>(m_capacity, 1);
  while (capacity < count + added + 1) capacity *= 2;
  Reserve(capacity);
  const int point = std::clamp(position, 0, length);
  const auto unit = static_cast<std::uint64_t>(m_pointToUnit[static_cast<std::uint64_t>(point)]);
  Unit* units = m_units.get();
  std::copy_backward(units + unit, units + count + 1, units + count + 1 + added);
  std::copy_n(text.m_units.get(), added, units + unit);
  m_unitCount = count + added + 1;
  Rebuild(unit);
  return *this;
}

template <class Coding>
auto UnicodeText<Coding>::Erase(int position, int count) -> UnicodeText& {
  const int length = Length();
  position = std::clamp(position, 0, length);
  count = std::min(count, length - position);
  if (count <= 0) return *this;
  const auto from = static_cast<std::uint64_t>(m_pointToUnit[static_cast<std::uint64_t>(position)]);
  const auto to = static_cast<std::uint64_t>(m_pointToUnit[static_cast<std::uint64_t>(position + count)]);
  const auto end = static_cast<std::uint64_t>(m_pointToUnit[static_cast<std::uint64_t>(length)]);
  Unit* units = m_units.get();
  std::copy(units + to, units + end + 1, units + from);
  m_unitCount -= to - from;
  Rebuild(from);
  return *this;
}

template <class Coding>
auto UnicodeText<Coding>::Replace(int position, const wchar_t* text) -> UnicodeText& {
  ReplaceWith(position, UnicodeText(text));
  return *this;
}

template <class Coding>
auto UnicodeText<Coding>::Replace(int position, const unsigned short* text) -> UnicodeText& {
  ReplaceWith(position, UnicodeText(text));
  return *this;
}

template <class Coding>
auto UnicodeText<Coding>::Replace(int position, const char* text) -> UnicodeText& {
  ReplaceWith(position, UnicodeText(text));
  return *this;
}

// As many code points are erased as the new text brings, also outside the Basic Multilingual
// Plane, where counting UTF-16 units would erase one code point too many per pair.
template <class Coding>
void UnicodeText<Coding>::ReplaceWith(int position, const UnicodeText& text) {
  if (text.m_unitCount == 0) return;
  Erase(position, text.Length());
  Insert(position, text);
}

// --- Formatting ---------------------------------------------------------------------------

template <class Coding>
auto UnicodeText<Coding>::Format(const wchar_t* format, ...) -> UnicodeText& {
  va_list args;
  va_start(args, format);
  const std::wstring text = FormatWideText(format, args);
  va_end(args);
  Clear();
  ConvertFrom<Utf32Coding>(text.c_str());
  return *this;
}

// The output goes straight from wide text into the object, so nothing that the user's code
// page cannot represent is lost on the way; a format that is not valid narrow text gives no
// text.
template <class Coding>
auto UnicodeText<Coding>::Format(const char* format, ...) -> UnicodeText& {
  std::wstring wideFormat;
  Clear();
  if (format == nullptr || !NarrowToWide(format, wideFormat)) return *this;
  va_list args;
  va_start(args, format);
  const std::wstring text = FormatWideText(wideFormat.c_str(), args);
  va_end(args);
  ConvertFrom<Utf32Coding>(text.c_str());
  return *this;
}

// --- Instances ------------------------------------------------------------------------------

template class UnicodeText<Utf8Coding>;
template class UnicodeText<Utf16Coding>;
template class UnicodeText<Utf32Coding>;
template class UnicodeText<UrlEscapedCoding>;

#define KQ_TEXT_CONVERSION(Target, Source) template UnicodeText<Target>::UnicodeText(const UnicodeText<Source>&);
#define KQ_TEXT_CONVERSIONS_TO(Target, A, B, C) \
  KQ_TEXT_CONVERSION(Target, A) KQ_TEXT_CONVERSION(Target, B) KQ_TEXT_CONVERSION(Target, C)
KQ_TEXT_CONVERSIONS_TO(Utf8Coding, Utf16Coding, Utf32Coding, UrlEscapedCoding)
KQ_TEXT_CONVERSIONS_TO(Utf16Coding, Utf8Coding, Utf32Coding, UrlEscapedCoding)
KQ_TEXT_CONVERSIONS_TO(Utf32Coding, Utf8Coding, Utf16Coding, UrlEscapedCoding)
KQ_TEXT_CONVERSIONS_TO(UrlEscapedCoding, Utf8Coding, Utf16Coding, Utf32Coding)
#undef KQ_TEXT_CONVERSIONS_TO
#undef KQ_TEXT_CONVERSION
