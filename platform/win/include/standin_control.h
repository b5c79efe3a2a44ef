// Test controls of the stand-ins: an environment variable holds a comma-separated list of the
// steps that a test wants to fail. Only stand-ins read these; system code never does.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>

namespace win {

inline bool StandInStepListed(const char* variable, const char* step) {
  const char* list = std::getenv(variable);
  if (list == nullptr) return false;
  std::stringstream items(list);
  std::string item;
  while (std::getline(items, item, ',')) {
    if (item == step) return true;
  }
  return false;
}

}  // namespace win
