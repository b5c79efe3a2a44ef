/*
 * Holds four text classes, K_UTF8, Utf16String, Utf32String and UrlEscapedString, to one contract,
 * although each stores different units. Typed tests run the same edits, searches, moves and
 * storage checks on every class. The later tests convert each class to all four and compare the
 * raw units, then check that positions and lengths count code points rather than units. Two states
 * run through it all: an object without storage, whose EncodedText is null, and an empty text,
 * which has a terminator. Tests that build text from non-ASCII narrow literals need a UTF-8 code
 * page and skip, or leave out that part, without one.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <utility>

#include "UnicodeText.h"
#include "text_test_support.h"

namespace {

// --- Behaviour shared by the whole family (ASCII letters need no escaping) ----------------

template <class Text>
class TextFamily : public ::testing::Test {};

using FamilyTypes = ::testing::Types<K_UTF8, Utf16String, Utf32String, UrlEscapedString>;
// Each TYPED_TEST below is compiled once per listed class, so its body may use only calls that all
// four offer.
TYPED_TEST_SUITE(TextFamily, FamilyTypes);

TYPED_TEST(TextFamily, DefaultObjectHoldsNothing) {
  TypeParam text;
  EXPECT_EQ(text.Length(), 0);
  EXPECT_EQ(text.EncodedLength(), 0u);
  EXPECT_EQ(text.EncodedText(), nullptr);
  EXPECT_TRUE(text.Begin() == text.End());
  EXPECT_EQ(text.Find("a"), -1);
  // Without storage even the empty needle is not found; a text built from "" finds it at 0.
  EXPECT_EQ(text.Find(""), -1);
  text.Erase(0, 3);
  EXPECT_EQ(text.EncodedText(), nullptr);
  // Position 5 lies past the end of nothing, so it is clamped to 0 and the insertion creates the
  // storage.
  text.Insert(5, "abc");
  EXPECT_EQ(Utf8Of(text), "abc");
  EXPECT_EQ(text.Length(), 3);
}

TYPED_TEST(TextFamily, NullTextsGiveNoText) {
  EXPECT_EQ(TypeParam(static_cast<const char*>(nullptr)).EncodedText(), nullptr);
  EXPECT_EQ(TypeParam(static_cast<const wchar_t*>(nullptr)).EncodedText(), nullptr);
  EXPECT_EQ(TypeParam(static_cast<const unsigned short*>(nullptr)).EncodedText(), nullptr);
  // Converting a sibling without storage gives an object without storage, not an empty text.
  EXPECT_EQ(TypeParam(K_UTF8()).EncodedText(), nullptr);
  TypeParam text("ab");
  text.SetEncodedText(nullptr);
  EXPECT_EQ(text.EncodedLength(), 0u);
  EXPECT_EQ(text.Length(), 0);
}

TYPED_TEST(TextFamily, EmptyTextHasATerminator) {
  const TypeParam text("");
  EXPECT_EQ(text.EncodedLength(), 0u);
  ASSERT_NE(text.EncodedText(), nullptr);
  EXPECT_EQ(text.EncodedText()[0], 0);
  EXPECT_EQ(text.Find(""), 0);
  EXPECT_EQ(text.Find(L"a"), -1);
  // Iteration visits the terminator too, so an empty text yields a single 0, while a default
  // object yields nothing because its Begin equals its End.
  EXPECT_EQ(CodePointsOf(text), std::u32string(1, U'\0'));
}

TYPED_TEST(TextFamily, PositionsAreClamped) {
  struct Case {
    const char* start;
    int position;
    int count;      // < 0: insert "c" instead of erasing
    const char* result;
  };
  // A start outside the text moves to the nearer end, but the count is not shortened for it:
  // erasing 1 at -2 from "abc" removes "a" and leaves "bc".
  for (const Case& c : {Case{"ab", 2, -1, "abc"}, Case{"ab", 99, -1, "abc"}, Case{"ab", 0, -1, "cab"},
                        Case{"ab", -4, -1, "cab"}, Case{"abc", 1, 99, "a"}, Case{"abc", 5, 1, "abc"},
                        Case{"abc", 1, 0, "abc"}, Case{"abc", -2, 1, "bc"}, Case{"abc", 0, 3, ""}}) {
    SCOPED_TRACE(std::string(c.start) + " at " + std::to_string(c.position));
    TypeParam text(c.start);
    if (c.count < 0) {
      text.Insert(c.position, "c");
    } else {
      text.Erase(c.position, c.count);
    }
    EXPECT_EQ(Utf8Of(text), c.result);
    EXPECT_EQ(text.Length(), static_cast<int>(std::strlen(c.result)));
  }
  TypeParam text("abc");
  // A negative count erases nothing, whereas leaving the count out erases to the end.
  EXPECT_EQ(Utf8Of(text.Erase(1, -1)), "abc");
  EXPECT_EQ(Utf8Of(text.Erase(1)), "a");
  EXPECT_EQ(Utf8Of(text.Append(L"yz").Append(U16(u"!")).Append(TypeParam("?"))), "ayz!?");
  // The inserted text is the object itself, so its old content must survive any shifting or
  // reallocation: "ay" + "ayz!?" + "z!?".
  EXPECT_EQ(Utf8Of(text.Insert(2, text)), "ayayz!?z!?");
}

TYPED_TEST(TextFamily, StorageIsExactThenDoubles) {
  TypeParam text("ab");
  // Capacity counts units with the terminator: "ab" takes exactly 3. Inserting "cd" needs 5, so 3
  // doubles to 6. Clear keeps that storage, and Reserve grows to exactly the requested 10, never
  // shrinking.
  EXPECT_EQ(text.Capacity(), 3u);
  text.Insert(2, "cd");
  EXPECT_EQ(text.Capacity(), 6u);
  EXPECT_EQ(Utf8Of(text), "abcd");
  text.Clear();
  EXPECT_EQ(text.Capacity(), 6u);
  EXPECT_EQ(text.EncodedLength(), 0u);
  EXPECT_EQ(text.Length(), 0);
  text.Reserve(4);
  EXPECT_EQ(text.Capacity(), 6u);
  text.Reserve(10);
  EXPECT_EQ(text.Capacity(), 10u);
  EXPECT_EQ(text.EncodedText()[0], 0);
}

TYPED_TEST(TextFamily, MoveLeavesTheSourceEmpty) {
  TypeParam source("move me");
  TypeParam target("old");
  target = std::move(source);
  EXPECT_EQ(Utf8Of(target), "move me");
  EXPECT_EQ(source.EncodedLength(), 0u);  // NOLINT: the moved-from state is specified
  EXPECT_EQ(source.EncodedText(), nullptr);
  EXPECT_EQ(source.Capacity(), 0u);
  // A moved-from object must still accept a new value.
  source = TypeParam("again");
  EXPECT_EQ(Utf8Of(source), "again");
  TypeParam constructed(std::move(source));
  EXPECT_EQ(Utf8Of(constructed), "again");
}

TYPED_TEST(TextFamily, CopiesCompareEqual) {
  TypeParam text("same");
  TypeParam copy(text);
  EXPECT_TRUE(copy == text);
  // Through this reference the next line is a self-assignment, which must not release the text
  // before reading it.
  const TypeParam& self = copy;
  copy = self;
  EXPECT_EQ(Utf8Of(copy), "same");
  copy.Append("r");
  EXPECT_FALSE(copy == text);
  text = copy;
  EXPECT_TRUE(text == copy);
  // Equality ignores whether storage exists, although EncodedText and Find tell these two objects
  // apart.
  EXPECT_TRUE(TypeParam() == TypeParam(""));
}

TYPED_TEST(TextFamily, FindAndReplaceCleanAViewName) {
  TypeParam name("View*1/Left*/");
  const int length = name.Length();
  // The loop ends because the replacement does not contain the needle; replacing "*" with a text
  // holding "*" would find it again forever.
  for (int at; (at = name.Find("*")) >= 0;) name.Replace(at, "0");
  for (int at; (at = name.Find(L"/")) >= 0;) name.Replace(at, U16(u"-"));
  EXPECT_EQ(Utf8Of(name), "View01-Left0-");
  EXPECT_EQ(name.Length(), length);
  EXPECT_EQ(name.Find("Left"), 7);
  EXPECT_EQ(name.Find("Lefty"), -1);
  EXPECT_EQ(name.Find(""), 0);
  // A null needle behaves like the empty one, and a null replacement leaves the text as it was.
  EXPECT_EQ(name.Find(static_cast<const char*>(nullptr)), 0);
  name.Replace(0, static_cast<const char*>(nullptr));
  EXPECT_EQ(Utf8Of(name), "View01-Left0-");
}

// --- Conversions between the siblings --------------------------------------------------

struct Forms {
  std::string utf8;
  std::u16string utf16;
  // One unit per code point relies on a 32-bit wchar_t, as on Linux.
  std::wstring utf32;
  std::string escaped;
};

// Copies by EncodedLength instead of stopping at a terminator. Missing storage and an empty text
// both give an empty string, so check EncodedText where the difference matters.
template <class Text, class Unit>
std::basic_string<Unit> UnitsOf(const Text& text) {
  if (text.EncodedText() == nullptr) return {};
  return std::basic_string<Unit>(reinterpret_cast<const Unit*>(text.EncodedText()), text.EncodedLength());
}

// Every class converted to every class must give the expected units.
template <class Source>
void ExpectForms(const Source& source, const Forms& forms) {
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((UnitsOf<K_UTF8, char>(K_UTF8(source))), forms.utf8);
  EXPECT_EQ((UnitsOf<Utf16String, char16_t>(Utf16String(source))), forms.utf16);
  EXPECT_EQ((UnitsOf<Utf32String, wchar_t>(Utf32String(source))), forms.utf32);
  EXPECT_EQ((UnitsOf<UrlEscapedString, char>(UrlEscapedString(source))), forms.escaped);
}

TEST(TextConversion, SiblingsAgreeOnAccentedText) {
  REQUIRE_UTF8_CODE_PAGE();
  const Forms forms{"a \xC3\xA9 b", u"a \u00e9 b", L"a \u00e9 b", "a%20%c3%a9%20b"};
  ExpectForms(K_UTF8("a \xC3\xA9 b"), forms);
  ExpectForms(Utf16String("a \xC3\xA9 b"), forms);
  ExpectForms(Utf32String("a \xC3\xA9 b"), forms);
  ExpectForms(UrlEscapedString("a \xC3\xA9 b"), forms);
  ExpectForms(K_UTF8(L"a \u00e9 b"), forms);
  ExpectForms(K_UTF8(U16(u"a \u00e9 b")), forms);
  // Both lengths are 5 code points, though the text takes 6 units in UTF-8 and 14 when escaped.
  EXPECT_EQ(K_UTF8("a \xC3\xA9 b").Length(), 5);
  EXPECT_EQ(UrlEscapedString("a \xC3\xA9 b").Length(), 5);
}

TEST(TextConversion, SurrogatePairsBothWays) {
  const Forms forms{"\xF0\x9F\x98\x80", u"\U0001F600", L"\U0001F600", "%f0%9f%98%80"};
  // No code page check is needed here, since all input is 16-bit, wide or already encoded.
  const K_UTF8 fromPair(U16(u"\U0001F600"));
  EXPECT_EQ(fromPair.Length(), 1);
  ExpectForms(fromPair, forms);
  ExpectForms(Utf16String(U16(u"\U0001F600")), forms);
  ExpectForms(Utf32String(L"\U0001F600"), forms);
  ExpectForms(UrlEscapedString().SetEncodedText("%f0%9f%98%80"), forms);
  EXPECT_EQ(Utf16String(fromPair).Length(), 1);
  EXPECT_EQ(CodePointsOf(fromPair), std::u32string(U"\U0001F600") + U'\0');
}

TEST(TextConversion, ValuesAboveTheLastCodePointAreDropped) {
  // 0x110000 is one past the last code point, 0x10FFFF. The wide text keeps it as a unit and
  // counts 3; converting to the other classes drops it, leaving 2.
  const wchar_t units[] = {L'a', static_cast<wchar_t>(0x110000), L'b', 0};
  const Utf32String wide(units);
  EXPECT_EQ(wide.Length(), 3);
  ExpectForms(wide, Forms{"ab", u"ab", std::wstring(units), "ab"});
  EXPECT_EQ(K_UTF8(wide).Length(), 2);
}

TEST(TextConversion, UrlEscapes) {
  EXPECT_EQ((UnitsOf<UrlEscapedString, char>(UrlEscapedString("a b~c-d.e_f/"))), "a%20b%7ec-d.e_f%2f");
  // SetEncodedText takes the escapes as they stand, even %41 for a letter that needs none. Length
  // and Find work on decoded code points, so L"A" matches at 1.
  const UrlEscapedString escaped = UrlEscapedString().SetEncodedText("%c3%a9%41");
  EXPECT_EQ(escaped.Length(), 2);
  EXPECT_EQ((UnitsOf<K_UTF8, char>(K_UTF8(escaped))), "\xC3\xA9" "A");
  EXPECT_EQ(escaped.Find(L"A"), 1);
  EXPECT_EQ(CodePointsOf(escaped), std::u32string(U"\u00e9A") + U'\0');
}

TEST(TextConversion, InvalidNarrowTextGivesNoText) {
  REQUIRE_UTF8_CODE_PAGE();
  // One bad byte discards the whole text, including the valid "ok " before it. As an argument to
  // Replace or Insert, such text changes nothing.
  EXPECT_EQ(K_UTF8("ok \xFF").EncodedText(), nullptr);
  K_UTF8 text("keep");
  text.Replace(0, "\xFF");
  text.Insert(0, "\xFF");
  EXPECT_EQ(Utf8Of(text), "keep");
  EXPECT_EQ(text.Find("\xFF"), 0);  // a needle that does not convert is like a null one
}

// --- Code-point positions outside ASCII ----------------------------------------------

TEST(TextPositions, CountCodePoints) {
  REQUIRE_UTF8_CODE_PAGE();
  K_UTF8 text("a\xC3\xA9" "b");
  EXPECT_EQ(text.EncodedLength(), 4u);
  EXPECT_EQ(text.Length(), 3);
  EXPECT_EQ(text.Find("b"), 2);
  EXPECT_EQ(text.Find(U16(u"\u00e9b")), 1);
  text.Erase(1, 1);
  EXPECT_EQ(Utf8Of(text), "ab");
  EXPECT_EQ(text.EncodedLength(), 2u);

  K_UTF8 wide(L"a\U0001F600b\u00e9");
  EXPECT_EQ(wide.Find(L"b"), 2);
  // Position 3 is byte offset 6 here (1 + 4 + 1), and the insertion moves the last character from
  // position 3 to 4.
  wide.Insert(3, "\xE2\x82\xAC");
  EXPECT_EQ(Utf8Of(wide), "a\xF0\x9F\x98\x80" "b\xE2\x82\xAC\xC3\xA9");
  EXPECT_EQ(wide.Length(), 5);
  EXPECT_EQ(wide.Find(L"\u00e9"), 4);
}

// Each character outside the Basic Multilingual Plane replaces exactly one code point.
TEST(TextPositions, ReplaceErasesOneCodePointPerCharacter) {
  K_UTF8 text(L"xyz");
  text.Replace(0, U16(u"\U0001F600"));
  EXPECT_EQ(Utf8Of(text), "\xF0\x9F\x98\x80" "yz");
  Utf16String units(L"abcd");
  // Two characters replace "b" and "c" only. In UTF-16 they take four units, so counting units
  // would have erased "d" as well.
  units.Replace(1, L"\U0001F600\U0001F601");
  EXPECT_EQ((UnitsOf<Utf16String, char16_t>(units)), u"a\U0001F600\U0001F601d");
  EXPECT_EQ(units.Length(), 4);
}

// Raw units that end in a cut code point, then more units: the code point at the old end takes
// in what follows, and positions agree with a text made from the joined units at once.
template <class Text>
void ExpectAppendJoins(const typename Text::Unit* head, const typename Text::Unit* tail, int length, const wchar_t* needle,
                       int found) {
  Text text;
  // The units are stored unconverted, which lets a text end in the middle of a code point.
  text.SetEncodedText(head);
  Text more;
  more.SetEncodedText(tail);
  text.Append(more);
  Text fresh;
  // Rebuilding from the joined units gives a text with no history of the append, so a length or
  // position left over from before it would show as a difference.
  fresh.SetEncodedText(text.EncodedText());
  EXPECT_EQ(text.Length(), length);
  EXPECT_EQ(fresh.Length(), length);
  EXPECT_EQ(text.Find(needle), found);
  EXPECT_EQ(fresh.Find(needle), found);
}

TEST(TextPositions, AppendCompletesACutCodePoint) {
  ExpectAppendJoins<K_UTF8>("a\xC3", "\xA9" "b", 3, L"\u00e9b", 1);
  ExpectAppendJoins<K_UTF8>("xy\xF0\x9F", "\x98\x80" "z", 4, L"z", 3);
  const auto units = [](const char16_t* text) { return reinterpret_cast<const unsigned short*>(text); };
  ExpectAppendJoins<Utf16String>(units(u"a\xD83D"), units(u"\xDE00" "b"), 3, L"b", 2);
  ExpectAppendJoins<UrlEscapedString>("a%C3", "%A9b", 3, L"\u00e9b", 1);
  // Here the escape itself is cut: "%4" and "1" join to %41, giving "aAb", with "Ab" at 1.
  ExpectAppendJoins<UrlEscapedString>("a%4", "1b", 3, L"Ab", 1);
}

// --- Wide names for the entry points ------------------------------------------------

TEST(TextConversion, WideNamesFromNarrowAndSixteenBitNames) {
  EXPECT_EQ(Utf32String(static_cast<const char*>(nullptr)).EncodedText(), nullptr);
  EXPECT_EQ(Utf32String(static_cast<const unsigned short*>(nullptr)).EncodedText(), nullptr);
  const Utf32String fromSixteen(U16(u"C:/m\U0001F600.prc"));
  ASSERT_NE(fromSixteen.EncodedText(), nullptr);
  EXPECT_STREQ(fromSixteen.EncodedText(), L"C:/m\U0001F600.prc");
  // Only the narrow name depends on the code page, so a plain condition keeps the checks above
  // running where a skip would not.
  if (UserCodePageIsUtf8()) {
    const Utf32String fromNarrow("/tmp/mod\xC3\xA8le.prc");
    ASSERT_NE(fromNarrow.EncodedText(), nullptr);
    EXPECT_STREQ(fromNarrow.EncodedText(), L"/tmp/mod\u00e8le.prc");
  }
}

}  // namespace
