// Version, initialisation and progress callbacks. This file is built once per variant: the
// variants report another version or refuse initialisation (see CMakeLists.txt).
#include "Entry.h"
#include "Progress.h"
#include "QMXLIBS.h"
#include "QMXStandIn.h"

#ifndef QMX_VERSION_MAJOR
#define QMX_VERSION_MAJOR 25
#endif
#ifndef QMX_VERSION_MINOR
#define QMX_VERSION_MINOR 5
#endif
#ifndef QMX_VARIANT
#define QMX_VARIANT ""
#endif

namespace qmx {
namespace {

// One record for the whole process: what the caller asked for, whether it was accepted, and a
// version override that only QMXDllGetVersion reads.
struct StartUpState {
  bool initialised = false;
  uint32_t initialiseCount = 0;
  int32_t askedMajor = 0;
  int32_t askedMinor = 0;
  bool reportOther = false;  // QMXStandInReportVersion
  int32_t reportedMajor = 0;
  int32_t reportedMinor = 0;
};

// Built on first use, so it is ready even for a call made during static initialisation.
StartUpState& startUp() {
  static StartUpState state;
  return state;
}

}  // namespace

bool isInitialised() { return startUp().initialised; }

// Assigning a fresh record clears the flag, count, asked version and override together, so a new
// field needs no line here.
void resetStartUp() { startUp() = StartUpState{}; }

}  // namespace qmx

extern "C" QMXStatus QMXDllGetVersion(int32_t* major, int32_t* minor) {
  QMX_ENTER_ANY_TIME();
  // Both pointers are checked before either is written, so a refused call leaves them untouched.
  if (major == nullptr || minor == nullptr) return QMX_BAD_ARGUMENT;
  const auto& state = qmx::startUp();
  *major = state.reportOther ? state.reportedMajor : QMX_VERSION_MAJOR;
  *minor = state.reportOther ? state.reportedMinor : QMX_VERSION_MINOR;
  return QMX_SUCCESS;
}

extern "C" QMXStatus QMXDllInitialize(int32_t major, int32_t minor) {
  QMX_ENTER_ANY_TIME();
  auto& state = qmx::startUp();
  // Counted and recorded before the check, so refused calls show in the count and the asked
  // version too.
  ++state.initialiseCount;
  state.askedMajor = major;
  state.askedMinor = minor;
#ifdef QMX_INIT_FAILS
  state.initialised = false;
  return QMX_ERROR;
#else
  // The caller may ask for this interface or an older minor of the same major version.
  if (major != QMX_VERSION_MAJOR || minor < 0 || minor > QMX_VERSION_MINOR) {
    // A refusal also undoes an earlier success. With the default 25.5, asking for 25.3 succeeds,
    // while 25.6 and 24.5 end here.
    state.initialised = false;
    return QMX_BAD_VERSION;
  }
  state.initialised = true;
  return QMX_SUCCESS;
#endif
}

extern "C" QMXStatus QMXDllSetCallbacksProgress(QMXCallbackProgressStart start,
                                                QMXCallbackProgressSize size,
                                                QMXCallbackProgressIncrement increment,
                                                QMXCallbackProgressEnd end,
                                                QMXCallbackProgressTitle title,
                                                const int32_t* cancel) {
  QMX_ENTER_ANY_TIME();
  // All six are handed over in one call; cancel goes on as a pointer and is not read here.
  qmx::setProgressCallbacks(QMXStandInProgressCallbacks{start, size, increment, end, title, cancel});
  return QMX_SUCCESS;
}

extern "C" int32_t QMXStandInIsInitialised(void) { return qmx::startUp().initialised ? 1 : 0; }

extern "C" uint32_t QMXStandInInitialiseCount(void) { return qmx::startUp().initialiseCount; }

// Gives the last version asked for, accepted or not, and 0 and 0 before the first call; either
// pointer may be null.
extern "C" void QMXStandInInitialisedVersion(int32_t* major, int32_t* minor) {
  if (major != nullptr) *major = qmx::startUp().askedMajor;
  if (minor != nullptr) *minor = qmx::startUp().askedMinor;
}

// Gives the built version, whatever QMXStandInReportVersion has set.
extern "C" void QMXStandInLibraryVersion(int32_t* major, int32_t* minor) {
  if (major != nullptr) *major = QMX_VERSION_MAJOR;
  if (minor != nullptr) *minor = QMX_VERSION_MINOR;
}

extern "C" void QMXStandInReportVersion(int32_t major, int32_t minor) {
  auto& state = qmx::startUp();
  // Holds until resetStartUp(); QMXDllInitialize still compares with the built version, not this
  // one.
  state.reportOther = true;
  state.reportedMajor = major;
  state.reportedMinor = minor;
}

extern "C" const char* QMXStandInVariant(void) { return QMX_VARIANT; }
