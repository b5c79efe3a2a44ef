// Progress reporting of loads and writes through the callbacks that the caller installed.
#pragma once

#include <cstdint>

#include "QMXStandIn.h"
#include "QMXTypes.h"

namespace qmx {

void setProgressCallbacks(const QMXStandInProgressCallbacks& callbacks);
const QMXStandInProgressCallbacks& progressCallbacks();

// One phase of a load or a write: the title (when given) and start on construction, end on
// destruction, so that every return path of a loader or writer ends its phase.
//   ProgressPhase progress(QMX_PHASE_PARSE, path);
//   progress.setTotal(n);
//   for (...) { ...; progress.advance(done); if (progress.cancelled()) return QMX_CANCELLED; }
class ProgressPhase {
 public:
  ProgressPhase(int32_t phase, const char* title);
  ~ProgressPhase();
  ProgressPhase(const ProgressPhase&) = delete;
  ProgressPhase& operator=(const ProgressPhase&) = delete;

  void setTotal(int32_t total);
  void advance(int32_t done);
  // The caller's cancel flag is raised.
  bool cancelled() const;
};

void resetProgress();

}  // namespace qmx
