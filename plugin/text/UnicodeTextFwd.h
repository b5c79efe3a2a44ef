// Names of the Unicode text family, for headers that only pass the texts by reference.
#pragma once

struct Utf8Coding;
struct Utf16Coding;
struct Utf32Coding;
struct UrlEscapedCoding;

template <class Coding>
class UnicodeText;

using K_UTF8 = UnicodeText<Utf8Coding>;
using Utf16String = UnicodeText<Utf16Coding>;
// Wide text of this platform (wchar_t, UTF-32): Utf32String(name).EncodedText() is the
// NUL-terminated wide form of a narrow (user code page) or 16-bit (UTF-16) name, and null for a
// null name or a narrow name that does not convert.
using Utf32String = UnicodeText<Utf32Coding>;
using UrlEscapedString = UnicodeText<UrlEscapedCoding>;
