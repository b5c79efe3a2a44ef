// Connects the kit's segments with the entities of an importer's model: the importer records
// which segment shows an entity, and later asks for every segment that shows one.
#ifndef VORLAN_KIT_KIOCONNECTOR_H
#define VORLAN_KIT_KIOCONNECTOR_H

#include <unordered_map>
#include <vector>

#include "vlist.h"

class __attribute__((visibility("default"))) KIOConnector {
public:
    KIOConnector();
    virtual ~KIOConnector();

    KIOConnector(const KIOConnector&) = delete;
    KIOConnector& operator=(const KIOConnector&) = delete;

    // Records that the segment (or geometry) key shows the entity. A key may be connected
    // more than once; every connection is kept in the order it was made.
    void AddConnection(long long key, void* entity);

    // Appends the keys connected to the entity, in connection order, to a list that the caller
    // created. Nodes are made with the list's own allocate function, so the caller's free
    // function releases them.
    void GetVorlanEntities(void* entity, vlist_s* list) const;

private:
    std::unordered_map<void*, std::vector<long long>> m_keysByEntity;
};

#endif  // VORLAN_KIT_KIOCONNECTOR_H
