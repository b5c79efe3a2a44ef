// Every library function starts as a weak alias of a stub of its own type that answers "not
// implemented" (QMX_NOT_IMPLEMENTED, or a zero value for a function that returns something
// else). Implementing a function in any other source of the library replaces its alias at
// link time; nothing here needs to change. The alias and its stub have one type, so a caller
// that calls through the function's real type calls a function of that type.
#include "NotImplemented.h"

#include <type_traits>
#include <unordered_set>

#include "QMXLIBS.h"

namespace {

template <class Result>
Result NotImplementedResult() {
  if constexpr (std::is_same_v<Result, QMXStatus>) {
    return QMX_NOT_IMPLEMENTED;
  } else {
    return Result{};
  }
}

}  // namespace

#pragma GCC diagnostic ignored "-Wunused-parameter"

// Typed functions: the parameter lists come from the function header.
#define QMX_TYPED_STUB(result, name, parameters) \
  extern "C" result qmxStub_##name parameters { return NotImplementedResult<result>(); }
#include "QMXTypedStubs.inc"
#undef QMX_TYPED_STUB

// Functions without a settled signature are declared variadic; so are their stubs.
#define QMX_UNTYPED_STUB(name) \
  extern "C" QMXStatus qmxStub_##name(...) { return QMX_NOT_IMPLEMENTED; }
QMX_FOR_EACH_UNTYPED_FUNCTION(QMX_UNTYPED_STUB)
#undef QMX_UNTYPED_STUB

// A name whose stub is missing, or whose stub has another type than its declaration, fails
// the build here (the alias attribute checks both).
#define QMX_STUB_ALIAS(name) extern "C" decltype(name) name __attribute__((weak, alias("qmxStub_" #name)));
QMX_FOR_EACH_FUNCTION(QMX_STUB_ALIAS)
#undef QMX_STUB_ALIAS

namespace qmx {

bool isStub(const void* address) {
  static const std::unordered_set<const void*> stubs = {
#define QMX_STUB_ADDRESS(name) reinterpret_cast<const void*>(&qmxStub_##name),
      QMX_FOR_EACH_FUNCTION(QMX_STUB_ADDRESS)
#undef QMX_STUB_ADDRESS
  };
  return stubs.count(address) != 0;
}

}  // namespace qmx
