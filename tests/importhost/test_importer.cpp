// A test importer add-in; compile definitions choose its extension and how it misbehaves.
//   TEST_IMPORTER_EXTENSION   the extension it reports (narrow literal)
//   TEST_IMPORTER_FILTER_FAILS  its filter call fails (and still leaves a string behind)
//   TEST_IMPORTER_READ_FAILS    its read call fails (and still leaves a string behind)
//   TEST_IMPORTER_NO_READ       it does not export its read function
// A successful read returns the path followed by "." and the argument ("out" without one).
#include <string>

#include "oleauto.h"

#define TEST_IMPORTER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

BSTR Make(const std::u16string& text) {
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

std::u16string Widen(const char* text) {
  std::u16string out;
  for (; *text != '\0'; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
  return out;
}

}  // namespace

TEST_IMPORTER_EXPORT int ZelmoImporterInit() { return 0; }

TEST_IMPORTER_EXPORT int ZelmoImporterGetExtensions(BSTR* text) {
  *text = Make(Widen(TEST_IMPORTER_EXTENSION));
  return 0;
}

TEST_IMPORTER_EXPORT int ZelmoImporterGetOpenFilter(BSTR* text) {
  *text = Make(Widen(TEST_IMPORTER_EXTENSION) + u" files|*." + Widen(TEST_IMPORTER_EXTENSION));
#ifdef TEST_IMPORTER_FILTER_FAILS
  return 1;
#else
  return 0;
#endif
}

#ifndef TEST_IMPORTER_NO_READ
TEST_IMPORTER_EXPORT int ZelmoImporterReadFile(BSTR path, BSTR argument, BSTR* result) {
#ifdef TEST_IMPORTER_READ_FAILS
  *result = Make(u"left behind");
  return 5;
#else
  std::u16string text(path, SysStringLen(path));
  text += u".";
  text += argument != nullptr ? std::u16string(argument, SysStringLen(argument)) : u"out";
  *result = Make(text);
  return 0;
#endif
}
#endif
