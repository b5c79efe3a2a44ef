#include "Failure.h"

#include <utility>

#include "QMXLIBS.h"

namespace qmx {
namespace {

struct LastFailure {
  QMXStatus m_status = QMX_SUCCESS;
  std::string m_reason;
};

LastFailure& lastFailure() {
  static LastFailure last;
  return last;
}

const char* textOf(QMXStatus status) {
  switch (status) {
    case QMX_SUCCESS: return "success";
    case QMX_ERROR: return "the library failed";
    case QMX_WRONG_SIZE: return "a record's size word is not the one expected";
    case QMX_BAD_ARGUMENT: return "an argument is null or unusable";
    case QMX_NOT_IMPLEMENTED: return "the library does not offer this function";
    case QMX_BAD_ENTITY: return "not a live entity of the expected type";
    case QMX_NOT_INITIALISED: return "the library is not initialised";
    case QMX_BAD_VERSION: return "the library cannot serve the version asked for";
    case QMX_CANCELLED: return "cancelled";
    case QMX_FILE_ERROR: return "the file cannot be opened, read or written";
    case QMX_BAD_FILE: return "the file's content is malformed";
    case QMX_INDEX_OUT_OF_RANGE: return "no entry of the table at this index";
    case QMX_LOAD_CHOOSE_CONFIGURATION: return "the file holds several configurations: one must be chosen";
    case QMX_LOAD_WARNING: return "loaded with a warning";
    default: return "unknown status";
  }
}

}  // namespace

QMXStatus failWith(QMXStatus status, std::string reason) {
  lastFailure().m_status = status;
  lastFailure().m_reason = std::move(reason);
  return status;
}

void clearFailure() { lastFailure() = LastFailure{}; }

}  // namespace qmx

// The text of a status; for the status of the last failure that kept its detail, the detail.
// The text stays valid until the next failure.
extern "C" const char* QMXMiscGetErrorMsg(QMXStatus status) {
  const qmx::LastFailure& last = qmx::lastFailure();
  if (status != QMX_SUCCESS && status == last.m_status && !last.m_reason.empty()) return last.m_reason.c_str();
  return qmx::textOf(status);
}
