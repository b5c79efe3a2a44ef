// The viewer's option store: a small settings file of lines "name = value" ('#' starts a
// comment). It is the file named by KQ_VIEWER_SETTINGS, else
// $XDG_CONFIG_HOME/ZelmoView/settings.ini, else $HOME/.config/ZelmoView/settings.ini.
#pragma once

#include <string>

#include "ZelmoViewExport.h"

class ZELMOVIEW_API ConverterUtils {
 public:
  // True when the option is set to 1, true, yes or on (any case); false when it is set to
  // anything else, missing, or the store cannot be read.
  static bool IsOptionEnabled(const std::string& name);
};
