#include "Interruption.h"

namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void RecordSignal(int signal) { g_signal = signal; }

bool Install(int signal, struct sigaction& previous) {
  struct sigaction current {};
  if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return false;
  struct sigaction action {};
  action.sa_handler = RecordSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted calls resume; the handler gives way to the default action after one signal.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  return ::sigaction(signal, &action, &previous) == 0;
}

}  // namespace

InterruptionGuard::InterruptionGuard() {
  m_installedInt = Install(SIGINT, m_previousInt);
  m_installedTerm = Install(SIGTERM, m_previousTerm);
}

InterruptionGuard::~InterruptionGuard() {
  if (m_installedInt) ::sigaction(SIGINT, &m_previousInt, nullptr);
  if (m_installedTerm) ::sigaction(SIGTERM, &m_previousTerm, nullptr);
}

int InterruptionSignal() { return g_signal; }

void ClearInterruption() { g_signal = 0; }

void RaiseRecordedInterruption() {
  const int signal = g_signal;
  if (signal == 0) return;
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}
