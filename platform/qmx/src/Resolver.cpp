// The library's resolver: one table, built from the function list, in the list's order.
// Built once per variant; the missing-name variant leaves one name unanswered, the
// no-resolver variant does not export the resolver at all.
#include <string_view>
#include <unordered_map>

#include "Entry.h"
#include "NotImplemented.h"
#include "QMXLIBS.h"
#include "QMXStandIn.h"

namespace qmx {
namespace {

struct Entry {
  const char* m_name;
  void* m_address;
};

#define QMX_RESOLVER_ROW(name) {#name, reinterpret_cast<void*>(&::name)},
const Entry kFunctions[] = {QMX_FOR_EACH_FUNCTION(QMX_RESOLVER_ROW)};
#undef QMX_RESOLVER_ROW
static_assert(sizeof kFunctions / sizeof kFunctions[0] == QMX_FUNCTION_COUNT);

const std::unordered_map<std::string_view, void*>& byName() {
  static const auto table = [] {
    std::unordered_map<std::string_view, void*> map;
    for (const Entry& entry : kFunctions) map.emplace(entry.m_name, entry.m_address);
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
  return it != table.end() && !qmx::isStub(it->second) ? 1 : 0;
}

#ifndef QMX_NO_RESOLVER
extern "C" void* QMXGetProcAddress(const char* name, uint32_t) {
  if (name == nullptr) return nullptr;
#ifdef QMX_MISSING_NAME
  if (std::string_view(name) == QMX_MISSING_NAME) return nullptr;
#endif
  const auto& table = qmx::byName();
  const auto it = table.find(name);
  return it == table.end() ? nullptr : it->second;
}
#endif
