// Bookkeeping at the entry of every implemented library function: call counts, failures that a
// test asked for, and the initialisation rule.
#pragma once

#include "QMXStatus.h"

namespace qmx {

// Counts the call, then answers the failure a test injected for `name`, else
// QMX_NOT_INITIALISED when the function needs an initialised library and it is not,
// else QMX_SUCCESS.
QMXStatus enter(const char* name, bool needsInitialisation);

bool isInitialised();
bool isKnownFunction(const char* name);

void resetCalls();
void resetStartUp();

}  // namespace qmx

// First statement of an implemented function (the function's own name is taken from __func__).
#define QMX_ENTER()                                                              \
  do {                                                                           \
    if (const QMXStatus qmxEntry_ = ::qmx::enter(__func__, true); qmxEntry_ != QMX_SUCCESS) \
      return qmxEntry_;                                                          \
  } while (0)

// The same for the start-up functions, which work before initialisation.
#define QMX_ENTER_ANY_TIME()                                                      \
  do {                                                                           \
    if (const QMXStatus qmxEntry_ = ::qmx::enter(__func__, false); qmxEntry_ != QMX_SUCCESS) \
      return qmxEntry_;                                                          \
  } while (0)
