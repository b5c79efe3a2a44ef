// Explicit colours of segments and geometry, textures along a path with the images they name,
// image queries, the texture-definition splitter and the field parser.
#include "kit_fixture.h"

#include "KUtility.h"
#include "vorlan_geometry_queries.h"
#include "vorlan_materials.h"

#include <cstring>

namespace {

const float kTriangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
// A face is written as its number of points followed by their indices, which makes four integers
// for one triangle.
const int kFace[4] = {3, 0, 1, 2};

TEST_F(KitTest, ExplicitColoursAnswerByTypeAndChannel) {
    const KKey outer = KC_Open_Segment("/outer");
    // The outer segment supplies what the inner one leaves open: a grey for all geometry and a
    // transmission colour.
    KC_Set_Color("geometry = (diffuse = (r=0.5 g=0.5 b=0.5)), transmission = (r = 0.25 g = 0.25 b = 0.25)");
    const KKey inner = KC_Open_Segment("inner");
    // Two entries for faces in one text add up: the red with its texture and the environment can
    // all be asked for afterwards.
    KC_Set_Color("faces = (diffuse = (r=1 g=0 b=0) wood), faces = (environment = sky)");
    const KKey shell = KC_Insert_Shell(3, kTriangle, 4, kFace);
    KC_Open_Geometry(shell);
    // Green on the shell itself. The path used in the table does not contain the shell, so faces
    // must answer red there.
    KC_Set_Color("faces = (diffuse = (r=0 g=1 b=0))");
    KC_Close_Geometry();
    KC_Close_Segment();
    KC_Close_Segment();

    struct Case {
        const char* type;
        const char* channel;
        float rgb[3];
        const char* texture;
    };
    // A 9 marks a colour that must stay as it was, because the channel has only a texture or is
    // not set at all. Lines have no colour of their own in the inner segment and fall back to the
    // outer grey of 0.5.
    const Case cases[] = {{"faces", "diffuse color", {1, 0, 0}, ""},
                          {"faces", "diffuse texture", {9, 9, 9}, "wood"},
                          {"faces", "environment", {9, 9, 9}, "sky"},
                          {"lines", "diffuse color", {0.5f, 0.5f, 0.5f}, ""},
                          {"faces", "transmission", {0.25f, 0.25f, 0.25f}, ""},
                          {"faces", "specular", {9, 9, 9}, ""}};
    const KKey path[2] = {inner, outer};
    for (const Case& c : cases) {
        float rgb[3] = {9, 9, 9};
        // Filled in advance so that an empty expected texture proves the text was cleared.
        char texture[64] = "x";
        char options[64] = "x";
        KC_PShow_Net_Explicit_Color(2, path, c.type, c.channel, rgb, texture, sizeof texture, options, sizeof options);
        EXPECT_FLOAT_EQ(rgb[0], c.rgb[0]) << c.type << " " << c.channel;
        EXPECT_FLOAT_EQ(rgb[2], c.rgb[2]) << c.type << " " << c.channel;
        EXPECT_STREQ(texture, c.texture) << c.type << " " << c.channel;
    }
    // The shell's own colour, and an empty path that starts at the open segment.
    float rgb[3] = {};
    char texture[64], options[64];
    KC_Open_Geometry(shell);
    KC_Show_Explicit_Color("faces", "diffuse color", rgb, texture, sizeof texture, options, sizeof options);
    KC_Close_Geometry();
    EXPECT_FLOAT_EQ(rgb[1], 1);
    EXPECT_EQ(KC_Show_Existence_By_Key(shell, "color"), 1);
    KC_Open_Segment_By_Key(inner);
    // The inner segment sets nothing for lines, so the search has to climb to the outer segment
    // even though no path is given. The green value changes from the shell's 1 to 0.5.
    KC_PShow_Net_Explicit_Color(0, nullptr, "lines", "diffuse color", rgb, texture, sizeof texture, options, sizeof options);
    KC_Close_Segment();
    EXPECT_FLOAT_EQ(rgb[1], 0.5f);
}

TEST_F(KitTest, TexturesAlongThePathNameTheirImages) {
    // Two by two pixels of three bytes each.
    const unsigned char pixels[12] = {};
    // The kit is expected to keep these bytes as they are; they are only read back and compared,
    // never shown as a picture.
    const unsigned char encoded[3] = {1, 2, 3};
    const KKey root = KC_Open_Segment("/root");
    const KKey image = KC_Insert_Image(0, 0, 0, "rgb, name = pic", 2, 2, pixels);
    const KKey png = KC_Insert_Compressed_Image(1, 2, 3, "png, name = packed", 2, 2, 3, encoded);
    // Defined while /root is open, so it belongs to that segment. The other texture is defined
    // further down, after both segments are closed.
    KC_Define_Local_Texture("local", "source = pic, tiling = clamp");
    const KKey child = KC_Open_Segment("child");
    KC_Close_Segment();
    KC_Close_Segment();
    KC_Define_Texture("global", "source = packed");

    const KKey path[2] = {child, root};
    char definition[256];
    KKey found = 0;
    // The child defines no texture, so the answer comes from the root. Besides the definition, the
    // call returns the key of the image that the definition names as its source.
    EXPECT_TRUE(KC_PShow_Net_Texture(2, path, "local", definition, sizeof definition, &found));
    EXPECT_STREQ(definition, "source = pic, tiling = clamp");
    EXPECT_EQ(found, image);
    EXPECT_TRUE(KC_PShow_Net_Texture(2, path, "global", definition, sizeof definition, &found));
    EXPECT_EQ(found, png);
    // The root does own the child, but only the keys in the path are searched. A failed search
    // clears the definition and sets the key to -1, so results of the call before cannot be
    // mistaken for new ones.
    EXPECT_FALSE(KC_PShow_Net_Texture(1, path, "local", definition, sizeof definition, &found)) << "not above the child";
    EXPECT_STREQ(definition, "");
    EXPECT_EQ(found, -1);

    char name[64], format[64];
    int size = 0;
    KC_Show_Image_Name(png, name, sizeof name);
    EXPECT_STREQ(name, "packed");
    KC_Show_Compressed_Image_Size(png, format, sizeof format, &size);
    EXPECT_EQ(size, 3);
    unsigned char bytes[3] = {};
    KC_Show_Compressed_Image(png, 3, bytes);
    EXPECT_EQ(std::memcmp(bytes, encoded, 3), 0);
    // Room for two bytes cannot hold the three stored ones; the call records an error.
    KC_Show_Compressed_Image(png, 2, bytes);
    EXPECT_EQ(TakeErrors().size(), 1u) << "a buffer too small is refused";

    KC_Begin_Texture_Search();
    // With no segment open the search lists the global texture alone; the one defined in /root
    // does not appear.
    EXPECT_TRUE(KC_Find_Texture(name, sizeof name));
    EXPECT_STREQ(name, "global");
    EXPECT_FALSE(KC_Find_Texture(name, sizeof name));
    KC_End_Texture_Search();
}

TEST(KitTextures, DefinitionSplitsIntoItsParts) {
    char source[KUtility::TextureTextLength], parameterization[KUtility::TextureTextLength],
        tiling[KUtility::TextureTextLength], application[KUtility::TextureTextLength];
    bool modulate = false;
    // "source" and "parameterization source" must be kept apart although one name ends with the
    // other. Parts that the caller does not want are passed as null. The application text puts
    // decal before modulate, whatever their order in the definition.
    KUtility::DecipherTextureString("source = image 0, parameterization source = object, modulate, tiling = drop, decal",
                                    source, nullptr, nullptr, parameterization, nullptr, nullptr, nullptr, tiling,
                                    nullptr, &modulate, nullptr, nullptr, application);
    EXPECT_STREQ(source, "image 0");
    EXPECT_STREQ(parameterization, "object");
    EXPECT_STREQ(tiling, "drop");
    EXPECT_STREQ(application, "decal + modulate");
    EXPECT_TRUE(modulate);
    // "no modulate" switches the word off, so it must not turn up in the application text.
    KUtility::DecipherTextureString("no modulate, decal", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, application);
    EXPECT_STREQ(application, "decal");

    char token[8];
    EXPECT_TRUE(KC_Parse_String("jpeg, name = x", ",", 0, token, sizeof token));
    EXPECT_STREQ(token, "jpeg");
    // The field has twelve characters and the buffer takes seven and a terminator. The call fails
    // and leaves an empty text, not the first part of the field.
    EXPECT_FALSE(KC_Parse_String("toolongfield, x", ",", 0, token, sizeof token));
    EXPECT_STREQ(token, "");
    EXPECT_FALSE(KC_Parse_String("a", ",", 1, token, sizeof token));
}

}  // namespace
