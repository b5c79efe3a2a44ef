/*
 * Keeps one process-wide set of progress callbacks and reports phases through it. A ProgressPhase
 * sends title and start when built and end when destroyed, with total and steps between; a null
 * callback is passed over. The set is looked up anew at each report, so replacing it in mid-phase
 * redirects the remaining reports.
 */
#include "Progress.h"

namespace qmx {
namespace {

QMXStandInProgressCallbacks& callbacks() {
  static QMXStandInProgressCallbacks installed{};
  return installed;
}

}  // namespace

void setProgressCallbacks(const QMXStandInProgressCallbacks& installed) { callbacks() = installed; }

const QMXStandInProgressCallbacks& progressCallbacks() { return callbacks(); }

void resetProgress() { callbacks() = QMXStandInProgressCallbacks{}; }

ProgressPhase::ProgressPhase(int32_t phase, const char* title) {
  if (title != nullptr && callbacks().m_title != nullptr) callbacks().m_title(title);
  if (callbacks().m_start != nullptr) callbacks().m_start(phase);
}

ProgressPhase::~ProgressPhase() {
  if (callbacks().m_end != nullptr) callbacks().m_end();
}

void ProgressPhase::setTotal(int32_t total) {
  if (callbacks().m_size != nullptr) callbacks().m_size(total);
}

void ProgressPhase::advance(int32_t done) {
  if (callbacks().m_increment != nullptr) callbacks().m_increment(done);
}

bool ProgressPhase::cancelled() const {
  return callbacks().m_cancel != nullptr && *callbacks().m_cancel != 0;
}

}  // namespace qmx

extern "C" void QMXStandInGetProgressCallbacks(QMXStandInProgressCallbacks* installed) {
  if (installed != nullptr) *installed = qmx::progressCallbacks();
}

extern "C" QMXStatus QMXStandInRunProgress(int32_t phase, const char* title, int32_t total,
                                           int32_t steps) {
  qmx::ProgressPhase progress(phase, title);
  progress.setTotal(total);
  for (int32_t step = 1; step <= steps; ++step) {
    if (progress.cancelled()) return QMX_CANCELLED;
    // The product is formed in 64 bits so that it cannot overflow: total 10 in 4 steps reports 2,
    // 5, 7, 10. With steps of zero or less the loop, and so the division, is not reached.
    progress.advance(static_cast<int32_t>(static_cast<int64_t>(total) * step / steps));
  }
  return QMX_SUCCESS;
}
