/*
 * Keeps one host pointer for the module, atomic so that threads can read and replace it without a
 * lock.
 */
#include "CurrentHost.h"

#include <atomic>

namespace importhost {

namespace {

std::atomic<AddInHost*> currentHost{nullptr};

}  // namespace

AddInHost* CurrentHost() { return currentHost.load(); }

void SetCurrentHost(AddInHost* host) { currentHost = host; }

}  // namespace importhost
