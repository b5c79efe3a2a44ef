/*
 * Serves a single process-wide object that records each OpenDocument call and answers with a
 * preset result. The control functions change or read the state of that same object. The call list
 * and result are guarded by its mutex, while the availability flags and reference count are
 * atomics used without it.
 */
#include "ViewerOpen.h"

#include <atomic>
#include <mutex>

#include "ViewerOpenControl.h"

namespace {

// Uses the BSTR's stored length, so embedded null characters survive. Null and empty both become
// empty text, which is why calls also record null flags.
std::u16string Text(BSTR text) { return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text)); }

// One file-opening object per process, owned by the viewer; it records what it is asked to open.
class ViewerObject final : public IViewerOpen {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || (iid == IID_IViewerOpen && m_openInterface.load())) {
      *object = static_cast<IViewerOpen*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  // The added 1 stands for the viewer's own reference: the first AddRef returns 2 and its Release
  // returns 1. Reaching zero outstanding destroys nothing.
  ULONG AddRef() override { return static_cast<ULONG>(++m_outstanding + 1); }
  ULONG Release() override { return static_cast<ULONG>(--m_outstanding + 1); }

  HRESULT OpenDocument(BSTR file, BSTR displayName, BSTR third, BSTR fourth, int fifth,
                       int sixth) override {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_calls.push_back(ViewerOpenCall{Text(file), Text(displayName), Text(third), Text(fourth),
                                     third == nullptr, fourth == nullptr, fifth, sixth});
    return m_result;
  }

  // Leaves m_outstanding alone, so references still held by callers stay counted across a reset.
  void Reset() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_calls.clear();
    m_result = S_OK;
    m_object = true;
    m_openInterface = true;
  }

  std::mutex m_mutex;
  std::vector<ViewerOpenCall> m_calls;
  HRESULT m_result = S_OK;
  std::atomic<bool> m_object{true};
  std::atomic<bool> m_openInterface{true};
  std::atomic<long> m_outstanding{0};  // beyond the viewer's own reference
};

ViewerObject& Viewer() {
  // Built on first use and kept until the process ends.
  static ViewerObject viewer;
  return viewer;
}

}  // namespace

IUnknown* GetViewerObject() { return Viewer().m_object.load() ? &Viewer() : nullptr; }

void ViewerOpenStandInReset() { Viewer().Reset(); }

void ViewerOpenStandInSetAvailable(bool object, bool openInterface) {
  Viewer().m_object = object;
  Viewer().m_openInterface = openInterface;
}

void ViewerOpenStandInSetResult(HRESULT result) {
  std::lock_guard<std::mutex> guard(Viewer().m_mutex);
  Viewer().m_result = result;
}

std::vector<ViewerOpenCall> ViewerOpenStandInCalls() {
  std::lock_guard<std::mutex> guard(Viewer().m_mutex);
  // The copy is made while the lock is held, so callers can inspect it freely.
  return Viewer().m_calls;
}

long ViewerOpenStandInOutstandingReferences() { return Viewer().m_outstanding.load(); }
