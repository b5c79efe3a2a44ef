// Process exit codes of the converter. Any other value is the viewer's SaveForWeb result,
// passed through unchanged (the viewer answers 8 too when its output is its model file).
// A run ended by SIGINT or SIGTERM ends by that signal (128 + its number where it cannot).
#pragma once

enum class ConverterExitCode : int {
  ApplicationUnavailable = 1,
  Usage = 7,
  OutputIsInput = 8,  // the output is the input archive
  WindowFailed = 99,
  StartupFailed = 200,
};

constexpr int ToInt(ConverterExitCode code) { return static_cast<int>(code); }
