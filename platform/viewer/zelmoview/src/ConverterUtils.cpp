/*
 * Looks up one option by reading the whole settings file again on each call, so an edit takes
 * effect at the next query. StorePath picks the file from the environment, treating an empty
 * variable like a missing one. Option names must match exactly, while values are lowered first.
 */
#include "ConverterUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string StorePath() {
  if (const char* path = std::getenv("KQ_VIEWER_SETTINGS"); path != nullptr && *path != '\0') return path;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
    return std::string(config) + "/ZelmoView/settings.ini";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::string(home) + "/.config/ZelmoView/settings.ini";
  }
  return {};
}

std::string Trim(const std::string& text) {
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  auto first = std::find_if_not(text.begin(), text.end(), blank);
  // For blank text `first` is the end and `last` the beginning, so the test below gives an empty
  // string.
  auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  return first < last ? std::string(first, last) : std::string();
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool ConverterUtils::IsOptionEnabled(const std::string& name) {
  std::string path = StorePath();
  if (path.empty()) return false;
  // If the file cannot be opened, the first getline fails and the option counts as off.
  std::ifstream store(path);
  std::string line;
  std::string value;
  bool found = false;
  while (std::getline(store, line)) {
    line = line.substr(0, line.find('#'));
    std::size_t equals = line.find('=');
    if (equals == std::string::npos || Trim(line.substr(0, equals)) != name) continue;
    value = Lower(Trim(line.substr(equals + 1)));  // a later line overrides an earlier one
    found = true;
  }
  return found && (value == "1" || value == "true" || value == "yes" || value == "on");
}
