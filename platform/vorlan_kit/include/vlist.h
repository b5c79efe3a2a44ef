/* The kit's singly linked list of pointer-sized items.
 *
 * The layout is shared with modules that create lists and hand them to the kit (the kit
 * appends to them with the list's own allocate function), so it is plain C and fixed field
 * by field; the asserts below make a layout change fail the build. */
#ifndef VORLAN_KIT_VLIST_H
#define VORLAN_KIT_VLIST_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#define VLIST_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define VLIST_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

typedef void* (*vlist_alloc_fn)(size_t size);
typedef void (*vlist_free_fn)(void* memory);

typedef struct vlist_node_s {
    void* item;
    struct vlist_node_s* next;
} vlist_node_s;

typedef struct vlist_s {
    vlist_node_s* head;            /* first node, null when empty */
    vlist_node_s* tail;            /* last node, null when empty */
    vlist_node_s* cursor;          /* node at the cursor, null past the end */
    vlist_node_s* cursor_backlink; /* node before the cursor, null at the first node */
    unsigned int cursor_index;     /* position of the cursor, 0 for the first node */
    unsigned int reserved1;
    int count;                     /* number of nodes */
    int reserved2;
    vlist_alloc_fn alloc_fn;       /* makes the head, the nodes and iterators */
    vlist_free_fn free_fn;         /* releases what alloc_fn made */
} vlist_s;

VLIST_STATIC_ASSERT(sizeof(void*) == 8, "the list layout is laid out for 64-bit pointers");
VLIST_STATIC_ASSERT(sizeof(vlist_node_s) == 16, "vlist node size");
VLIST_STATIC_ASSERT(offsetof(vlist_node_s, item) == 0, "vlist node item offset");
VLIST_STATIC_ASSERT(offsetof(vlist_node_s, next) == 8, "vlist node next offset");
VLIST_STATIC_ASSERT(sizeof(vlist_s) == 64, "vlist head size");
VLIST_STATIC_ASSERT(offsetof(vlist_s, head) == 0, "vlist head offset");
VLIST_STATIC_ASSERT(offsetof(vlist_s, tail) == 8, "vlist tail offset");
VLIST_STATIC_ASSERT(offsetof(vlist_s, cursor) == 16, "vlist cursor offset");
VLIST_STATIC_ASSERT(offsetof(vlist_s, cursor_backlink) == 24, "vlist cursor_backlink offset");
VLIST_STATIC_ASSERT(offsetof(vlist_s, cursor_index) == 32, "vlist cursor_index offset");
VLIST_STATIC_ASSERT(offsetof(vlist_s, count) == 40, "vlist count offset");
VLIST_STATIC_ASSERT(offsetof(vlist_s, alloc_fn) == 48, "vlist alloc_fn offset");
VLIST_STATIC_ASSERT(offsetof(vlist_s, free_fn) == 56, "vlist free_fn offset");

#undef VLIST_STATIC_ASSERT

#ifdef __cplusplus
}
#endif

#endif /* VORLAN_KIT_VLIST_H */
