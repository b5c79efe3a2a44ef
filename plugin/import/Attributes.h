// Free functions of the attribute import: the texts of CAD attributes as user options.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Copies the text (up to a zero byte) into `target`, which is cleared first, with each
// character that the kit's option syntax reads specially written between two backquotes: the
// double quote, the apostrophe, both parentheses, the comma, the slash, the backquote and the
// equals sign. Texts from the file thereby stay one option name or one value.
void QuoteSegmentNameChars(std::string_view source, std::string& target);

// A UTC time as "Www Mmm dd hh:mm:ss yyyy" with English names, whatever the user's locale.
std::string AttributeTimeText(std::uint32_t seconds);
