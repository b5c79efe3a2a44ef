// Markup tessellation decoding: streams built by the export's writer come back as PMI objects,
// and streams whose counts do not fit their lists stop cleanly.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ImportFixture.h"
#include "KFolvoQuarixImporter.h"
#include "MarkupCodeStream.h"
#include "MarkupDecoder.h"

namespace kqtest {
namespace {

using Codes = std::vector<std::uint32_t>;
using Doubles = std::vector<double>;

struct Decoded {
  std::vector<PMI::Polyline> polylines;
  std::vector<PMI::Polygon> polygons;
  std::vector<PMI::String> strings;
  std::vector<PMI::TextAttributes> attributes;
  PMI::Options options;
};

std::vector<KPoint> PointsOf(const PMI::PointList& list) {
  std::vector<KPoint> points(static_cast<size_t>(list.GetPointCount()));
  list.GetPoints(points.data());
  return points;
}

KPoint ColourOf(const PMI::PointList& list) {
  KPoint colour;
  list.GetRGBColor(colour);
  return colour;
}

void ExpectPoint(const KPoint& got, KPoint want) {
  EXPECT_TRUE(got.Equal(want, 1e-4f)) << got.x << " " << got.y << " " << got.z;
}

PMI::Polyline Line(KPoint colour, std::vector<KPoint> points) {
  PMI::Polyline line;
  line.SetRGBColor(colour);
  line.SetPoints(std::move(points));
  return line;
}

void AppendMatrix(MarkupStream& s, std::vector<double> sixteen) {
  s.codes.insert(s.codes.end(), {MarkupCode::kMatrixWord, MarkupCode::kMatrixDoubles});
  s.doubles.insert(s.doubles.end(), sixteen.begin(), sixteen.end());
}
void CloseMatrix(MarkupStream& s) { s.codes.insert(s.codes.end(), {MarkupCode::kMatrixWord, 0}); }
void AppendText(MarkupStream& s, const char* text, double width, double height) {
  s.codes.insert(s.codes.end(), {MarkupCode::kTextWord, MarkupCode::kTextDoubles, s.AddText(text)});
  s.doubles.insert(s.doubles.end(), {width, height});
}

class MarkupDecoderTest : public ImportFixture {
 protected:
  void SetUp() override {
    ImportFixture::SetUp();
    importer_ = std::make_unique<KFolvoQuarixImporter>(nullptr);
    importer_->m_targetKey = target_;
  }
  void TearDown() override {
    importer_.reset();
    ImportFixture::TearDown();
  }

  bool Decode(const Codes& codes, const Doubles& doubles, const std::vector<const char*>& texts, Decoded& out) {
    QMXTessMarkupData markup{};
    markup.m_size = sizeof markup;
    markup.m_codeCount = static_cast<uint32_t>(codes.size());
    markup.m_codes = codes.empty() ? nullptr : const_cast<uint32_t*>(codes.data());
    markup.m_textCount = static_cast<uint32_t>(texts.size());
    markup.m_texts = texts.empty() ? nullptr : const_cast<char**>(texts.data());
    QMXTessBaseData base{};
    base.m_size = sizeof base;
    base.m_coordinateCount = static_cast<uint32_t>(doubles.size());
    // An empty list still gives an array, as a library does for a tessellation with no doubles.
    static double none = 0.0;
    base.m_coordinates = doubles.empty() ? &none : const_cast<double*>(doubles.data());
    return DecodeMarkupTessellation(*importer_, base, markup, out.polylines, out.polygons, out.strings,
                                    out.attributes, &out.options);
  }
  // The stream through the library: created, then read back as the import reads it.
  bool DecodeThroughLibrary(const MarkupStream& stream, Decoded& out) {
    QMXTessMarkup* tessellation = CreateMarkupTessellation(stream);
    EXPECT_NE(tessellation, nullptr);
    QMXTessMarkupData markup{};
    markup.m_size = sizeof markup;
    QMXTessBaseData base{};
    base.m_size = sizeof base;
    EXPECT_EQ(QMXTessMarkupGet(tessellation, &markup), QMX_SUCCESS);
    EXPECT_EQ(QMXTessBaseGet(tessellation, &base), QMX_SUCCESS);
    const bool good = DecodeMarkupTessellation(*importer_, base, markup, out.polylines, out.polygons, out.strings,
                                               out.attributes, &out.options);
    QMXTessMarkupGet(nullptr, &markup);
    QMXTessBaseGet(nullptr, &base);
    return good;
  }

  std::unique_ptr<KFolvoQuarixImporter> importer_;
};

TEST_F(MarkupDecoderTest, WriterStreamComesBackAsPmiObjects) {
  importer_->m_modelUnit = 2.0;
  MarkupStream s;
  s.codes.insert(s.codes.end(), {MarkupCode::kPolylineWord, 6});  // no colour yet: white
  s.doubles.insert(s.doubles.end(), {0, 0, 0, 1, 0, 0});
  AppendPolylines({Line({0, 0, 1}, {{1, 2, 3}, {4, 5, 6}})}, s.codes, s.doubles);
  PMI::Polygon triangle;
  triangle.SetRGBColor(KPoint(1, 0, 0));
  triangle.SetPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  AppendPolygons({triangle, triangle}, s.codes, s.doubles);
  AppendFontCode("Courier New", true, false, false, false, false, s.codes);

  // Face-view block: anchor, scaling matrix (|X| = 4, |Y| = 2) with translation, text.
  const std::size_t opening = s.codes.size();
  const std::size_t first = s.doubles.size();
  BeginFaceViewBlock(10, 20, 30, s.codes, s.doubles);
  AppendMatrix(s, {4, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 6, 8, 10, 1});
  AppendText(s, "face \xC3\xA9", 5.0, 3.0);
  CloseMatrix(s);
  s.codes.insert(s.codes.end(), {MarkupCode::kPolylineWord, 3});  // dropped inside a block
  s.doubles.insert(s.doubles.end(), {9, 9, 9});
  ASSERT_TRUE(EndFaceViewBlock(opening, first, s.codes, s.doubles));
  // Frame-draw block with the same content.
  const std::size_t opening2 = s.codes.size();
  const std::size_t first2 = s.doubles.size();
  BeginFrameDrawBlock(1, 1, 1, s.codes, s.doubles);
  AppendMatrix(s, {4, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 6, 8, 10, 1});
  AppendText(s, "frame", 5.0, 3.0);
  CloseMatrix(s);
  ASSERT_TRUE(EndFrameDrawBlock(opening2, first2, s.codes, s.doubles));
  // Outside blocks: a text, then a rotated, scaled, moved matrix around a polyline.
  AppendText(s, "plain", 1.0, 7.0);
  AppendMatrix(s, {0, 3, 0, 0, -3, 0, 0, 0, 0, 0, 3, 0, 100, 0, 0, 1});
  s.codes.insert(s.codes.end(), {MarkupCode::kPolylineWord, 3});
  s.doubles.insert(s.doubles.end(), {1, 0, 0});
  CloseMatrix(s);
  s.codes.insert(s.codes.end(), {MarkupCode::kPolylineWord, 3});
  s.doubles.insert(s.doubles.end(), {1, 0, 0});
  // A picture pattern the library does not have, and an unknown kind, are passed over.
  s.codes.insert(s.codes.end(), {MarkupCode::kPicturePatternWord + 1, 0, 99});
  s.codes.insert(s.codes.end(), {MarkupCode::ExtraDataWord(20, 2), 1, 7, 7});
  s.doubles.push_back(0);

  Decoded d;
  ASSERT_TRUE(DecodeThroughLibrary(s, d));

  ASSERT_EQ(d.polylines.size(), 4u);
  ExpectPoint(ColourOf(d.polylines[0]), {1, 1, 1});
  ExpectPoint(ColourOf(d.polylines[1]), {0, 0, 1});
  ASSERT_EQ(PointsOf(d.polylines[1]).size(), 2u);
  ExpectPoint(PointsOf(d.polylines[1])[1], {4, 5, 6});
  ExpectPoint(PointsOf(d.polylines[2])[0], {100, 1, 0});  // rows normalised, translation added
  ExpectPoint(PointsOf(d.polylines[3])[0], {1, 0, 0});  // the closing pair undid the matrix
  ASSERT_EQ(d.polygons.size(), 2u);
  ExpectPoint(ColourOf(d.polygons[1]), {1, 0, 0});
  EXPECT_EQ(PointsOf(d.polygons[1]).size(), 3u);

  EXPECT_TRUE(d.options.GetDisplayParallelToScreen());
  ASSERT_EQ(d.strings.size(), 3u);
  ASSERT_EQ(d.attributes.size(), 3u);
  EXPECT_EQ(d.strings[0].GetText(), "face \xC3\xA9");
  EXPECT_EQ(d.strings[2].GetText(), "plain");
  const PMI::TextAttributes& face = d.attributes[0];
  PMI::Orientation orientation;
  float m[16];
  ASSERT_TRUE(face.GetOrientation(orientation));
  orientation.GetMatrix(m);
  EXPECT_EQ(m[12], 10.0f);
  EXPECT_EQ(m[13], 20.0f);
  EXPECT_EQ(m[14], 30.0f);
  EXPECT_EQ(m[0], 1.0f);
  EXPECT_FLOAT_EQ(face.GetWidthScale(), 2.0f);
  KPoint insertion;
  ASSERT_TRUE(face.GetInsertionPoint(insertion));
  ExpectPoint(insertion, {3, 4, 5});  // translation / model unit
  EXPECT_FLOAT_EQ(face.GetFontSize(), 6.0f);  // |Y| x height
  EXPECT_EQ(face.GetFontSizeUnits(), 1);
  EXPECT_EQ(face.GetFontName(), "Courier New");
  EXPECT_EQ(face.GetFormat(), 0x02u);
  KPoint colour;
  face.GetRGBColor(colour);
  ExpectPoint(colour, {1, 0, 0});
  EXPECT_EQ(d.attributes[1].GetFontSizeUnits(), 2);
  EXPECT_FLOAT_EQ(d.attributes[1].GetFontSize(), 6.0f);
  const PMI::TextAttributes& plain = d.attributes[2];
  EXPECT_FLOAT_EQ(plain.GetFontSize(), 7.0f) << "the matrix closed: scale 1";
  EXPECT_EQ(plain.GetFontSizeUnits(), 1);
}

TEST_F(MarkupDecoderTest, TrianglesLinePatternsAndMissingTexts) {
  std::vector<double> lengths = {2.0, 1.0};
  QMXGraphLinePatternData pattern{};
  pattern.m_size = sizeof pattern;
  pattern.m_lengthCount = 2;
  pattern.m_lengths = lengths.data();
  uint32_t index = 0;
  ASSERT_EQ(QMXGlobalInsertGraphLinePattern(&pattern, &index), QMX_SUCCESS);

  Codes codes = {MarkupCode::kTrianglesWord, 27,
                 MarkupCode::kLinePatternWord, 0, index,
                 MarkupCode::kPolylineWord, 3, MarkupCode::kPolylineWord, 3,
                 MarkupCode::kLinePatternResetWord, 0,
                 MarkupCode::kPolylineWord, 3,
                 MarkupCode::kTextWord, 2, 5,
                 0};  // a last word never starts an entry
  Doubles doubles(27 + 9 + 2, 1.0);
  Decoded d;
  ASSERT_TRUE(Decode(codes, doubles, {"a", "b"}, d));
  EXPECT_EQ(d.polygons.size(), 3u);
  for (const PMI::Polygon& p : d.polygons) EXPECT_EQ(p.GetPointCount(), 3);
  ASSERT_EQ(d.polylines.size(), 3u);
  const std::string style = "quarix_line_pattern_" + std::to_string(index);
  EXPECT_EQ(d.polylines[0].GetLinePattern(), style);
  EXPECT_EQ(d.polylines[1].GetLinePattern(), style);
  EXPECT_EQ(d.polylines[2].GetLinePattern(), "");
  ASSERT_EQ(d.strings.size(), 1u);
  EXPECT_EQ(d.strings[0].GetText(), "") << "text index beyond the texts";
  EXPECT_EQ(d.attributes.size(), 1u);
  EXPECT_FALSE(d.options.GetDisplayParallelToScreen());
}

// Each stream's counts claim more than its lists hold; the decoder stops and leaves the lists
// as they were (run under AddressSanitizer to see that nothing is read past them).
TEST_F(MarkupDecoderTest, HostileStreamsStopCleanly) {
  struct Case {
    const char* name;
    Codes codes;
    size_t doubles;
  };
  const Case cases[] = {
      {"polyline past the doubles", {0, 9}, 6},
      {"polygon past the doubles", {MarkupCode::kPolygonWord, 0xFFFFFFFF}, 3},
      {"count field past the words", {MarkupCode::kTrianglesWord + 0xFFFFF, 0}, 0},
      {"colour without its index", {MarkupCode::ExtraDataWord(11, 0), 0, 0}, 0},
      {"colour word cut off", {MarkupCode::kColorWord, 0}, 0},
      {"font with one word", {MarkupCode::ExtraDataWord(13, 1), 0, 0, 0}, 0},
      {"text without height", {MarkupCode::kTextWord, 1, 0}, 1},
      {"text without index", {MarkupCode::ExtraDataWord(14, 0), 2, 0}, 2},
      {"block anchor past the doubles", {MarkupCode::kFaceViewWord + 2, 3, MarkupCode::kFaceViewWord, 0}, 2},
      {"matrix past the doubles", {MarkupCode::kMatrixWord, 16, MarkupCode::kMatrixWord, 0}, 15},
      {"pattern without its index", {MarkupCode::kPicturePatternWord, 0, 0}, 0},
      // X and Y along one line: every later point would collapse onto it, and the block has
      // no inverse to undo it at its close.
      {"matrix of parallel X and Y", {MarkupCode::kMatrixWord, 16, MarkupCode::kMatrixWord, 0}, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d;
    d.polylines.push_back(Line({0, 0, 0}, {}));  // what the caller had stays
    Codes codes = {MarkupCode::kPolylineWord, 3, MarkupCode::kFaceViewWord + 2, 3, MarkupCode::kFaceViewWord, 0,
                   MarkupCode::kTextWord, 2, 0};
    codes.insert(codes.end(), c.codes.begin(), c.codes.end());
    Doubles doubles(3 + 3 + 2 + c.doubles, 0.5);
    EXPECT_FALSE(Decode(codes, doubles, {"t"}, d));
    EXPECT_EQ(d.polylines.size(), 1u);
    EXPECT_TRUE(d.polygons.empty());
    EXPECT_TRUE(d.strings.empty());
    EXPECT_TRUE(d.attributes.empty());
    EXPECT_FALSE(d.options.GetDisplayParallelToScreen());
  }
}

// A frame-draw block is drawn parallel to the screen as a face-view block is, even alone.
TEST_F(MarkupDecoderTest, AFrameDrawBlockAloneIsDrawnParallelToTheScreen) {
  MarkupStream s;
  BeginFrameDrawBlock(1, 2, 3, s.codes, s.doubles);
  AppendText(s, "note", 1, 1);
  ASSERT_TRUE(EndFrameDrawBlock(0, 0, s.codes, s.doubles));
  Decoded d;
  ASSERT_TRUE(Decode(s.codes, s.doubles, s.texts, d));
  EXPECT_TRUE(d.options.GetDisplayParallelToScreen());
  ASSERT_EQ(d.attributes.size(), 1u);
}

// Every cut of a writer's stream, in the words and in the doubles, decodes or fails; none reads
// past what is left.
TEST_F(MarkupDecoderTest, TruncatedStreamsNeverReadPastTheirLists) {
  MarkupStream s;
  AppendPolylines({Line({0, 1, 0}, {{1, 2, 3}, {4, 5, 6}})}, s.codes, s.doubles);
  AppendFontCode("Arial", false, true, false, false, false, s.codes);
  BeginFrameDrawBlock(1, 2, 3, s.codes, s.doubles);
  AppendMatrix(s, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  AppendText(s, "x", 1, 1);
  CloseMatrix(s);
  ASSERT_TRUE(EndFrameDrawBlock(9, 6, s.codes, s.doubles));
  for (size_t words = 0; words <= s.codes.size(); ++words)
    for (size_t count = 0; count <= s.doubles.size(); ++count) {
      // Copies of exactly the cut length, so that a read past them is caught.
      const Codes codes(s.codes.begin(), s.codes.begin() + static_cast<std::ptrdiff_t>(words));
      const Doubles doubles(s.doubles.begin(), s.doubles.begin() + static_cast<std::ptrdiff_t>(count));
      Decoded d;
      if (!Decode(codes, doubles, s.texts, d)) {
        EXPECT_TRUE(d.polylines.empty() && d.strings.empty()) << words << " " << count;
      }
    }
  Decoded whole;
  EXPECT_TRUE(Decode(s.codes, s.doubles, s.texts, whole));
  EXPECT_EQ(whole.strings.size(), 1u);
}

// Matrix blocks nest: each opening places what follows inside the blocks opened before it, and
// a closing pair undoes the most recently opened block only (its matrix is then the identity),
// so the outer block's placement stays after both closes. A zero-length Y fails as X || Y does.
TEST_F(MarkupDecoderTest, NestedMatrixBlocksAndDegenerateOnes) {
  auto point = [](MarkupStream& s, double x) {
    s.codes.insert(s.codes.end(), {MarkupCode::kPolylineWord, 3});
    s.doubles.insert(s.doubles.end(), {x, 0, 0});
  };
  MarkupStream s;
  AppendMatrix(s, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1});  // moves by x + 100
  point(s, 1);
  AppendMatrix(s, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 10, 0, 1});  // turns, moves by y + 10
  point(s, 1);
  CloseMatrix(s);
  point(s, 1);
  CloseMatrix(s);
  point(s, 1);
  Decoded d;
  ASSERT_TRUE(Decode(s.codes, s.doubles, {}, d));
  ASSERT_EQ(d.polylines.size(), 4u);
  ExpectPoint(PointsOf(d.polylines[0])[0], {101, 0, 0});
  ExpectPoint(PointsOf(d.polylines[1])[0], {100, 11, 0});  // inner first, then the outer block
  ExpectPoint(PointsOf(d.polylines[2])[0], {101, 0, 0});   // the inner block undone
  ExpectPoint(PointsOf(d.polylines[3])[0], {101, 0, 0});   // the outer block is not
  // A block whose Y has no length.
  MarkupStream flat;
  point(flat, 1);
  AppendMatrix(flat, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  point(flat, 1);
  CloseMatrix(flat);
  Decoded none;
  EXPECT_FALSE(Decode(flat.codes, flat.doubles, {}, none));
  EXPECT_TRUE(none.polylines.empty());
}

// Picture patterns come from the library's global table and are decoded into the same lists,
// each with a state of its own; every get is released (the fixture checks).
class PicturePatternTest : public MarkupDecoderTest {
 protected:
  // A pattern of the table whose markup is the stream; answers its index.
  static uint32_t Pattern(const MarkupStream& stream) {
    QMXGraphVPicturePatternData pattern{};
    pattern.m_size = sizeof pattern;
    pattern.m_markup = CreateMarkupTessellation(stream);
    EXPECT_NE(pattern.m_markup, nullptr);
    uint32_t index = UINT32_MAX;
    EXPECT_EQ(QMXGlobalInsertGraphVPicturePattern(&pattern, &index), QMX_SUCCESS);
    return index;
  }
  static void Draw(MarkupStream& s, uint32_t pattern) {
    s.codes.insert(s.codes.end(), {MarkupCode::kPicturePatternWord + 1, 0, pattern});
  }
  static void Point(MarkupStream& s, double x) {
    s.codes.insert(s.codes.end(), {MarkupCode::kPolylineWord, 3});
    s.doubles.insert(s.doubles.end(), {x, 0, 0});
  }
  // A chain of `depth` patterns, each drawing a point and then the next one; answers the first.
  static uint32_t Chain(uint32_t depth) {
    uint32_t first = UINT32_MAX;
    for (uint32_t i = 0; i < depth; ++i) {
      MarkupStream s;
      Point(s, i);
      if (i + 1 < depth) Draw(s, i + 1);  // the table fills in order, from 0 after the reset
      const uint32_t index = Pattern(s);
      EXPECT_EQ(index, i);
      if (i == 0) first = index;
    }
    return first;
  }
  // Decodes a stream that draws a point, then the pattern, then another point.
  bool DecodeDrawing(uint32_t pattern, Decoded& d) {
    MarkupStream s;
    Point(s, -1);
    Draw(s, pattern);
    Point(s, -2);
    return DecodeThroughLibrary(s, d);
  }
};

TEST_F(PicturePatternTest, APatternIsDrawnWithAFreshState) {
  MarkupStream pattern;
  Point(pattern, 5);  // no colour and no matrix of its own: white, in place
  const uint32_t index = Pattern(pattern);
  uint32_t red = 0;
  QMXGraphRgbColorData colour{};
  colour.m_size = sizeof colour;
  colour.m_red = 1;
  ASSERT_EQ(QMXGlobalInsertGraphRgbColor(&colour, &red), QMX_SUCCESS);

  MarkupStream s;
  s.codes.insert(s.codes.end(), {MarkupCode::kColorWord, 0, red});
  AppendMatrix(s, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 7, 1});
  Draw(s, index);
  Point(s, 1);
  Decoded d;
  ASSERT_TRUE(DecodeThroughLibrary(s, d));
  ASSERT_EQ(d.polylines.size(), 2u);
  ExpectPoint(ColourOf(d.polylines[0]), {1, 1, 1});
  ExpectPoint(PointsOf(d.polylines[0])[0], {5, 0, 0});
  // The caller's colour and matrix hold on after the pattern.
  ExpectPoint(ColourOf(d.polylines[1]), {1, 0, 0});
  ExpectPoint(PointsOf(d.polylines[1])[0], {1, 0, 7});
}

// A pattern that draws itself, and a chain of distinct patterns deeper than any real drawing
// (it overflowed the stack once), fail the decoding and leave the lists as they were; a chain
// of 64 is still drawn whole.
TEST_F(PicturePatternTest, CyclesAndDeepChainsFail) {
  MarkupStream self;
  Point(self, 1);
  Draw(self, 0);
  ASSERT_EQ(Pattern(self), 0u);
  Decoded cycle;
  EXPECT_FALSE(DecodeDrawing(0, cycle));
  EXPECT_TRUE(cycle.polylines.empty());

  for (const uint32_t depth : {64u, 65u, 5000u}) {
    SCOPED_TRACE(depth);
    QMXStandInReset();
    ASSERT_EQ(QMXDllInitialize(25, 5), QMX_SUCCESS);
    const uint32_t first = Chain(depth);
    Decoded d;
    d.polylines.push_back(Line({0, 0, 0}, {}));
    const bool good = DecodeDrawing(first, d);
    EXPECT_EQ(good, depth <= 64);
    EXPECT_EQ(d.polylines.size(), good ? 1u + depth + 2u : 1u);
    EXPECT_EQ(QMXStandInLiveGets(), 0u);
  }
}

TEST_F(MarkupDecoderTest, RepresentationItemFormDecodesAndKeepsNothing) {
  MarkupStream s;
  AppendPolylines({Line({0, 1, 0}, {{1, 2, 3}})}, s.codes, s.doubles);
  QMXTessMarkup* tessellation = CreateMarkupTessellation(s);
  ASSERT_NE(tessellation, nullptr);
  QMXTessBaseData base{};
  base.m_size = sizeof base;
  ASSERT_EQ(QMXTessBaseGet(tessellation, &base), QMX_SUCCESS);
  KC_Open_Segment_By_Key(target_);
  importer_->ImportMarkupTessellation(tessellation, base);
  importer_->ImportMarkupTessellation(nullptr, base);  // unreadable: nothing happens
  EXPECT_EQ(KC_Show_Existence("everything"), 0);
  KC_Close_Segment();
  QMXTessBaseGet(nullptr, &base);
}

}  // namespace
}  // namespace kqtest
