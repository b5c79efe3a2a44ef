// The library's exported functions and test controls. Each body is compiled under an inner name
// (the library's sources see QMXImplementationNames.h); the exported name calls it and never
// lets an exception out to its C caller: memory that runs out answers QMX_OUT_OF_MEMORY (a function of
// another result type its zero value), anything else QMX_ERROR, and what the failed call made
// in the store is taken back first, as on any other failure. This source alone is compiled
// without the inner names, so that here the exported names are the library's own.
#include <new>
#include <type_traits>

#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "Resolver.h"
#include "Store.h"

namespace {

template <class Result>
Result OutOfMemory() {
  if constexpr (std::is_same_v<Result, QMXStatus>) {
    return QMX_OUT_OF_MEMORY;
  } else if constexpr (!std::is_void_v<Result>) {
    return Result{};
  }
}

template <class Result>
Result Failed() {
  if constexpr (std::is_same_v<Result, QMXStatus>) {
    return QMX_ERROR;
  } else if constexpr (!std::is_void_v<Result>) {
    return Result{};
  }
}

// One call of the library, from its entry to its answer.
class Call {
 public:
  Call() : m_from(qmx::Store::instance().beginCall()) {}
  ~Call() { qmx::Store::instance().endCall(); }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  void TakeBack() { qmx::Store::instance().takeBack(m_from); }

 private:
  size_t m_from;
};

}  // namespace

#define QMX_GUARDED(result, name, parameters, arguments) \
  extern "C" result qmxImpl_##name parameters;          \
  extern "C" result name parameters {                   \
    Call call;                                          \
    try {                                               \
      return qmxImpl_##name arguments;                  \
    } catch (const std::bad_alloc&) {                   \
      call.TakeBack();                                  \
      return OutOfMemory<result>();                     \
    } catch (...) {                                     \
      call.TakeBack();                                  \
      return Failed<result>();                          \
    }                                                   \
  }
#include "QMXGuards.inc"
#undef QMX_GUARDED

namespace qmx {

// The exported address of every function, in the order of the function list: the guarded
// function for a typed one, the stub (which answers at once) for an untyped one.
#define QMX_EXPORTED_ADDRESS(name) reinterpret_cast<void*>(&::name),
void* const kExportedAddresses[] = {QMX_FOR_EACH_FUNCTION(QMX_EXPORTED_ADDRESS)};
#undef QMX_EXPORTED_ADDRESS
static_assert(sizeof kExportedAddresses / sizeof kExportedAddresses[0] == QMX_FUNCTION_COUNT);

void* exportedAddress(size_t index) { return index < QMX_FUNCTION_COUNT ? kExportedAddresses[index] : nullptr; }

}  // namespace qmx
