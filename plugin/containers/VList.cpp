#include "VListFunctions.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

// The list's own cursor and an outside iterator move by the same rules; this names the three
// fields of either.
struct Cursor {
    vlist_node_s*& node;
    vlist_node_s*& backlink;
    unsigned int& index;
};

Cursor ListCursor(vlist_s* list)
{
    return Cursor{list->cursor, list->cursor_backlink, list->cursor_index};
}

Cursor IteratorCursor(VListIterator* iterator)
{
    return Cursor{iterator->node, iterator->backlink, iterator->index};
}

vlist_node_s* NewNode(vlist_s* list, void* item, vlist_node_s* next)
{
    auto* node = static_cast<vlist_node_s*>(list->alloc_fn(sizeof(vlist_node_s)));
    node->item = item;
    node->next = next;
    return node;
}

void ResetCursor(vlist_s* list, Cursor cursor)
{
    cursor.node = list->head;
    cursor.backlink = nullptr;
    cursor.index = 0;
}

void Advance(Cursor cursor)
{
    if (cursor.node == nullptr)
        return;
    cursor.backlink = cursor.node;
    cursor.node = cursor.node->next;
    ++cursor.index;
}

void* ItemAt(const vlist_node_s* node, int ahead)
{
    while (node != nullptr && ahead-- > 0)
        node = node->next;
    return node != nullptr ? node->item : nullptr;
}

bool IsListCursor(vlist_s* list, Cursor cursor)
{
    return &cursor.node == &list->cursor;
}

// Before anything is linked from a cursor's backlink, the backlink is made the node just
// before the cursor's node again. The list's own cursor only falls behind when nodes are added
// at the end (VListAddLast) while it is past the end, and walks forward. An outside iterator
// finds its place from the first node: the list does not know it, so adds and removals through
// other cursors may have put nodes before it or freed the node it had as its backlink; only
// its own node must still be in the list.
void CatchUp(vlist_s* list, Cursor cursor)
{
    if (!IsListCursor(list, cursor)) {
        vlist_node_s* previous = nullptr;
        unsigned int index = 0;
        for (vlist_node_s* node = list->head; node != nullptr && node != cursor.node; node = node->next) {
            previous = node;
            ++index;
        }
        cursor.backlink = previous;
        cursor.index = index;
        return;
    }
    if (cursor.backlink == nullptr)
        return;
    while (cursor.backlink->next != cursor.node && cursor.backlink->next != nullptr) {
        cursor.backlink = cursor.backlink->next;
        ++cursor.index;
    }
}

// After an edit through an outside iterator the list's own cursor stays on its node (or past
// the end) with the backlink and position that node has now. Only iterator edits pay for the
// walk; the list's own operations keep its cursor exact as they go. Another outside iterator
// on a removed node is invalid, as the list does not know it.
void ResyncListCursor(vlist_s* list, Cursor cursor)
{
    if (IsListCursor(list, cursor))
        return;
    vlist_node_s* previous = nullptr;
    unsigned int index = 0;
    vlist_node_s* node = list->head;
    for (; node != nullptr && node != list->cursor; node = node->next) {
        previous = node;
        ++index;
    }
    list->cursor = node;
    list->cursor_backlink = previous;
    list->cursor_index = index;
}

// The list's own cursor on a node that an iterator removes moves on to the next node.
void LeaveRemovedNode(vlist_s* list, Cursor cursor, vlist_node_s* removed)
{
    if (!IsListCursor(list, cursor) && list->cursor == removed)
        list->cursor = removed->next;
}

void AddBefore(vlist_s* list, Cursor cursor, void* item)
{
    CatchUp(list, cursor);
    if (cursor.backlink == nullptr) {
        vlist_node_s* oldHead = list->head;
        VListAddFirst(list, item);
        // An outside iterator stays on its node, which now has the new node before it.
        if (!IsListCursor(list, cursor) && cursor.node != nullptr && cursor.node == oldHead) {
            cursor.backlink = list->head;
            ++cursor.index;
        }
        return;
    }
    vlist_node_s* node = NewNode(list, item, cursor.node);
    cursor.backlink->next = node;
    // Before a cursor that is past the end means at the end: the tail must follow.
    if (cursor.node == nullptr)
        list->tail = node;
    cursor.backlink = node;
    ++cursor.index;
    ++list->count;
    ResyncListCursor(list, cursor);
}

void AddAfter(vlist_s* list, Cursor cursor, void* item)
{
    if (cursor.node == nullptr) {
        VListAddFirst(list, item);
        return;
    }
    vlist_node_s* node = NewNode(list, item, cursor.node->next);
    cursor.node->next = node;
    if (list->tail == cursor.node)
        list->tail = node;
    ++list->count;
    ResyncListCursor(list, cursor);
}

void* RemoveAt(vlist_s* list, Cursor cursor)
{
    CatchUp(list, cursor);
    vlist_node_s* node = cursor.node;
    if (node == nullptr)
        return nullptr;
    LeaveRemovedNode(list, cursor, node);
    void* item = node->item;
    vlist_node_s* next = node->next;
    if (cursor.backlink != nullptr)
        cursor.backlink->next = next;
    else
        list->head = next;
    if (list->tail == node)
        list->tail = cursor.backlink;
    list->free_fn(node);
    cursor.node = next;
    --list->count;
    ResyncListCursor(list, cursor);
    return item;
}

void* RemoveAfter(vlist_s* list, Cursor cursor)
{
    if (cursor.node == nullptr || cursor.node->next == nullptr)
        return nullptr;
    vlist_node_s* victim = cursor.node->next;
    LeaveRemovedNode(list, cursor, victim);
    void* item = victim->item;
    cursor.node->next = victim->next;
    if (list->tail == victim)
        list->tail = cursor.node;
    list->free_fn(victim);
    --list->count;
    ResyncListCursor(list, cursor);
    return item;
}

// Median of three items taken as unsigned 64-bit values; returns the position of the median.
long long MedianPosition(vlist_node_s** nodes, long long p1, long long p2, long long p3)
{
    auto value = [nodes](long long p) {
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(nodes[p]->item));
    };
    std::uint64_t a = value(p1), b = value(p2), c = value(p3);
    if (a > b) {
        if (b > c)
            return p2;
        return c < a ? p3 : p1;
    }
    if (a > c)
        return p1;
    return b > c ? p3 : p2;
}

void SwapItems(vlist_node_s** nodes, long long i, long long j)
{
    std::swap(nodes[i]->item, nodes[j]->item);
}

void InsertionSort(vlist_node_s** nodes, long long lo, long long hi, VListCompareFunction compare,
                   void* userData)
{
    for (long long b = lo + 1; b <= hi; ++b) {
        for (long long k = b; k > lo && compare(nodes[k - 1]->item, nodes[k]->item, userData) >= 0; --k)
            SwapItems(nodes, k - 1, k);
    }
}

// Quicksort down to ranges of 33 items, which the insertion sort finishes; the depth budget
// bounds the recursion on adversarial input.
void SortRange(vlist_node_s** nodes, long long lo, long long hi, int budget,
               VListCompareFunction compare, void* userData)
{
    while (budget > 0 && hi - lo > 32) {
        long long span = hi - lo + 1;
        long long p1 = lo + std::rand() % span;
        long long p2 = lo + std::rand() % span;
        long long p3 = lo + std::rand() % span;
        long long pivotAt = MedianPosition(nodes, p1, p2, p3);
        if (pivotAt != hi)
            SwapItems(nodes, pivotAt, hi);
        void* pivot = nodes[hi]->item;

        long long i = lo;
        long long j = hi - 1;
        for (;;) {
            while (i != hi && compare(pivot, nodes[i]->item, userData) >= 0)
                ++i;
            while (j != lo && compare(nodes[j]->item, pivot, userData) >= 0)
                --j;
            if (i >= j)
                break;
            SwapItems(nodes, i, j);
        }
        if (i != hi)
            SwapItems(nodes, i, hi);

        --budget;
        SortRange(nodes, lo, i - 1, budget, compare, userData);
        lo = i + 1;
    }
    if (lo < hi)
        InsertionSort(nodes, lo, hi, compare, userData);
}

}  // namespace

vlist_s* VListCreate(vlist_alloc_fn allocate, vlist_free_fn release)
{
    auto* list = static_cast<vlist_s*>(allocate(sizeof(vlist_s)));
    *list = vlist_s{};
    list->alloc_fn = allocate;
    list->free_fn = release;
    return list;
}

void VListFlush(vlist_s* list)
{
    vlist_node_s* node = list->head;
    while (node != nullptr) {
        vlist_node_s* next = node->next;
        list->free_fn(node);
        node = next;
    }
    list->head = list->tail = list->cursor = list->cursor_backlink = nullptr;
    list->cursor_index = 0;
    list->count = 0;
}

void VListDelete(vlist_s* list)
{
    if (list == nullptr)
        return;
    VListFlush(list);
    list->free_fn(list);
}

vlist_s* VListCopy(vlist_s* list)
{
    vlist_s* copy = VListCreate(list->alloc_fn, list->free_fn);
    for (vlist_node_s* node = list->head; node != nullptr; node = node->next)
        VListAddLast(copy, node->item);
    return copy;
}

void VListAddFirst(vlist_s* list, void* item)
{
    vlist_node_s* node = NewNode(list, item, list->head);
    list->head = node;
    if (list->tail == nullptr)
        list->tail = node;
    ++list->count;
    ResetCursor(list, ListCursor(list));
}

void VListAddLast(vlist_s* list, void* item)
{
    if (list->head == nullptr) {
        VListAddFirst(list, item);
        return;
    }
    vlist_node_s* node = NewNode(list, item, nullptr);
    list->tail->next = node;
    list->tail = node;
    ++list->count;
}

void VListAddBeforeCursor(vlist_s* list, void* item)
{
    AddBefore(list, ListCursor(list), item);
}

void VListAddAfterCursor(vlist_s* list, void* item)
{
    AddAfter(list, ListCursor(list), item);
}

void VListInsertSorted(vlist_s* list, void* item, VListCompareFunction compare, void* userData)
{
    if (list->head == nullptr || compare(item, list->head->item, userData) < 0) {
        VListAddFirst(list, item);
        return;
    }
    vlist_node_s* previous = nullptr;
    if (compare(item, list->tail->item, userData) >= 0) {
        previous = list->tail;
    } else {
        vlist_node_s* node = list->head;
        while (node != nullptr && compare(item, node->item, userData) >= 0) {
            previous = node;
            node = node->next;
        }
        // An inconsistent order finds no node to go before: keep the item at the end rather
        // than lose it.
        if (node == nullptr)
            previous = list->tail;
    }
    vlist_node_s* node = NewNode(list, item, previous->next);
    previous->next = node;
    if (list->tail == previous)
        list->tail = node;
    ++list->count;
    ResetCursor(list, ListCursor(list));
}

void VListResetCursor(vlist_s* list)
{
    ResetCursor(list, ListCursor(list));
}

void VListAdvanceCursor(vlist_s* list)
{
    Advance(ListCursor(list));
}

void* VListPeekCursor(vlist_s* list)
{
    return ItemAt(list->cursor, 0);
}

void* VListPeekAfterCursor(vlist_s* list)
{
    return ItemAt(list->cursor, 1);
}

void* VListPeekSecondAfterCursor(vlist_s* list)
{
    return ItemAt(list->cursor, 2);
}

void* VListPeekFirst(vlist_s* list)
{
    return ItemAt(list->head, 0);
}

void* VListPeekLast(vlist_s* list)
{
    return ItemAt(list->tail, 0);
}

void* VListNthItem(vlist_s* list, unsigned int n)
{
    if (list->count <= 0 || static_cast<unsigned int>(list->count) < n + 1ULL)
        return nullptr;
    // Reuse the cursor when it lies on a node at or before n; a cursor past the end has no
    // node to walk from, so the walk starts at the head.
    vlist_node_s* node = list->head;
    vlist_node_s* backlink = nullptr;
    unsigned int index = 0;
    if (list->cursor != nullptr && list->cursor_index <= n) {
        node = list->cursor;
        backlink = list->cursor_backlink;
        index = list->cursor_index;
    }
    while (node != nullptr && index < n) {
        backlink = node;
        node = node->next;
        ++index;
    }
    if (node == nullptr)
        return nullptr;
    list->cursor = node;
    list->cursor_backlink = backlink;
    list->cursor_index = index;
    return node->item;
}

int VListRemove(vlist_s* list, void* item)
{
    vlist_node_s* previous = nullptr;
    vlist_node_s* node = list->head;
    while (node != nullptr && node->item != item) {
        previous = node;
        node = node->next;
    }
    if (node == nullptr)
        return 0;
    if (previous != nullptr)
        previous->next = node->next;
    else
        list->head = node->next;
    if (list->tail == node)
        list->tail = previous;
    list->free_fn(node);
    --list->count;
    ResetCursor(list, ListCursor(list));
    return 1;
}

void* VListRemoveFirst(vlist_s* list)
{
    vlist_node_s* node = list->head;
    if (node == nullptr)
        return nullptr;
    void* item = node->item;
    list->head = node->next;
    if (list->head == nullptr)
        list->tail = nullptr;
    list->free_fn(node);
    --list->count;
    ResetCursor(list, ListCursor(list));
    return item;
}

void* VListRemoveAtCursor(vlist_s* list)
{
    return RemoveAt(list, ListCursor(list));
}

void* VListRemoveAfterCursor(vlist_s* list)
{
    return RemoveAfter(list, ListCursor(list));
}

int VListCount(vlist_s* list)
{
    return list->count;
}

int VListContains(vlist_s* list, void* item)
{
    for (vlist_node_s* node = list->head; node != nullptr; node = node->next) {
        if (node->item == item)
            return 1;
    }
    return 0;
}

void VListToArray(vlist_s* list, void** items)
{
    for (vlist_node_s* node = list->head; node != nullptr; node = node->next)
        *items++ = node->item;
}

void VListForEach(vlist_s* list, VListItemFunction function, void* userData)
{
    for (vlist_node_s* node = list->head; node != nullptr; node = node->next)
        function(node->item, userData);
}

void VListReverse(vlist_s* list)
{
    vlist_node_s* previous = nullptr;
    vlist_node_s* node = list->head;
    list->tail = node;
    while (node != nullptr) {
        vlist_node_s* next = node->next;
        node->next = previous;
        previous = node;
        node = next;
    }
    list->head = previous;
    ResetCursor(list, ListCursor(list));
}

void VListSort(vlist_s* list, VListCompareFunction compare, void* userData)
{
    if (list->count < 2)
        return;
    // The nodes stay linked where they are; only their items move, through an array of nodes.
    auto count = static_cast<std::size_t>(list->count);
    auto** nodes = static_cast<vlist_node_s**>(list->alloc_fn(count * sizeof(vlist_node_s*)));
    std::size_t filled = 0;
    for (vlist_node_s* node = list->head; node != nullptr && filled < count; node = node->next)
        nodes[filled++] = node;
    SortRange(nodes, 0, static_cast<long long>(filled) - 1, 1024, compare, userData);
    list->free_fn(nodes);
}

VListIterator* VListCreateIterator(vlist_s* list)
{
    auto* iterator = static_cast<VListIterator*>(list->alloc_fn(sizeof(VListIterator)));
    ResetCursor(list, IteratorCursor(iterator));
    return iterator;
}

void VListDeleteIterator(vlist_s* list, VListIterator* iterator)
{
    if (iterator != nullptr)
        list->free_fn(iterator);
}

void VListIteratorReset(vlist_s* list, VListIterator* iterator)
{
    ResetCursor(list, IteratorCursor(iterator));
}

void VListIteratorAdvance(vlist_s*, VListIterator* iterator)
{
    Advance(IteratorCursor(iterator));
}

void* VListIteratorPeek(vlist_s*, VListIterator* iterator)
{
    return ItemAt(iterator->node, 0);
}

void* VListIteratorPeekNext(vlist_s*, VListIterator* iterator)
{
    return ItemAt(iterator->node, 1);
}

void* VListIteratorPeekSecondNext(vlist_s*, VListIterator* iterator)
{
    return ItemAt(iterator->node, 2);
}

void VListIteratorAddBefore(vlist_s* list, VListIterator* iterator, void* item)
{
    AddBefore(list, IteratorCursor(iterator), item);
}

void VListIteratorAddAfter(vlist_s* list, VListIterator* iterator, void* item)
{
    AddAfter(list, IteratorCursor(iterator), item);
}

void* VListIteratorRemove(vlist_s* list, VListIterator* iterator)
{
    return RemoveAt(list, IteratorCursor(iterator));
}

void* VListIteratorRemoveNext(vlist_s* list, VListIterator* iterator)
{
    return RemoveAfter(list, IteratorCursor(iterator));
}
