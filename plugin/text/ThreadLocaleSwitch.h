// Scoped per-thread locale switch around conversions and formatting.
#pragma once

#include <locale.h>

// Switches the calling thread to "C" for every category except character types, which follow
// the user's environment, and restores the thread's previous locale when it goes out of scope.
// Only the calling thread is touched (uselocale), never the process-wide setlocale state.
class ThreadLocaleSwitch {
 public:
  ThreadLocaleSwitch();
  // Switches to the given locale object instead (the formatting locale of FormattedText);
  // a null object leaves the thread's locale as it is.
  explicit ThreadLocaleSwitch(locale_t target);
  ~ThreadLocaleSwitch();

  ThreadLocaleSwitch(const ThreadLocaleSwitch&) = delete;
  ThreadLocaleSwitch& operator=(const ThreadLocaleSwitch&) = delete;

  // "C" for all categories, the user's default for character types; made once per process.
  static locale_t ConversionLocale();
  // "C" for all categories; made once per process. Null when it cannot be made.
  static locale_t FormattingLocale();

 private:
  locale_t m_previous = nullptr;  // null when nothing was switched
};
