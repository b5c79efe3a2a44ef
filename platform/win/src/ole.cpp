/*
 * Strings here are single malloc blocks holding a 32-bit byte count, the text and a terminator.
 * Callers get a pointer to the text, so freeing and measuring step back over the count to find the
 * block's start. Atomic counters track live strings and initialisation depth, and the last three
 * functions read them or set the result that OleInitialize starts from.
 */
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "ole_control.h"

namespace {

std::atomic<long> liveStrings{0};
std::atomic<long> initDepth{0};
std::atomic<HRESULT> initializeResult{S_OK};

// The 32-bit byte count sits before the text, as in the Windows layout.
BSTR Allocate(const OLECHAR* text, UINT length) {
  auto* block = static_cast<unsigned char*>(std::malloc(sizeof(std::uint32_t) + (length + 1) * sizeof(OLECHAR)));
  if (block == nullptr) return nullptr;
  std::uint32_t bytes = length * sizeof(OLECHAR);
  std::memcpy(block, &bytes, sizeof bytes);
  auto* chars = reinterpret_cast<OLECHAR*>(block + sizeof(std::uint32_t));
  if (text != nullptr) {
    std::memcpy(chars, text, length * sizeof(OLECHAR));
  } else {
    std::memset(chars, 0, length * sizeof(OLECHAR));
  }
  // The terminator is not part of the stored count, so text with embedded zeros still reports its
  // full length.
  chars[length] = u'\0';
  ++liveStrings;
  return chars;
}

}  // namespace

BSTR SysAllocString(LPCOLESTR text) {
  if (text == nullptr) return nullptr;
  UINT length = 0;
  while (text[length] != u'\0') ++length;
  return Allocate(text, length);
}

BSTR SysAllocStringLen(LPCOLESTR text, UINT length) { return Allocate(text, length); }

void SysFreeString(BSTR text) {
  if (text == nullptr) return;
  --liveStrings;
  std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
}

UINT SysStringLen(BSTR text) {
  if (text == nullptr) return 0;
  std::uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - sizeof bytes, sizeof bytes);
  return bytes / sizeof(OLECHAR);
}

HRESULT OleInitialize(LPVOID) {
  HRESULT result = initializeResult.load();
  if (FAILED(result)) return result;
  // The old depth decides: the first call returns S_OK, a nested one S_FALSE. Both raise the
  // depth, so each needs its own OleUninitialize.
  return initDepth++ == 0 ? S_OK : S_FALSE;
}

void OleUninitialize() {
  if (initDepth > 0) --initDepth;
}

long OleStandInLiveStrings() { return liveStrings.load(); }
long OleStandInInitDepth() { return initDepth.load(); }
void OleStandInSetInitializeResult(HRESULT result) { initializeResult = result; }
