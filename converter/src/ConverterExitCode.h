// Process exit codes of the converter. Any other value is the viewer's SaveForWeb result,
// passed through unchanged.
#pragma once

enum class ConverterExitCode : int {
  ApplicationUnavailable = 1,
  Usage = 7,
  WindowFailed = 99,
  StartupFailed = 200,
};

constexpr int ToInt(ConverterExitCode code) { return static_cast<int>(code); }
