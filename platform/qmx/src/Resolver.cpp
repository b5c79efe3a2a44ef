// The library's resolver: one table, built from the function list, in the list's order.
// Built once per variant; the missing-name variant leaves one name unanswered, the
// no-resolver variant does not export the resolver at all.
#include <string_view>
#include <unordered_map>

#include "Entry.h"
#include "NotImplemented.h"
#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "Resolver.h"

namespace qmx {
namespace {

// The names and the bodies of the functions (this source sees the inner names), in the order
// of the function list, which is also that of their exported addresses.
struct Entry {
  const char* m_name;
  void* m_body;
};

#define QMX_RESOLVER_ROW(name) {#name, reinterpret_cast<void*>(&::name)},
const Entry kFunctions[] = {QMX_FOR_EACH_FUNCTION(QMX_RESOLVER_ROW)};
#undef QMX_RESOLVER_ROW
static_assert(sizeof kFunctions / sizeof kFunctions[0] == QMX_FUNCTION_COUNT);

// Name to position in the list.
const std::unordered_map<std::string_view, size_t>& byName() {
  static const auto table = [] {
    std::unordered_map<std::string_view, size_t> map;
    for (size_t i = 0; i < QMX_FUNCTION_COUNT; ++i) map.emplace(kFunctions[i].m_name, i);
    return map;
  }();
  return table;
}

}  // namespace

bool isKnownFunction(const char* name) { return byName().count(name) != 0; }

}  // namespace qmx

extern "C" int32_t QMXStandInIsImplemented(const char* name) {
  if (name == nullptr) return 0;
  const auto& table = qmx::byName();
  const auto it = table.find(name);
  return it != table.end() && !qmx::isStub(qmx::kFunctions[it->second].m_body) ? 1 : 0;
}

#ifndef QMX_NO_RESOLVER
// Hands out the guarded functions; never lets an exception out (the table is made on first use).
extern "C" void* QMXGetProcAddress(const char* name, uint32_t) {
  if (name == nullptr) return nullptr;
#ifdef QMX_MISSING_NAME
  if (std::string_view(name) == QMX_MISSING_NAME) return nullptr;
#endif
  try {
    const auto& table = qmx::byName();
    const auto it = table.find(name);
    return it == table.end() ? nullptr : qmx::exportedAddress(it->second);
  } catch (...) {
    return nullptr;
  }
}
#endif
