// Storage for the large arrays of a model (points, faces, streams, file bytes) on the
// operating system's large pages, where it has them (Windows: large-page allocation; Linux:
// transparent huge pages, asked for per range). A model of millions of triangles otherwise pays
// one page fault per 4 KiB on first touch, and the fault is what such an import spends most on.
// Elements are left uninitialised when made without a value: an array that is about to be
// written is not cleared first (resize() leaves new elements unset; resize(n, value) sets them).
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace large_pages {

// Below this an array stays on ordinary pages: a large page would mostly stay empty.
inline constexpr std::size_t kThreshold = std::size_t(1) << 20;
inline constexpr std::size_t kPageSize = std::size_t(2) << 20;

// Asks for large pages on the part of [memory, memory + bytes) that whole large pages cover.
// Advice only: it changes no byte, and without it (or where the system keeps them off) the
// pages are small.
inline void Advise(void* memory, std::size_t bytes) {
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(memory);
  if (bytes > UINTPTR_MAX - start) return;
  const std::uintptr_t first = (start + kPageSize - 1) & ~std::uintptr_t(kPageSize - 1);
  const std::uintptr_t last = (start + bytes) & ~std::uintptr_t(kPageSize - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Memory of at least `bytes`, released with std::free. Large requests start on a large-page
// boundary and fill whole large pages, so that the system can back all of them so.
inline void* Allocate(std::size_t bytes) {
  if (bytes < kThreshold) {
    void* small = std::malloc(bytes == 0 ? 1 : bytes);
    if (small == nullptr) throw std::bad_alloc();
    return small;
  }
  if (bytes > SIZE_MAX - kPageSize) throw std::bad_alloc();
  const std::size_t rounded = (bytes + kPageSize - 1) & ~(kPageSize - 1);
  void* large = std::aligned_alloc(kPageSize, rounded);
  if (large == nullptr) throw std::bad_alloc();
  Advise(large, rounded);
  return large;
}

template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(Allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }
  // Default-initialised, not value-initialised: no zero-fill of a buffer about to be written.
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    if constexpr (sizeof...(Args) == 0) ::new (static_cast<void*>(p)) U;
    else ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const Allocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace large_pages

// A growable array on large pages (see above).
template <class T>
using LargeArray = std::vector<T, large_pages::Allocator<T>>;
