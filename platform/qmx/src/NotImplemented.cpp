// Every library function starts as a weak alias of one function that answers
// QMX_NOT_IMPLEMENTED. Implementing a function in any other source of the library replaces
// its alias at link time; nothing here needs to change.
#include "QMXLIBS.h"

extern "C" QMXStatus qmxNotImplemented() { return QMX_NOT_IMPLEMENTED; }

// The alias deliberately has another type than its target: every caller gets the same status.
#pragma GCC diagnostic ignored "-Wattribute-alias"
#define QMX_NOT_IMPLEMENTED_ALIAS(name) \
  extern "C" decltype(name) name __attribute__((weak, alias("qmxNotImplemented")));
QMX_FOR_EACH_FUNCTION(QMX_NOT_IMPLEMENTED_ALIAS)
#undef QMX_NOT_IMPLEMENTED_ALIAS
