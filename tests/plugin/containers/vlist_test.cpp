/*
 * Checks a singly linked list that carries its own cursor, and the outside iterators that work on
 * the same nodes. Cursor and iterator each remember a node, the node before it and an index, and
 * most of the risk lies in keeping these right while the list changes. Walk compares the list's
 * bookkeeping with its real nodes, and tests call it after their edits. Table-driven cases cover
 * adds and removals, and the later tests cover sorting and edits that mix cursor, iterator and
 * appends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "VListFunctions.h"
#include "test_support.h"

namespace {

using Items = std::vector<std::intptr_t>;

// Every list in these tests is made with the counting allocator; the fixture proves that
// nothing outlives it.
class VListTest : public ::testing::Test {
protected:
    void SetUp() override { testalloc::Reset(); }
    void TearDown() override
    {
        for (vlist_s* list : m_lists)
            VListDelete(list);
        EXPECT_EQ(testalloc::g_live, 0);
    }

    // The first append puts the cursor on the new node and later ones leave it there, so a list
    // made with items starts with the cursor on its first node. The tests count their cursor steps
    // from that point.
    vlist_s* Make(const Items& items = {})
    {
        vlist_s* list = VListCreate(testalloc::Allocate, testalloc::Free);
        for (std::intptr_t item : items)
            VListAddLast(list, P(item));
        m_lists.push_back(list);
        return list;
    }

    std::vector<vlist_s*> m_lists;
};

// Walks the nodes and checks that count, tail and cursor agree with them.
Items Walk(vlist_s* list)
{
    // Follows the next links alone, so the count, tail and cursor fields are judged against the
    // nodes and not against each other.
    Items items;
    vlist_node_s* last = nullptr;
    // A null cursor is accepted at once, for an empty list or a cursor past the end. Otherwise the
    // walk must meet the cursor's node, which catches a cursor left on a removed one.
    bool cursorFound = list->cursor == nullptr;
    for (vlist_node_s* node = list->head; node != nullptr; node = node->next) {
        if (node == list->cursor) {
            cursorFound = true;
            // The current node is not in items yet, so the size is its index and last is the node
            // before it. For a cursor without a node this is not reached, so tests check such an
            // index themselves.
            EXPECT_EQ(list->cursor_index, items.size());
            EXPECT_EQ(list->cursor_backlink, last);
        }
        items.push_back(N(node->item));
        last = node;
    }
    EXPECT_EQ(list->count, static_cast<int>(items.size()));
    EXPECT_EQ(list->tail, last);
    EXPECT_TRUE(cursorFound);
    return items;
}

// Peeking does not move the cursor, so this can stand between two steps of a test.
std::intptr_t CursorItem(vlist_s* list)
{
    return N(VListPeekCursor(list));
}

// Pins the sizes requested for the list head, a node and an iterator, along with the allocator
// they come from.
TEST_F(VListTest, HeadNodesAndIteratorsComeFromTheListAllocator)
{
    vlist_s* list = Make();
    EXPECT_EQ(testalloc::g_sizes.back(), 64u);
    VListAddLast(list, P(1));
    EXPECT_EQ(testalloc::g_sizes.back(), 16u);
    VListIterator* it = VListCreateIterator(list);
    EXPECT_EQ(testalloc::g_sizes.back(), 24u);
    VListDeleteIterator(list, it);
    EXPECT_EQ(list->alloc_fn, &testalloc::Allocate);
    EXPECT_EQ(list->free_fn, &testalloc::Free);
}

// One row of the add table: a starting list, where the cursor stands, the add, and the list and
// cursor expected afterwards.
struct AddCase {
    std::string name;
    Items start;
    int advance;  // cursor steps from the first node before the operation
    std::function<void(vlist_s*)> add;
    Items expected;
    std::intptr_t cursorItem;  // 0: no cursor node
    unsigned cursorIndex;
};

TEST_F(VListTest, AddsFollowTheCursorRules)
{
    auto first = [](vlist_s* l) { VListAddFirst(l, P(9)); };
    auto last = [](vlist_s* l) { VListAddLast(l, P(9)); };
    auto before = [](vlist_s* l) { VListAddBeforeCursor(l, P(9)); };
    auto after = [](vlist_s* l) { VListAddAfterCursor(l, P(9)); };
    // A cursor on a node stays on it, and its index grows when the new node lands before it: on 3
    // at index 2, an add before gives index 3. An add at the very front moves the cursor to the
    // new node instead. A cursor past the end has no node, so an add before it appends and the
    // index follows to the new end, while an add after it goes to the front.
    const AddCase cases[] = {
        {"add last on empty takes the cursor", {}, 0, last, {9}, 9, 0},
        {"add last keeps the cursor", {1, 2}, 1, last, {1, 2, 9}, 2, 1},
        {"add first moves the cursor", {1, 2}, 1, first, {9, 1, 2}, 9, 0},
        {"before the first node adds first", {1, 2}, 0, before, {9, 1, 2}, 9, 0},
        {"before a middle node", {1, 2, 3}, 2, before, {1, 2, 9, 3}, 3, 3},
        {"before a cursor past the end appends", {1, 2}, 2, before, {1, 2, 9}, 0, 3},
        {"before on empty", {}, 0, before, {9}, 9, 0},
        {"after a middle node", {1, 2, 3}, 1, after, {1, 2, 9, 3}, 2, 1},
        {"after the tail", {1, 2}, 1, after, {1, 2, 9}, 2, 1},
        {"after without a cursor node adds first", {1, 2}, 2, after, {9, 1, 2}, 9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vlist_s* list = Make(c.start);
        for (int i = 0; i < c.advance; ++i)
            VListAdvanceCursor(list);
        c.add(list);
        EXPECT_EQ(Walk(list), c.expected);
        EXPECT_EQ(CursorItem(list), c.cursorItem);
        EXPECT_EQ(list->cursor_index, c.cursorIndex);
    }
}

// The cursor stands on 30 at index 2, and the add makes that index 3. If the index stayed at 2,
// the lookup of item 3 would step on from 30 and return 40.
TEST_F(VListTest, AddBeforeCursorThenNthItemFindsTheCursorItem)
{
    vlist_s* list = Make({10, 20, 30, 40});
    VListNthItem(list, 2);
    VListAddBeforeCursor(list, P(25));
    EXPECT_EQ(N(VListNthItem(list, 3)), 30);
    EXPECT_EQ(Walk(list), (Items{10, 20, 25, 30, 40}));
}

// One row of the removal table; returned is the removed item, or the found flag in the rows that
// remove by item.
struct RemoveCase {
    std::string name;
    Items start;
    int advance;
    std::function<void*(vlist_s*)> remove;
    std::intptr_t returned;
    Items expected;
    std::intptr_t cursorItem;
    unsigned cursorIndex;
};

TEST_F(VListTest, RemovalsKeepCountTailAndCursor)
{
    auto first = [](vlist_s* l) { return VListRemoveFirst(l); };
    auto atCursor = [](vlist_s* l) { return VListRemoveAtCursor(l); };
    auto afterCursor = [](vlist_s* l) { return VListRemoveAfterCursor(l); };
    // Removal by item returns a flag and not the item. Wrapping the flag as a pointer lets these
    // rows share one function type with the others, so a hit is written as 1.
    auto item = [](std::intptr_t i) {
        return [i](vlist_s* l) { return P(VListRemove(l, P(i))); };
    };
    // Removing at the cursor moves it to the next node with the index unchanged, or past the end
    // when the tail goes. Removing the first node, or a node found by its item, sends the cursor
    // back to the head, as with 2 taken from 1, 2, 3 while the cursor is on 3. A removal that
    // finds nothing leaves the cursor where it is.
    const RemoveCase cases[] = {
        {"first of one", {1}, 0, first, 1, {}, 0, 0},
        {"first of three resets the cursor", {1, 2, 3}, 2, first, 1, {2, 3}, 2, 0},
        {"first of empty", {}, 0, first, 0, {}, 0, 0},
        {"at cursor on the head", {1, 2, 3}, 0, atCursor, 1, {2, 3}, 2, 0},
        {"at cursor in the middle", {1, 2, 3}, 1, atCursor, 2, {1, 3}, 3, 1},
        {"at cursor on the tail", {1, 2, 3}, 2, atCursor, 3, {1, 2}, 0, 2},
        {"at cursor of a single node", {1}, 0, atCursor, 1, {}, 0, 0},
        {"at cursor past the end", {1, 2}, 2, atCursor, 0, {1, 2}, 0, 2},
        {"after cursor before the tail", {1, 2, 3}, 1, afterCursor, 3, {1, 2}, 2, 1},
        {"after cursor in the middle", {1, 2, 3}, 0, afterCursor, 2, {1, 3}, 1, 0},
        {"after cursor on the tail", {1, 2}, 1, afterCursor, 0, {1, 2}, 2, 1},
        {"item in the middle", {1, 2, 3}, 2, item(2), 1, {1, 3}, 1, 0},
        {"item at the tail", {1, 2, 3}, 0, item(3), 1, {1, 2}, 1, 0},
        {"first of equal items", {4, 5, 4}, 0, item(4), 1, {5, 4}, 5, 0},
        {"item that is missing", {1, 2}, 1, item(7), 0, {1, 2}, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vlist_s* list = Make(c.start);
        for (int i = 0; i < c.advance; ++i)
            VListAdvanceCursor(list);
        EXPECT_EQ(N(c.remove(list)), c.returned);
        EXPECT_EQ(Walk(list), c.expected);
        EXPECT_EQ(CursorItem(list), c.cursorItem);
        EXPECT_EQ(list->cursor_index, c.cursorIndex);
        // Once the last node is gone, both ends must be null, or the next append would link to
        // freed memory.
        if (c.expected.empty()) {
            EXPECT_EQ(list->head, nullptr);
            EXPECT_EQ(list->tail, nullptr);
        }
    }
}

TEST_F(VListTest, NthItemMovesTheCursor)
{
    // Valid indices end at count - 1; anything above gives null, as does index 0 of an empty list.
    EXPECT_EQ(VListNthItem(Make({1, 2, 3}), 3), nullptr);
    EXPECT_EQ(VListNthItem(Make(), 0), nullptr);

    // A lookup leaves the cursor on the node it found, so index 4 after index 3 costs one step.
    // Nodes have no link backwards, so index 1 has to start again from the head.
    vlist_s* list = Make({1, 2, 3, 4, 5});
    EXPECT_EQ(N(VListNthItem(list, 3)), 4);
    EXPECT_EQ(list->cursor_index, 3u);
    EXPECT_EQ(N(VListNthItem(list, 4)), 5);  // forward from the cursor
    EXPECT_EQ(N(VListNthItem(list, 1)), 2);  // back from the head
    EXPECT_EQ(N(VListNthItem(list, 1)), 2);
    EXPECT_EQ(N(VListNthItem(list, 0)), 1);
    Walk(list);
}

// The cursor has passed the end with index 3 and no node. The two appends then make 3 a valid
// index, so the index alone no longer proves that the cursor can serve the lookup; it has to start
// from the head to find 4.
TEST_F(VListTest, NthItemFromACursorPastTheEndStartsAtTheHead)
{
    vlist_s* list = Make({1, 2, 3});
    for (int i = 0; i < 3; ++i)
        VListAdvanceCursor(list);
    ASSERT_EQ(VListPeekCursor(list), nullptr);
    VListAddLast(list, P(4));
    VListAddLast(list, P(5));
    EXPECT_EQ(N(VListNthItem(list, 3)), 4);
    EXPECT_EQ(list->cursor_index, 3u);
    Walk(list);
}

TEST_F(VListTest, CursorWalkAndPeeks)
{
    vlist_s* list = Make({1, 2, 3});
    EXPECT_EQ(N(VListPeekFirst(list)), 1);
    EXPECT_EQ(N(VListPeekLast(list)), 3);
    EXPECT_EQ(N(VListPeekAfterCursor(list)), 2);
    EXPECT_EQ(N(VListPeekSecondAfterCursor(list)), 3);
    VListAdvanceCursor(list);
    EXPECT_EQ(CursorItem(list), 2);
    // The cursor is on 2, which has only one node after it.
    EXPECT_EQ(VListPeekSecondAfterCursor(list), nullptr);
    VListAdvanceCursor(list);
    VListAdvanceCursor(list);
    VListAdvanceCursor(list);  // stays past the end
    // The extra step changes nothing: the index stops at the number of items, 3.
    EXPECT_EQ(list->cursor_index, 3u);
    EXPECT_EQ(VListPeekAfterCursor(list), nullptr);
    VListResetCursor(list);
    EXPECT_EQ(CursorItem(list), 1);
    EXPECT_EQ(list->cursor_backlink, nullptr);

    vlist_s* empty = Make();
    EXPECT_EQ(VListPeekFirst(empty), nullptr);
    EXPECT_EQ(VListPeekLast(empty), nullptr);
    EXPECT_EQ(VListPeekCursor(empty), nullptr);
}

TEST_F(VListTest, WholeListOperations)
{
    vlist_s* list = Make({1, 2, 3, 2});
    EXPECT_EQ(VListCount(list), 4);
    EXPECT_EQ(VListContains(list, P(3)), 1);
    EXPECT_EQ(VListContains(list, P(9)), 0);

    // The list writes one entry per item and is not told the array's size, so the array must have
    // room for the whole count.
    void* array[4] = {};
    VListToArray(list, array);
    EXPECT_EQ(N(array[0]), 1);
    EXPECT_EQ(N(array[3]), 2);

    Items seen;
    VListForEach(list, [](void* item, void* user) { static_cast<Items*>(user)->push_back(N(item)); }, &seen);
    EXPECT_EQ(seen, (Items{1, 2, 3, 2}));

    vlist_s* copy = VListCopy(list);
    // The copy was not made by Make and needs registering, or its nodes would still be live at the
    // final check.
    m_lists.push_back(copy);
    EXPECT_EQ(Walk(copy), (Items{1, 2, 3, 2}));
    EXPECT_EQ(copy->alloc_fn, list->alloc_fn);

    // The cursor stands on the 2 at index 1. Reversing does not follow that node but puts the
    // cursor on the new first one, so the index is 0 afterwards.
    VListAdvanceCursor(list);
    VListReverse(list);
    EXPECT_EQ(Walk(list), (Items{2, 3, 2, 1}));
    EXPECT_EQ(CursorItem(list), 2);
    EXPECT_EQ(list->cursor_index, 0u);

    // A flush removes the nodes but leaves a usable list, so the next append behaves as on a new
    // one. The copy keeps its own nodes and is not affected.
    VListFlush(list);
    EXPECT_EQ(Walk(list), Items{});
    EXPECT_EQ(list->cursor, nullptr);
    VListAddLast(list, P(7));
    EXPECT_EQ(Walk(list), Items{7});
    EXPECT_EQ(Walk(copy), (Items{1, 2, 3, 2}));

    vlist_s* single = Make();
    VListReverse(single);
    EXPECT_EQ(Walk(single), Items{});
}

// Compares only the part above the low eight bits, so 0x101 and 0x102 count as equal and the low
// byte shows which of the equal items came first. The user pointer carries the call counter.
int CompareHighBits(void* a, void* b, void* user)
{
    ++*static_cast<int*>(user);
    return static_cast<int>((N(a) >> 8) - (N(b) >> 8));
}

TEST_F(VListTest, InsertSortedKeepsArrivalOrderOfEqualItems)
{
    vlist_s* list = Make();
    int calls = 0;
    for (std::intptr_t item : {0x201, 0x101, 0x102, 0x001, 0x202, 0x103, 0x000})
        VListInsertSorted(list, P(item), CompareHighBits, &calls);
    // An equal item goes behind those already there: 0x001 arrived before 0x000 and stays ahead of
    // it, and the 0x1xx items keep the order 1, 2, 3.
    EXPECT_EQ(Walk(list), (Items{0x001, 0x000, 0x101, 0x102, 0x103, 0x201, 0x202}));
    EXPECT_GT(calls, 0);

    // The cursor is moved off the first node so that its return there can be seen: a sorted
    // insertion resets it to the head.
    VListAdvanceCursor(list);
    VListInsertSorted(list, P(0x150), CompareHighBits, &calls);
    EXPECT_EQ(CursorItem(list), 0x001);
    EXPECT_EQ(list->cursor_index, 0u);
}

struct CompareLog {
    int calls = 0;
    std::vector<std::pair<std::intptr_t, std::intptr_t>> args;
};

int CompareValues(void* a, void* b, void* user)
{
    auto* log = static_cast<CompareLog*>(user);
    ++log->calls;
    // The pairs are kept in call order, so a test can see which two items were compared first and
    // on which side each was passed.
    log->args.emplace_back(N(a), N(b));
    return N(a) < N(b) ? -1 : (N(a) == N(b) ? 0 : 1);
}

// The number of comparisons reveals which method ran. Up to 33 items, an ordered list costs 32
// comparisons and a reversed one 33 * 32 / 2 = 528, just what an insertion sort needs; at 34
// ordered items the count must exceed 33.
TEST_F(VListTest, SortSwitchesToPartitioningAbove33Items)
{
    // An ordered run through the insertion sort alone costs one comparison per neighbour pair.
    struct Case {
        int n;
        bool reversed;
        int insertionOnlyCalls;
    };
    for (const Case c : {Case{33, false, 32}, Case{33, true, 33 * 32 / 2}, Case{34, false, 33}}) {
        SCOPED_TRACE(c.n);
        Items items;
        for (int i = 0; i < c.n; ++i)
            items.push_back(c.reversed ? 1000 - i : 1000 + i);
        vlist_s* list = Make(items);
        CompareLog log;
        VListSort(list, CompareValues, &log);
        // Taken before std::sort reorders the items, since the first comparison is expected on the
        // first two in their original order.
        const auto firstPair = std::make_pair(items[0], items[1]);
        std::sort(items.begin(), items.end());
        EXPECT_EQ(Walk(list), items);
        if (c.n <= 33) {
            EXPECT_EQ(log.calls, c.insertionOnlyCalls);
            EXPECT_EQ(log.args.front(), firstPair);
        } else {
            EXPECT_GT(log.calls, c.insertionOnlyCalls);
        }
    }
}

TEST_F(VListTest, SortOrdersAndMovesItemsNotNodes)
{
    // A fixed seed makes each run sort the same lists. The sizes include the empty list, a single
    // item and two just above the change of method at 33.
    std::mt19937 random(7);
    for (int n : {0, 1, 2, 34, 35, 500, 5000}) {
        SCOPED_TRACE(n);
        Items items;
        for (int i = 0; i < n; ++i)
            items.push_back(1 + static_cast<std::intptr_t>(random() % 100));  // many equal items
        vlist_s* list = Make(items);
        // The nodes are noted in order before the sort. Afterwards the same nodes must stand in
        // the same places with other items in them, so pointers to nodes stay valid but may show a
        // different item.
        std::vector<vlist_node_s*> nodes;
        for (vlist_node_s* node = list->head; node != nullptr; node = node->next)
            nodes.push_back(node);
        long before = testalloc::g_live;
        CompareLog log;
        VListSort(list, CompareValues, &log);
        std::sort(items.begin(), items.end());
        EXPECT_EQ(Walk(list), items);
        // Whatever memory the sort may take has to be given back before it returns.
        EXPECT_EQ(testalloc::g_live, before);
        std::size_t i = 0;
        for (vlist_node_s* node = list->head; node != nullptr; node = node->next)
            EXPECT_EQ(node, nodes[i++]);
        if (n < 2)
            EXPECT_EQ(log.calls, 0);
    }
}

// After an add before the iterator's node, its index grows by one and its backlink is the new
// node. After a removal, the iterator stands on the next node with its index unchanged, or past
// the end if the tail was removed.
TEST_F(VListTest, IteratorsWalkAndEditLikeTheCursor)
{
    vlist_s* list = Make({1, 2, 3});
    VListIterator* it = VListCreateIterator(list);
    EXPECT_EQ(N(VListIteratorPeek(list, it)), 1);
    EXPECT_EQ(N(VListIteratorPeekNext(list, it)), 2);
    EXPECT_EQ(N(VListIteratorPeekSecondNext(list, it)), 3);

    // At the first node the new node goes first and takes the list's cursor; the iterator
    // stays on its node.
    VListAdvanceCursor(list);
    VListIteratorAddBefore(list, it, P(0));
    EXPECT_EQ(Walk(list), (Items{0, 1, 2, 3}));
    EXPECT_EQ(CursorItem(list), 0);
    EXPECT_EQ(N(VListIteratorPeek(list, it)), 1);
    EXPECT_EQ(it->index, 1u);
    EXPECT_EQ(it->backlink, list->head);

    // The iterator moves to 2 at index 2. Putting 15 before it raises the index to 3, and 25 after
    // it changes nothing, as the next check shows.
    VListIteratorAdvance(list, it);
    VListIteratorAddBefore(list, it, P(15));
    VListIteratorAddAfter(list, it, P(25));
    EXPECT_EQ(Walk(list), (Items{0, 1, 15, 2, 25, 3}));
    EXPECT_EQ(it->index, 3u);

    EXPECT_EQ(N(VListIteratorRemove(list, it)), 2);
    EXPECT_EQ(N(VListIteratorPeek(list, it)), 25);
    EXPECT_EQ(N(VListIteratorRemoveNext(list, it)), 3);
    // The iterator's node 25 is now the tail, so there is nothing after it to remove.
    EXPECT_EQ(VListIteratorRemoveNext(list, it), nullptr);
    EXPECT_EQ(Walk(list), (Items{0, 1, 15, 25}));
    EXPECT_EQ(N(VListIteratorRemove(list, it)), 25);
    EXPECT_EQ(VListIteratorPeek(list, it), nullptr);
    EXPECT_EQ(Walk(list), (Items{0, 1, 15}));

    VListIteratorReset(list, it);
    EXPECT_EQ(N(VListIteratorPeek(list, it)), 0);
    EXPECT_EQ(it->index, 0u);
    VListDeleteIterator(list, it);
}

// A cursor that ran past the end remembers the node that was last at that time. Once something is
// appended, that node is no longer the tail, and linking a new node behind it would cut the
// appended ones off. The add therefore goes behind the real tail, and the index becomes the new
// count: 4 here instead of 3.
TEST_F(VListTest, AddBeforeAPastTheEndCursorAfterAddLastGoesAtTheEnd)
{
    vlist_s* list = Make({1, 2});
    VListAdvanceCursor(list);
    VListAdvanceCursor(list);
    ASSERT_EQ(VListPeekCursor(list), nullptr);
    VListAddLast(list, P(3));
    VListAddBeforeCursor(list, P(4));
    EXPECT_EQ(Walk(list), (Items{1, 2, 3, 4}));
    EXPECT_EQ(VListCount(list), 4);
    EXPECT_EQ(N(VListPeekLast(list)), 4);
    EXPECT_EQ(list->cursor_index, 4u);

    // The same through an outside iterator.
    VListIterator* it = VListCreateIterator(list);
    // Four steps take the iterator past the end at index 4. With 5 and 6 appended, the add must
    // land behind both, at index 6, which leaves the iterator at 7.
    for (int i = 0; i < 4; ++i)
        VListIteratorAdvance(list, it);
    VListAddLast(list, P(5));
    VListAddLast(list, P(6));
    VListIteratorAddBefore(list, it, P(7));
    EXPECT_EQ(Walk(list), (Items{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(it->index, 7u);
    VListDeleteIterator(list, it);
}

TEST_F(VListTest, EditsThroughAnIteratorKeepTheListCursorSound)
{
    // Iterator and cursor on the same node: an add before it through one, then through the
    // other, keeps both new nodes.
    vlist_s* list = Make({1, 2, 3});
    VListIterator* it = VListCreateIterator(list);
    VListAdvanceCursor(list);
    VListIteratorAdvance(list, it);
    // The cursor's backlink was 1 and has to become 10. With the old backlink, the next add would
    // link 1 to 11 and drop 10 from the list.
    VListIteratorAddBefore(list, it, P(10));
    VListAddBeforeCursor(list, P(11));
    EXPECT_EQ(Walk(list), (Items{1, 10, 11, 2, 3}));
    EXPECT_EQ(CursorItem(list), 2);
    EXPECT_EQ(list->cursor_index, 3u);

    // An add after the iterator's node puts a node between the cursor and its backlink.
    VListIteratorReset(list, it);
    for (int i = 0; i < 2; ++i)
        VListIteratorAdvance(list, it);  // on 11, the cursor's backlink
    // The new node 12 comes between 11 and the cursor's node 2, so the cursor's backlink moves to
    // 12 and its index from 3 to 4; the add of 13 then makes it 5.
    VListIteratorAddAfter(list, it, P(12));
    VListAddBeforeCursor(list, P(13));
    EXPECT_EQ(Walk(list), (Items{1, 10, 11, 12, 13, 2, 3}));
    EXPECT_EQ(list->cursor_index, 5u);
    EXPECT_EQ(N(VListNthItem(list, 5)), 2);

    // Removing the cursor's node, then its backlink, through the iterator moves the cursor on.
    VListIteratorReset(list, it);
    for (int i = 0; i < 5; ++i)
        VListIteratorAdvance(list, it);  // on 2, the cursor's node
    // The cursor shares the removed node, so it has to move on to 3 with its index still 5, or it
    // would point to freed memory.
    EXPECT_EQ(N(VListIteratorRemove(list, it)), 2);
    EXPECT_EQ(CursorItem(list), 3);
    VListIteratorReset(list, it);
    for (int i = 0; i < 3; ++i)
        VListIteratorAdvance(list, it);  // on 12
    // Node 13 is the cursor's backlink. Removing it makes 12 the backlink and lowers the index
    // from 5 to 4.
    EXPECT_EQ(N(VListIteratorRemoveNext(list, it)), 13);
    EXPECT_EQ(list->cursor_backlink, it->node);
    EXPECT_EQ(list->cursor_index, 4u);
    VListAddBeforeCursor(list, P(14));
    EXPECT_EQ(N(VListRemoveAtCursor(list)), 3);
    EXPECT_EQ(Walk(list), (Items{1, 10, 11, 12, 14}));
    EXPECT_EQ(VListCount(list), 5);
    // Node 3 was the tail, so its removal must make 14, the cursor's backlink, the new tail.
    EXPECT_EQ(list->tail->item, P(14));
    VListDeleteIterator(list, it);

    // An iterator on the first node, then an add at the front through the cursor: the
    // iterator's node is no longer first, and an add before it goes just before it.
    vlist_s* other = Make({1, 2});
    VListIterator* first = VListCreateIterator(other);
    // The cursor is on the first node, so 0 becomes the new head. The iterator was placed while 1
    // was first, and its add has to notice that 0 now stands ahead; treating 1 as the head would
    // put 9 before 0.
    VListAddBeforeCursor(other, P(0));
    VListIteratorAddBefore(other, first, P(9));
    EXPECT_EQ(Walk(other), (Items{0, 9, 1, 2}));
    EXPECT_EQ(N(VListIteratorPeek(other, first)), 1);
    VListDeleteIterator(other, first);
}

}  // namespace
