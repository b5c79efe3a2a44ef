/*
 * Runs the text classes' own Format over a table of cases and compares each result, as UTF-8, with
 * the expected bytes. The rules differ from printf in places, so the table is the reference for
 * them. Each case holds a closure that calls Narrow or Wide, which format into a new K_UTF8, and
 * the closure runs only inside the test body. Separate tests cover the %n count, reuse of storage
 * and a format that cannot be decoded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

#include "UnicodeText.h"
#include "text_test_support.h"

namespace {

struct FormatCase {
  const char* name;
  std::function<K_UTF8()> format;
  std::string utf8;
};

K_UTF8 Narrow(const char* format, auto... args) {
  K_UTF8 text;
  text.Format(format, args...);
  return text;
}

K_UTF8 Wide(const wchar_t* format, auto... args) {
  K_UTF8 text;
  text.Format(format, args...);
  return text;
}

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

// Target of %n for both the "Count" case and StoresUnitsWrittenSoFar, hence global: the table's
// closures capture nothing.
int g_written = -1;

// Several results would surprise a printf user. Width and precision are ignored for text, so
// "%-8.1s" prints all of "abc". %ld keeps the low 32 bits, so 0x100000005 prints 5. "%%%d" yields
// "%d" and leaves its argument unused. Unknown conversions such as %a are copied and take no
// argument, so the 7 still reaches %d. A backslash before "%" vanishes and the directive still
// works.
const FormatCase kCases[] = {
    {"TextAndNumbers", [] { return Narrow("%s%d %d", "View_id ", 3, 7); }, "View_id 3 7"},
    {"WideFormat", [] { return Wide(L"%s%d %d", "View_id ", 3, 7); }, "View_id 3 7"},
    {"WidthOnTextAddsNoSpaces", [] { return Narrow("[%5s|%-8.1s]", "ab", "abc"); }, "[ab|abc]"},
    {"PercentPair", [] { return Narrow("100%% %%d"); }, "100% %d"},
    {"PercentRun", [] { return Narrow("%%%d", 5); }, "%d"},
    {"LonePercentAtEnd", [] { return Narrow("50%"); }, "50%"},
    {"DirectiveWithoutLetter", [] { return Narrow("[%5]"); }, "[%5]"},
    {"NullText", [] { return Narrow("[%s]", static_cast<const char*>(nullptr)); }, "[(null)]"},
    {"NullWideText", [] { return Narrow("[%ls]", static_cast<const wchar_t*>(nullptr)); }, "[(null)]"},
    {"WideText", [] { return Narrow("[%ls]", L"\u00e9\U0001F600"); }, "[\xC3\xA9\xF0\x9F\x98\x80]"},
    {"TabEscape", [] { return Narrow("a\\tb"); }, "a\tb"},
    {"OtherEscapes", [] { return Narrow("\\'\\\\\\q\\n"); }, "'\\q\n"},
    {"EscapeBeforePercent", [] { return Narrow("\\%d", 4); }, "4"},
    {"BackslashAtEnd", [] { return Narrow("end\\"); }, "end"},
    {"WideCharacters", [] { return Narrow("%c%lc", L'\u00e9', L'\U0001F600'); }, "\xC3\xA9\xF0\x9F\x98\x80"},
    {"NarrowCharacter", [] { return Narrow("%C%lC", 'A', L'\u00e9'); }, "A\xC3\xA9"},
    {"PaddedCharacters", [] { return Narrow("[%3c|%-3c]", L'x', L'y'); }, "[  x|y  ]"},
    {"Integers", [] { return Narrow("%x %X %o %u %i", 255, 255, 8, 4294967295u, -3); }, "ff FF 10 4294967295 -3"},
    {"IntegerFlags", [] { return Narrow("%05d|%+d|%#x|%-4d|", 42, 5, 255, 7); }, "00042|+5|0xff|7   |"},
    {"Low32BitsOnly", [] { return Narrow("%ld %lx", 0x100000005LL, 0x1FFFFFFFFLL); }, "5 ffffffff"},
    {"Doubles", [] { return Narrow("%.2f %e %g %G", 2.5, 1000.0, 0.5, 1e-10); }, "2.50 1.000000e+03 0.5 1E-10"},
    {"WideDoubles", [] { return Wide(L"%ls=%.1f", L"\u00fc", 1.5); }, "\xC3\xBC=1.5"},
    {"LongNumber", [] { return Narrow("%.60f", 1.0); }, "1." + std::string(60, '0')},
    {"Pointer", [] { return Narrow("%p", reinterpret_cast<void*>(0x10)); }, "0x10"},
    {"Count", [] { return Narrow("ab%ncd", &g_written); }, "abcd"},
    {"UnknownConversionTakesNoArgument", [] { return Narrow("%a|%hd|%d", 7); }, "%a|%hd|7"},
    {"NarrowTextArgument", [] { return Wide(L"%s", "\xC3\xA9"); }, "\xC3\xA9"},
    {"InvalidNarrowArgument", [] { return Narrow("%s", "\xFF"); }, "(null)"},
};

class TextFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TextFormat, Output) {
  const std::string& expected = GetParam().utf8;
  const bool ascii = std::all_of(expected.begin(), expected.end(), [](char c) { return c > 0; });
  // "InvalidNarrowArgument" expects plain ASCII, but "\xFF" is malformed only under UTF-8, so it
  // is picked out by name; renaming the case would drop this requirement.
  if (!ascii || std::string(GetParam().name) == "InvalidNarrowArgument") REQUIRE_UTF8_CODE_PAGE();
  EXPECT_EQ(Utf8Of(GetParam().format()), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFormat, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextFormatCount, StoresUnitsWrittenSoFar) {
  // Reset because the table's "Count" case writes the same variable; otherwise a leftover 2 could
  // hide a missing store.
  g_written = -1;
  Narrow("ab%ncd", &g_written);
  EXPECT_EQ(g_written, 2);
}

TEST(TextFormatResult, ReplacesTheTextAndKeepsTheStorage) {
  K_UTF8 text("a longer text than the result");
  const auto capacity = text.Capacity();
  text.Format(L"%d", 12);
  EXPECT_EQ(Utf8Of(text), "12");
  // The shorter result must reuse the buffer, not replace it with a smaller one.
  EXPECT_EQ(text.Capacity(), capacity);
  EXPECT_EQ(text.Length(), 2);
  Utf16String sixteen;
  sixteen.Format("%ls", L"\U0001F600");
  // U+1F600 lies above U+FFFF, so UTF-16 stores it as a surrogate pair: two units, but one code
  // point in Length().
  EXPECT_EQ(sixteen.EncodedLength(), 2u);
  EXPECT_EQ(sixteen.Length(), 1);
}

TEST(TextFormatResult, InvalidNarrowFormatGivesNoText) {
  REQUIRE_UTF8_CODE_PAGE();
  K_UTF8 text("old");
  // The byte 0xFF never occurs in UTF-8, so the format cannot be decoded. The old text is dropped
  // here, whereas a failed FormattedText append keeps it.
  text.Format("\xFF%d", 1);
  EXPECT_EQ(text.EncodedLength(), 0u);
  EXPECT_EQ(text.Length(), 0);
}

}  // namespace
