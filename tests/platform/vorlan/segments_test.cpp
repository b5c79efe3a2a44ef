/*
 * Checks the rules of the segment tree: how paths resolve, how opens and closes stack, how long a
 * key stays valid and what misuse does. Relative names start at the segment opened last, and
 * creating "." returns the key of that segment, which the tests use to see where they are.
 * Creating an existing path returns its key, so the same call also serves as a lookup. KitTest
 * checks at the end that opens and closes balance, unless a test expects errors.
 */
#include "kit_fixture.h"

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
    // Backquotes let a name contain a slash, and a doubled backquote inside them stands for one,
    // so the first name is a/b`c. The spaces around the separating slash are dropped. One open
    // passes through both levels, so one close leaves both.
    KKey quoted = KC_Open_Segment("`a/b``c` / d");
    KC_Close_Segment();
    KC_Close_Segment();
    EXPECT_EQ(SegmentPath(quoted), "/top/`a/b``c`/d");
    char name[256];
    KC_Show_Segment_Name(KC_Show_Owner_Original_Key(quoted), name);
    EXPECT_STREQ(name, "a/b`c");
    // The path that KC_Show_Segment gives names the same segment again.
    EXPECT_EQ(KC_Create_Segment(SegmentPath(quoted).c_str()), quoted);
    // The ".." steps back from d to its owner.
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
    // The buffer starts with "x", so the check fails if the call leaves it untouched instead of
    // writing an empty name.
    char name[64] = "x";
    KC_Show_Segment_Name(first, name);
    EXPECT_STREQ(name, "");
    // An unnamed segment appears in a path as "@" and its key; for key 12 that would be
    // /pictures/@12. The next check shows that such a path leads back to the same segment.
    EXPECT_EQ(SegmentPath(first), "/pictures/@" + std::to_string(first));
    EXPECT_EQ(KC_Create_Segment(SegmentPath(first).c_str()), first);
}

TEST_F(KitTest, OpenByKeyNestsWithNamedOpens) {
    KKey a = KC_Create_Segment("/a");
    KKey b = KC_Create_Segment("/b");
    KC_Open_Segment_By_Key(a);
    // The second open by key is stacked on the first although /b does not lie under /a. Closing it
    // returns to a, the segment opened before, and not to the owner of b.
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
    KC_Show_Key_Type(s, type);
    EXPECT_STREQ(type, "segment");
    EXPECT_EQ(KC_Show_Original_Key(s), s);
    KC_Show_Key_Type(123456, type);
    EXPECT_STREQ(type, "invalid");
    EXPECT_EQ(KC_Show_Original_Key(123456), -1);
    // The root has no owner, which is reported as -1, the same value as for an unknown key.
    EXPECT_EQ(KC_Show_Owner_Original_Key(KC_Create_Segment("/")), -1);
}

TEST_F(KitTest, DeleteRemovesTheSubtreeButNeverAnOpenSegment) {
    KKey a = KC_Create_Segment("/a");
    KKey b = KC_Create_Segment("/a/b");
    KC_Delete_By_Key(a);
    char type[64];
    KC_Show_Key_Type(b, type);
    EXPECT_STREQ(type, "invalid");
    // Opening the name again makes a fresh segment.
    EXPECT_NE(KC_Create_Segment("/a"), a);

    m_expectErrors = true;
    KKey c = KC_Open_Segment("/c");
    KKey d = KC_Open_Segment("d");
    KC_Close_Segment();
    // The refusal covers the whole subtree: d is already closed, yet it survives because its owner
    // c is still open. This and the attempt on the root are the two errors counted at the end.
    KC_Delete_By_Key(c);  // open: kept
    KC_Close_Segment();
    KC_Show_Key_Type(d, type);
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
    // Steps of 997 sample 21 keys, from 0 to 19940, across the whole range.
    for (int i = 0; i < kSiblings; i += 997) EXPECT_EQ(KC_Create_Segment(("s" + std::to_string(i)).c_str()), keys[i]);
    const KKey unnamed = KC_Create_Segment("");
    EXPECT_EQ(KC_Create_Segment(("@" + std::to_string(unnamed)).c_str()), unnamed);
    KC_Close_Segment();

    KC_Delete_By_Key(keys[500]);
    // KC_Find_Segment reports a missing name as -1 and creates nothing, so it can show that the
    // name is gone; KC_Create_Segment would make it again.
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
    // The failed open by key still took a place on the stack, so this close has its partner and
    // the depth returns to 0. Callers can therefore close after every open without checking
    // whether it worked.
    KC_Close_Segment();
    EXPECT_EQ(vorlan::testing::OpenDepth(), 0);
    // The "@" form can only find an existing segment, never create one, so the call fails. It is
    // the fourth error, after the unmatched close, the bad key and the option set on no segment.
    EXPECT_EQ(KC_Create_Segment("/missing/@42") , -1);
    EXPECT_EQ(TakeErrors().size(), 4u);
}

TEST_F(KitTest, OptimisationRequestsAreRecordedInOrder) {
    KKey a = KC_Create_Segment("/a");
    KC_Optimize_Segment_Tree_By_Key(a, "instance shells, preserve user options=on");
    KC_Optimize_Segment_Tree("/a", "merge shells");
    auto log = vorlan::testing::CallLog();
    // Creating the segment leaves no entry; the two requests do, with their option text kept word
    // for word.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].function, "KC_Optimize_Segment_Tree_By_Key");
    EXPECT_EQ(log[0].segment, "/a");
    EXPECT_EQ(log[0].text, "instance shells, preserve user options=on");
    EXPECT_EQ(log[1].function, "KC_Optimize_Segment_Tree");
    EXPECT_EQ(log[1].text, "merge shells");
}
