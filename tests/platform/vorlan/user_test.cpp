/*
 * Checks what a segment stores besides geometry: user options, attributes, line styles, texture
 * matrices and user data, each set and then read back. The option table drives one parameterized
 * test, which sets texts in /s, reads one option, and then feeds the complete text to a second
 * segment to see that it parses to the same options. The queries work on the open segment, so a
 * test keeps its segment open until it has read its values; only the ByKey query works without
 * one. Buffers are often filled beforehand, so that cleared and untouched memory can be told
 * apart.
 */
#include "kit_fixture.h"
#include "vorlan_materials.h"

#include <cstring>

namespace {

// The buffer starts with a text no case expects, so an empty result for a missing option proves
// that the query cleared it. An empty value alone does not mean absent, since a bare flag has one
// too; found tells the two apart.
std::string OneOption(const char* name, bool* found = nullptr) {
    char value[4096] = "garbage";
    bool present = KC_Show_One_User_Option(name, value, sizeof value);
    if (found) *found = present;
    return value;
}

// The length has to be asked for first, as it sizes the buffer. It does not count the terminator,
// so one character is added for the call and cut off again afterwards. Both calls read the open
// segment.
std::string AllOptions() {
    int length = -1;
    KC_Show_User_Options_Length(&length);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    KC_Show_User_Options(text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace

// The bar separates successive calls, so it cannot be part of an option text in this table.
struct OptionCase {
    const char* set;    // texts given to KC_Set_User_Options one after another, "|"-separated
    const char* which;  // option asked for
    const char* value;  // its value, or nullptr when it must be absent
};

class UserOptionsTest : public KitTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(UserOptionsTest, ParsesAndReplaces) {
    const OptionCase& c = GetParam();
    KC_Open_Segment("/s");
    std::string all = c.set;
    // For "a=1,b=2|a=9" the first round sends "a=1,b=2" and moves start to 8, the second sends
    // "a=9". In the last round bar is npos; the count bar - start is then larger than what is
    // left, and substr stops at the end of the string.
    for (size_t start = 0;;) {
        size_t bar = all.find('|', start);
        KC_Set_User_Options(all.substr(start, bar - start).c_str());
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    bool found = false;
    std::string value = OneOption(c.which, &found);
    // An option that is there with no value must still be reported as found.
    if (c.value) {
        EXPECT_TRUE(found);
        EXPECT_EQ(value, c.value);
    } else {
        EXPECT_FALSE(found);
        EXPECT_EQ(value, "");
    }
    // The whole text parses back to the same options.
    std::string text = AllOptions();
    KC_Close_Segment();
    KC_Open_Segment("/copy");
    KC_Set_User_Options(text.c_str());
    // Equal texts mean that the special characters were quoted on output in a form the parser
    // reads back. Asking for the single option again shows that its value survived as well.
    EXPECT_EQ(AllOptions(), text);
    EXPECT_EQ(OneOption(c.which), c.value ? c.value : "");
    KC_Close_Segment();
}

// The rows cover names that differ only in case, blanks around names and values, empty parts
// between commas, and separators kept as plain characters by backquotes. In "a=1,b=2|a=9" the
// later call wins and a is 9. The tests are named by their index because the option texts contain
// characters not allowed in a test name.
INSTANTIATE_TEST_SUITE_P(
    Texts, UserOptionsTest,
    ::testing::Values(
        OptionCase{"model_units = 25.400000", "model_units", "25.400000"},
        OptionCase{"a=1, b = two words ,c=3", "b", "two words"},
        OptionCase{"a=1,b=2|a=9", "a", "9"},
        OptionCase{"A=1|a=2", "a", "2"},
        OptionCase{"vqmx_type = part", "VQMX_TYPE", "part"},
        OptionCase{"camera = yes, K_SET_CAMERA = 1 2 3 perspective", "K_SET_CAMERA", "1 2 3 perspective"},
        OptionCase{"extracted translation = (1.5, -2, 3)", "extracted translation", "(1.5, -2, 3)"},
        OptionCase{"Material`/`Density = 7.85", "Material/Density", "7.85"},
        OptionCase{"Part Number = A-100 `(`rev 2`)`", "Part Number", "A-100 (rev 2)"},
        OptionCase{"list = a`,b, next = 1", "list", "a,b"},
        OptionCase{"eq`=name = v", "eq=name", "v"},
        OptionCase{"tick```x = 1", "tick``x", "1"},
        OptionCase{"name = `My``Font, size = 9`, size = 1", "name", "My`Font, size = 9"},
        OptionCase{"name = `My``Font, size = 9`, size = 1", "size", "1"},
        OptionCase{"flag", "flag", ""},
        OptionCase{"a=1", "missing", nullptr},
        OptionCase{" , ,a=1,, ", "a", "1"}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::to_string(info.index); });

TEST_F(KitTest, LaterValueKeepsItsPlaceInTheWholeText) {
    KC_Open_Segment("/s");
    KC_Set_User_Options("a=1,b=2");
    // c comes first in this text but is new, so it goes to the end; a exists already and only
    // changes its value in place. The whole text is written without the blanks of the input.
    KC_Set_User_Options("c=3, a = 4");
    EXPECT_EQ(AllOptions(), "a=4,b=2,c=3");
    KC_UnSet_One_User_Option("b");
    EXPECT_EQ(AllOptions(), "a=4,c=3");
    KC_Close_Segment();
}

TEST_F(KitTest, ExistenceCountsWhatTheSegmentHolds) {
    KC_Open_Segment("/s");
    // A filter may list several kinds, and the answer is the sum of their counts.
    EXPECT_EQ(KC_Show_Existence("user options, modelling matrix, handedness, segments"), 0);
    KC_Set_User_Options("a=1,b=2");
    KC_Set_Heuristics("exclude bounding, culling = off");
    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    KC_Set_Modelling_Matrix(scale);
    KC_Set_Handedness("right");
    KC_Create_Segment("x");
    KC_Create_Segment("y");

    // Options and segments are counted one by one, so "user options, segments" gives 2 + 2 = 4. A
    // matrix or a handedness counts as 1. A filter with a name or value narrows the count: culling
    // was set to off, so asking for on gives 0.
    struct { const char* filter; int count; } cases[] = {
        {"user options", 2},
        {"user options = a", 1},
        {"user options = A", 1},
        {"user options = c", 0},
        {"modelling matrix", 1},
        {"handedness", 1},
        {"heuristics = exclude bounding", 1},
        {"heuristics = culling = off", 1},
        {"heuristics = culling = on", 0},
        {"visibility", 0},
        {"segments", 2},
        {"subsegments", 2},
        {"user options, segments", 4},
        {"user data", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(KC_Show_Existence(c.filter), c.count) << c.filter;
    // The path "." stands for the open segment, so this yields the key of /s. The query by key
    // then works after the segment is closed.
    KKey s = KC_Create_Segment(".");
    KC_Close_Segment();
    EXPECT_EQ(KC_Show_Existence_By_Key(s, "user options = b"), 1);
}

TEST_F(KitTest, AttributesMergeAndShow) {
    KC_Open_Segment("/s");
    KC_Set_Visibility("off");
    // The second call adds an exception for lines and repeats the general off. The general value
    // appears once, and the exception stays although off follows it in the text.
    KC_Set_Visibility("lines = on, off");
    KC_Set_Rendering_Options("attribute lock = visibility");
    char text[256];
    KC_Show_Visibility(text, sizeof text);
    EXPECT_STREQ(text, "off,lines=on");
    KC_Show_Rendering_Options(text, sizeof text);
    EXPECT_STREQ(text, "attribute lock=visibility");
    // The value is accepted in mixed case and shown in lower case.
    KC_Set_Handedness("Left");
    KC_Show_Handedness(text, sizeof text);
    EXPECT_STREQ(text, "left");

    float m[16];
    // No matrix has been set yet, and the answer is the identity.
    KC_Show_Modelling_Matrix(m);
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[1], 0.0f);
    // The translation 5, 6, 7 stands in the last row. The values come back bit for bit, which is
    // why memcmp will do.
    const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    KC_Set_Modelling_Matrix(shift);
    KC_Show_Modelling_Matrix(m);
    EXPECT_EQ(std::memcmp(m, shift, sizeof m), 0);
    KC_UnSet_Modelling_Matrix();
    EXPECT_EQ(KC_Show_Existence("modelling matrix"), 0);
    KC_Close_Segment();
}

// Line styles are shown into the caller's room (cut, never past it); the texture matrix is
// counted and shown like the modelling matrix.
TEST_F(KitTest, LineStylesAndTextureMatricesShowWithinTheirRoom) {
    KC_Open_Segment("/s");
    KC_Define_Line_Style("dashes", "10 dash,5 blank");
    char room[8];
    std::memset(room, 'x', sizeof room);
    // The room of 6 includes the terminator, so five characters of the style fit. The buffer is
    // longer than the room named in the call, and the x at index 6 shows that nothing was written
    // behind it.
    KC_Show_Line_Style("dashes", room, 6);
    EXPECT_STREQ(room, "10 da");
    EXPECT_EQ(room[6], 'x');
    char whole[64];
    KC_Show_Line_Style("dashes", whole, sizeof whole);
    EXPECT_STREQ(whole, "10 dash,5 blank");
    // An unknown style gives an empty text, replacing the one left in the buffer by the call
    // before.
    KC_Show_Line_Style("none", whole, sizeof whole);
    EXPECT_STREQ(whole, "");

    EXPECT_EQ(KC_Show_Existence("texture matrix"), 0);
    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    KC_Set_Texture_Matrix(scale);
    EXPECT_EQ(KC_Show_Existence("texture matrix"), 1);
    float m[16];
    KC_Show_Texture_Matrix(m);
    EXPECT_EQ(std::memcmp(m, scale, sizeof m), 0);
    KC_Close_Segment();
    // A segment without one, and a line style without room, are misuse.
    KC_Open_Segment("/t");
    // Unlike the modelling matrix, a texture matrix that was never set is not answered with a
    // default: this call records one error, and the call with no room records the second.
    KC_Show_Texture_Matrix(m);
    KC_Show_Line_Style("dashes", whole, 0);
    KC_Close_Segment();
    EXPECT_EQ(TakeErrors().size(), 2u);
}

TEST_F(KitTest, UserDataAnswersItsSizeAndCopiesAtMostTheRoom) {
    const long long nameIndex = 0x656D616E;
    KC_Open_Segment("/s");
    // Zero means that no data is stored under this index.
    EXPECT_EQ(KC_Show_One_User_Data(nameIndex, nullptr, 0), 0);
    // The 8 bytes are the seven letters and the terminator, so the data can be compared as a
    // string later.
    KC_Set_User_Data(nameIndex, "Bracket", 8);
    // A negative index is valid as well.
    KC_Set_User_Data(-5, "\x01\x02", 2);
    // Without a buffer the size comes back negated. A caller can thus tell a size query, -8, from
    // 8 bytes copied.
    EXPECT_EQ(KC_Show_One_User_Data(nameIndex, nullptr, 0), -8);
    char buffer[16] = {};
    EXPECT_EQ(KC_Show_One_User_Data(nameIndex, buffer, sizeof buffer), 8);
    EXPECT_STREQ(buffer, "Bracket");
    char small[3] = {'x', 'x', 'x'};
    // Two of the eight bytes are copied and the count says so; the third byte of the buffer must
    // stay untouched.
    EXPECT_EQ(KC_Show_One_User_Data(nameIndex, small, 2), 2);
    EXPECT_EQ(small[2], 'x');
    // A later set replaces the bytes.
    KC_Set_User_Data(nameIndex, "ab", 2);
    EXPECT_EQ(KC_Show_One_User_Data(nameIndex, nullptr, 0), -2);
    EXPECT_EQ(KC_Show_Existence("user data"), 2);
    KC_UnSet_One_User_Data(-5);
    EXPECT_EQ(KC_Show_Existence("user data"), 1);
    KC_Close_Segment();
}
