/*
 * Holds one status with its reason for the whole process: failWith overwrites both, and
 * failureDetail gives the text out only for that same status.
 */
#include "Failure.h"

#include <utility>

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

}  // namespace

QMXStatus failWith(QMXStatus status, std::string reason) {
  lastFailure().m_status = status;
  lastFailure().m_reason = std::move(reason);
  return status;
}

void clearFailure() {
  if (lastFailure().m_status != QMX_SUCCESS) lastFailure() = LastFailure{};
}

const char* failureDetail(QMXStatus status) {
  const LastFailure& last = lastFailure();
  // The text stays owned here; the next failWith may replace it.
  return status != QMX_SUCCESS && status == last.m_status && !last.m_reason.empty() ? last.m_reason.c_str() : nullptr;
}

}  // namespace qmx
