// The formatting engine behind K_UTF8::Format and its siblings: printf-like, wide in and out.
#pragma once

#include <cstdarg>
#include <string>

// Conversion rules:
//   "%%" (any run of two or more "%")  one "%"
//   d i o x X u (with or without "l")  the low 32 bits of one argument
//   e E f g G                          one double, "." as decimal separator
//   p                                  one pointer
//   c, lc, lC                          one wide character; C one narrow character
//   s                                  narrow text in the user's code page, copied whole
//   ls                                 wide text, copied whole; null texts give "(null)"
//   n                                  stores the units written so far through an int*
//   anything else                      the directive itself, no argument taken
// Backslash escapes \' \\ \a \b \f \n \r \t \v are expanded; any other backslash is dropped.
std::wstring FormatWideText(const wchar_t* format, va_list args);
