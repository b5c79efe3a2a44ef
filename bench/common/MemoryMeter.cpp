// Counts the malloc family by wrapping glibc's own entry points. Every library of the program
// (the plug-in, the stand-ins, the peers' readers, libstdc++'s operator new) allocates through
// these, so the count covers a case whole.
#include "MemoryMeter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<long long> g_live{0};
std::atomic<long long> g_base{0};
std::atomic<long long> g_peak{0};

void Added(void* p) {
  if (p == nullptr) return;
  const long long live = g_live.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                         static_cast<long long>(malloc_usable_size(p));
  long long peak = g_peak.load(std::memory_order_relaxed);
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
}
void Removed(void* p) {
  if (p != nullptr) g_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
  void* p = __libc_malloc(size);
  Added(p);
  return p;
}
void* calloc(size_t count, size_t size) {
  void* p = __libc_calloc(count, size);
  Added(p);
  return p;
}
void* realloc(void* old, size_t size) {
  Removed(old);
  void* p = __libc_realloc(old, size);
  // A failed realloc leaves the old block; a zero size frees it.
  if (p == nullptr && size != 0) Added(old);
  Added(p);
  return p;
}
void free(void* p) {
  Removed(p);
  __libc_free(p);
}
void* memalign(size_t alignment, size_t size) {
  void* p = __libc_memalign(alignment, size);
  Added(p);
  return p;
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}

}  // extern "C"

namespace bench {

std::size_t LiveBytes() { return static_cast<std::size_t>(g_live.load()); }

void StartPeak() {
  const long long live = g_live.load();
  g_base = live;
  g_peak = live;
}

void ReturnFreedMemory() { malloc_trim(0); }

std::size_t CasePeak() {
  const long long peak = g_peak.load() - g_base.load();
  return peak > 0 ? static_cast<std::size_t>(peak) : 0;
}

}  // namespace bench
