/*
 * Counts calls by public function name and lets a test force the status that a named function
 * answers. Both tables live in one shared object: enter() counts the call first, then a forced
 * status wins over the initialisation check. resetCalls() empties both tables and disarms the
 * allocation failure.
 */
#include <cstring>
#include <map>
#include <string>

#include "Entry.h"
#include "Failure.h"
#include "QMXStandIn.h"
#include "Store.h"

namespace qmx {
namespace {

struct Calls {
  std::map<std::string, uint32_t, std::less<>> counts;
  std::map<std::string, QMXStatus, std::less<>> failures;
};

Calls& calls() {
  static Calls instance;
  return instance;
}

// The public name of a function: its body is compiled as the inner part of the exported name.
const char* publicName(const char* name) {
  constexpr char kInner[] = "qmxImpl_";
  // sizeof kInner - 1 leaves out the terminator: "qmxImpl_Foo" gives "Foo", and a name without the
  // prefix comes back unchanged.
  return std::strncmp(name, kInner, sizeof kInner - 1) == 0 ? name + sizeof kInner - 1 : name;
}

}  // namespace

QMXStatus enter(const char* name, bool needsInitialisation) {
  name = publicName(name);
  Calls& c = calls();
  ++c.counts[name];
  clearFailure();
  if (auto it = c.failures.find(name); it != c.failures.end()) return it->second;
  if (needsInitialisation && !isInitialised()) return QMX_NOT_INITIALISED;
  return QMX_SUCCESS;
}

void resetCalls() {
  calls().counts.clear();
  calls().failures.clear();
  armAllocationFailure(-1);
}

}  // namespace qmx

extern "C" QMXStatus QMXStandInFailFunction(const char* name, QMXStatus status) {
  if (name == nullptr || !qmx::isKnownFunction(name)) return QMX_BAD_ARGUMENT;
  // Success removes the entry, so the function is back under the initialisation check.
  if (status == QMX_SUCCESS)
    qmx::calls().failures.erase(name);
  else
    qmx::calls().failures[name] = status;
  return QMX_SUCCESS;
}

extern "C" uint32_t QMXStandInCallCount(const char* name) {
  if (name == nullptr) return 0;
  const auto& counts = qmx::calls().counts;
  const auto it = counts.find(name);
  return it == counts.end() ? 0 : it->second;
}

extern "C" void QMXStandInFailAllocation(uint32_t after) {
  // 0xFFFFFFFF becomes -1, the value resetCalls() disarms with.
  qmx::armAllocationFailure(after == 0xFFFFFFFFu ? -1 : static_cast<long long>(after));
}

extern "C" int32_t QMXStandInAllocationFailed(void) { return qmx::allocationFailureHappened() ? 1 : 0; }
