/*
 * Both conversions hold a ThreadLocaleSwitch until they return, so the C library decodes the bytes
 * by the user's code page.
 */
#include "NarrowText.h"

#include <cstdlib>
#include <cwchar>
#include <vector>

#include "ThreadLocaleSwitch.h"

bool NarrowToWide(const char* text, std::wstring& wide) {
  ThreadLocaleSwitch useUserCodePage;
  const std::size_t count = std::mbstowcs(nullptr, text, 0);
  if (count == static_cast<std::size_t>(-1)) return false;
  std::vector<wchar_t> buffer(count + 1);
  std::mbstowcs(buffer.data(), text, count + 1);
  wide.assign(buffer.data(), count);
  return true;
}

bool NarrowCharToWide(char narrow, wchar_t& wide) {
  ThreadLocaleSwitch useUserCodePage;
  std::mbstate_t state{};
  const std::size_t used = std::mbrtowc(&wide, &narrow, 1, &state);
  // A zero character yields 0 here and an incomplete sequence a huge value, so both give false.
  return used == 1;
}
