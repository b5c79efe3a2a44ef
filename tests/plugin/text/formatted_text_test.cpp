/*
 * Checks when the printf-style text buffer moves from inline to heap storage, what a failed format
 * leaves behind, and that numbers keep a decimal point whatever the locale. The size and copy
 * suites feed in lengths and compare the resulting capacity, where 32 means inline. The
 * CommaLocale suite switches the thread or the process to a comma locale, records State(),
 * formats, and compares State() again. It skips itself where that locale is missing, so a passing
 * run does not prove that those cases ran.
 */
#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "FormattedText.h"
#include "ThreadLocaleSwitch.h"
#include "UnicodeText.h"
#include "text_test_support.h"

namespace {

// The capacity includes the terminator: 31 bytes need 32 and stay inline, while 32 bytes need 33
// and move to 64.
struct SizeCase {
  std::size_t length;
  std::uint64_t capacity;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.length << " bytes"; }

class FormattedTextSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FormattedTextSize, StaysInlineUpTo31BytesThenDoubles) {
  const std::string text(GetParam().length, 'x');
  const FormattedText made("%s", text.c_str());
  EXPECT_EQ(made.Text(), text);
  EXPECT_EQ(made.Capacity(), GetParam().capacity);
  EXPECT_EQ(made.IsInline(), GetParam().capacity == 32);

  // The same text built by appends ends in the same capacity.
  FormattedText appended;
  // Adds at most seven bytes per call, so 31 bytes arrive as 7, 7, 7, 7 and 3. Length 0 never
  // enters the loop and checks a default-constructed object.
  for (std::size_t i = 0; i < text.size(); i += 7) appended.AppendFormat("%.7s", text.c_str() + i);
  EXPECT_EQ(appended.Text(), text);
  EXPECT_EQ(appended.Capacity(), GetParam().capacity);
}

INSTANTIATE_TEST_SUITE_P(Lengths, FormattedTextSize,
                         ::testing::Values(SizeCase{0, 32}, SizeCase{31, 32}, SizeCase{32, 64}, SizeCase{63, 64},
                                           SizeCase{64, 128}, SizeCase{127, 128}, SizeCase{128, 256},
                                           SizeCase{1000, 1024}));

TEST(FormattedText, AppendKeepsTheTextBeforeIt) {
  FormattedText text("%s", "0123456789");
  ASSERT_TRUE(text.IsInline());
  // 10 + 40 bytes and the terminator make 51, too many for the inline 32, so the first ten bytes
  // must be carried over to the heap.
  text.AppendFormat("%s", std::string(40, 'y').c_str());
  EXPECT_EQ(text.Capacity(), 64u);
  EXPECT_EQ(std::string(text.Text()), "0123456789" + std::string(40, 'y'));
  EXPECT_EQ(std::strlen(text.Text()), 50u);
}

TEST(FormattedText, EmptyFormatChangesNothing) {
  const char* empty = "";
  FormattedText text(empty);
  EXPECT_STREQ(text.Text(), "");
  EXPECT_TRUE(text.IsInline());
  text.AppendFormat("%d", 12).AppendFormat(empty);
  EXPECT_STREQ(text.Text(), "12");
}

// A genuine formatting error must end the attempt, not retry for ever, and must leave the
// text as it was.
TEST(FormattedText, FormattingErrorKeepsTheOldText) {
  const wchar_t unwritable[] = {static_cast<wchar_t>(0xD800), 0};  // no code page writes a surrogate
  const std::string longer(100, 'z');
  // The 100 bytes before the bad character already overflow the inline buffer, so lack of room and
  // a real error meet in a single call.
  const FormattedText made("%s%ls", longer.c_str(), unwritable);
  EXPECT_STREQ(made.Text(), "");

  FormattedText appended("keep");
  appended.AppendFormat("%s%ls", longer.c_str(), unwritable);
  EXPECT_STREQ(appended.Text(), "keep");
  appended.AppendFormat("%ls", unwritable);
  EXPECT_STREQ(appended.Text(), "keep");
  // The failed appends must also leave the end position intact: the next one lands directly behind
  // "keep".
  appended.AppendFormat("!");
  EXPECT_STREQ(appended.Text(), "keep!");
}

// The constructor formats in "C"; an append takes wide characters through the user's code page.
TEST(FormattedText, WideArgumentsFollowTheLocaleInUse) {
  REQUIRE_UTF8_CODE_PAGE();
  // The "C" locale cannot convert U+00E9, so the constructor's formatting fails and the text stays
  // empty.
  EXPECT_STREQ(FormattedText("%ls", L"\u00e9").Text(), "");
  FormattedText text("name=");
  text.AppendFormat("%ls", L"\u00e9");
  EXPECT_STREQ(text.Text(), "name=\xC3\xA9");
}

struct CopyCase {
  const char* name;
  std::size_t targetLength;
  std::size_t sourceLength;
  // Expected in the target after the assignment; a larger buffer that it already owns is kept, not
  // shrunk.
  std::uint64_t capacity;
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class FormattedTextCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(FormattedTextCopy, ReusesABufferThatIsLargeEnough) {
  // The length sets the starting capacity: 0 or 5 gives 32, 40 gives 64 and 100 gives 128.
  FormattedText target("%s", std::string(GetParam().targetLength, 't').c_str());
  const FormattedText source("%s", std::string(GetParam().sourceLength, 's').c_str());
  target = source;
  EXPECT_EQ(std::string(target.Text()), std::string(GetParam().sourceLength, 's'));
  EXPECT_EQ(target.Capacity(), GetParam().capacity);
  EXPECT_EQ(target.IsInline(), GetParam().capacity == 32);
  const FormattedText copy(target);
  EXPECT_STREQ(copy.Text(), target.Text());
}

INSTANTIATE_TEST_SUITE_P(Cases, FormattedTextCopy,
                         ::testing::Values(CopyCase{"LongIntoInline", 0, 100, 128},
                                           CopyCase{"ShortIntoHeapKeepsIt", 100, 10, 128},
                                           CopyCase{"ShortIntoInline", 5, 10, 32},
                                           CopyCase{"FitsTheHeap", 40, 60, 64},
                                           CopyCase{"OutgrowsTheHeap", 40, 100, 128},
                                           CopyCase{"ExactlyFillsAHeapBuffer", 0, 63, 64}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormattedText, SelfAssignmentKeepsTheText) {
  FormattedText text("%s", std::string(50, 'q').c_str());
  const FormattedText& self = text;
  // Fifty bytes live on the heap, so an assignment that released its buffer before copying would
  // destroy its own source.
  text = self;
  EXPECT_EQ(std::string(text.Text()), std::string(50, 'q'));
}

TEST(PointerText, FixedWidthLowerCaseHex) {
  struct Case {
    std::uint64_t value;
    bool dropPrefix;
    const char* text;
  };
  for (const Case& c : {Case{255, true, "00000000000000ff"}, Case{255, false, "0x00000000000000ff"},
                        Case{0, false, "0x0000000000000000"}, Case{0xDEADBEEFCAFEF00Dull, false, "0xdeadbeefcafef00d"},
                        Case{~0ull, true, "ffffffffffffffff"}}) {
    PointerText text(c.value, c.dropPrefix);
    const char* first = text.Text();
    EXPECT_STREQ(first, c.text);
    // Compares addresses, not characters: a second call must return the same buffer, so a pointer
    // taken earlier still matches.
    EXPECT_EQ(text.Text(), first);
  }
}

// 1.5, -0.25 and 1e20 are exact as doubles, so no rounding blurs the expected digits. Narrowed to
// float, 1e20 would print as 100000002004087734272.
TEST(FloatText, PrintsSixDecimals) {
  FloatText half(1.5);
  EXPECT_STREQ(half.Text(), "1.500000");
  EXPECT_STREQ(FloatText(-0.25).Text(), "-0.250000");
  EXPECT_STREQ(FloatText(1e20).Text(), "100000000000000000000.000000");
}

// --- Under a locale whose decimal separator is "," ---------------------------------------

enum class LocaleScope { Thread, Process };

void PrintTo(LocaleScope scope, std::ostream* out) { *out << (scope == LocaleScope::Thread ? "thread" : "process"); }

class CommaLocale : public ::testing::TestWithParam<LocaleScope> {
 protected:
  // A skip or failed assertion returns early, yet GoogleTest still calls TearDown, so each member
  // must stay null or empty until its step has happened.
  void SetUp() override {
    m_comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
    if (m_comma == nullptr) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/setup generates it)";
    if (std::strcmp(nl_langinfo_l(RADIXCHAR, m_comma), ",") != 0) GTEST_SKIP() << "de_DE.UTF-8 has no \",\" separator";
    if (GetParam() == LocaleScope::Thread) {
      // Returns LC_GLOBAL_LOCALE, which is not null, when the thread had no locale of its own, so
      // TearDown can take null to mean "never switched".
      m_previous = uselocale(m_comma);
    } else {
      // Copied into a string because the next setlocale call may overwrite the returned storage.
      m_previousGlobal = std::setlocale(LC_ALL, nullptr);
      ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    }
    char plain[16];
    // Without this probe the suite could pass with a point locale still active and prove nothing.
    std::snprintf(plain, sizeof plain, "%.1f", 25.4);
    ASSERT_STREQ(plain, "25,4") << "the comma locale is not in effect";
  }

  void TearDown() override {
    // The thread must leave m_comma before it is freed below; freeing a locale still in use is
    // undefined.
    if (m_previous != nullptr) uselocale(m_previous);
    if (!m_previousGlobal.empty()) std::setlocale(LC_ALL, m_previousGlobal.c_str());
    if (m_comma != nullptr) freelocale(m_comma);
  }

  // The locale state that the text classes must leave as they found it.
  std::string State() const {
    // Both calls only query. The handle reveals a change of the thread's locale, the name a change
    // of the process-wide one.
    return std::to_string(reinterpret_cast<std::uintptr_t>(uselocale(nullptr))) + "/" + std::setlocale(LC_ALL, nullptr);
  }

  locale_t m_comma = nullptr;
  locale_t m_previous = nullptr;
  std::string m_previousGlobal;
};

TEST_P(CommaLocale, NumbersUseAPointAndTheLocaleIsRestored) {
  const std::string before = State();

  EXPECT_STREQ(FormattedText("model_units = %f", 25.4).Text(), "model_units = 25.400000");
  EXPECT_EQ(State(), before);

  FormattedText appended("camera");
  appended.AppendFormat(": model_units = %f", 25.4);
  EXPECT_STREQ(appended.Text(), "camera: model_units = 25.400000");
  // The text is now 31 bytes and just fills the inline buffer. This append brings it to 76, so the
  // number is also checked on a call that has to grow.
  appended.AppendFormat(" %s %g", std::string(40, 'w').c_str(), 0.5);
  EXPECT_EQ(std::string(appended.Text()), "camera: model_units = 25.400000 " + std::string(40, 'w') + " 0.5");
  EXPECT_EQ(State(), before);

  EXPECT_STREQ(FloatText(1.5).Text(), "1.500000");

  K_UTF8 formatted;
  formatted.Format("%.2f", 2.5);
  EXPECT_EQ(Utf8Of(formatted), "2.50");
  formatted.Format(L"%f", 25.4);
  EXPECT_EQ(Utf8Of(formatted), "25.400000");
  // Narrow input is read through the user's code page, so these two bytes mean U+00E9 only if that
  // is UTF-8.
  if (UserCodePageIsUtf8()) EXPECT_EQ(Utf8Of(K_UTF8("\xC3\xA9")), "\xC3\xA9");
  EXPECT_EQ(State(), before);
}

// A thread locale overrides the process-wide one, so restoring only one kind would pass one scope
// and could fail the other.
INSTANTIATE_TEST_SUITE_P(Scopes, CommaLocale, ::testing::Values(LocaleScope::Thread, LocaleScope::Process),
                         [](const auto& info) { return info.param == LocaleScope::Thread ? "Thread" : "Process"; });

}  // namespace
