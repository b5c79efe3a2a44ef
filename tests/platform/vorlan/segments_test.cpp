#include "kit_fixture.h"
#include "vorlan_materials.h"
#include "vorlan_path.h"

TEST_F(KitTest, OpenCreatesNamedSegmentsAndReopensThem) {
    KKey top = KC_Open_Segment("/top");
    KKey child = KC_Open_Segment("child");
    EXPECT_EQ(KC_Create_Segment("."), child);
    KC_Close_Segment();
    EXPECT_EQ(KC_Create_Segment("."), top);
    // Opening an existing name finds the same segment instead of making a second one.
    EXPECT_EQ(KC_Open_Segment("child"), child);
    KC_Close_Segment();
    KC_Close_Segment();
    EXPECT_EQ(vorlan::testing::OpenDepth(), 0);

    EXPECT_EQ(SegmentPath(child), "/top/child");
    EXPECT_EQ(KC_Show_Owner_Original_Key(child), top);
    EXPECT_EQ(KC_Create_Segment("/top/child"), child);
}

TEST_F(KitTest, PathsNestAndQuoteTheirComponents) {
    KKey deep = KC_Create_Segment("/include library/texture_transformations");
    EXPECT_EQ(SegmentPath(deep), "/include library/texture_transformations");

    KC_Open_Segment("/top");
    KKey quoted = KC_Open_Segment("`a/b``c` / d");
    KC_Close_Segment();
    KC_Close_Segment();
    EXPECT_EQ(SegmentPath(quoted), "/top/`a/b``c`/d");
    char name[256];
    KC_Show_Segment_Name(KC_Show_Owner_Original_Key(quoted), name, sizeof name);
    EXPECT_STREQ(name, "a/b`c");
    // The path that KC_Show_Segment gives names the same segment again.
    EXPECT_EQ(KC_Create_Segment(SegmentPath(quoted).c_str()), quoted);
    EXPECT_EQ(KC_Create_Segment("/top/`a/b``c`/d/.."), KC_Show_Owner_Original_Key(quoted));
}

TEST_F(KitTest, EmptyNameMakesANewUnnamedSegmentEachTime) {
    KC_Open_Segment("/pictures");
    KKey first = KC_Open_Segment("");
    KC_Close_Segment();
    KKey second = KC_Open_Segment("");
    KC_Close_Segment();
    KKey third = KC_Create_Segment("");
    KC_Close_Segment();
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    char name[64] = "x";
    KC_Show_Segment_Name(first, name, sizeof name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(SegmentPath(first), "/pictures/@" + std::to_string(first));
    EXPECT_EQ(KC_Create_Segment(SegmentPath(first).c_str()), first);
}

TEST_F(KitTest, OpenByKeyNestsWithNamedOpens) {
    KKey a = KC_Create_Segment("/a");
    KKey b = KC_Create_Segment("/b");
    KC_Open_Segment_By_Key(a);
    KC_Open_Segment_By_Key(b);
    EXPECT_EQ(KC_Create_Segment("."), b);
    KKey inB = KC_Open_Segment("x");
    KC_Close_Segment();
    KC_Close_Segment();
    EXPECT_EQ(KC_Create_Segment("."), a);
    KC_Close_Segment();
    EXPECT_EQ(KC_Show_Owner_Original_Key(inB), b);
}

TEST_F(KitTest, KeyQueries) {
    KKey s = KC_Create_Segment("/s");
    char type[64];
    KC_Show_Key_Type(s, type, sizeof type);
    EXPECT_STREQ(type, "segment");
    EXPECT_EQ(KC_Show_Original_Key(s), s);
    KC_Show_Key_Type(123456, type, sizeof type);
    EXPECT_STREQ(type, "invalid");
    EXPECT_EQ(KC_Show_Original_Key(123456), -1);
    EXPECT_EQ(KC_Show_Owner_Original_Key(KC_Create_Segment("/")), -1);
}

TEST_F(KitTest, DeleteRemovesTheSubtreeButNeverAnOpenSegment) {
    KKey a = KC_Create_Segment("/a");
    KKey b = KC_Create_Segment("/a/b");
    KC_Delete_By_Key(a);
    char type[64];
    KC_Show_Key_Type(b, type, sizeof type);
    EXPECT_STREQ(type, "invalid");
    // Opening the name again makes a fresh segment.
    EXPECT_NE(KC_Create_Segment("/a"), a);

    m_expectErrors = true;
    KKey c = KC_Open_Segment("/c");
    KKey d = KC_Open_Segment("d");
    KC_Close_Segment();
    KC_Delete_By_Key(c);  // open: kept
    KC_Close_Segment();
    KC_Show_Key_Type(d, type, sizeof type);
    EXPECT_STREQ(type, "segment");
    KC_Delete_By_Key(KC_Create_Segment("/"));  // the root stays
    EXPECT_EQ(TakeErrors().size(), 2u);
}

// Names are looked up in a table of the owner: many siblings, a deleted one made again, an
// unnamed one by its key.
TEST_F(KitTest, NamesAreFoundAmongManySiblings) {
    constexpr int kSiblings = 20000;
    KC_Open_Segment("/wide");
    std::vector<KKey> keys;
    for (int i = 0; i < kSiblings; ++i) {
        keys.push_back(KC_Open_Segment(("s" + std::to_string(i)).c_str()));
        KC_Close_Segment();
    }
    for (int i = 0; i < kSiblings; i += 997) EXPECT_EQ(KC_Create_Segment(("s" + std::to_string(i)).c_str()), keys[i]);
    const KKey unnamed = KC_Create_Segment("");
    EXPECT_EQ(KC_Create_Segment(("@" + std::to_string(unnamed)).c_str()), unnamed);
    KC_Close_Segment();

    KC_Delete_By_Key(keys[500]);
    EXPECT_EQ(KC_Find_Segment("/wide/s500"), -1);
    const KKey again = KC_Create_Segment("/wide/s500");
    EXPECT_NE(again, keys[500]);
    EXPECT_EQ(KC_Find_Segment("/wide/s500"), again);
    EXPECT_EQ(KC_Find_Segment("/wide/s501"), keys[501]);
    // A segment of another owner with the key is not found by it.
    EXPECT_EQ(KC_Find_Segment(("/wide/s1/@" + std::to_string(unnamed)).c_str()), -1);
    KC_Delete_By_Key(KC_Create_Segment("/wide"));
    EXPECT_EQ(KC_Find_Segment("/wide/s1"), -1);
}

TEST_F(KitTest, MisuseIsRecordedAndKeepsTheStackPaired) {
    m_expectErrors = true;
    KC_Close_Segment();
    KC_Open_Segment_By_Key(987654);
    KC_Set_User_Options("a=1");  // on no segment: ignored
    KC_Close_Segment();
    EXPECT_EQ(vorlan::testing::OpenDepth(), 0);
    EXPECT_EQ(KC_Create_Segment("/missing/@42") , -1);
    EXPECT_EQ(TakeErrors().size(), 4u);
}

TEST_F(KitTest, OptimisationRequestsAreRecordedInOrder) {
    KKey a = KC_Create_Segment("/a");
    KC_Optimize_Segment_Tree_By_Key(a, "instance shells, preserve user options=on");
    KC_Optimize_Segment_Tree("/a", "merge shells");
    auto log = vorlan::testing::CallLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].function, "KC_Optimize_Segment_Tree_By_Key");
    EXPECT_EQ(log[0].segment, "/a");
    EXPECT_EQ(log[0].text, "instance shells, preserve user options=on");
    EXPECT_EQ(log[1].function, "KC_Optimize_Segment_Tree");
    EXPECT_EQ(log[1].text, "merge shells");
}

// Every show call that fills a caller's buffer writes a text only when it fits, with its zero,
// in the room the caller gives: one byte short leaves an empty text, never a longer one.
TEST_F(KitTest, ShowCallsWriteOnlyWhatFitsTheRoomTheyAreGiven) {
    const std::string longName(600, 'n');
    const KKey segment = KC_Open_Segment(("/" + longName).c_str());
    KC_Set_User_Options(("label = " + longName).c_str());
    KC_Set_Visibility("lines = on, faces = off");
    KC_Define_Local_Texture(longName.c_str(), "source = image 0");
    KC_Set_Color(("faces = (diffuse = " + longName + ")").c_str());
    const unsigned char pixel[3] = {1, 2, 3};
    const KKey image = KC_Insert_Image(0, 0, 0, ("rgb, name = " + longName).c_str(), 1, 1, pixel);
    KC_Close_Segment();
    const KKey path[1] = {segment};

    struct Case {
        const char* call;
        std::string expected;
        bool (*show)(KKey segment, KKey image, const KKey* path, char* buffer, int room);
    };
    const Case cases[] = {
        {"KC_Show_Segment", "/" + longName, [](KKey s, KKey, const KKey*, char* b, int room) {
             KC_Show_Segment(s, b, room);
             return true;
         }},
        {"KC_Show_Segment_Name", longName, [](KKey s, KKey, const KKey*, char* b, int room) {
             KC_Show_Segment_Name(s, b, room);
             return true;
         }},
        {"KC_Show_One_User_Option", longName, [](KKey s, KKey, const KKey*, char* b, int room) {
             KC_Open_Segment_By_Key(s);
             const bool found = KC_Show_One_User_Option("label", b, room);
             KC_Close_Segment();
             return found;
         }},
        {"KC_Show_User_Options", "label=" + longName, [](KKey s, KKey, const KKey*, char* b, int room) {
             KC_Open_Segment_By_Key(s);
             KC_Show_User_Options(b, room);
             KC_Close_Segment();
             return true;
         }},
        {"KC_Show_Visibility", "lines=on,faces=off", [](KKey s, KKey, const KKey*, char* b, int room) {
             KC_Open_Segment_By_Key(s);
             KC_Show_Visibility(b, room);
             KC_Close_Segment();
             return true;
         }},
        {"KC_Show_Local_Texture", "source = image 0", [](KKey s, KKey, const KKey*, char* b, int room) {
             KC_Open_Segment_By_Key(s);
             KC_Show_Local_Texture(std::string(600, 'n').c_str(), b, room);
             KC_Close_Segment();
             return true;
         }},
        {"KC_PShow_Net_Explicit_Color", longName, [](KKey, KKey, const KKey* p, char* b, int room) {
             char options[8];
             return KC_PShow_Net_Explicit_Color(1, p, "faces", "diffuse texture", nullptr, b, room, options, sizeof options);
         }},
        {"KC_PShow_Net_Texture", "source = image 0", [](KKey, KKey, const KKey* p, char* b, int room) {
             KKey found = -1;
             return KC_PShow_Net_Texture(1, p, std::string(600, 'n').c_str(), b, room, &found);
         }},
        {"KC_Show_Image_Name", longName, [](KKey, KKey i, const KKey*, char* b, int room) {
             KC_Show_Image_Name(i, b, room);
             return true;
         }},
        {"KC_Show_Image_Size", "rgb, name = " + longName, [](KKey, KKey i, const KKey*, char* b, int room) {
             int width = 0, height = 0;
             KC_Show_Image_Size(i, nullptr, nullptr, nullptr, b, room, &width, &height);
             return width == 1 && height == 1;
         }},
    };
    for (const Case& c : cases) {
        const int fits = static_cast<int>(c.expected.size()) + 1;
        std::vector<char> buffer(static_cast<size_t>(fits) + 8, 'x');
        EXPECT_TRUE(c.show(segment, image, path, buffer.data(), fits)) << c.call;
        EXPECT_EQ(std::string(buffer.data()), c.expected) << c.call;
        std::fill(buffer.begin(), buffer.end(), 'x');
        const bool answered = c.show(segment, image, path, buffer.data(), fits - 1);
        EXPECT_STREQ(buffer.data(), "") << c.call << ": one byte short";
        EXPECT_EQ(buffer[static_cast<size_t>(fits) - 1], 'x') << c.call << ": wrote past its room";
        if (std::string(c.call).find("PShow") != std::string::npos || std::string(c.call) == "KC_Show_One_User_Option")
            EXPECT_FALSE(answered) << c.call << ": a text that does not fit is no answer";
    }
}

// The kit prints each misuse on standard error as it records it, so that a host sees what a
// plug-in did wrong; a lookup that may find nothing is no misuse and prints nothing.
TEST_F(KitTest, MisuseIsPrintedUnlessPrintingIsOff) {
    m_expectErrors = true;
    const bool before = vorlan::testing::PrintErrors(true);
    ::testing::internal::CaptureStderr();
    KC_Close_Segment();
    EXPECT_EQ(KC_Find_Segment("/nowhere"), -1);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    vorlan::testing::PrintErrors(false);
    ::testing::internal::CaptureStderr();
    KC_Close_Segment();
    const std::string quiet = ::testing::internal::GetCapturedStderr();
    vorlan::testing::PrintErrors(before);
    EXPECT_EQ(printed, "kit error: KC_Close_Segment: no segment is open\n");
    EXPECT_EQ(quiet, "");
    EXPECT_EQ(TakeErrors(), std::vector<std::string>(2, "KC_Close_Segment: no segment is open"));
}
