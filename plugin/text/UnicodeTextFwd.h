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
using Utf32String = UnicodeText<Utf32Coding>;
using UrlEscapedString = UnicodeText<UrlEscapedCoding>;
