// Rich-text notes of 2D drawings: the fields of a rich text joined into one kit text in the
// font, size, style and colour of the first field, at the markup's 2D position and alignment.
#include <cstdint>
#include <string>

#include "ImportFixture.h"
#include "KFolvoQuarixImporter.h"

namespace {

using kqtest::ImportFixture;

class DrawingRichText : public ImportFixture {
 protected:
  void SetUp() override {
    ImportFixture::SetUp();
    KC_Open_Segment("/target");
  }
  void TearDown() override {
    KC_Close_Segment();
    EXPECT_EQ(QMXStandInLiveEntities(), entities_) << "an iterator of the library was not deleted";
    ImportFixture::TearDown();
  }

  struct NoteRecipe {
    const char* richText = "{\\rtf1 note}";
    bool definition = true;
    bool position = true;
    std::int32_t alignment = 0;
  };

  // A rich-text markup entity as the library's drawings hold them.
  QMXEntity* Note(const NoteRecipe& recipe) {
    QMXMarkupRichTextData richText{};
    richText.m_size = sizeof richText;
    richText.m_richText = const_cast<char*>(recipe.richText);
    QMXMarkupRichText* note = nullptr;
    EXPECT_EQ(QMXMarkupRichTextCreate(&richText, &note), QMX_SUCCESS);
    void* entity = note;
    if (recipe.definition) {
      void* position = nullptr;
      if (recipe.position) {
        QMXMDPosition2DData data{};
        data.m_size = sizeof data;
        data.m_point.m_size = sizeof data.m_point;
        data.m_point.m_x = 12.5;
        data.m_point.m_y = -4;
        EXPECT_EQ(QMXStandInCreateEntity("QMXMDPosition2DGet", 0, &data, &position), QMX_SUCCESS);
      }
      QMXMarkupDefinitionData definition{};
      definition.m_size = sizeof definition;
      definition.m_position = position;
      definition.m_alignment = recipe.alignment;
      EXPECT_EQ(QMXStandInCreateEntity("QMXMarkupDefinitionGet", 0, &definition, &entity), QMX_SUCCESS);
    }
    entities_ = QMXStandInLiveEntities();
    return static_cast<QMXEntity*>(entity);
  }

  std::string Import(const NoteRecipe& recipe) {
    QMXEntity* note = Note(recipe);
    KFolvoQuarixImporter importer(nullptr);
    importer.ImportDrawingRichText(note);
    return Tree();
  }

  // The tree of a segment of its own, into which the note was inserted.
  std::string Insert(const std::string& text, const std::string& font, std::uint8_t flags, std::int32_t alignment = 0) {
    QMXEntity* note = Note({.alignment = alignment});
    const KKey key = KC_Open_Segment("");
    KFolvoQuarixImporter importer(nullptr);
    const float colour[3] = {0.25f, 0.5f, 1.0f};
    importer.InsertDrawingRichText(note, text, font, 9.5f, flags, colour);
    KC_Close_Segment();
    return Tree(key);
  }

  static std::string FontLines(const std::string& tree) {
    std::string lines;
    for (size_t at = tree.find("text font "); at != std::string::npos; at = tree.find("text font ", at + 1))
      lines += tree.substr(at + 10, tree.find('\n', at) - at - 10) + "\n";
    return lines;
  }

  uint32_t entities_ = 0;
};

// The first field is hidden: it adds no text but gives the font, size, style and colour.
TEST_F(DrawingRichText, ShownFieldsAreJoinedInTheFormatOfTheFirstField) {
  const std::string tree = Import(
      {.richText = "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                   "{\\v\\f0\\fs20\\b\\i\\cf1 hidden}\\f1\\fs30\\ul\\cf2 Shown,{\\plain  more}\\par caf\\'e9 \\u8364?}"});
  EXPECT_NE(tree.find("segment \"rich_text_"), std::string::npos) << tree;
  EXPECT_NE(tree.find("modelling matrix 1 0 0 0 | 0 1 0 0 | 0 0 1 0 | 12.5 -4 0 1"), std::string::npos) << tree;
  EXPECT_NE(tree.find("text 0.0000 0.0000 0.0000 utf8 \"Shown, more\\u{a}caf\\u{e9} \\u{20ac}\""), std::string::npos)
      << tree;
  EXPECT_EQ(FontLines(tree),
            "\"name\" = \"Arial\"\n\"size\" = \"10.000000 oru\"\n\"transforms\" = \"on\"\n\"bold\" = \"on\"\n"
            "\"italic\" = \"on\"\n")
      << tree;
  EXPECT_NE(tree.find("color \"text diffuse\" = \"(r=1 g=0 b=0)\""), std::string::npos) << tree;
  EXPECT_NE(tree.find("text alignment \"<^[\""), std::string::npos) << tree;
}

// One font setting per style flag, in a fixed order; 0x01 and 0x40 set nothing.
TEST_F(DrawingRichText, StyleFlagsGiveTheirFontSettingsInOrder) {
  const struct {
    std::uint8_t flags;
    const char* settings;
  } cases[] = {
      {0x06, "\"bold\" = \"on\"\n\"italic\" = \"on\"\n"},
      {0x41, ""},
      {0xFF,
       "\"bold\" = \"on\"\n\"italic\" = \"on\"\n\"underline\" = \"on\"\n\"strikethrough\" = \"on\"\n"
       "\"overline\" = \"on\"\n\"exterior\" = \"on\"\n"},
  };
  for (const auto& c : cases) {
    const std::string tree = Insert("note", "Arial", c.flags);
    EXPECT_EQ(FontLines(tree),
              "\"name\" = \"Arial\"\n\"size\" = \"9.500000 oru\"\n\"transforms\" = \"on\"\n" + std::string(c.settings))
        << int(c.flags);
    EXPECT_NE(tree.find("color \"text diffuse\" = \"(r=0.25 g=0.5 b=1)\""), std::string::npos) << tree;
  }
}

TEST_F(DrawingRichText, AlignmentCodesFollowTheTableAndOthersAlignBottomLeft) {
  const struct {
    std::int32_t code;
    const char* alignment;
  } cases[] = {{0, "<^["},  {1, "*^["},  {2, ">^["},  {10, "<*["}, {11, "**["}, {12, ">*["},
               {20, "<v["}, {21, "*v["}, {22, ">v["}, {3, "<v["},  {-1, "<v["}};
  for (const auto& c : cases) {
    const std::string tree = Insert("note", "Arial", 0, c.code);
    EXPECT_NE(tree.find(std::string("text alignment \"") + c.alignment + "\""), std::string::npos)
        << c.code << "\n" << tree;
  }
}

// The font name comes from the file: whatever it holds, it stays one name.
TEST_F(DrawingRichText, AFontNameWithABackquoteStaysOneName) {
  const std::string tree = Insert("note", "Bad`, size = 99, bold = on", 0);
  EXPECT_EQ(FontLines(tree),
            "\"name\" = \"Bad`, size = 99, bold = on\"\n\"size\" = \"9.500000 oru\"\n\"transforms\" = \"on\"\n")
      << tree;
}

// Each of these makes no segment, and every iterator and get is given back.
TEST_F(DrawingRichText, NothingWithoutTextPositionOrReadableRichText) {
  const struct {
    const char* what;
    NoteRecipe recipe;
  } cases[] = {
      {"only hidden text", {.richText = "{\\rtf1{\\v hidden}}"}},
      {"no text at all", {.richText = "{\\rtf1{\\fonttbl{\\f0 Arial;}}}"}},
      {"null rich text", {.richText = nullptr}},
      {"unreadable rich text", {.richText = "{\\rtf1 open"}},
      {"no definition", {.definition = false}},
      {"no position entity", {.position = false}},
  };
  for (const auto& c : cases) {
    const std::string tree = Import(c.recipe);
    EXPECT_EQ(tree.find("rich_text"), std::string::npos) << c.what << "\n" << tree;
    EXPECT_EQ(QMXStandInLiveGets(), 0u) << c.what;
  }
  const std::string empty = Insert("", "Arial", 0x06);
  EXPECT_EQ(empty.find("rich_text"), std::string::npos) << empty;
}

// A failed fetch of the rich text or a failed iterator leaves the segment empty.
TEST_F(DrawingRichText, FailedFetchesMakeNothing) {
  for (const char* name : {"QMXMarkupRichTextGet", "QMXMkpRTFFieldCreate", "QMXMarkupDefinitionGet", "QMXMDPosition2DGet"}) {
    QMXEntity* note = Note({});
    ASSERT_EQ(QMXStandInFailFunction(name, QMX_ERROR), QMX_SUCCESS);
    KFolvoQuarixImporter importer(nullptr);
    importer.ImportDrawingRichText(note);
    QMXStandInFailFunction(name, QMX_SUCCESS);
    EXPECT_EQ(Tree().find("rich_text"), std::string::npos) << name << "\n" << Tree();
    EXPECT_EQ(QMXStandInLiveGets(), 0u) << name;
  }
}

}  // namespace
