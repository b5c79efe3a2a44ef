#include "KUserOptions.h"

#include <vector>

#include "vorlan.h"

KUserOptions::KUserOptions() = default;
KUserOptions::~KUserOptions() = default;

bool KUserOptions::Show_One_User_Option(const char* which) {
    // No value is longer than the whole option text it came from.
    int length = 0;
    KC_Show_User_Options_Length(&length);
    std::vector<char> value(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    m_valid = KC_Show_One_User_Option(which, value.data(), static_cast<int>(value.size()));
    m_value = m_valid ? std::string(value.data()) : std::string();
    return m_valid;
}
