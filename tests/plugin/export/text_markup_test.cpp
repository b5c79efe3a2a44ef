// The text encoder and the font family lookup: blocks, lines, alignment, fonts, failures that
// leave the stream as it was, and annotation segments.
#include <locale.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ExportContext.h"
#include "ExportFixture.h"
#include "TextMarkupExport.h"
#include "vorlan_geometry_queries.h"
#include "vorlan_materials.h"

namespace kqtest {
namespace {

// One entry of a stream: its code word, its data words and its doubles.
struct Entry {
  std::uint32_t word;
  std::vector<std::uint32_t> data;
  std::vector<double> doubles;
};

// The entries in order; a block opening counts as one entry with its anchor only.
std::vector<Entry> Entries(const MarkupStream& s) {
  std::vector<Entry> out;
  // Codes and doubles are two lists read side by side, each with its own cursor. An entry says in
  // its second word how many doubles belong to it.
  std::size_t c = 0, d = 0;
  while (c + 1 < s.codes.size()) {
    Entry e{s.codes[c], {}, {}};
    const std::uint32_t doubles = s.codes[c + 1];
    std::uint32_t words = MarkupCode::CountField(e.word);
    // The type field has a meaning just for extra data words, so for the others it is taken as 0
    // and a matrix or polyline cannot pass for a block.
    const std::uint32_t type = MarkupCode::IsExtraData(e.word) ? MarkupCode::TypeField(e.word) : 0;
    const bool block = type == MarkupCode::kFaceView || type == MarkupCode::kFrameDraw;
    std::uint32_t own = doubles;
    // An opening counts all the words and doubles up to its closing. Taking them here would
    // swallow the entries inside, so the block keeps its anchor alone and the loop goes on with
    // its first inner entry. A closing has no doubles and gets none.
    if (block) {
      words = 0;
      own = doubles == 0 ? 0 : MarkupCode::kAnchorDoubles;
    }
    c += 2;
    // The bounds on both lists keep a stream that ends too early from being read past its end; the
    // entry then comes out short and fails the size checks of the tests.
    for (std::uint32_t k = 0; k < words && c < s.codes.size(); ++k) e.data.push_back(s.codes[c++]);
    for (std::uint32_t k = 0; k < own && d < s.doubles.size(); ++k) e.doubles.push_back(s.doubles[d++]);
    out.push_back(e);
  }
  return out;
}

// The pointers refer to the caller's vector, so it must outlive the result and must not grow
// meanwhile. The tests keep the entries in a local variable for this reason.
std::vector<const Entry*> OfType(const std::vector<Entry>& entries, std::uint32_t type) {
  std::vector<const Entry*> out;
  for (const Entry& e : entries)
    if (MarkupCode::IsExtraData(e.word) && MarkupCode::TypeField(e.word) == type) out.push_back(&e);
  return out;
}

// A matrix is opened by an entry with 16 doubles and closed by one with none. Asking for 16 counts
// such a pair once.
std::vector<const Entry*> Matrices(const std::vector<Entry>& entries) {
  std::vector<const Entry*> out;
  for (const Entry& e : entries)
    if (MarkupCode::IsMatrix(e.word) && e.doubles.size() == 16) out.push_back(&e);
  return out;
}

// Makes a text with MakeText and encodes it with Encode, which finds the text through the
// context's key path. MakeText stores the segment that Encode pushes, so it has to run first.
// EncodeFresh does both on an empty database for tests that loop over cases.
class TextEncoder : public ExportFixture {
 protected:
  // A text in a segment below the root, with the segment's font, alignment and colour.
  KKey MakeText(const char* font, const char* text, const char* alignment = nullptr) {
    KC_Open_Segment("/model");
    segment_ = KC_Open_Segment("part");
    if (font != nullptr) KC_Set_Text_Font(font);
    if (alignment != nullptr) KC_Set_Text_Alignment(alignment);
    // The position (1, 2, 3) is what the tests expect again, as the anchor of a block or as the
    // translation of a line's matrix.
    const KKey key = KC_Insert_Text(1, 2, 3, text);
    KC_Close_Segment();
    KC_Close_Segment();
    return key;
  }

  // The path holds the segment first and the text last. Both are popped on failure too, so the
  // context can be used again. A null anchor leaves the text at its own position.
  bool Encode(ExportContext& context, KKey text, MarkupStream& stream, const float* anchor = nullptr) {
    context.GetKeyPath().Push(segment_);
    context.GetKeyPath().Push(text);
    const bool done = EncodeTextTessellation(context, stream, anchor);
    context.GetKeyPath().Pop();
    context.GetKeyPath().Pop();
    return done;
  }

  // A fresh database holding one text, encoded into the stream.
  bool EncodeFresh(const char* font, const char* text, MarkupStream& stream, const char* alignment = nullptr) {
    vorlan::testing::ResetDatabase();
    const KKey key = MakeText(font, text, alignment);
    // The context is made after the reset, so nothing it remembers can belong to keys of the
    // database before.
    ExportContext context(nullptr);
    return Encode(context, key, stream);
  }

  KKey segment_ = -1;
};

TEST_F(TextEncoder, BlockFollowsTransformsAndSizeUnits) {
  struct Case {
    const char* font;
    std::uint32_t first;  // the first code word
  };
  // Transforms switched off ask for a block, and the size unit picks its kind: oru and wsu give a
  // face view, points a frame draw. With transforms on, or not mentioned, the stream starts with
  // the line's matrix.
  const Case cases[] = {
      {"transforms = off, size = 0.1 oru", MarkupCode::kFaceViewWord},
      {"transforms = off, size = 0.2 wsu", MarkupCode::kFaceViewWord},
      {"transforms = off, size = 12 points", MarkupCode::kFrameDrawWord},
      {"transforms = on, size = 0.1 oru", MarkupCode::kMatrixWord},
      {"size = 0.1 oru", MarkupCode::kMatrixWord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    MarkupStream stream;
    ASSERT_TRUE(EncodeFresh(c.font, "ab", stream));
    ASSERT_FALSE(stream.codes.empty());
    const std::uint32_t first = stream.codes[0];
    if (c.first == MarkupCode::kMatrixWord) {
      EXPECT_EQ(first, MarkupCode::kMatrixWord);
    } else {
      // The opening carries its count in the low field of the word, so that field is masked off
      // before the kinds are compared.
      EXPECT_EQ(first & ~MarkupCode::kCountMask, c.first);
      // The opening counts every word up to and including the closing pair.
      EXPECT_EQ(MarkupCode::CountField(first), stream.codes.size() - 2);
      // The closing pair repeats the block's word with a count of 0, so it equals the bare
      // constant without a mask.
      EXPECT_EQ(stream.codes[stream.codes.size() - 2], c.first);
      // The anchor is the text's position.
      EXPECT_EQ(std::vector<double>(stream.doubles.begin(), stream.doubles.begin() + 3),
                (std::vector<double>{1, 2, 3}));
    }
  }
}

TEST_F(TextEncoder, LineFeedsSplitIntoLinesEachWithItsMatrixAndText) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  // A line feed at the end starts one more line, which is empty but still gets its matrix and its
  // text entry.
  const Case cases[] = {{"one", {"one"}}, {"one\ntwo", {"one", "two"}}, {"one\n", {"one", ""}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MarkupStream stream;
    ASSERT_TRUE(EncodeFresh("size = 0.1 oru", c.text, stream));
    EXPECT_EQ(std::vector<std::string>(stream.strings.begin(), stream.strings.end()), c.lines);
    const std::vector<Entry> entries = Entries(stream);
    const std::vector<const Entry*> texts = OfType(entries, MarkupCode::kText);
    ASSERT_EQ(texts.size(), c.lines.size());
    EXPECT_EQ(Matrices(entries).size(), c.lines.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      ASSERT_EQ(texts[i]->data.size(), 1u);
      // The one data word of a text entry is the index of its string. It starts at 0 here because
      // the stream was empty before.
      EXPECT_EQ(texts[i]->data[0], i);
      EXPECT_STREQ(stream.texts[i], c.lines[i].c_str());
    }
  }
}

TEST_F(TextEncoder, EveryEncodingBecomesUtf8) {
  // The same two letters in every form: U+00E9 is the bytes C3 A9 in UTF-8 and a single unit E9 in
  // the wider encodings. All of them end with a zero.
  const char utf8[] = "H\xC3\xA9";
  const std::uint16_t utf16[] = {0x48, 0xE9, 0};
  const std::uint32_t utf32[] = {0x48, 0xE9, 0};
  const wchar_t wide[] = L"H\u00E9";
  // The units are passed as an untyped pointer, so the name alone says how wide they are.
  // "unicode" is paired with the 16-bit units, like "utf16".
  const std::pair<const char*, const void*> cases[] = {
      {"utf8", utf8}, {"utf16", utf16}, {"unicode", utf16}, {"utf32", utf32}, {"wcs", wide}};
  for (const auto& [encoding, units] : cases) {
    SCOPED_TRACE(encoding);
    vorlan::testing::ResetDatabase();
    KC_Open_Segment("/model");
    segment_ = KC_Open_Segment("part");
    const KKey text = KC_Insert_Text_With_Encoding(0, 0, 0, encoding, units);
    KC_Close_Segment();
    KC_Close_Segment();
    ExportContext context(nullptr);
    MarkupStream stream;
    ASSERT_TRUE(Encode(context, text, stream));
    ASSERT_EQ(stream.strings.size(), 1u);
    EXPECT_EQ(stream.strings[0], utf8);
  }
}

TEST_F(TextEncoder, AlignmentMovesTheLineAndABadAlignmentLeavesTheStreamAsItWas) {
  // One line of "abcd" at 0.1 oru: 4 * 0.6 * 0.1 wide, 0.1 high; the text's own position is the
  // translation T, so the offsets show against (1, 2).
  const float w = 0.24f, A = 0.1f;
  struct Case {
    const char* alignment;
    bool encoded;
    float dx, dy;
  };
  // The first sign places the line across and the second in height: "*^|" moves it by half its
  // width and its full height, ">*]" by its full width and half its height. A dot in front changes
  // nothing. Two signs alone, or an unknown one, are refused.
  const Case cases[] = {
      {"<v[", true, 0, 0},   {".<v[", true, 0, 0},       {"*^|", true, -w / 2, -A},
      {">*]", true, -w, -A / 2}, {"<v", false, 0, 0}, {"<x[", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    MarkupStream stream;
    // Filled beforehand, so that a refused text must show that it took back its own entries and no
    // others. The entry has no doubles and so does not disturb the reading of the matrices.
    stream.codes = {MarkupCode::kPolylineWord, 0};  // entries of an earlier text stay
    ASSERT_EQ(EncodeFresh("size = 0.1 oru", "abcd", stream, c.alignment), c.encoded);
    if (!c.encoded) {
      EXPECT_EQ(stream.codes, (std::vector<std::uint32_t>{MarkupCode::kPolylineWord, 0}));
      EXPECT_TRUE(stream.doubles.empty());
      EXPECT_TRUE(stream.texts.empty());
      EXPECT_TRUE(stream.strings.empty());
      continue;
    }
    const std::vector<Entry> entries = Entries(stream);
    const std::vector<const Entry*> matrices = Matrices(entries);
    ASSERT_EQ(matrices.size(), 1u);
    // Elements 12 and 13 are the translation in x and y. For "*^|" they come to 1 - 0.12 = 0.88
    // and 2 - 0.1 = 1.9.
    EXPECT_NEAR(matrices[0]->doubles[12], 1 + c.dx, 1e-5);
    EXPECT_NEAR(matrices[0]->doubles[13], 2 + c.dy, 1e-5);
  }
}

// A block whose words would not fit its count field is refused instead of running into the
// type bits of its opening.
TEST_F(TextEncoder, ABlockTooLargeForItsCountIsRefused) {
  // Counts on at least seven words for a line: two to open its matrix, three for the text and two
  // to close. Seven times the rounded-down quotient plus one is more than the mask: with a mask of
  // 20 it would be 3 * 7 = 21. Transforms are off below because the limit concerns blocks.
  const std::string lines(MarkupCode::kCountMask / 7 + 1, '\n');
  const KKey text = MakeText("transforms = off, size = 0.1 oru", lines.c_str());
  ExportContext context(nullptr);
  MarkupStream stream;
  EXPECT_FALSE(Encode(context, text, stream));
  EXPECT_TRUE(stream.codes.empty());
  EXPECT_TRUE(stream.strings.empty());
}

TEST_F(TextEncoder, FontEntryCarriesFamilyAndStyleBits) {
  struct Case {
    const char* font;
    std::uint32_t family;  // the library's index of the family
    std::uint8_t attributes;
  };
  // Parentheses around a name are dropped, and "yes" counts like "on". Bold with italic has a
  // value of its own, 0x04, and is not bold's 0x02 with a bit added. The three line styles are
  // added as bits, so the last case gives 0x3A.
  const Case cases[] = {
      {"name = (Arial), bold = on", 0, 0x02},
      {"name = Courier New, bold = yes, italic = on", 2, 0x04},
      {"name = Arial, bold = on, underline = on, strikethrough = on, overline = on", 0, 0x02 | 0x08 | 0x10 | 0x20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    MarkupStream stream;
    ASSERT_TRUE(EncodeFresh(c.font, "x", stream));
    const std::vector<Entry> entries = Entries(stream);
    const std::vector<const Entry*> fonts = OfType(entries, MarkupCode::kFont);
    ASSERT_EQ(fonts.size(), 1u);
    ASSERT_EQ(fonts[0]->data.size(), 2u);
    EXPECT_EQ(fonts[0]->data[0], c.family);
    // The font key is packed into both data words, so the attributes have to be unpacked from the
    // pair; the first word alone gives the family in these cases.
    EXPECT_EQ(MarkupCode::UnpackFontKey(fonts[0]->data[0], fonts[0]->data[1]).m_attributes, c.attributes);
  }
}

TEST_F(TextEncoder, WidthScaleAndPathShapeTheMatrix) {
  struct Case {
    const char* font;
    float path[3];
    float x[2];  // X row of the line's matrix (elements 0 and 1)
  };
  // The text path gives the direction of the X row and the width scale its length, so a scale of 2
  // along x gives (2, 0) and a path along y gives (0, 1).
  const Case cases[] = {
      // No width scale, or one that reads as no number, keeps the width.
      {"size = 1 oru", {1, 0, 0}, {1, 0}},
      {"size = 1 oru, width scale = wide", {1, 0, 0}, {1, 0}},
      {"size = 1 oru, width scale = 2", {1, 0, 0}, {2, 0}},
      {"size = 1 oru", {0, 1, 0}, {0, 1}},
      {"size = 1 oru", {-1, 0, 0}, {-1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    vorlan::testing::ResetDatabase();
    const KKey text = MakeText(c.font, "ab");
    // The path belongs to the segment and is set after the text was inserted, but before encoding,
    // when it is read. This step in between is why EncodeFresh is not used here.
    KC_Open_Segment_By_Key(segment_);
    KC_Set_Text_Path(c.path[0], c.path[1], c.path[2]);
    KC_Close_Segment();
    ExportContext context(nullptr);
    MarkupStream stream;
    ASSERT_TRUE(Encode(context, text, stream));
    const std::vector<Entry> entries = Entries(stream);
    const std::vector<const Entry*> matrices = Matrices(entries);
    ASSERT_EQ(matrices.size(), 1u);
    EXPECT_NEAR(matrices[0]->doubles[0], c.x[0], 1e-5);
    EXPECT_NEAR(matrices[0]->doubles[1], c.x[1], 1e-5);
  }
}

// The width scale and the kit's "points to sru" are numbers with "." whatever the user's
// locale: a text encoded under a decimal-comma locale gives the same stream to the bit.
TEST_F(TextEncoder, NumbersOfTheKitAreReadWhateverTheUserLocale) {
  const char* font = "transforms = off, size = 12 points, width scale = 2.5";
  MarkupStream plain;
  ASSERT_TRUE(EncodeFresh(font, "ab", plain));
  const locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  if (comma == nullptr) GTEST_SKIP() << "no locale with a decimal comma";
  const locale_t previous = uselocale(comma);
  MarkupStream local;
  const bool encoded = EncodeFresh(font, "ab", local);
  uselocale(previous);
  freelocale(comma);
  ASSERT_TRUE(encoded);
  EXPECT_EQ(local.codes, plain.codes);
  EXPECT_EQ(local.doubles, plain.doubles);
}

TEST_F(TextEncoder, TextsAreMeasuredWithoutAView) {
  const KKey text = MakeText("size = 0.1 oru", "abcd");
  ExportContext context(nullptr);
  MarkupStream stream;
  ASSERT_TRUE(Encode(context, text, stream));
  const std::vector<Entry> entries = Entries(stream);
  const std::vector<const Entry*> texts = OfType(entries, MarkupCode::kText);
  ASSERT_EQ(texts.size(), 1u);
  // The two doubles of a text entry are its width and then its height: four letters of 0.6 at size
  // 0.1 make 0.24 by 0.1.
  ASSERT_EQ(texts[0]->doubles.size(), 2u);
  EXPECT_NEAR(texts[0]->doubles[0], 0.24, 1e-6);
  EXPECT_NEAR(texts[0]->doubles[1], 0.1, 1e-6);
}

TEST_F(TextEncoder, FontFamilyByPrefixWhateverTheCaseAndCached) {
  // The pairs are a font's name and its family. The names go on after "Quill", so the lookups
  // below can succeed just by prefix.
  vorlan::testing::SetFonts({{"Quill-Regular", "Quill Sans"}, {"Quill-Bold", "Quill Sans"}, {"Plain", ""}});
  ExportContext context(nullptr);
  // The request is a list separated by commas and tried in order: the first name matches no font,
  // the second does.
  EXPECT_EQ(FindFontFamily(context, "Nothing Such, Quill"), "Quill Sans");
  EXPECT_EQ(FindFontFamily(context, "QUILL"), "Quill Sans");
  // A family that the kit leaves empty is the font's own name.
  EXPECT_EQ(FindFontFamily(context, "plain"), "Plain");
  // If no name in the list matches, the request comes back whole and unchanged.
  EXPECT_EQ(FindFontFamily(context, "Nothing Such,Other"), "Nothing Such,Other");
  // Resolved once: the kit is not asked again.
  vorlan::testing::SetFonts({{"Quill-Regular", "Changed"}});
  // This spelling was not asked for before. The answer comes from the earlier "QUILL", because the
  // cache takes no notice of case, as the hashes below confirm. A new context would find
  // "Changed".
  EXPECT_EQ(FindFontFamily(context, "Quill"), "Quill Sans");
  EXPECT_EQ(FontFamilyHash("Quill"), FontFamilyHash("qUILL"));
  EXPECT_NE(FontFamilyHash("Quill"), FontFamilyHash("Quil"));
}

// The stream of a tessellation read back through the library; its texts in `stream.strings`.
MarkupStream ReadTessellation(QMXTessMarkup* made) {
  MarkupStream stream;
  QMXTessMarkupData markup{};
  markup.m_size = sizeof markup;
  if (QMXTessMarkupGet(made, &markup) == QMX_SUCCESS) {
    // Copied before the call with a null handle ends the use of the library's data, and likewise
    // for the doubles below, which come through the base data of the same tessellation.
    stream.codes.assign(markup.m_codes, markup.m_codes + markup.m_codeCount);
    for (std::uint32_t i = 0; i < markup.m_textCount; ++i) stream.AddText(markup.m_texts[i]);
    QMXTessMarkupGet(nullptr, &markup);
  }
  QMXTessBaseData base{};
  base.m_size = sizeof base;
  if (QMXTessBaseGet(made, &base) == QMX_SUCCESS) {
    stream.doubles.assign(base.m_coordinates, base.m_coordinates + base.m_coordinateCount);
    QMXTessBaseGet(nullptr, &base);
  }
  return stream;
}

// The key path holds just the annotation, the starting point for its sub-segments. The context is
// gone on return, while the callers go on to read the tessellation.
QMXTessMarkup* AnnotationTessellation(KKey annotation) {
  ExportContext context(nullptr);
  context.GetKeyPath().Push(annotation);
  QMXTessMarkup* made = context.CreateAnnotationTessellation();
  context.GetKeyPath().Pop();
  return made;
}

TEST_F(TextEncoder, AnnotationWithoutConditionsOrLines) {
  KC_Open_Segment("/model");
  const KKey bare = KC_Open_Segment("bare");
  KC_Close_Segment();
  const KKey unlined = KC_Open_Segment("unlined");
  // The path opens three nested levels in one call, and a single close leads back to "unlined".
  KC_Open_Segment("conditions/matrix/text");
  KC_Set_Text_Font("transforms = off, size = 0.1 oru");
  KC_Insert_Text(5, 5, 5, "note");
  KC_Close_Segment();
  KC_Close_Segment();
  KC_Close_Segment();

  // No texts: nothing decides against a tessellation, which is then empty; the missing
  // sub-segments are made.
  QMXTessMarkup* empty = AnnotationTessellation(bare);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(ReadTessellation(empty).codes.empty());
  KC_Open_Segment_By_Key(bare);
  // Encoding added one direct child to the segment that had none; the arrow segment lies deeper,
  // so it is looked for in the dump of the whole tree.
  EXPECT_EQ(KC_Show_Existence("segments"), 1);
  KC_Close_Segment();
  EXPECT_NE(vorlan::testing::DumpTree(bare).find("segment \"xarrow\""), std::string::npos);

  // Without lines the texts are anchored at the origin, not at their own position.
  QMXTessMarkup* made = AnnotationTessellation(unlined);
  ASSERT_NE(made, nullptr);
  const MarkupStream stream = ReadTessellation(made);
  const std::vector<Entry> entries = Entries(stream);
  const std::vector<const Entry*> blocks = OfType(entries, MarkupCode::kFaceView);
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(blocks[0]->doubles, (std::vector<double>{0, 0, 0}));
}

TEST_F(TextEncoder, AnnotationArrowsAndTexts) {
  KC_Open_Segment("/model");
  const KKey annotation = KC_Open_Segment("note");
  KC_Open_Segment("conditions");
  // Moves everything below the conditions by 10 in x, which makes it visible whether the matrix
  // was applied to the anchor.
  const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
  KC_Set_Modelling_Matrix(shift);
  KC_Open_Segment("xarrow");
  KC_Set_Color_By_Value("lines", "rgb", 1, 0, 0);
  KC_Insert_Line(0, 0, 0, 1, 1, 0);
  // Goes on from the end of the line before it and ends at (2, 3, 0), the last arrow point and
  // therefore the anchor of the text.
  const float points[6] = {1, 1, 0, 2, 3, 0};
  KC_Insert_Polyline(2, points);
  KC_Close_Segment();
  KC_Open_Segment("matrix/text");
  KC_Set_Text_Font("transforms = off, size = 0.1 oru");
  KC_Insert_Text(0, 0, 0, "note");
  KC_Close_Segment();
  KC_Close_Segment();
  KC_Close_Segment();
  KC_Close_Segment();

  QMXTessMarkup* made = AnnotationTessellation(annotation);
  ASSERT_NE(made, nullptr);
  const MarkupStream stream = ReadTessellation(made);
  EXPECT_EQ(std::vector<std::string>(stream.strings.begin(), stream.strings.end()), (std::vector<std::string>{"note"}));

  const std::vector<Entry> entries = Entries(stream);
  // The conditions' matrix encloses two coloured polylines; the text's block is anchored at the
  // last arrow point through that matrix.
  ASSERT_GE(entries.size(), 6u);
  EXPECT_EQ(entries[0].word, MarkupCode::kMatrixWord);
  EXPECT_EQ(entries[0].doubles[12], 10);
  EXPECT_EQ(entries[1].word, MarkupCode::kColorWord);
  EXPECT_EQ(entries[2].word, MarkupCode::kPolylineWord);
  // A single line is written as a polyline of two points, hence six doubles. The colour is written
  // again for the second polyline although it is the same.
  EXPECT_EQ(entries[2].doubles.size(), 6u);
  EXPECT_EQ(entries[3].word, MarkupCode::kColorWord);
  EXPECT_EQ(entries[4].word, MarkupCode::kPolylineWord);
  EXPECT_EQ(entries[5].word, MarkupCode::kMatrixWord);
  // A matrix entry without doubles closes the one opened at entry 0. The text's block comes after
  // it, outside the matrix.
  EXPECT_TRUE(entries[5].doubles.empty());
  const std::vector<const Entry*> blocks = OfType(entries, MarkupCode::kFaceView);
  ASSERT_FALSE(blocks.empty());
  // As the matrix is already closed, the anchor must have gone through it beforehand: (2, 3, 0)
  // moved by 10 gives (12, 3, 0).
  EXPECT_EQ(blocks[0]->doubles, (std::vector<double>{12, 3, 0}));
}

// A free text and an annotation segment come back from an exported file as markups: a note with
// the text's lines and a generic markup with the arrow and the annotation's text.
TEST_F(TextEncoder, FreeTextAndAnnotationSurviveExportAndImport) {
  const KKey model = KC_Open_Segment("/model");
  KC_Open_Segment("part");
  // Set on "part", the font also reaches the text of the callout below it, which sets none itself.
  KC_Set_Text_Font("name = Arial, size = 0.1 oru, transforms = off");
  KC_Insert_Text(1, 2, 3, "free\nwords");
  KC_Open_Segment("callout");
  // This option marks the segment as an annotation. Its markup is expected as generic, and the
  // free text's as a note.
  KC_Set_User_Options("hobject = Annotation");
  KC_Open_Segment("conditions/xarrow");
  KC_Insert_Line(0, 0, 0, 4, 4, 0);
  KC_Close_Segment();
  KC_Open_Segment("conditions/matrix/text");
  KC_Insert_Text(0, 0, 0, "see here");
  KC_Close_Segment();
  KC_Close_Segment();
  KC_Close_Segment();
  KC_Close_Segment();

  const std::string path = TempFile("texts.prc");
  ASSERT_EQ(Export(path, model, nullptr), KFileIOResult::Success);
  // The file is read into a segment of its own and just that tree is searched, so the texts found
  // come from the file and not from the model still in the database.
  const KKey second = KC_Open_Segment("/second");
  KC_Close_Segment();
  KInputHandler& in = handler_;
  ASSERT_EQ(in.FileInputByKey(path.c_str(), second, nullptr), KFileIOResult::Success);
  const std::string tree = vorlan::testing::DumpTree(second);
  EXPECT_NE(tree.find("user option \"pmi_type\" = \"note\""), std::string::npos) << tree;
  EXPECT_NE(tree.find("user option \"pmi_type\" = \"generic\""), std::string::npos) << tree;
  // The free text is looked for as two separate texts, since its line feed was split into lines on
  // export.
  for (const char* text : {"text \"free\"", "text \"words\"", "text \"see here\""})
    EXPECT_NE(tree.find(text), std::string::npos) << text << "\n" << tree;
}

// A screen-space note (a text in points, drawn without transforms) goes out in a frame-draw
// block; imported, it is drawn parallel to the screen, and so goes out in a frame-draw block again.
TEST_F(TextEncoder, AScreenSpaceNoteKeepsItsFrameDrawBlockThroughRoundTrips) {
  const KKey model = KC_Open_Segment("/model");
  KC_Open_Segment("part");
  KC_Set_Text_Font("name = Arial, size = 12 points, transforms = off");
  KC_Insert_Text(1, 2, 3, "screen");
  KC_Close_Segment();
  KC_Close_Segment();
  KKey from = model;
  for (const char* round : {"first", "second"}) {
    SCOPED_TRACE(round);
    const std::string path = TempFile(std::string(round) + ".prc");
    ASSERT_EQ(Export(path, from, nullptr), KFileIOResult::Success);
    const KKey into = KC_Open_Segment((std::string("/") + round).c_str());
    KC_Close_Segment();
    KInputHandler& in = handler_;
    ASSERT_EQ(in.FileInputByKey(path.c_str(), into, nullptr), KFileIOResult::Success);
    const std::string tree = vorlan::testing::DumpTree(into);
    EXPECT_NE(tree.find("pmi parallel to screen on"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("pmi parallel to screen off"), std::string::npos) << tree;
    from = into;
  }
}

}  // namespace
}  // namespace kqtest
