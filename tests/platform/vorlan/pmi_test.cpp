// The kit's PMI entities: what they write on their segment, what they read back from it, and
// how the tree dump shows it.
#include "PMI.h"
#include "kit_fixture.h"

#include <string>
#include <vector>

namespace {

// Returns "(none)" for an option that is not set, which keeps it apart from one that is set to
// empty text. The segment is closed again before returning, as the fixture checks that nothing
// stays open.
std::string Option(KKey key, const char* name) {
    char value[256] = {};
    KC_Open_Segment_By_Key(key);
    const bool found = KC_Show_One_User_Option(name, value, sizeof value);
    KC_Close_Segment();
    return found ? value : "(none)";
}

// Builds a whole polyline in one expression, so that tests can list several in an array. A null
// pattern is passed on as it is and means that the line names none.
PMI::Polyline Line(KPoint colour, std::vector<KPoint> points, const char* pattern = nullptr) {
    PMI::Polyline line;
    line.SetRGBColor(colour);
    line.SetPoints(std::move(points));
    line.SetLinePattern(pattern);
    return line;
}

TEST_F(KitTest, PmiEntityKeepsItsContentOnTheSegmentAndReadsItBack) {
    const KKey key = KC_Create_Segment("/m/Markup");
    PMI::NoteEntity note(key);
    EXPECT_EQ(Option(key, "pmi_type"), "note");

    const PMI::Polyline lines[] = {Line({1, 0, 0}, {{0, 0, 0}, {1, 2, 3}}, "dashed"), Line({0, 1, 0}, {{4, 5, 6}})};
    note.SetLeaderLines(2, lines);
    PMI::Polygon symbol;
    symbol.SetPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    note.SetLeaderSymbols(1, &symbol);
    PMI::Frame frame;
    // Only the first element of the array goes into the frame, so the count read back below is 1
    // although two leader lines were set.
    frame.SetPolylines(1, lines);
    note.SetFrame(frame);
    note.SetDisplayParallelToScreen(true);
    // The insertion point is set but the orientation is not. The reading side has to tell the two
    // apart: GetInsertionPoint returns true and GetOrientation false.
    PMI::TextAttributes attributes;
    attributes.SetFontName("Arial");
    attributes.SetFontSize(2.5f);
    attributes.SetFontSizeUnits(1);
    attributes.SetWidthScale(0.5f);
    attributes.SetInsertionPoint({7, 8, 9});
    attributes.SetFormat(0x02);
    const PMI::String strings[] = {PMI::String("\xC3\xA9t\xC3\xA9")};
    note.SetStrings(1, strings, &attributes);

    // A second object on the same segment (as the export makes one) sees all of it.
    const PMI::NoteEntity again(key);
    ASSERT_EQ(again.GetLeaderLineCount(), 2u);
    PMI::Polyline got[2];
    EXPECT_EQ(again.GetLeaderLines(1, got), 2u) << "copies only the room it is given";
    EXPECT_EQ(got[0].GetLinePattern(), "dashed");
    EXPECT_EQ(got[1].GetPointCount(), 0) << "left as it was";
    EXPECT_EQ(again.GetLeaderSymbolCount(), 1u);
    PMI::Frame gotFrame;
    EXPECT_TRUE(again.GetFrame(gotFrame));
    EXPECT_EQ(gotFrame.GetPolylineCount(), 1u);
    PMI::Drawing drawing;
    EXPECT_FALSE(again.GetDrawing(drawing)) << "none was set";
    EXPECT_TRUE(again.IsDisplayParallelToScreen());
    ASSERT_EQ(again.GetStringCount(), 1u);
    PMI::String text;
    PMI::TextAttributes gotAttributes;
    again.GetStrings(1, &text, &gotAttributes);
    EXPECT_EQ(text.WStr(), L"\u00e9t\u00e9");
    EXPECT_EQ(gotAttributes.GetFontName(), "Arial");
    EXPECT_FLOAT_EQ(gotAttributes.GetWidthScale(), 0.5f);
    KPoint at;
    EXPECT_TRUE(gotAttributes.GetInsertionPoint(at));
    EXPECT_TRUE(at.Equal({7, 8, 9}));
    PMI::Orientation orientation;
    EXPECT_FALSE(gotAttributes.GetOrientation(orientation));

    // A copy through the base class keeps the kind and the segment.
    const PMI::Entity copy(note);
    EXPECT_EQ(copy.GetType(), PMI::NoteType);
    EXPECT_EQ(copy.GetSegmentKey(), key);
}

TEST_F(KitTest, PmiDumpShowsTextsWithTheirAttributesAndEmptyListsThatWereSet) {
    const KKey key = KC_Create_Segment("/m");
    PMI::DatumEntity datum(key);
    datum.SetDatumType(2);
    // Setting a list of zero lines differs from never setting it. The dump prints "leader lines
    // none" for this one and no line at all for the leader symbols, which were not touched.
    datum.SetLeaderLines(0, nullptr);
    PMI::TextAttributes attributes;
    attributes.SetFontName("Courier New");
    attributes.SetFontSize(3);
    attributes.SetFontSizeUnits(2);
    attributes.SetRGBColor({1, 0, 0});
    // The quotes in the label come out as \" in the dump, so the end of a text stays recognisable.
    const PMI::String label("A \"1\"");
    datum.SetLabels(1, &label, &attributes);
    EXPECT_EQ(vorlan::testing::DumpTree(key),
              "segment \"m\"\n"
              "  user option \"pmi_type\" = \"datum\"\n"
              "  user option \"datum_subtype\" = \"target\"\n"
              "  pmi parallel to screen off\n"
              "    datum type 2\n"
              "    leader lines none\n"
              "    text \"A \\\"1\\\"\"\n"
              "      font \"Courier New\" size 3.0000 units 2 width scale 1.0000 format 0\n"
              "      colour 1.0000 0.0000 0.0000\n");
}

TEST_F(KitTest, PmiSubtypesAreWrittenAsTheirWords) {
    const KKey key = KC_Create_Segment("/m");
    PMI::DimensionEntity dimension(key);
    // The position in this array is the subtype number: 1 is written as "angle" and 7 as "slope".
    const char* words[] = {"unknown", "angle", "chamfer", "diameter", "distance", "length", "radius", "slope"};
    for (int subtype = 0; subtype < 8; ++subtype) {
        dimension.SetDimensionSubType(subtype);
        EXPECT_EQ(Option(key, "dimension_subtype"), words[subtype]);
        EXPECT_EQ(dimension.GetDimensionSubType(), subtype);
    }
    // 8 is one past the last word. It is stored as "unknown" and so reads back as 0, not as the
    // number that was passed in.
    dimension.SetDimensionSubType(8);
    EXPECT_EQ(Option(key, "dimension_subtype"), "unknown");
    EXPECT_EQ(dimension.GetDimensionSubType(), 0);

    const KKey other = KC_Create_Segment("/n");
    PMI::DatumEntity datum(other);
    // The first element spells out std::pair so that the type of the list can be deduced; the
    // other braces then convert to it. Type 3 is out of range and falls back to "unknown".
    for (const auto& [type, word] : {std::pair{0, "unknown"}, {1, "ident"}, {2, "target"}, {3, "unknown"}}) {
        datum.SetDatumType(type);
        EXPECT_EQ(Option(other, "datum_subtype"), word);
    }
    EXPECT_EQ(PMI::RoughnessEntity(KC_Create_Segment("/r")).GetModeType(), 0);
    // A plain segment has no "pmi_type". The option appears when an entity is constructed on the
    // segment, as the first test shows.
    EXPECT_EQ(Option(KC_Create_Segment("/g"), "pmi_type"), "(none)");
}

TEST_F(KitTest, PmiStringDecodesUtf8AndReplacesBadBytes) {
    // Sequences of one, three and four bytes: E2 82 AC gives U+20AC, and F0 9F 98 80 gives
    // U+1F600.
    EXPECT_EQ(PMI::String("a\xE2\x82\xAC\xF0\x9F\x98\x80").WStr(), L"a\u20ac\U0001F600");
    EXPECT_EQ(PMI::String("x\xC3").WStr(), L"x\ufffd") << "cut short";
    // ED A0 80 would decode to U+D800. Each of its three bytes is replaced on its own, and
    // decoding resumes at the "z".
    EXPECT_EQ(PMI::String("\xED\xA0\x80z").WStr(), L"\ufffd\ufffd\ufffdz") << "a surrogate is no character";
    EXPECT_EQ(PMI::String("\x80").WStr(), L"\ufffd");
}

}  // namespace
