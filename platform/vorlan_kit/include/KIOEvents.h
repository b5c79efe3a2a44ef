// The progress events that the handler bases record, in order.
#pragma once

#include "KitExport.h"

#include <string>
#include <vector>

struct KIOEvent {
    enum class Kind { Starting, Finished, Text, Percent };
    Kind kind = Kind::Text;
    std::string text;     // UTF-8: the file name of Starting, the text of Text
    float fraction = 0;   // Percent only
};

using KIOEventLog = std::vector<KIOEvent>;

// UTF-8 form of wide text (UTF-32); invalid code points become U+FFFD.
KIT_API std::string KIOWideToUtf8(const wchar_t* text);
