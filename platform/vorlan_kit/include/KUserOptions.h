// One user option of the open segment, read into an object that owns its value text.
#pragma once

#include "KitExport.h"

#include <string>

class KIT_API KUserOptions {
public:
    KUserOptions();
    ~KUserOptions();
    KUserOptions(const KUserOptions&) = delete;
    KUserOptions& operator=(const KUserOptions&) = delete;

    // Reads the named option of the open segment; true when the segment carries it.
    bool Show_One_User_Option(const char* which);
    // The last read found the option.
    bool IsValid() const { return m_valid; }
    // Its value text (quoting resolved), or null when the last read found nothing.
    const char* GetData() const { return m_valid ? m_value.c_str() : nullptr; }

private:
    bool m_valid = false;
    std::string m_value;
};
