/*
 * Remembers which keys belong to an entity and appends them to a caller's list in the order they
 * were added.
 */
#include "KIOConnector.h"

#include <cstdint>

namespace {

// Appends like the list's add-last: the first node of an empty list also takes the cursor.
void AppendItem(vlist_s* list, void* item)
{
    // The node comes from the list's own allocator, so it matches the nodes the list makes itself.
    auto* node = static_cast<vlist_node_s*>(list->alloc_fn(sizeof(vlist_node_s)));
    node->item = item;
    node->next = nullptr;
    if (list->tail == nullptr) {
        list->head = node;
        list->cursor = node;
        list->cursor_backlink = nullptr;
        list->cursor_index = 0;
    } else {
        list->tail->next = node;
    }
    list->tail = node;
    ++list->count;
}

}  // namespace

KIOConnector::KIOConnector() = default;

KIOConnector::~KIOConnector() = default;

void KIOConnector::AddConnection(long long key, void* entity)
{
    m_keysByEntity[entity].push_back(key);
}

void KIOConnector::GetVorlanEntities(void* entity, vlist_s* list) const
{
    if (list == nullptr)
        return;
    auto found = m_keysByEntity.find(entity);
    if (found == m_keysByEntity.end())
        return;
    // The item pointer carries the key's integer value, not an address; readers must cast it back
    // and not dereference it.
    for (long long key : found->second)
        AppendItem(list, reinterpret_cast<void*>(static_cast<std::intptr_t>(key)));
}
