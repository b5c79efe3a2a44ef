// Markup tessellation code streams: entry layouts, block patching, colour and font entries,
// and a stream handed to the library and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "MarkupCodeStream.h"
#include "ProgressRelay.h"

namespace kqtest {
namespace {

using Codes = std::vector<std::uint32_t>;
using Doubles = std::vector<double>;

// Fixture for the tests that look up colours and fonts in the library, build tessellations or read
// messages. The plain TEST cases work on codes and doubles alone and do without it.
class MarkupStreamTest : public ExportFixture {
 protected:
  void SetUp() override {
    ExportFixture::SetUp();
    // Messages from the code under test go to the active handler, and the events recorded there
    // are what Messages reads.
    SetActiveOutputHandler(&static_cast<KOutputHandler&>(handler_));
  }
  void TearDown() override {
    // The active handler is a member of the fixture, so it is withdrawn before the base is torn
    // down.
    ClearActiveHandlers();
    ExportFixture::TearDown();
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const KIOEvent& e : OutputEvents())
      if (e.kind == KIOEvent::Kind::Text) out.push_back(e.text);
    return out;
  }
  static std::uint32_t ColourIndex(float r, float g, float b) {
    Codes codes;
    AppendColorCode(KPoint(r, g, b), codes);
    EXPECT_EQ(codes.size(), 3u);
    return codes.size() == 3 ? codes[2] : UINT32_MAX;
  }
};

// The points may be empty, and a colour of -1, -1, -1 means none is set; AppendPolylines leaves
// out the entry concerned in both cases.
PMI::Polyline Line(KPoint colour, std::vector<KPoint> points) {
  PMI::Polyline line;
  line.SetRGBColor(colour);
  line.SetPoints(std::move(points));
  return line;
}

TEST(MarkupCodeWords, EachKindHasItsWordAndFields) {
  struct Case {
    const char* name;
    std::uint32_t word;
    std::uint32_t expected;
    std::uint32_t type;  // 0 for the two kinds without the extra-data flag
    std::uint32_t count;
  };
  // Bits 0 to 19 hold the count of further codes, bits 21 to 25 the type, bit 26 the extra-data
  // flag and bit 27 the matrix flag. Colour, for one, is 0x4000000 + 11 * 0x200000 + 1 =
  // 0x5600001: type 11 with one code after the pair of word and double count.
  const Case cases[] = {
      {"polyline", MarkupCode::kPolylineWord, 0x0, 0, 0},
      {"triangles", MarkupCode::kTrianglesWord, 0x4400000, 2, 0},
      {"face-view", MarkupCode::kFaceViewWord, 0x4C00000, 6, 0},
      {"frame-draw", MarkupCode::kFrameDrawWord, 0x4E00000, 7, 0},
      {"picture pattern", MarkupCode::kPicturePatternWord, 0x5200000, 9, 0},
      {"colour", MarkupCode::kColorWord, 0x5600001, 11, 1},
      {"line pattern", MarkupCode::kLinePatternWord, 0x5800001, 12, 1},
      {"line pattern reset", MarkupCode::kLinePatternResetWord, 0x5800000, 12, 0},
      {"font", MarkupCode::kFontWord, 0x5A00002, 13, 2},
      {"text", MarkupCode::kTextWord, 0x5C00001, 14, 1},
      {"polygon", MarkupCode::kPolygonWord, 0x6000000, 16, 0},
      {"matrix", MarkupCode::kMatrixWord, 0x8000000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.word, c.expected);
    EXPECT_EQ(MarkupCode::CountField(c.word), c.count);
    EXPECT_EQ(MarkupCode::IsExtraData(c.word), c.type != 0);
    if (c.type != 0) EXPECT_EQ(MarkupCode::TypeField(c.word), c.type);
    EXPECT_EQ(MarkupCode::IsMatrix(c.word), c.word == 0x8000000);
    EXPECT_EQ(c.word & 0xF0100000u, 0u) << "unused bits are 0";
  }
  // The matrix flag means nothing beside the extra-data flag.
  EXPECT_FALSE(MarkupCode::IsMatrix(MarkupCode::kFaceViewWord | MarkupCode::kMatrixFlag));
  EXPECT_EQ(MarkupCode::kAnchorDoubles, 3u);
  EXPECT_EQ(MarkupCode::kMatrixDoubles, 16u);
  EXPECT_EQ(MarkupCode::kTextDoubles, 2u);
}

TEST(MarkupCodeWords, FontKeyPacksIntoOneWordAndBack) {
  QMXFontKeyData key{};
  key.m_size = sizeof key;
  key.m_familyIndex = 7;
  key.m_styleIndex = 0xAB;
  key.m_sizeIndex = 0xFFF;
  key.m_attributes = 0x3E;
  const std::uint32_t packed = MarkupCode::PackFontKey(key);
  // From the top: 8 bits of style index (AB), 12 of size index (FFF) and 12 that hold the
  // attributes (03E). The family index is not in the word, which is why unpacking takes it as an
  // argument.
  EXPECT_EQ(packed, 0xABFFF03Eu);
  const QMXFontKeyData back = MarkupCode::UnpackFontKey(7, packed);
  // Compares whole records, so unpacking has to fill in m_size as well.
  EXPECT_EQ(std::memcmp(&back, &key, sizeof key), 0);
}

TEST(MarkupBlocks, EmptyBlocksCountTheirClosingAndAnchor) {
  for (const bool faceView : {true, false}) {
    Codes codes;
    Doubles doubles;
    (faceView ? BeginFaceViewBlock : BeginFrameDrawBlock)(1.0, 2.0, 3.0, codes, doubles);
    ASSERT_TRUE((faceView ? EndFaceViewBlock : EndFrameDrawBlock)(0, 0, codes, doubles));
    const std::uint32_t word = faceView ? 0x4C00000u : 0x4E00000u;
    // The opening's count covers the 2 codes of the closing pair, and its 3 doubles are the
    // anchor. The closing pair repeats the word with both counts at 0.
    EXPECT_EQ(codes, (Codes{word + 2, 3, word, 0}));
    EXPECT_EQ(doubles, (Doubles{1.0, 2.0, 3.0}));
  }
}

// A colour (3 words), a matrix block (4 words, 16 doubles) and a text (3 words, 2 doubles) inside
// a block after other entries: each end call patches its own opening only.
TEST_F(MarkupStreamTest, BlockCountsCoverTheirWholeContent) {
  Codes codes;
  Doubles doubles;
  AppendPolylines({Line({-1, -1, -1}, {{0, 0, 0}, {1, 1, 1}})}, codes, doubles);
  BeginFrameDrawBlock(0, 0, 0, codes, doubles);
  // The uncoloured polyline before it took 2 codes and 6 doubles, two points of three coordinates,
  // so this block opens at code 2 and double 6.
  ASSERT_TRUE(EndFrameDrawBlock(2, 6, codes, doubles));

  // Both positions are noted before the block begins: the end call patches the word at the first
  // and counts doubles from the second, anchor included.
  const std::size_t opening = codes.size();
  const std::size_t firstDouble = doubles.size();
  BeginFaceViewBlock(4, 5, 6, codes, doubles);
  ASSERT_EQ(opening, codes.size() - 2);
  AppendColorCode(KPoint(0.5f, 0.25f, 1.0f), codes);
  codes.insert(codes.end(), {MarkupCode::kMatrixWord, MarkupCode::kMatrixDoubles});
  doubles.insert(doubles.end(), 16, 1.0);
  codes.insert(codes.end(), {MarkupCode::kTextWord, MarkupCode::kTextDoubles, 0});
  doubles.insert(doubles.end(), {10.0, 2.0});
  codes.insert(codes.end(), {MarkupCode::kMatrixWord, 0});
  ASSERT_TRUE(EndFaceViewBlock(opening, firstDouble, codes, doubles));

  // The content is 3 codes for the colour, 2 + 2 for the matrix pairs and 3 for the text; the
  // doubles are 3 + 16 + 2.
  EXPECT_EQ(codes[opening], 0x4C00000u + 12);  // 10 content words and the closing pair
  EXPECT_EQ(codes[opening + 1], 21u);          // anchor, matrix, text
  EXPECT_EQ(codes[2], 0x4E00002u) << "the first block keeps its own patch";
  EXPECT_EQ(codes[3], 3u);
  EXPECT_EQ(codes.size(), opening + 2 + 12);
  EXPECT_EQ((Codes{codes.end() - 2, codes.end()}), (Codes{0x4C00000u, 0}));
}

TEST(MarkupBlocks, BlockTooLargeForTheCountFieldKeepsItsOpening) {
  Codes codes;
  Doubles doubles;
  BeginFaceViewBlock(0, 0, 0, codes, doubles);
  // kCountMask content codes and the 2 of the closing pair come to 2 more than the field can hold.
  codes.resize(codes.size() + MarkupCode::kCountMask, 0);  // content and closing exceed the field
  // A refusal still appends the closing pair; it is the opening that remains as the begin call
  // wrote it.
  EXPECT_FALSE(EndFaceViewBlock(0, 0, codes, doubles));
  EXPECT_EQ(codes[0], 0x4C00000u) << "the type bits stay intact";
  EXPECT_EQ(codes[1], 3u);
  EXPECT_EQ((Codes{codes.end() - 2, codes.end()}), (Codes{0x4C00000u, 0}));

  Codes fits;
  Doubles none;
  BeginFrameDrawBlock(0, 0, 0, fits, none);
  // The largest block that fits: kCountMask - 2 content codes and the closing 2 fill the field
  // exactly.
  fits.resize(fits.size() + MarkupCode::kCountMask - 2, 0);
  EXPECT_TRUE(EndFrameDrawBlock(0, 0, fits, none));
  EXPECT_EQ(fits[0], 0x4E00000u + MarkupCode::kCountMask);
}

TEST(MarkupBlocks, OpeningIndexNearTheSizeLimitIsRefused) {
  // Adding 2 to SIZE_MAX - 1 wraps round to 0, so a bounds check on such a sum could pass and let
  // the end call patch the wrong word.
  for (const std::size_t opening : {SIZE_MAX, SIZE_MAX - 1, SIZE_MAX - 2}) {
    Codes codes;
    Doubles doubles;
    BeginFrameDrawBlock(0, 0, 0, codes, doubles);
    EXPECT_FALSE(EndFrameDrawBlock(opening, 0, codes, doubles)) << opening;
    EXPECT_EQ(codes[0], 0x4E00000u) << "nothing patched";
  }
}

TEST_F(MarkupStreamTest, ColourEntryNamesTheLibrarysColour) {
  Codes codes;
  // -1 in all three channels means no colour, and the last value shows that a tiny deviation is
  // still taken as that.
  AppendColorCode(KPoint(-1.0f, -1.0f, -1.000001f), codes);
  EXPECT_TRUE(codes.empty()) << "no colour set";

  AppendColorCode(KPoint(0.25f, 0.5f, 0.75f), codes);
  ASSERT_EQ(codes.size(), 3u);
  EXPECT_EQ(codes[0], 0x5600001u);
  EXPECT_EQ(codes[1], 0u);
  QMXGraphRgbColorData colour{};
  colour.m_size = sizeof colour;
  ASSERT_EQ(QMXGlobalGetGraphRgbColorData(codes[2], &colour), QMX_SUCCESS);
  // Quarters have an exact binary form, so float input and double output compare equal.
  EXPECT_EQ(colour.m_red, 0.25);
  EXPECT_EQ(colour.m_green, 0.5);
  EXPECT_EQ(colour.m_blue, 0.75);
  QMXGlobalGetGraphRgbColorData(0xFFFFFFFF, &colour);

  ASSERT_EQ(QMXStandInFailFunction("QMXGlobalInsertGraphRgbColor", QMX_ERROR), QMX_SUCCESS);
  Codes refused;
  AppendColorCode(KPoint(1, 0, 0), refused);
  EXPECT_TRUE(refused.empty()) << "a colour the library does not index";
  // Puts the function back to work; the forced failure is meant for the one call above.
  ASSERT_EQ(QMXStandInFailFunction("QMXGlobalInsertGraphRgbColor", QMX_SUCCESS), QMX_SUCCESS);
}

TEST_F(MarkupStreamTest, PolylinesAndPolygonsWithTheirColours) {
  Codes codes;
  Doubles doubles;
  AppendPolylines({Line({-1, -1, -1}, {{1, 2, 3}, {4, 5, 6}}),  // no colour: the entry alone
                   Line({0, 1, 0}, {}),                         // no points: the colour alone
                   Line({0, 0, 1}, {{7, 8, 9}})},
                  codes, doubles);
  // The library hands out the indices, so they are taken from the stream itself: codes 0 and 1 are
  // the first polyline, 2 to 4 the green entry and 5 to 7 the blue one.
  const std::uint32_t green = codes[4];
  const std::uint32_t blue = codes[7];
  // The polyline word is 0 and the code after it counts doubles: 6 for two points, 3 for one.
  EXPECT_EQ(codes, (Codes{0, 6, 0x5600001, 0, green, 0x5600001, 0, blue, 0, 3}));
  EXPECT_EQ(doubles, (Doubles{1, 2, 3, 4, 5, 6, 7, 8, 9}));

  PMI::Polygon polygon;
  polygon.SetRGBColor(KPoint(-1, -1, -1));
  polygon.SetPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  Codes polygonCodes;
  Doubles polygonDoubles;
  AppendPolygons({polygon, polygon}, polygonCodes, polygonDoubles);
  // Each polygon has 3 points and so counts 9 doubles, 18 for both; double 3, checked below, is
  // the x of the second point.
  EXPECT_EQ(polygonCodes, (Codes{0x6000000, 9, 0x6000000, 9}));
  EXPECT_EQ(polygonDoubles.size(), 18u);
  EXPECT_EQ(polygonDoubles[3], 1.0);
}

TEST_F(MarkupStreamTest, FontEntriesCarryTheKey) {
  Codes codes;
  // An empty name, even with a style flag set, and a null one both give an all-zero key and add no
  // entry.
  const QMXFontKeyData none = AppendFontCode("", true, false, false, false, false, codes);
  const QMXFontKeyData zero{};
  EXPECT_EQ(std::memcmp(&none, &zero, sizeof zero), 0);
  const QMXFontKeyData null = AppendFontCode(nullptr, false, false, false, false, false, codes);
  EXPECT_EQ(std::memcmp(&null, &zero, sizeof zero), 0);
  EXPECT_TRUE(codes.empty());

  const QMXFontKeyData key = AppendFontCode("Courier New", true, true, false, false, true, codes);
  EXPECT_TRUE(Messages().empty()) << "a font the library knows";
  ASSERT_EQ(codes.size(), 4u);
  EXPECT_EQ(codes[0], 0x5A00002u);
  EXPECT_EQ(codes[1], 0u);
  EXPECT_EQ(codes[2], static_cast<std::uint32_t>(key.m_familyIndex));
  EXPECT_EQ(codes[3], MarkupCode::PackFontKey(key));
  // The flags in argument order stand for rising bits from 0x02. The first, second and fifth are
  // set here: 0x02 + 0x04 + 0x20 = 0x26.
  EXPECT_EQ(key.m_attributes, 0x02 + 0x04 + 0x20);

  // What a reader rebuilds from the entry resolves to the font asked for.
  const QMXFontKeyData read = MarkupCode::UnpackFontKey(codes[2], codes[3]);
  QMXFontData font{};
  font.m_size = sizeof font;
  ASSERT_EQ(QMXGlobalFontKeyGet(&read, &font), QMX_SUCCESS);
  EXPECT_STREQ(font.m_familyName, "Courier New");
  EXPECT_EQ(font.m_fontSize, 10u);
  EXPECT_EQ(font.m_characterSet, -1);
  EXPECT_EQ(font.m_attributes, 0x26);
  QMXGlobalFontKeyGet(nullptr, &font);
}

TEST_F(MarkupStreamTest, UnknownFontFallsBackToArial) {
  const QMXFontKeyData key = CreateFontKey("No Such Face", false, false, true, true, false);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Unable to find font \"No Such Face\", falling back to Arial."}));
  QMXFontData font{};
  font.m_size = sizeof font;
  ASSERT_EQ(QMXGlobalFontKeyGet(&key, &font), QMX_SUCCESS);
  EXPECT_STREQ(font.m_familyName, "Arial");
  // The third and fourth flags, 0x08 + 0x10, carry over to the replacement font.
  EXPECT_EQ(font.m_attributes, 0x18);
  QMXGlobalFontKeyGet(nullptr, &font);
  // Case matters: the library's name is compared byte for byte.
  CreateFontKey("arial", false, false, false, false, false);
  EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(MarkupStreamTest, StreamReadsBackFromTheLibraryUnchanged) {
  MarkupStream stream;
  AppendFontCode("Arial", false, false, false, false, false, stream.codes);
  AppendPolylines({Line({1, 0, 0}, {{1, 2, 3}, {4, 5, 6}})}, stream.codes, stream.doubles);
  const std::size_t opening = stream.codes.size();
  const std::size_t firstDouble = stream.doubles.size();
  BeginFaceViewBlock(7, 8, 9, stream.codes, stream.doubles);
  // AddText returns the text's index, which the entry carries as its third code; the characters
  // themselves stay out of the codes.
  const std::uint32_t text = stream.AddText("first \xC3\xA9");
  stream.codes.insert(stream.codes.end(), {MarkupCode::kTextWord, MarkupCode::kTextDoubles, text});
  stream.doubles.insert(stream.doubles.end(), {3.5, 1.25});
  ASSERT_TRUE(EndFaceViewBlock(opening, firstDouble, stream.codes, stream.doubles));
  // Texts added past the reserved room keep their addresses.
  for (int i = 0; i < 5000; ++i) stream.AddText(std::to_string(i).c_str());
  EXPECT_STREQ(stream.texts[1], "0");
  EXPECT_STREQ(stream.texts[text], "first \xC3\xA9");

  QMXTessMarkup* tessellation = CreateMarkupTessellation(stream);
  ASSERT_NE(tessellation, nullptr);
  stream.codes.assign(stream.codes.size(), 0xDEAD);  // the library keeps its own copy

  QMXTessMarkupData data{};
  data.m_size = sizeof data;
  ASSERT_EQ(QMXTessMarkupGet(tessellation, &data), QMX_SUCCESS);
  // Font 4, colour 3, polyline 2, block opening 2, text 3 and closing 2 make 16 codes. The
  // polyline thus sits at 7 with its double count at 8, and the opening at 9 counts the 3 text
  // codes and the closing 2.
  ASSERT_EQ(data.m_codeCount, 4u + 3 + 2 + 2 + 3 + 2);
  EXPECT_EQ(data.m_codes[0], 0x5A00002u);
  EXPECT_EQ(data.m_codes[8], 6u);
  EXPECT_EQ(data.m_codes[9], 0x4C00000u + 5);
  ASSERT_EQ(data.m_textCount, stream.texts.size());
  for (std::size_t i = 0; i < stream.texts.size(); ++i) EXPECT_STREQ(data.m_texts[i], stream.texts[i]);
  // Different addresses show that the texts were copied too and do not point into the stream.
  EXPECT_NE(data.m_texts[0], stream.texts[0]);
  QMXTessMarkupGet(nullptr, &data);

  QMXTessBaseData base{};
  base.m_size = sizeof base;
  ASSERT_EQ(QMXTessBaseGet(tessellation, &base), QMX_SUCCESS);
  // The doubles are read through the base tessellation's record and not the markup record, hence
  // the second getter.
  EXPECT_EQ(Doubles(base.m_coordinates, base.m_coordinates + base.m_coordinateCount), stream.doubles);
  QMXTessBaseGet(nullptr, &base);
  QMXTypeCode type = QMX_TYPE_UNKNOWN;
  ASSERT_EQ(QMXEntityGetType(tessellation, &type), QMX_SUCCESS);
  EXPECT_EQ(type, QMX_TYPE_TESS_MARKUP);
}

TEST_F(MarkupStreamTest, EmptyStreamAndRefusedStream) {
  QMXTessMarkup* empty = CreateMarkupTessellation({}, {}, {});
  ASSERT_NE(empty, nullptr);
  QMXTessMarkupData data{};
  data.m_size = sizeof data;
  ASSERT_EQ(QMXTessMarkupGet(empty, &data), QMX_SUCCESS);
  EXPECT_EQ(data.m_codeCount, 0u);
  EXPECT_EQ(data.m_codes, nullptr);
  EXPECT_EQ(data.m_textCount, 0u);
  EXPECT_EQ(data.m_texts, nullptr);
  QMXTessMarkupGet(nullptr, &data);

  // Taken before the forced failure, so the comparison below shows that creation stops before the
  // doubles are set.
  const std::uint32_t sets = QMXStandInCallCount("QMXTessBaseSet");
  ASSERT_EQ(QMXStandInFailFunction("QMXTessMarkupCreate", QMX_ERROR), QMX_SUCCESS);
  EXPECT_EQ(CreateMarkupTessellation({0, 3}, {1, 2, 3}, {}), nullptr);
  EXPECT_EQ(QMXStandInCallCount("QMXTessBaseSet"), sets) << "nothing more after a refusal";
  ASSERT_EQ(QMXStandInFailFunction("QMXTessMarkupCreate", QMX_SUCCESS), QMX_SUCCESS);
}

// A model file whose one item carries the stream keeps codes, texts and doubles through the
// library's own file.
TEST_F(MarkupStreamTest, StreamSurvivesTheModelFileContainer) {
  MarkupStream stream;
  AppendPolylines({Line({0, 1, 0}, {{1, 2, 3}})}, stream.codes, stream.doubles);
  stream.codes.insert(stream.codes.end(), {MarkupCode::kTextWord, MarkupCode::kTextDoubles, stream.AddText("one")});
  // An empty text still takes an index and two doubles of its own.
  stream.codes.insert(stream.codes.end(), {MarkupCode::kTextWord, MarkupCode::kTextDoubles, stream.AddText("")});
  stream.doubles.insert(stream.doubles.end(), {1, 2, 3, 4});

  QMXRiPolyBrepModelData body{};
  body.m_size = sizeof body;
  QMXRiPolyBrepModel* made = nullptr;
  ASSERT_EQ(QMXRiPolyBrepModelCreate(&body, &made), QMX_SUCCESS);
  // The brep model merely serves as a carrier: the tessellation hangs on the general item record,
  // so the handle is recast to that type.
  auto* item = reinterpret_cast<QMXRiRepresentationItem*>(made);
  QMXRiRepresentationItemData itemData{};
  itemData.m_size = sizeof itemData;
  itemData.m_tessellation = CreateMarkupTessellation(stream);
  ASSERT_NE(itemData.m_tessellation, nullptr);
  ASSERT_EQ(QMXRiRepresentationItemSet(item, &itemData), QMX_SUCCESS);
  QMXAsmPartDefinitionData partData{};
  partData.m_size = sizeof partData;
  // The box and its two corner records carry sizes of their own, which are set like that of the
  // outer record.
  partData.m_box.m_size = sizeof partData.m_box;
  partData.m_box.m_min.m_size = partData.m_box.m_max.m_size = sizeof partData.m_box.m_min;
  partData.m_itemCount = 1;
  partData.m_items = &item;
  QMXAsmPartDefinition* part = nullptr;
  ASSERT_EQ(QMXAsmPartDefinitionCreate(&partData, &part), QMX_SUCCESS);
  QMXAsmProductOccurrenceData occurrenceData{};
  occurrenceData.m_size = sizeof occurrenceData;
  occurrenceData.m_part = part;
  QMXAsmProductOccurrence* occurrence = nullptr;
  ASSERT_EQ(QMXAsmProductOccurrenceCreate(&occurrenceData, &occurrence), QMX_SUCCESS);
  QMXAsmModelFileData modelData{};
  modelData.m_size = sizeof modelData;
  modelData.m_occurrenceCount = 1;
  modelData.m_occurrences = &occurrence;
  QMXAsmModelFile* model = nullptr;
  ASSERT_EQ(QMXAsmModelFileCreate(&modelData, &model), QMX_SUCCESS);
  const std::string path = TempFile("markup.qmx");
  ASSERT_EQ(QMXStandInSaveModelFile(model, path.c_str()), QMX_SUCCESS);

  QMXAsmModelFile* loaded = Load(path);
  ASSERT_NE(loaded, nullptr);
  const std::vector<void*> top = TopOccurrences(loaded);
  ASSERT_EQ(top.size(), 1u);
  Occurrence o(top[0]);
  ASSERT_TRUE(o.valid);
  QMXAsmPartDefinitionData readPart{};
  readPart.m_size = sizeof readPart;
  readPart.m_box.m_size = sizeof readPart.m_box;
  readPart.m_box.m_min.m_size = readPart.m_box.m_max.m_size = sizeof readPart.m_box.m_min;
  ASSERT_EQ(QMXAsmPartDefinitionGet(o.record.m_part, &readPart), QMX_SUCCESS);
  ASSERT_EQ(readPart.m_itemCount, 1u);
  QMXRiRepresentationItemData readItem{};
  readItem.m_size = sizeof readItem;
  ASSERT_EQ(QMXRiRepresentationItemGet(readPart.m_items[0], &readItem), QMX_SUCCESS);
  // The first model is still in memory. A different address shows that the comparisons below read
  // the loaded one.
  ASSERT_NE(readItem.m_tessellation, itemData.m_tessellation);

  QMXTessMarkupData data{};
  data.m_size = sizeof data;
  ASSERT_EQ(QMXTessMarkupGet(readItem.m_tessellation, &data), QMX_SUCCESS);
  EXPECT_EQ(Codes(data.m_codes, data.m_codes + data.m_codeCount), stream.codes);
  ASSERT_EQ(data.m_textCount, 2u);
  EXPECT_STREQ(data.m_texts[0], "one");
  EXPECT_STREQ(data.m_texts[1], "");
  QMXTessMarkupGet(nullptr, &data);
  QMXTessBaseData base{};
  base.m_size = sizeof base;
  ASSERT_EQ(QMXTessBaseGet(readItem.m_tessellation, &base), QMX_SUCCESS);
  EXPECT_EQ(Doubles(base.m_coordinates, base.m_coordinates + base.m_coordinateCount), stream.doubles);
  QMXTessBaseGet(nullptr, &base);
  // Released from the inside out: the item came from the part record's m_items, so that record
  // goes last.
  QMXRiRepresentationItemGet(nullptr, &readItem);
  QMXAsmPartDefinitionGet(nullptr, &readPart);
}

}  // namespace
}  // namespace kqtest
