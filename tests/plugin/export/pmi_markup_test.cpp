// PMI segments as markups: the type table, which segments contribute, one markup per segment,
// the tessellation built from the kit's PMI entity, the walk's segment count and the cyclic
// interpolation of triples.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExportContext.h"
#include "ExportFixture.h"
#include "PmiMarkupExport.h"
#include "TessellationExport.h"

namespace kqtest {
namespace {

// Checks that PMI segments leave the exporter as the right library markups. The fixture builds
// note segments in the kit's database, an ExportContext turns a segment key into an annotation
// item, and ReadItem follows that item to its markup and tessellation and copies what it finds
// into a plain MarkupRead to compare. The type table and the cyclic interpolation are called
// directly and need no segments. A context remembers what it made for a key, so a test that resets
// the database also starts a new context.
struct MarkupRead {
  std::int32_t type = -1;
  std::int32_t subtype = -1;
  std::vector<std::uint32_t> codes;
  std::vector<double> doubles;
  std::vector<std::string> texts;
  bool tessellated = false;
  const void* markup = nullptr;
};

// The markup of an annotation item and its tessellation, read back through the library.
MarkupRead ReadItem(const void* item) {
  // The defaults of -1 tell a failed read from a markup whose type is really 0, the number that
  // unknown types get.
  MarkupRead out;
  QMXMkpAnnotationItemData itemData{};
  itemData.m_size = sizeof itemData;
  if (QMXMkpAnnotationItemGet(item, &itemData) != QMX_SUCCESS) return out;
  out.markup = itemData.m_markup;
  QMXMkpMarkupData markup{};
  markup.m_size = sizeof markup;
  if (QMXMkpMarkupGet(itemData.m_markup, &markup) == QMX_SUCCESS) {
    out.type = markup.m_type;
    out.subtype = markup.m_subType;
    if (markup.m_tessellation != nullptr) {
      // Set from the pointer alone, before the tessellation is read, so a tessellation that cannot
      // be read shows as present with empty codes.
      out.tessellated = true;
      QMXTessMarkupData tess{};
      tess.m_size = sizeof tess;
      if (QMXTessMarkupGet(markup.m_tessellation, &tess) == QMX_SUCCESS) {
        // Codes, texts and doubles are copied while the library's data is still filled in. The
        // calls with a null handle further down end its use, so a new field has to be copied
        // before them.
        out.codes.assign(tess.m_codes, tess.m_codes + tess.m_codeCount);
        for (std::uint32_t i = 0; i < tess.m_textCount; ++i) out.texts.emplace_back(tess.m_texts[i]);
        QMXTessMarkupGet(nullptr, &tess);
      }
      QMXTessBaseData base{};
      base.m_size = sizeof base;
      if (QMXTessBaseGet(markup.m_tessellation, &base) == QMX_SUCCESS) {
        out.doubles.assign(base.m_coordinates, base.m_coordinates + base.m_coordinateCount);
        QMXTessBaseGet(nullptr, &base);
      }
    }
    QMXMkpMarkupGet(nullptr, &markup);
  }
  QMXMkpAnnotationItemGet(nullptr, &itemData);
  return out;
}

// Words match by exact case, type and subtype separately: "Radius" keeps the dimension type 2 but
// falls to number 0, while "Dimension" loses both and gives 0, 0.
TEST(PmiMarkupTypes, ExactWordsGiveTheirNumbers) {
  struct Case {
    const char* pmiType;
    const char* subtype;
    std::int32_t type, number;
  };
  // The number of a subtype depends on its type: "enummax" is 20 for a dimension, 2 for gdt and 6
  // for other. The type fcf gives 9, 1 whatever its subtype says.
  const Case cases[] = {
      {"note", "", 1, 0},          {"dimension", "radius", 2, 7},   {"dimension", "Radius", 2, 0},
      {"dimension", "enummax", 2, 20}, {"Dimension", "radius", 0, 0}, {"fcf", "", 9, 1},
      {"fcf", "enummax", 9, 1},    {"gdt", "fcf", 9, 1},            {"gdt", "enummax", 9, 2},
      {"datum", "target", 7, 2},   {"welding", "spot", 13, 2},      {"other", "enummax", 15, 6},
      {"other", "geometricreference", 15, 4}, {"roughness", "", 12, 0}, {"generic", "", 0, 0},
      {"", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pmiType) + "/" + c.subtype);
    const PmiMarkupType got = PmiMarkupTypeOf(c.pmiType, c.subtype);
    EXPECT_EQ(got.type, c.type);
    EXPECT_EQ(got.subtype, c.number);
  }
  EXPECT_STREQ(PmiSubtypeOption("dimension"), "dimension_subtype");
  EXPECT_EQ(PmiSubtypeOption("note"), nullptr);
}

// With three entries, 2.5 lies halfway between entry 2 and entry 0, so {2, 4, 6} and {0, 0, 0}
// give {1, 2, 3}. An index equal to the list's length lands on entry 0 again. The values are exact
// in float, which is why plain equality will do.
TEST(CyclicTriples, InterpolationWrapsAroundTheList) {
  const std::vector<std::array<float, 3>> map = {{0, 0, 0}, {1, 1, 1}, {2, 4, 6}};
  float out[3];
  ASSERT_TRUE(InterpolateCyclicTriple(map, 2.5f, out));
  EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{1, 2, 3}));
  ASSERT_TRUE(InterpolateCyclicTriple(map, 3.0f, out));
  EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{0, 0, 0}));
}

class PmiMarkups : public ExportFixture {
 protected:
  // A note segment below "/model/_pmi" with texts, leader lines and display parallel to the
  // screen when asked.
  KKey Note(const char* name, bool parallel, int units, unsigned int strings) {
    KC_Open_Segment("/model/_pmi");
    const KKey key = KC_Open_Segment(name);
    KC_Close_Segment();
    KC_Close_Segment();
    // The entity is attached by key once both segments are closed. No pmi_type is set by hand
    // here: the type 1 that the tests read back comes from the note entity.
    PMI::NoteEntity note(key);
    PMI::Polyline leader;
    leader.SetRGBColor(KPoint(1, 0, 0));
    // Two points make six doubles, and the colour and polyline entries make five code words. The
    // offsets in the text block test rest on this leader.
    leader.SetPoints({KPoint(0, 0, 0), KPoint(1, 1, 0)});
    note.SetLeaderLines(1, &leader);
    note.SetDisplayParallelToScreen(parallel);
    std::vector<PMI::String> texts;
    std::vector<PMI::TextAttributes> attributes;
    for (unsigned int i = 0; i < strings; ++i) {
      texts.emplace_back(i == 0 ? "first" : "second");
      PMI::TextAttributes a;
      // Scale 2 and translation (5, 6, 7) differ from the insertion points (0, 1, 0) and (1, 1,
      // 0), so the result shows which of the two placed a string.
      float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
      PMI::Orientation orientation;
      orientation.SetMatrix(m);
      a.SetOrientation(orientation);
      a.SetInsertionPoint(KPoint(static_cast<float>(i), 1, 0));
      a.SetFontSize(10);
      a.SetFontSizeUnits(units);
      a.SetWidthScale(i == 0 ? 0.0f : 3.0f);  // 0 reads as no scale
      a.SetFontName("Arial");
      attributes.push_back(a);
    }
    if (strings > 0) note.SetStrings(strings, texts.data(), attributes.data());
    return key;
  }
};

TEST_F(PmiMarkups, OnlyChildrenOfAnExactPmiSegmentWithATypeContribute) {
  KC_Open_Segment("/model/_pmi");
  KC_Open_Segment("a");
  KC_Set_User_Options("pmi_type = dimension, dimension_subtype = radius");
  KC_Close_Segment();
  KC_Open_Segment("b");
  // The subtype is given but has no effect on an fcf, so the markup is expected with number 1 and
  // not with gdt's 2.
  KC_Set_User_Options("pmi_type = fcf, gdt_subtype = enummax");
  KC_Close_Segment();
  KC_Open_Segment("c");
  KC_Set_User_Options("colour = none");
  KC_Close_Segment();
  KC_Close_Segment();
  // Both segments hold a child with a valid type, so nothing but the parent's name can keep them
  // out: one has extra letters after "_pmi", the other before it.
  for (const char* other : {"/model/_pmi_old", "/model/my_pmi"}) {
    KC_Open_Segment(other);
    KC_Open_Segment("a");
    KC_Set_User_Options("pmi_type = note");
    KC_Close_Segment();
    KC_Close_Segment();
  }

  ExportContext context(nullptr);
  std::vector<QMXEntity*> items;
  // The three calls add to the same list, so the size of 2 checked next also proves that the last
  // two added nothing.
  for (const char* path : {"/model/_pmi", "/model/_pmi_old", "/model/my_pmi"})
    context.CollectPmiMarkups(KC_Create_Segment(path), items);
  ASSERT_EQ(items.size(), 2u);
  const MarkupRead a = ReadItem(items[0]), b = ReadItem(items[1]);
  EXPECT_EQ(a.type, 2);
  EXPECT_EQ(a.subtype, 7);
  EXPECT_EQ(b.type, 9);
  EXPECT_EQ(b.subtype, 1);
  // Neither kind has an entity of the kit: the dimension one has, but no content to draw.
  EXPECT_FALSE(b.tessellated);
}

// The markup is kept per segment key within a context, while a further call wraps it in a new
// item. Hence the items differ, their markup pointers are equal, and the markup bears the
// segment's name.
TEST_F(PmiMarkups, ASegmentReachedTwiceMakesOneMarkupAndTwoItems) {
  const KKey key = Note("dim1", false, 1, 1);
  ExportContext context(nullptr);
  QMXEntity* first = context.CreatePmiMarkup(key);
  QMXEntity* second = context.CreatePmiMarkup(key);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadItem(first).markup, ReadItem(second).markup);
  EXPECT_EQ(NameOf(ReadItem(first).markup), "dim1");
}

TEST_F(PmiMarkups, AKeyWithoutSegmentGivesAnUntessellatedMarkup) {
  ExportContext context(nullptr);
  // A key that names no segment still yields an item, with the fallback type 0.
  QMXEntity* item = context.CreatePmiMarkup(987654);
  ASSERT_NE(item, nullptr);
  const MarkupRead read = ReadItem(item);
  EXPECT_EQ(read.type, 0);
  EXPECT_FALSE(read.tessellated);
}

TEST_F(PmiMarkups, TextBlockFollowsParallelDisplayAndFontSizeUnits) {
  struct Case {
    bool parallel;
    int units;
    std::uint32_t block;  // 0 for none
  };
  const Case cases[] = {{true, 1, MarkupCode::kFaceViewWord},
                        {true, 2, MarkupCode::kFrameDrawWord},
                        {false, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.parallel) + " " + std::to_string(c.units));
    // The same segment name is used for each case, so the database is emptied first; otherwise the
    // note would carry over the settings of the case before.
    vorlan::testing::ResetDatabase();
    const KKey key = Note("n", c.parallel, c.units, 2);
    ExportContext context(nullptr);
    const MarkupRead read = ReadItem(context.CreatePmiMarkup(key));
    ASSERT_TRUE(read.tessellated);
    EXPECT_EQ(read.type, 1);
    EXPECT_EQ(read.texts, (std::vector<std::string>{"first", "second"}));
    // Leader: colour and polyline first.
    ASSERT_GE(read.codes.size(), 5u);
    EXPECT_EQ(read.codes[0], MarkupCode::kColorWord);
    EXPECT_EQ(read.codes[3], MarkupCode::kPolylineWord);
    const std::size_t at = 5;  // after the leader's entries
    std::size_t d = 6;         // the leader's two points
    if (c.block != 0) {
      EXPECT_EQ(read.codes[at] & ~MarkupCode::kCountMask, c.block);
      // The count covers the words after the opening pair, up to the end of the stream, because
      // the block comes last. With 40 words and the opening at 5 it would be 33.
      EXPECT_EQ(MarkupCode::CountField(read.codes[at]), read.codes.size() - at - 2);
      EXPECT_EQ(std::vector<double>(read.doubles.begin() + 6, read.doubles.begin() + 9),
                (std::vector<double>{5, 6, 7}));
      d += 3;
    } else {
      EXPECT_EQ(read.codes[at], MarkupCode::kColorWord);
    }
    // Each string: its matrix (16 doubles), then its width and height.
    ASSERT_EQ(read.doubles.size(), d + 2 * 18);
    const double* first = read.doubles.data() + d;
    const double* second = first + 18;
    if (c.block != 0) {
      // Inside a block the orientation's scale of 2 is left out and the width scale stands alone:
      // 1 for the first string, 3 for the second.
      EXPECT_EQ(first[0], 1);  // a width scale of 0 scales by 1
      EXPECT_EQ(second[0], 3);
      EXPECT_EQ(second[12], 1);  // the insertion point
      EXPECT_EQ(second[13], 1);
    } else {
      EXPECT_EQ(first[0], 2);  // the orientation matrix
      // Without a block the width scale multiplies the orientation matrix, so the second string
      // has 2 * 3 = 6, and its translation is the matrix's 5, not the insertion point's 1.
      EXPECT_EQ(second[0], 6);
      EXPECT_EQ(second[12], 5);
    }
    // "first" at size 10: 5 * 0.6 * 10 wide in wsu; in pixels converted by points to sru.
    if (c.units == 1) {
      EXPECT_NEAR(first[16], 30, 1e-4);
      EXPECT_NEAR(first[17], 10, 1e-4);
    } else {
      EXPECT_NEAR(first[16], 30 * 0.75, 1e-3);
      EXPECT_NEAR(first[17], 10 * 0.75 * 0.75, 1e-3);
    }
  }
}

TEST_F(PmiMarkups, AnEntityWithoutStringsHasOnlyLinesAndPolygons) {
  // Parallel display is on, yet no block is expected: without strings there is nothing to enclose.
  const KKey key = Note("n", true, 1, 0);
  {
    PMI::NoteEntity note(key);
    PMI::Drawing drawing;
    PMI::Polygon polygon;
    // A colour of negative components writes no colour entry, so the polygon's word follows the
    // polyline directly in the expected codes.
    polygon.SetRGBColor(KPoint(-1, -1, -1));
    polygon.SetPoints({KPoint(0, 0, 0), KPoint(1, 0, 0), KPoint(0, 1, 0)});
    drawing.SetPolygons(1, &polygon);
    note.SetDrawing(drawing);
  }
  ExportContext context(nullptr);
  const MarkupRead read = ReadItem(context.CreatePmiMarkup(key));
  ASSERT_TRUE(read.tessellated);
  // The third word is compared with itself, which leaves the library's index of the colour open.
  // The 6 and the 9 are the doubles of two and three points.
  EXPECT_EQ(read.codes, (std::vector<std::uint32_t>{MarkupCode::kColorWord, 0, read.codes[2], MarkupCode::kPolylineWord,
                                                    6, MarkupCode::kPolygonWord, 9}));
  EXPECT_TRUE(read.texts.empty());
}

TEST_F(PmiMarkups, SegmentCountFollowsIncludesThroughTheMemo) {
  const KKey shared = KC_Open_Segment("/shared");
  KC_Open_Segment("inner");
  KC_Close_Segment();
  KC_Close_Segment();
  const KKey root = KC_Open_Segment("/model");
  KC_Open_Segment("a");
  KC_Close_Segment();
  KC_Open_Segment("b");
  KC_Include_Segment_By_Key(shared);
  KC_Close_Segment();
  KC_Close_Segment();
  ExportContext context(nullptr);
  std::unordered_map<KKey, std::int64_t> memo;
  // The root, "a" and "b" make three, and the include in "b" adds the shared segment with its
  // child. The memo keeps that subtotal of 2 under the shared key, and an invalid key counts 0.
  EXPECT_EQ(context.CountSegmentsAndIncludes(root, memo), 5);
  EXPECT_EQ(memo.at(shared), 2);
  EXPECT_EQ(context.CountSegmentsAndIncludes(-1, memo), 0);
}

}  // namespace
}  // namespace kqtest
