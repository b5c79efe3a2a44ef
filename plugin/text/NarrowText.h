// Narrow text in the user's code page to wide text (UTF-32), under ThreadLocaleSwitch.
#pragma once

#include <string>

// False, with `wide` unchanged, when the text is not valid in the user's code page.
bool NarrowToWide(const char* text, std::wstring& wide);
// One narrow character; false when it is no complete character of the code page by itself.
bool NarrowCharToWide(char narrow, wchar_t& wide);
