/*
 * Hands out increasing numbers from one atomic process-wide counter, so concurrent callers get
 * different ones.
 */
#include "KDB.h"
#include "vorlan_kit_testing.h"

#include <atomic>

namespace {
std::atomic<int> g_nextUniqueID{1};
}

int KDB::GetUniqueID() { return g_nextUniqueID.fetch_add(1); }

namespace vorlan::testing {
void ResetUniqueID(int next) { g_nextUniqueID.store(next); }
}  // namespace vorlan::testing
