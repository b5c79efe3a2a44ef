// Why the library's last call failed, in words, for QMXMiscGetErrorMsg: a loader keeps the
// detail it knows (the file cannot be opened, which line of it is wrong and how).
#pragma once

#include <string>

#include "QMXStatus.h"

namespace qmx {

// Keeps `reason` as the detail of `status` and answers the status.
QMXStatus failWith(QMXStatus status, std::string reason);
// Forgets the detail of an earlier failure: every implemented function does on its entry, so
// that a detail belongs to the call that failed last.
void clearFailure();
// The detail kept for `status`, or null.
const char* failureDetail(QMXStatus status);

}  // namespace qmx
