// Small queries on the open segment that several export steps make.
#pragma once

#include <cstddef>
#include <string>

#include "vorlan.h"

// One user option of the open segment, read into a buffer of the length the kit reports;
// false when the segment has none of that name.
inline bool ShowUserOption(const char* name, std::string& value) {
  int length = 0;
  KC_Show_User_Options_Length(&length);
  std::string buffer(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, '\0');
  if (!KC_Show_One_User_Option(name, buffer.data(), static_cast<int>(buffer.size()))) return false;
  value.assign(buffer.c_str());
  return true;
}
