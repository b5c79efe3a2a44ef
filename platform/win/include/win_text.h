// Conversions between the stand-in's wide text (UTF-32) and the UTF-8 that POSIX calls take.
#pragma once

#include <string>

namespace win {

std::string WideToUtf8(const wchar_t* text);
std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);

}  // namespace win
