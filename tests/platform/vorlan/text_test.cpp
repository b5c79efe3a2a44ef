// Texts of the kit: encodings kept and handed back, net text attributes along a path, measuring,
// the font list, string fields and the matrix computations the text export relies on.
#include "kit_fixture.h"

#include <cmath>
#include <cstdint>

#include "vorlan_geometry_queries.h"
#include "vorlan_materials.h"

TEST_F(KitTest, TextKeepsItsEncodingAndRefusesABufferTooSmall) {
    KC_Open_Segment("/s");
    // Two characters and a terminator. The second one lies outside ASCII, so a detour through
    // plain ASCII would lose it.
    const std::uint16_t utf16[] = {0x48, 0xE9, 0};
    const KKey wide = KC_Insert_Text_With_Encoding(1, 2, 3, "utf16", utf16);
    const KKey narrow = KC_Insert_Text(0, 0, 0, "abc");
    KC_Close_Segment();
    char encoding[16] = {};
    KC_Show_Text_Encoding(wide, encoding, sizeof encoding);
    EXPECT_STREQ(encoding, "utf16");
    int length = 0;
    KC_Show_Text_Length(wide, &length);
    // The length leaves out the terminator, so a caller needs room for one unit more.
    EXPECT_EQ(length, 2);
    // The room is counted in 16-bit units, not bytes: three units just hold the text and its zero.
    // The nines show that the terminator is really written.
    std::uint16_t back[3] = {9, 9, 9};
    float x = 0, y = 0, z = 0;
    ASSERT_TRUE(KC_Show_Text_With_Encoding(wide, &x, &y, &z, encoding, sizeof encoding, back, 3));
    EXPECT_EQ(back[1], 0xE9);
    EXPECT_EQ(back[2], 0);
    EXPECT_EQ(y, 2.0f);
    // "abc" needs four characters with its terminator, so room for three is refused instead of
    // being filled with a shortened text.
    char small[3] = {};
    EXPECT_FALSE(KC_Show_Text_With_Encoding(narrow, &x, &y, &z, encoding, sizeof encoding, small, 3));
}

TEST_F(KitTest, NetTextAttributesInnerWinsAndOptionsAnswerToAUniquePrefix) {
    const KKey outer = KC_Open_Segment("/outer");
    KC_Set_Text_Font("name = Arial, size = 0.1 oru, transforms = off");
    KC_Set_Color_By_Value("text", "rgb", 0, 1, 0);
    const KKey inner = KC_Open_Segment("inner");
    // Only the size is set again here. The other font options of the outer segment must still show
    // through, one option at a time.
    KC_Set_Text_Font("size = 12 points");
    KC_Set_Text_Alignment("*^|");
    const KKey text = KC_Insert_Text(0, 0, 0, "t");
    KC_Close_Segment();
    KC_Close_Segment();
    // Paths run from the innermost key outwards, and the first key that sets an option decides it.
    const KKey path[] = {text, inner, outer};
    char value[64] = {};
    EXPECT_TRUE(KC_PShow_One_Net_Text_Font(3, path, "size", value, sizeof value));
    EXPECT_STREQ(value, "12 points");
    // "transform" is enough to name "transforms", which only the outer segment sets. The bold
    // option asked for next is set nowhere on the path and yields false.
    EXPECT_TRUE(KC_PShow_One_Net_Text_Font(3, path, "transform", value, sizeof value));
    EXPECT_STREQ(value, "off");
    EXPECT_FALSE(KC_PShow_One_Net_Text_Font(3, path, "bold", value, sizeof value));
    KC_PShow_Net_Text_Alignment(3, path, value, sizeof value);
    EXPECT_STREQ(value, "*^|");
    // This path holds the outer segment alone, which sets no alignment, so the answer is the
    // default and not the inner segment's value.
    KC_PShow_Net_Text_Alignment(1, &outer, value, sizeof value);
    EXPECT_STREQ(value, "<v[");
    float rgb[3] = {};
    // The caller may pass null with a size of zero for the texture and options it does not want.
    ASSERT_TRUE(KC_PShow_Net_Explicit_Color(3, path, "text", "diffuse color", rgb, nullptr, 0, nullptr, 0));
    EXPECT_EQ(rgb[1], 1.0f);
    // The colour was set for text only, so lines find none on the same path.
    EXPECT_FALSE(KC_PShow_Net_Explicit_Color(3, path, "lines", "diffuse color", rgb, nullptr, 0, nullptr, 0));
}

TEST_F(KitTest, TextExtentsFollowTheSizeUnits) {
    struct Case {
        const char* font;
        float width, height;
    };
    // The expected numbers amount to 0.6 of the size per character and one size per line. For 10
    // points the size is 10 * 0.0025 = 0.025, giving a width of 3 * 0.6 * 0.025 = 0.045 and a
    // height of 2 * 0.025 = 0.05. The longest line sets the width.
    const Case cases[] = {
        {"size = 0.1 oru", 0.18f, 0.2f},                     // "abc\nd": three characters, two lines
        {"size = 0.1 oru, width scale = 2", 0.36f, 0.2f},
        {"size = 10 points", 0.045f, 0.05f},                 // a point is 0.0025 sru
        {"size = 10 pixels", 0.03375f, 0.0375f},             // a pixel is 0.75 points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        // The cases share the path /measure, so the database is reset to keep the width scale of
        // one case from reaching the next.
        vorlan::testing::ResetDatabase();
        KC_Open_Segment("/measure");
        KC_Set_Text_Font(c.font);
        float width = 0, height = 0;
        ASSERT_TRUE(KC_Compute_Text_Extent_With_Enc(".", "utf8", "abc\nd", &width, &height));
        KC_Close_Segment();
        EXPECT_NEAR(width, c.width, 1e-6);
        EXPECT_NEAR(height, c.height, 1e-6);
    }
}

TEST_F(KitTest, FontListFamilyNamesAndPointSize) {
    // Each pair gives a font's name and then its family name. The search below returns the font
    // names.
    vorlan::testing::SetFonts({{"Quill-Bold", "Quill Sans"}, {"Plain", "Plain"}});
    KC_Begin_Font_Search("/", "specific");
    int count = 0;
    KC_Show_Font_Count(&count);
    EXPECT_EQ(count, 2);
    char name[64] = {};
    ASSERT_TRUE(KC_Find_Font(name, sizeof name));
    EXPECT_STREQ(name, "Quill-Bold");
    ASSERT_TRUE(KC_Find_Font(name, sizeof name));
    // Two fonts were set, so the third call reports the end of the search.
    EXPECT_FALSE(KC_Find_Font(name, sizeof name));
    KC_End_Font_Search();
    char info[64] = {};
    // A lower-case beginning of the name is enough to find the font, and the family name comes
    // back in its original spelling.
    EXPECT_TRUE(KC_Show_Font_Info("/", "quill", "family name", info, sizeof info));
    EXPECT_STREQ(info, "Quill Sans");
    EXPECT_FALSE(KC_Show_Font_Info("/", "Nothing", "family name", info, sizeof info));
    EXPECT_TRUE(KC_Show_Font_Info("/", "Plain", "points to sru", info, sizeof info));
    // The same factor that the extent test uses for sizes in points, answered as text.
    EXPECT_STREQ(info, "0.0025");
}

TEST_F(KitTest, ParseStringFieldsAreCountedFromEitherEnd) {
    struct Case {
        int field;
        bool found;
        const char* text;
    };
    // The text has three fields, so 0 to 2 count from the front and -1 to -3 from the back; 3 and
    // -4 lie just outside. Blanks around a field belong to it.
    const Case cases[] = {{0, true, "a"}, {1, true, " b c "}, {-1, true, "d"}, {-2, true, " b c "}, {-3, true, "a"}, {3, false, ""}, {-4, false, ""}};
    for (const Case& c : cases) {
        // The buffer starts with an x, so an empty answer proves that a missing field clears it.
        char out[16] = {'x'};
        EXPECT_EQ(KC_Parse_String("a/ b c /d", "/", c.field, out, sizeof out), c.found) << c.field;
        EXPECT_STREQ(out, c.text) << c.field;
    }
    char tiny[2] = {};
    EXPECT_FALSE(KC_Parse_String("abc", ",", 0, tiny, sizeof tiny));
}

TEST_F(KitTest, RotationsTakeTheXAxisOntoThePath) {
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    EXPECT_NEAR(KC_Compute_Vector_Angle(x, y), 90.0, 1e-9);
    float m[16], out[3];
    // The angle is in degrees: a quarter turn about z takes (1,0,0) to (0,1,0).
    KC_Compute_Offaxis_Rotation(0, 0, 1, 90, m);
    KC_Compute_Transformed_Points(1, x, m, out);
    EXPECT_NEAR(out[0], 0, 1e-6);
    EXPECT_NEAR(out[1], 1, 1e-6);
    KC_Compute_Rotation_Matrix(0, 0, 180, m);
    KC_Compute_Transformed_Points(1, x, m, out);
    EXPECT_NEAR(out[0], -1, 1e-6);
    float s[16], p[16];
    KC_Compute_Scale_Matrix(2, 1, 1, s);
    // m still holds the half turn from above, so the first element of the product is 2 * -1 = -2.
    KC_Compute_Matrix_Product(s, m, p);
    EXPECT_NEAR(p[0], -2, 1e-6);
}
