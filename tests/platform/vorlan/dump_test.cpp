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

namespace {

// A flat grid of side * side points cut into triangles, under a segment of its own.
KKey GridSegment(const char* name, int side, float lift) {
    std::vector<float> points;
    std::vector<int> faces;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) points.insert(points.end(), {float(x), float(y), x == 1 && y == 1 ? lift : 0.0f});
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            const int at = y * side + x;
            faces.insert(faces.end(), {3, at, at + 1, at + side + 1, 3, at, at + side + 1, at + side});
        }
    const KKey segment = KC_Open_Segment(name);
    KC_Insert_Shell(side * side, points.data(), static_cast<int>(faces.size()), faces.data());
    KC_Close_Segment();
    return segment;
}

std::string Streamed(KKey key, long long summaryAbove) {
    std::ostringstream out;
    vorlan::testing::DumpOptions options;
    options.shellSummaryAbove = summaryAbove;
    vorlan::testing::DumpTree(key, out, options);
    return out.str();
}

}  // namespace

// A streamed dump is the same text as the string, however large; with a limit, a larger shell
// prints its counts, bounds and checksums, which follow its points.
TEST_F(KitTest, StreamedDumpMatchesAndSummarisesLargeShells) {
    const KKey scene = KC_Open_Segment("/scene");
    GridSegment("big", 120, 0);
    GridSegment("lifted", 120, 0.5f);
    GridSegment("small", 2, 0);
    KC_Close_Segment();

    const std::string whole = vorlan::testing::DumpTree(scene);
    ASSERT_GT(whole.size(), 4u << 16) << "the tree must span several spills";
    EXPECT_EQ(Streamed(scene, -1), whole);

    const std::string summary = Streamed(scene, 100);
    std::istringstream lines(summary);
    std::vector<std::string> text;
    for (std::string line; std::getline(lines, line);) text.push_back(line);
    ASSERT_EQ(text.size(), 17u) << summary;
    EXPECT_EQ(text[1], "  segment \"big\"");
    EXPECT_EQ(text[2], "    shell 14400 points 28322 faces (summary)");
    EXPECT_EQ(text[3], "      bounds (0.0000 0.0000 0.0000) (119.0000 119.0000 0.0000)");
    EXPECT_EQ(text[4].rfind("      checksum points ", 0), 0u) << text[4];
    EXPECT_EQ(text[6], "    shell 14400 points 28322 faces (summary)");
    EXPECT_EQ(text[7], "      bounds (0.0000 0.0000 0.0000) (119.0000 119.0000 0.5000)");
    // One point moved: the point checksum differs, the face checksum does not.
    const std::string faces = " faces ";
    EXPECT_NE(text[4].substr(0, text[4].find(faces)), text[8].substr(0, text[8].find(faces)));
    EXPECT_EQ(text[4].substr(text[4].find(faces)), text[8].substr(text[8].find(faces)));
    EXPECT_EQ(text[10], "    shell 4 points 2 faces");
    EXPECT_EQ(text[11], "      vertex 0.0000 0.0000 0.0000");
    // The options end with the dump.
    EXPECT_EQ(vorlan::testing::DumpTree(scene), whole);
}
