/*
 * Checks which items a contents search reports, in what order, and how searches stack. The
 * SearchTest fixture builds a small tree and leaves /t open, so that relative locations such as
 * "." and "a" start there. Search runs one complete search and returns type and path pairs for
 * comparison with a literal list.
 */
#include "kit_fixture.h"

namespace {

using Found = std::vector<std::pair<std::string, std::string>>;  // type, path

// The end call is needed even when nothing was found, since the fixture checks that no search is
// left open.
Found Search(const char* location, const char* types) {
    Found found;
    KC_Begin_Contents_Search(location, types);
    char type[64];
    KKey key = -1;
    while (KC_Find_Contents(type, sizeof type, &key)) found.emplace_back(type, SegmentPath(key));
    KC_End_Contents_Search();
    return found;
}

}  // namespace

class SearchTest : public KitTest {
protected:
    // The tree is /t with an option, /t/a with an option and the child a1, and /t/b with
    // heuristics only.
    void SetUp() override {
        KitTest::SetUp();
        KC_Open_Segment("/t");
        KC_Set_User_Options("top=1");
        KC_Open_Segment("a");
        KC_Set_User_Options("x=1");
        KC_Create_Segment("a1");
        KC_Close_Segment();
        KC_Open_Segment("b");
        KC_Set_Heuristics("exclude bounding");
        KC_Close_Segment();
    }
    void TearDown() override {
        // Must come before the base TearDown, which expects an open depth of 0.
        KC_Close_Segment();
        KitTest::TearDown();
    }
};

TEST_F(SearchTest, DotFindsTheSegmentsOwnContents) {
    EXPECT_EQ(Search(".", "segments"), (Found{{"segment", "/t/a"}, {"segment", "/t/b"}}));
    EXPECT_EQ(Search(".", "segments, includes"), (Found{{"segment", "/t/a"}, {"segment", "/t/b"}}));
    EXPECT_EQ(Search(".", "user options"), (Found{{"user options", "/t"}}));
    EXPECT_EQ(Search("a", "segment"), (Found{{"segment", "/t/a/a1"}}));
}

TEST_F(SearchTest, EllipsesSearchTheWholeTree) {
    EXPECT_EQ(Search("...", "user options"), (Found{{"user options", "/t"}, {"user options", "/t/a"}}));
    EXPECT_EQ(Search("....", "user options"), (Found{{"user options", "/t"}, {"user options", "/t/a"}}));
    // The starting segment is not listed as a segment, though its options are found above.
    // Children follow their parent directly, so a1 comes before b.
    EXPECT_EQ(Search("...", "segments"),
              (Found{{"segment", "/t/a"}, {"segment", "/t/a/a1"}, {"segment", "/t/b"}}));
    EXPECT_EQ(Search("/t/a/...", "segments"), (Found{{"segment", "/t/a/a1"}}));
    EXPECT_EQ(Search(".", "everything"),
              (Found{{"user options", "/t"}, {"segment", "/t/a"}, {"segment", "/t/b"}}));
    EXPECT_EQ(Search(".", "polylines"), Found{});
}

TEST_F(SearchTest, SearchesNestAndSkipWhatWasDeleted) {
    KC_Begin_Contents_Search(".", "segments");
    char type[64];
    KKey outer = -1;
    ASSERT_TRUE(KC_Find_Contents(type, sizeof type, &outer));
    EXPECT_EQ(SegmentPath(outer), "/t/a");
    KC_Open_Segment_By_Key(outer);
    EXPECT_EQ(Search(".", "segments"), (Found{{"segment", "/t/a/a1"}}));
    KC_Close_Segment();
    int count = 0;
    KC_Show_Contents_Count(&count);
    EXPECT_EQ(count, 2);
    // "b" already exists, so the create call only returns its key. The outer search has yet to
    // reach it and must pass over it once it is deleted.
    KC_Delete_By_Key(KC_Create_Segment("b"));
    KKey next = -1;
    EXPECT_FALSE(KC_Find_Contents(type, sizeof type, &next));
    KC_End_Contents_Search();
}

TEST_F(SearchTest, FindWithoutSearchIsMisuse) {
    m_expectErrors = true;
    char type[64];
    KKey key;
    EXPECT_FALSE(KC_Find_Contents(type, sizeof type, &key));
    KC_End_Contents_Search();
    // The find and the end call each record one error.
    EXPECT_EQ(TakeErrors().size(), 2u);
}
