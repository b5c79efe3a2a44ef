// Bytes a benchmark case allocates itself: the program's malloc family is counted, so a case's
// peak is what it held at most above what was live when it started, not the process's
// high-water mark.
#pragma once

#include <cstddef>

namespace bench {

// Bytes live now, through malloc, calloc, realloc, the aligned forms and operator new.
std::size_t LiveBytes();
// Starts a case: its peak is measured from the bytes live now.
void StartPeak();
// The most bytes held above the start since StartPeak.
std::size_t CasePeak();
// Gives the memory that earlier cases freed back to the system, so that a case touches fresh
// pages as a process of its own would, whatever ran before it (call it outside the timing).
void ReturnFreedMemory();

}  // namespace bench
