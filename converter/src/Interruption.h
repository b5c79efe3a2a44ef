// SIGINT and SIGTERM while a conversion runs. The handler only records the signal (it may come
// at any point, in the middle of an allocation too); the extraction stops at its next block, the
// run skips what is left, removes the folder it unpacked into, and the signal then ends the
// process as it would have.
#pragma once

#include <csignal>

class InterruptionGuard {
 public:
  // Catches SIGINT and SIGTERM (not those that the caller ignores, as a background job does).
  // A second signal of the kind ends the process at once.
  InterruptionGuard();
  InterruptionGuard(const InterruptionGuard&) = delete;
  InterruptionGuard& operator=(const InterruptionGuard&) = delete;
  // Puts the previous handlers back; the recorded signal stays.
  ~InterruptionGuard();

 private:
  struct sigaction m_previousInt {};
  struct sigaction m_previousTerm {};
  bool m_installedInt = false;
  bool m_installedTerm = false;
};

// The signal that asked the run to stop, or 0.
int InterruptionSignal();
inline bool InterruptionRequested() { return InterruptionSignal() != 0; }
// Forgets a recorded signal.
void ClearInterruption();
// Ends the process by the recorded signal, with its default action; returns when none was
// recorded or the signal did not end the process.
void RaiseRecordedInterruption();
