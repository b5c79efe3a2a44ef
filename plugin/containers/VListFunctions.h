// The plug-in's functions over the kit's linked list (the layout is the kit's own, so that
// lists made here can be filled by the kit). The list owns its nodes, never its items.
#ifndef KQ_CONTAINERS_VLISTFUNCTIONS_H
#define KQ_CONTAINERS_VLISTFUNCTIONS_H

#include <vlist.h>

// An outside cursor over a list, made with the list's own allocate function.
struct VListIterator {
    vlist_node_s* node;      // node at the iterator, null past the end
    vlist_node_s* backlink;  // node before it, null at the first node
    unsigned int index;      // position of the iterator
};
static_assert(sizeof(VListIterator) == 24, "VListIterator size");

// Returns a negative value when a comes before b, else 0 or positive.
using VListCompareFunction = int (*)(void* a, void* b, void* userData);
using VListItemFunction = void (*)(void* item, void* userData);

vlist_s* VListCreate(vlist_alloc_fn allocate, vlist_free_fn release);
void VListDelete(vlist_s* list);
void VListFlush(vlist_s* list);
vlist_s* VListCopy(vlist_s* list);

void VListAddFirst(vlist_s* list, void* item);
void VListAddLast(vlist_s* list, void* item);
void VListAddBeforeCursor(vlist_s* list, void* item);
void VListAddAfterCursor(vlist_s* list, void* item);
void VListInsertSorted(vlist_s* list, void* item, VListCompareFunction compare, void* userData);

void VListResetCursor(vlist_s* list);
void VListAdvanceCursor(vlist_s* list);
void* VListPeekCursor(vlist_s* list);
void* VListPeekAfterCursor(vlist_s* list);
void* VListPeekSecondAfterCursor(vlist_s* list);
void* VListPeekFirst(vlist_s* list);
void* VListPeekLast(vlist_s* list);
void* VListNthItem(vlist_s* list, unsigned int n);

int VListRemove(vlist_s* list, void* item);
void* VListRemoveFirst(vlist_s* list);
void* VListRemoveAtCursor(vlist_s* list);
void* VListRemoveAfterCursor(vlist_s* list);

int VListCount(vlist_s* list);
int VListContains(vlist_s* list, void* item);
void VListToArray(vlist_s* list, void** items);
void VListForEach(vlist_s* list, VListItemFunction function, void* userData);
void VListReverse(vlist_s* list);
void VListSort(vlist_s* list, VListCompareFunction compare, void* userData);

VListIterator* VListCreateIterator(vlist_s* list);
void VListDeleteIterator(vlist_s* list, VListIterator* iterator);
void VListIteratorReset(vlist_s* list, VListIterator* iterator);
void VListIteratorAdvance(vlist_s* list, VListIterator* iterator);
void* VListIteratorPeek(vlist_s* list, VListIterator* iterator);
void* VListIteratorPeekNext(vlist_s* list, VListIterator* iterator);
void* VListIteratorPeekSecondNext(vlist_s* list, VListIterator* iterator);
void VListIteratorAddBefore(vlist_s* list, VListIterator* iterator, void* item);
void VListIteratorAddAfter(vlist_s* list, VListIterator* iterator, void* item);
void* VListIteratorRemove(vlist_s* list, VListIterator* iterator);
void* VListIteratorRemoveNext(vlist_s* list, VListIterator* iterator);

#endif  // KQ_CONTAINERS_VLISTFUNCTIONS_H
