/*
 * Collects the file types registered through either method in one list, with Record as the common
 * path. The mutex guards that list alone, and Registered returns a copy that later registrations
 * do not alter. The file type pointers are stored without taking ownership.
 */
#include "HostContext.h"

#include <pthread.h>

#include <thread>
#include <utility>

#include "AddInHost.h"

namespace {

// The host's section is recursive, so only another thread can tell whether it is held.
bool HeldByAnyone(AddInHost* host) {
  if (host == nullptr || host->m_lock == nullptr) return false;
  bool held = false;
  std::thread probe([&] {
    // A successful trylock is undone at once, so the answer describes only that moment.
    if (pthread_mutex_trylock(&host->m_lock->mutex) == 0) {
      pthread_mutex_unlock(&host->m_lock->mutex);
    } else {
      held = true;
    }
  });
  // The probe writes `held` by reference, so it must finish before this function returns.
  probe.join();
  return held;
}

}  // namespace

HostContext::HostContext(AddInHost* host, VorlanView* view) : m_host(host), m_view(view) {}

VorlanView* HostContext::GetView() { return m_view; }

void HostContext::RegisterFileType(FileTypeInterface* fileType, ZString extension) {
  Record(fileType, std::move(extension), false);
}

void HostContext::RegisterFileTypeText(FileTypeInterface* fileType, ZString text) {
  Record(fileType, std::move(text), true);
}

HostContext::~HostContext() = default;

void HostContext::SetView(VorlanView* view) { m_view = view; }

std::vector<RegisteredFileType> HostContext::Registered() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_registered;
}

void HostContext::ClearRegistered() {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_registered.clear();
}

void HostContext::Record(FileTypeInterface* fileType, ZString text, bool isResourceText) {
  // Probed before m_mutex is taken, so the list is not locked while the extra thread runs.
  bool held = HeldByAnyone(m_host);
  std::lock_guard<std::mutex> guard(m_mutex);
  m_registered.push_back(RegisteredFileType{fileType, std::move(text), isResourceText, held});
}
