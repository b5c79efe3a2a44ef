// Rich-text markups: the field iterator over their RTF, its gets and releases, and the markup
// with its definition and position through the model-file container.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "SampleDrawing.h"

namespace {

class RichText : public ::testing::Test {
 protected:
  void SetUp() override {
    QMXStandInReset();
    QMXStandInWatchWrites(1);
    ASSERT_EQ(QMXDllInitialize(25, 5), QMX_SUCCESS);
  }
  void TearDown() override {
    EXPECT_EQ(QMXStandInLiveGets(), 0u) << "a get was not released";
    EXPECT_EQ(QMXStandInWriteViolations(), 0u) << "bytes that a get handed out were written into";
    QMXStandInReset();
    QMXStandInWatchWrites(0);
  }

  // Every field as "text|font|hidden|r g b|size|flags".
  static std::vector<std::string> Fields(const char* richText) {
    std::vector<std::string> out;
    QMXMkpRTFField* iterator = nullptr;
    if (QMXMkpRTFFieldCreate(richText, &iterator) != QMX_SUCCESS) return {"refused"};
    QMXMkpRTFFieldData field{};
    field.m_size = sizeof field;
    while (QMXMkpRTFFieldGet(iterator, &field) == QMX_SUCCESS) {
      char numbers[96];
      std::snprintf(numbers, sizeof numbers, "|%u|%d %d %d|%g|0x%02x", field.m_hidden, field.m_red, field.m_green,
                    field.m_blue, static_cast<double>(field.m_fontSize), field.m_styleFlags);
      out.push_back(std::string(field.m_text) + "|" + field.m_fontName + numbers);
      EXPECT_EQ(QMXMkpRTFFieldGet(nullptr, &field), QMX_SUCCESS);
    }
    EXPECT_EQ(QMXMkpRTFFieldDelete(iterator), QMX_SUCCESS);
    return out;
  }
};

TEST_F(RichText, FieldsAreRunsOfTextInOneFormat) {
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
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}}", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Fields(c.rtf), c.fields) << c.rtf;
}

TEST_F(RichText, TextsThatAreNotReadableRichTextAreRefused) {
  std::string deep = "{\\rtf1 ";
  for (int i = 0; i < 100; ++i) deep += "{";
  for (const std::string& rtf : {std::string("plain"), std::string(""), std::string("{\\rtf1 open"),
                                 std::string("{\\rtf1 x\\"), std::string("{\\rtf1 \\'4}"),
                                 std::string("{\\rtf1 \\'zz}"), deep}) {
    QMXMkpRTFField* iterator = nullptr;
    EXPECT_EQ(QMXMkpRTFFieldCreate(rtf.c_str(), &iterator), QMX_BAD_ARGUMENT) << rtf;
    EXPECT_EQ(iterator, nullptr) << rtf;
  }
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
}

// The iterator is an entity until deleted; each field a get, released by a null iterator.
TEST_F(RichText, FieldsAreGetsOfTheIteratorAndTheIteratorIsDeleted) {
  QMXMkpRTFField* iterator = nullptr;
  EXPECT_EQ(QMXMkpRTFFieldCreate(nullptr, &iterator), QMX_BAD_ARGUMENT);
  ASSERT_EQ(QMXMkpRTFFieldCreate("{\\rtf1 one\\b two}", &iterator), QMX_SUCCESS);
  EXPECT_EQ(QMXStandInLiveEntities(), 1u);
  QMXMkpRTFFieldData field{};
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
  EXPECT_EQ(QMXMkpRTFFieldGet(iterator, &field), QMX_ERROR) << "after the last field";
  EXPECT_EQ(QMXMkpRTFFieldGet(nullptr, &field), QMX_BAD_ARGUMENT) << "nothing to release";

  QMXMarkupRichTextData record{};
  record.m_size = sizeof record;
  QMXMarkupRichText* markup = nullptr;
  ASSERT_EQ(QMXMarkupRichTextCreate(&record, &markup), QMX_SUCCESS);
  EXPECT_EQ(QMXMkpRTFFieldGet(markup, &field), QMX_BAD_ENTITY) << "not an iterator";
  EXPECT_EQ(QMXMkpRTFFieldDelete(markup), QMX_BAD_ENTITY);
  EXPECT_EQ(QMXMkpRTFFieldDelete(nullptr), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMXMkpRTFFieldDelete(iterator), QMX_SUCCESS);
  EXPECT_EQ(QMXMkpRTFFieldDelete(iterator), QMX_BAD_ENTITY);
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
  text.assign(text.size(), 'x');
  QMXMarkupRichTextData got{};
  got.m_size = sizeof got;
  ASSERT_EQ(QMXMarkupRichTextGet(markup, &got), QMX_SUCCESS);
  EXPECT_STREQ(got.m_richText, "{\\rtf1 kept}");
  QMXTypeCode type = 0;
  EXPECT_EQ(QMXEntityGetType(markup, &type), QMX_SUCCESS);
  EXPECT_EQ(type, 10112);
  EXPECT_EQ(QMXMarkupRichTextGet(nullptr, &got), QMX_SUCCESS);
}

class RichTextContainer : public RichText {
 protected:
  void SetUp() override {
    RichText::SetUp();
    path_ = ::testing::TempDir() + "rich_text_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    std::remove(path_.c_str());
    RichText::TearDown();
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  QMXStatus Load(QMXAsmModelFile** model) const {
    QMXRWParamsLoadData params{};
    params.m_size = sizeof params;
    params.m_tessellation.m_size = sizeof params.m_tessellation;
    params.m_configuration.m_size = sizeof params.m_configuration;
    return QMXAsmModelFileLoadFromFile(path_.c_str(), &params, model);
  }
  std::string path_;
};

// The drawing sample's note comes back with its rich text, its definition and its position.
TEST_F(RichTextContainer, TheNoteRoundTripsWithItsDefinitionAndPosition) {
  QMXEntity* note = samples::MakeRichTextNote();
  ASSERT_NE(note, nullptr);
  QMXMarkupRichTextData original{};
  original.m_size = sizeof original;
  ASSERT_EQ(QMXMarkupRichTextGet(note, &original), QMX_SUCCESS);
  const std::string text = original.m_richText;
  QMXMarkupRichTextGet(nullptr, &original);

  QMXAsmModelFile* saved = samples::MakeDrawingModelFile();
  ASSERT_EQ(QMXStandInSaveModelFile(saved, path_.c_str()), QMX_SUCCESS);
  QMXStandInReset();
  QMXStandInWatchWrites(1);
  ASSERT_EQ(QMXDllInitialize(25, 5), QMX_SUCCESS);
  QMXAsmModelFile* model = nullptr;
  ASSERT_EQ(Load(&model), QMX_SUCCESS);

  // Model file, occurrence, part, drawing model, first sheet, its block, the block's markup.
  QMXAsmModelFileData file{};
  file.m_size = sizeof file;
  ASSERT_EQ(QMXAsmModelFileGet(model, &file), QMX_SUCCESS);
  QMXAsmProductOccurrenceData occurrence{};
  occurrence.m_size = sizeof occurrence;
  ASSERT_EQ(QMXAsmProductOccurrenceGet(file.m_occurrences[0], &occurrence), QMX_SUCCESS);
  QMXAsmPartDefinitionData part{};
  part.m_size = sizeof part;
  part.m_box.m_size = sizeof part.m_box;
  part.m_box.m_min.m_size = part.m_box.m_max.m_size = sizeof part.m_box.m_min;
  ASSERT_EQ(QMXAsmPartDefinitionGet(occurrence.m_part, &part), QMX_SUCCESS);
  QMXDrawingModelData drawing{};
  drawing.m_size = sizeof drawing;
  ASSERT_EQ(QMXDrawingModelGet(part.m_drawingModels[0], &drawing), QMX_SUCCESS);
  QMXDrawingSheetData sheet{};
  sheet.m_size = sizeof sheet;
  sheet.m_sheetSize.m_size = sheet.m_referencePoint.m_size = sizeof sheet.m_sheetSize;
  ASSERT_EQ(QMXDrawingSheetGet(drawing.m_sheets[0], &sheet), QMX_SUCCESS);
  QMXDrawingBlockBasicData block{};
  block.m_size = sizeof block;
  ASSERT_EQ(QMXDrawingBlockBasicGet(sheet.m_blocks[0], &block), QMX_SUCCESS);
  ASSERT_EQ(block.m_markupCount, 1u);
  const QMXEntity* loaded = block.m_markups[0];

  QMXMarkupRichTextData richText{};
  richText.m_size = sizeof richText;
  ASSERT_EQ(QMXMarkupRichTextGet(loaded, &richText), QMX_SUCCESS);
  EXPECT_EQ(std::string(richText.m_richText), text);
  QMXMarkupDefinitionData definition{};
  definition.m_size = sizeof definition;
  ASSERT_EQ(QMXMarkupDefinitionGet(loaded, &definition), QMX_SUCCESS);
  EXPECT_EQ(definition.m_alignment, 11);
  QMXMDPosition2DData position{};
  position.m_size = sizeof position;
  position.m_point.m_size = sizeof position.m_point;
  ASSERT_EQ(QMXMDPosition2DGet(definition.m_position, &position), QMX_SUCCESS);
  EXPECT_EQ(position.m_point.m_x, 150.0);
  EXPECT_EQ(position.m_point.m_y, 180.0);
  QMXTypeCode type = 0;
  ASSERT_EQ(QMXEntityGetType(loaded, &type), QMX_SUCCESS);
  EXPECT_EQ(type, 10112);
  QMXMDPosition2DGet(nullptr, &position);
  QMXMarkupDefinitionGet(nullptr, &definition);
  QMXMarkupRichTextGet(nullptr, &richText);
  QMXDrawingBlockBasicGet(nullptr, &block);
  QMXDrawingSheetGet(nullptr, &sheet);
  QMXDrawingModelGet(nullptr, &drawing);
  QMXAsmPartDefinitionGet(nullptr, &part);
  QMXAsmProductOccurrenceGet(nullptr, &occurrence);
  QMXAsmModelFileGet(nullptr, &file);
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
}

// A rich text whose length runs past the end of the file, or a file cut inside the text, is
// refused and leaves nothing behind.
TEST_F(RichTextContainer, ADamagedRichTextIsRefused) {
  QMXAsmModelFile* saved = samples::MakeDrawingModelFile();
  ASSERT_EQ(QMXStandInSaveModelFile(saved, path_.c_str()), QMX_SUCCESS);
  QMXStandInReset();
  QMXStandInWatchWrites(1);
  ASSERT_EQ(QMXDllInitialize(25, 5), QMX_SUCCESS);
  const std::string bytes = Read(path_);
  const size_t at = bytes.find("{\\rtf1");
  ASSERT_NE(at, std::string::npos);
  ASSERT_GE(at, 4u);
  uint32_t length = 0;
  std::memcpy(&length, bytes.data() + at - 4, sizeof length);
  ASSERT_GT(length, 20u) << "the text's length word stands before it";

  for (const uint32_t bad : {length + 1000000u, 0xFFFFFFFEu, static_cast<uint32_t>(bytes.size())}) {
    std::string damaged = bytes;
    std::memcpy(damaged.data() + at - 4, &bad, sizeof bad);
    Write(path_, damaged);
    QMXAsmModelFile* model = nullptr;
    EXPECT_EQ(Load(&model), QMX_BAD_FILE) << bad;
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(QMXStandInLiveEntities(), 0u);
  }
  Write(path_, bytes.substr(0, at + length / 2));
  QMXAsmModelFile* model = nullptr;
  EXPECT_EQ(Load(&model), QMX_BAD_FILE);
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
}

}  // namespace
