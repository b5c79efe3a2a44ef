// Rich-text markups: the field iterator over their RTF and its gets and releases (the note
// in the model-file container: container_test.cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "StandInFixture.h"

namespace {

// These tests drive the rich-text calls as a client would and check the status and the outcome of
// each. Fields() runs the whole cycle of create, get, release and delete, and flattens each field
// into one string, so the table test compares whole lists at once. The other tests make the calls
// themselves to reach refusals, wrong handles and write counting. Two resources are tracked apart:
// entities, which live until deleted, and gets, which live until released through a null handle.
class RichText : public StandInTest {
 protected:

  // Every field as "text|font|hidden|r g b|size|flags".
  static std::vector<std::string> Fields(const char* richText) {
    std::vector<std::string> out;
    QMXMkpRTFField* iterator = nullptr;
    // A refusal gives a list of its own, so it cannot pass for a text that is accepted but holds
    // no fields, which gives an empty list.
    if (QMXMkpRTFFieldCreate(richText, &iterator) != QMX_SUCCESS) return {"refused"};
    QMXMkpRTFFieldData field{};
    field.m_size = sizeof field;
    // Running out of fields is reported as a failing status, which ends the loop. The size word
    // set above serves every pass.
    while (QMXMkpRTFFieldGet(iterator, &field) == QMX_SUCCESS) {
      char numbers[96];
      std::snprintf(numbers, sizeof numbers, "|%u|%d %d %d|%g|0x%02x", field.m_hidden, field.m_red, field.m_green,
                    field.m_blue, static_cast<double>(field.m_fontSize), field.m_styleFlags);
      // The text and font name are copied into a string here because they belong to the get, which
      // the next line releases.
      out.push_back(std::string(field.m_text) + "|" + field.m_fontName + numbers);
      EXPECT_EQ(QMXMkpRTFFieldGet(nullptr, &field), QMX_SUCCESS);
    }
    EXPECT_EQ(QMXMkpRTFFieldDelete(iterator), QMX_SUCCESS);
    return out;
  }
};

TEST_F(RichText, FieldsAreRunsOfTextInOneFormat) {
  // In the second case \fs28 counts half points and gives 14, \b and \i give 0x02 and 0x04,
  // together 0x06, and \cf1 picks 204 0 51 because the empty entry before the first semicolon is
  // colour 0. \plain drops all of that for its group, while the \v group after it starts again
  // from the outer format and only adds hidden.
  const struct {
    const char* rtf;
    std::vector<std::string> fields;
  } cases[] = {
      {"{\\rtf1\\ansi plain text}", {"plain text||0|0 0 0|12|0x00"}},
      {"{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1{\\*\\panose 020b}Courier New;}}"
       "{\\colortbl;\\red204\\green0\\blue51;}\\f0\\fs28\\b\\i\\cf1 Rev. B{\\plain\\f1\\fs20  checked}{\\v  draft}}",
       {"Rev. B|Arial|0|204 0 51|14|0x06", " checked|Courier New|0|0 0 0|10|0x00",
        " draft|Arial|1|204 0 51|14|0x06"}},
      // Formats that change between characters of equal format make no new field.
      {"{\\rtf1 a\\b b\\b0 c\\ul d\\ulnone\\strike e\\strike0 f}",
       {"a||0|0 0 0|12|0x00", "b||0|0 0 0|12|0x02", "c||0|0 0 0|12|0x00", "d||0|0 0 0|12|0x08",
        "e||0|0 0 0|12|0x10", "f||0|0 0 0|12|0x00"}},
      {"{\\rtf1 \\{x\\}\\\\\\tab y\\par\r\nz\\line \\'e9\\u8364?\\uc2\\u-3913xx!}",
       {"{x}\\\ty\nz\n\xc3\xa9\xe2\x82\xac\xef\x82\xb7!||0|0 0 0|12|0x00"}},
      {"{\\rtf1 \\u55357?\\u56832?}", {"\xf0\x9f\x98\x80||0|0 0 0|12|0x00"}},
      // Destinations that are not text, unknown words, a colour index past the table.
      {"{\\rtf1{\\*\\generator writer;}{\\info{\\title T}}\\cf9\\unknownword12 x}", {"x||0|0 0 0|12|0x00"}},
      {"{\\rtf1{\\colortbl;\\red999\\green-4\\blue12345678901;}\\cf1 x}", {"x||0|255 0 255|12|0x00"}},
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}}", {}},
  };
  // Colour parts are held to 0..255: red 999 reads as 255, green -4 as 0 and the overlong blue as
  // 255. A colour index past the table gives black.
  for (const auto& c : cases) EXPECT_EQ(Fields(c.rtf), c.fields) << c.rtf;
}

TEST_F(RichText, TextsThatAreNotReadableRichTextAreRefused) {
  // This text opens 101 groups and closes none, so it is both deeply nested and unfinished.
  std::string deep = "{\\rtf1 ";
  for (int i = 0; i < 100; ++i) deep += "{";
  // In order: no RTF header, nothing at all, a group left open, a backslash with nothing after it,
  // one hex digit where two are needed, and two characters that are not hex digits.
  for (const std::string& rtf : {std::string("plain"), std::string(""), std::string("{\\rtf1 open"),
                                 std::string("{\\rtf1 x\\"), std::string("{\\rtf1 \\'4}"),
                                 std::string("{\\rtf1 \\'zz}"), deep}) {
    QMXMkpRTFField* iterator = nullptr;
    EXPECT_EQ(QMXMkpRTFFieldCreate(rtf.c_str(), &iterator), QMX_BAD_ARGUMENT) << rtf;
    EXPECT_EQ(iterator, nullptr) << rtf;
  }
  // A refused create must not leave a half-built iterator behind in the library.
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
}

// The iterator is an entity until deleted; each field a get, released by a null iterator.
TEST_F(RichText, FieldsAreGetsOfTheIteratorAndTheIteratorIsDeleted) {
  QMXMkpRTFField* iterator = nullptr;
  EXPECT_EQ(QMXMkpRTFFieldCreate(nullptr, &iterator), QMX_BAD_ARGUMENT);
  ASSERT_EQ(QMXMkpRTFFieldCreate("{\\rtf1 one\\b two}", &iterator), QMX_SUCCESS);
  EXPECT_EQ(QMXStandInLiveEntities(), 1u);
  QMXMkpRTFFieldData field{};
  // Any size word but the record's own is refused. The refusal neither takes a get nor moves the
  // iterator on: the next call still reads "one", and a single get is live after it.
  field.m_size = 40;
  EXPECT_EQ(QMXMkpRTFFieldGet(iterator, &field), QMX_WRONG_SIZE);
  field.m_size = sizeof field;
  ASSERT_EQ(QMXMkpRTFFieldGet(iterator, &field), QMX_SUCCESS);
  EXPECT_STREQ(field.m_text, "one");
  EXPECT_EQ(QMXStandInLiveGets(), 1u);
  EXPECT_EQ(QMXMkpRTFFieldGet(nullptr, &field), QMX_SUCCESS);
  ASSERT_EQ(QMXMkpRTFFieldGet(iterator, &field), QMX_SUCCESS);
  EXPECT_STREQ(field.m_text, "two");
  field.m_text[0] = 'T';  // the library's bytes: the release finds the write
  EXPECT_EQ(QMXMkpRTFFieldGet(nullptr, &field), QMX_SUCCESS);
  EXPECT_EQ(QMXStandInWriteViolations(), 1u);
  // The failed call at the end takes no get. The last one was released above, so the release that
  // follows has nothing to act on.
  EXPECT_EQ(QMXMkpRTFFieldGet(iterator, &field), QMX_ERROR) << "after the last field";
  EXPECT_EQ(QMXMkpRTFFieldGet(nullptr, &field), QMX_BAD_ARGUMENT) << "nothing to release";

  // A live entity of another type, to show that the field calls check what a handle is and not
  // just that it exists.
  QMXMarkupRichTextData record{};
  record.m_size = sizeof record;
  QMXMarkupRichText* markup = nullptr;
  ASSERT_EQ(QMXMarkupRichTextCreate(&record, &markup), QMX_SUCCESS);
  EXPECT_EQ(QMXMkpRTFFieldGet(markup, &field), QMX_BAD_ENTITY) << "not an iterator";
  EXPECT_EQ(QMXMkpRTFFieldDelete(markup), QMX_BAD_ENTITY);
  EXPECT_EQ(QMXMkpRTFFieldDelete(nullptr), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMXMkpRTFFieldDelete(iterator), QMX_SUCCESS);
  EXPECT_EQ(QMXMkpRTFFieldDelete(iterator), QMX_BAD_ENTITY);
  // The entity still counted is the markup; the iterator is gone, and its old handle was refused
  // above.
  EXPECT_EQ(QMXStandInLiveEntities(), 1u);
  QMXStandInReset();  // the counted violation is this test's own
  QMXStandInWatchWrites(1);
}

// The rich text is the library's copy: the caller's text may go at once.
TEST_F(RichText, TheMarkupKeepsItsOwnCopyOfTheRichText) {
  std::string text = "{\\rtf1 kept}";
  QMXMarkupRichTextData record{};
  record.m_size = sizeof record;
  record.m_richText = text.data();
  QMXMarkupRichText* markup = nullptr;
  ASSERT_EQ(QMXMarkupRichTextCreate(&record, &markup), QMX_SUCCESS);
  // The new text has the same length and overwrites the old bytes in place, so a library that had
  // kept the caller's pointer would now read a row of x.
  text.assign(text.size(), 'x');
  QMXMarkupRichTextData got{};
  got.m_size = sizeof got;
  ASSERT_EQ(QMXMarkupRichTextGet(markup, &got), QMX_SUCCESS);
  EXPECT_STREQ(got.m_richText, "{\\rtf1 kept}");
  QMXTypeCode type = 0;
  EXPECT_EQ(QMXEntityGetType(markup, &type), QMX_SUCCESS);
  EXPECT_EQ(type, 10112);
  // Released only after the text has been compared, since got.m_richText points into the get.
  EXPECT_EQ(QMXMarkupRichTextGet(nullptr, &got), QMX_SUCCESS);
}

}  // namespace
