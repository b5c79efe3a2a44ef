// POSIX start: arguments arrive as UTF-8 and go on as wide text; exit codes are 8-bit, so a
// result outside 0..255 becomes 255 rather than wrapping (256 would read as success).
#include <string>
#include <vector>

#include "Converter.h"
#include "Interruption.h"
#include "win_text.h"

int main(int argc, char* argv[]) {
  std::vector<std::wstring> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(win::Utf8ToWide(argv[i]));
  std::vector<wchar_t*> pointers;
  for (std::wstring& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  int result = wmain(argc, pointers.data());
  // Everything is cleaned up: a signal that stopped the run now ends the process as it asked.
  RaiseRecordedInterruption();
  return result >= 0 && result <= 255 ? result : 255;
}
