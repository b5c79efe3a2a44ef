/*
 * Records pairs of key and entity in a connector and checks the keys it appends to a linked list
 * for one entity. The list takes its memory from a counting allocator, so the test also sees how
 * many blocks are live and that deleting the list returns them all.
 */
#include <gtest/gtest.h>

#include <vector>

#include "KIOConnector.h"
#include "VListFunctions.h"
#include "test_support.h"

namespace {

// Walks the links and ignores the count, so a wrong link and a wrong count show up separately.
std::vector<long long> Keys(vlist_s* list)
{
    std::vector<long long> keys;
    for (vlist_node_s* node = list->head; node != nullptr; node = node->next)
        keys.push_back(static_cast<long long>(N(node->item)));
    return keys;
}

TEST(KIOConnectorTest, AppendsConnectedKeysThroughTheListAllocator)
{
    testalloc::Reset();
    KIOConnector connector;
    int face = 0, edge = 0, other = 0;
    connector.AddConnection(101, &face);
    connector.AddConnection(7, &edge);
    connector.AddConnection(-5, &face);
    connector.AddConnection(101, &face);

    vlist_s* list = VListCreate(testalloc::Allocate, testalloc::Free);
    connector.GetVorlanEntities(&face, list);
    EXPECT_EQ(Keys(list), (std::vector<long long>{101, -5, 101}));
    EXPECT_EQ(list->count, 3);
    EXPECT_EQ(list->tail->next, nullptr);
    EXPECT_EQ(N(list->tail->item), 101);
    EXPECT_EQ(list->cursor, list->head);  // the first node of an empty list takes the cursor
    EXPECT_EQ(testalloc::g_live, 4);      // head and three nodes

    connector.GetVorlanEntities(&other, list);
    EXPECT_EQ(list->count, 3);
    // Appending to a filled list moves the tail but leaves the cursor on 101.
    connector.GetVorlanEntities(&edge, list);
    EXPECT_EQ(Keys(list), (std::vector<long long>{101, -5, 101, 7}));
    EXPECT_EQ(N(VListPeekLast(list)), 7);
    EXPECT_EQ(N(VListPeekCursor(list)), 101);
    // A null list is accepted.
    connector.GetVorlanEntities(&edge, nullptr);

    VListDelete(list);
    EXPECT_EQ(testalloc::g_live, 0);
}

}  // namespace
