#include "kit_fixture.h"

#include <fstream>
#include <sstream>

namespace {

std::string ReadGolden(const char* name) {
    std::ifstream in(std::string(KIT_GOLDEN_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// The tree an import typically leaves: the prototype library, a root with a scale, name data
// and options with quoted characters, and unnamed children.
TEST_F(KitTest, DumpOfASmallTreeMatchesTheGoldenText) {
    KKey target = KC_Open_Segment("/scene");
    KC_Set_Handedness("right");
    KC_Set_User_Options("model_units = 25.400000");
    KC_Open_Segment("model_include");
    KC_Set_Visibility("off");
    KC_Set_Heuristics("exclude bounding");
    KC_Set_Rendering_Options("attribute lock = visibility");
    KC_Close_Segment();
    KC_Open_Segment("model_root");
    const float scale[16] = {25.4f, 0, 0, 0, 0, 25.4f, 0, 0, 0, 0, 25.4f, 0, 0, 0, 0, 1};
    KC_Set_Modelling_Matrix(scale);
    KC_Set_User_Data(0x656D616E, "Bracket \"A\"", 12);
    KC_Open_Segment("Product Occurrence 00001");
    KC_Set_User_Options("vqmx_type = product, Part Number = A-100 `(`rev 2`)`");
    KC_Set_User_Options("Material`/`Density = 7.85, vqmx_type = part");
    KC_Open_Segment("");
    KC_Set_Visibility("geometry = off");
    KC_Close_Segment();
    KC_Close_Segment();
    KC_Close_Segment();
    KC_Close_Segment();

    std::string dump = vorlan::testing::DumpTree(target);
    EXPECT_EQ(dump, ReadGolden("small_tree.txt")) << dump;
    EXPECT_EQ(vorlan::testing::DumpTree(999999), "");
}
