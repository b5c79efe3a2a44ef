/*
 * Converts wide text to UTF-8 through the win_text helper.
 */
#include "KIOEvents.h"

#include "win_text.h"

KIT_API std::string KIOWideToUtf8(const wchar_t* text) { return win::WideToUtf8(text); }
