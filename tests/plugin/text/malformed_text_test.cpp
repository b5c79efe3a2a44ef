// Malformed units at the end of a text: decoding must stop at the terminator. Every buffer here
// is allocated to its exact size, so that AddressSanitizer reports any read past it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "UnicodeText.h"
#include "text_test_support.h"

namespace {

template <class Unit>
std::unique_ptr<Unit[]> ExactCopy(const std::vector<Unit>& units) {
  auto copy = std::make_unique<Unit[]>(units.size() + 1);
  for (std::size_t i = 0; i < units.size(); ++i) copy[i] = units[i];
  copy[units.size()] = 0;
  return copy;
}

template <class Text>
struct MalformedCase {
  std::vector<typename Text::Unit> units;
  std::u32string codePoints;  // as the iterator visits them, without the terminator
};

// Walks, converts and edits the text; every step must stay inside the buffers.
template <class Text>
void Exercise(const MalformedCase<Text>& c) {
  auto raw = ExactCopy(c.units);
  Text text;
  text.SetEncodedText(raw.get());
  EXPECT_EQ(text.EncodedLength(), c.units.size());
  EXPECT_EQ(text.Length(), static_cast<int>(c.codePoints.size()));
  EXPECT_EQ(CodePointsOf(text), c.codePoints + U'\0');

  // Siblings drop a 0 that malformed units decode to; the same class copies the units as they are.
  std::u32string kept;
  for (char32_t point : c.codePoints) {
    if (point != 0) kept += point;
  }
  auto expected = [&](auto sibling) {
    return std::is_same_v<decltype(sibling), Text> ? text.Length() : static_cast<int>(kept.size());
  };
  EXPECT_EQ(K_UTF8(text).Length(), expected(K_UTF8()));
  EXPECT_EQ(Utf16String(text).Length(), expected(Utf16String()));
  EXPECT_EQ(Utf32String(text).Length(), expected(Utf32String()));
  EXPECT_EQ(UrlEscapedString(text).Length(), expected(UrlEscapedString()));
  if (!std::is_same_v<Text, Utf32String>) EXPECT_EQ(CodePointsOf(Utf32String(text)), kept + U'\0');

  EXPECT_EQ(text.Find(L"\x01"), -1);
  EXPECT_EQ(text.Find(L""), 0);
  // Appending may join a cut sequence with the new unit; after every edit the positions are
  // those of a text made from the edited units at once.
  Text edited(text);
  const auto expectPositionsOfUnits = [&] {
    Text fresh;
    fresh.SetEncodedText(edited.EncodedText());
    EXPECT_EQ(edited.Length(), fresh.Length());
    EXPECT_EQ(edited.Find(L"z"), fresh.Find(L"z"));
  };
  edited.Append(L"z");
  EXPECT_EQ(edited.EncodedLength(), text.EncodedLength() + 1);
  expectPositionsOfUnits();
  edited.Erase(0, 1);
  expectPositionsOfUnits();
  edited.Insert(0, L"q");
  expectPositionsOfUnits();
  edited.Erase(edited.Length() - 1, 1);
  expectPositionsOfUnits();
  EXPECT_EQ(CodePointsOf(edited).back(), U'\0');
}

TEST(MalformedText, Utf8SequencesCutShort) {
  const std::vector<MalformedCase<K_UTF8>> cases = {
      {{'\xC3'}, {kTruncatedCodePoint}},
      {{'a', '\xE2', '\x82'}, {U'a', kTruncatedCodePoint}},
      {{'\xF0', '\x9F', '\x98'}, {kTruncatedCodePoint}},
      {{'\x80'}, {kTruncatedCodePoint}},
      {{'\xFF', 'a', 'b'}, {kTruncatedCodePoint}},
      {{'\xC0', '\x80', 'x'}, {U'\0', U'x'}},  // an overlong 0 is dropped on conversion
      {{'\xE9', 'a', 'b', 'c', '\xC3'}, {U'\x9862', U'c', kTruncatedCodePoint}},
  };
  for (const auto& c : cases) Exercise(c);
}

TEST(MalformedText, LoneSurrogates) {
  const std::vector<MalformedCase<Utf16String>> cases = {
      {{0xD83D}, {U'\xD83D'}},
      {{'a', 0xDBFF}, {U'a', U'\xDBFF'}},
      {{0xDE00, 'b'}, {U'\xDE00', U'b'}},
  };
  for (const auto& c : cases) Exercise(c);

  // Straight from 16-bit text, without a copy of the caller's units.
  const auto raw = ExactCopy<unsigned short>({'a', 0xD800});
  const K_UTF8 utf8(raw.get());
  EXPECT_EQ(Utf8Of(utf8), "a\xED\xA0\x80");
  EXPECT_EQ(utf8.Length(), 2);
}

TEST(MalformedText, EscapesCutShortOrNotHex) {
  auto units = [](const char* text) { return std::vector<char>(text, text + std::strlen(text)); };
  const std::vector<MalformedCase<UrlEscapedString>> cases = {
      {units("%"), U"%"},
      {units("a%4"), U"a%4"},
      {units("%zz"), U"%zz"},
      {units("%c3"), {kTruncatedCodePoint}},
      {units("%c3%"), {kTruncatedCodePoint, U'%'}},
      {units("%c3%a"), {kTruncatedCodePoint, U'%', U'a'}},
      {units("%e2%82"), {kTruncatedCodePoint}},
      {units("%c3xa9"), {U'\xE9'}},  // the "%" place is not checked, the digits are
      {units("%c3%g9"), {kTruncatedCodePoint, U'%', U'g', U'9'}},
      {units("%00a"), {U'\0', U'a'}},
  };
  for (const auto& c : cases) Exercise(c);
}

// Wide text may hold any 32-bit value; none of them may be read past the end either.
TEST(MalformedText, WideValuesConvertWithinBounds) {
  const auto raw = ExactCopy<wchar_t>({static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0x7FFFFFFF), L'a'});
  const K_UTF8 utf8(raw.get());
  EXPECT_EQ(utf8.Length(), 2);
  const Utf16String sixteen(raw.get());
  EXPECT_EQ(sixteen.EncodedLength(), 2u);
  EXPECT_EQ(Utf32String(raw.get()).Length(), 3);
}

}  // namespace
