// The text classes of every coding on operation sequences: raw units, conversions between
// codings, inserts, erases, replacements, searches and formatting. After every step the
// positions agree with a text made from the same units at once, the iterator visits as many
// code points as Length() counts (and the terminator), valid text survives every conversion,
// and formatted text agrees with the C library's.
#include <clocale>
#include <cwchar>
#include <string>
#include <vector>

#include "FormattedText.h"
#include "FuzzSupport.h"
#include "UnicodeText.h"

namespace {

template <class Text>
void ExpectSound(const Text& text, const wchar_t* needle) {
  Text fresh;
  if (text.EncodedText() != nullptr) fresh.SetEncodedText(text.EncodedText());
  FUZZ_REQUIRE(text.Length() == fresh.Length());
  FUZZ_REQUIRE(text.Find(needle) == fresh.Find(needle));
  // The iterator visits every code point and last the terminator's 0; nothing without storage.
  const int expected = text.EncodedText() == nullptr ? 0 : text.Length() + 1;
  int visited = 0;
  for (auto at = text.Begin(); !(at == text.End()) && visited <= expected; ++at) ++visited;
  if (visited != expected) {
    std::fprintf(stderr, "coding unit size %zu, %d visited, length %d, units:", sizeof(typename Text::Unit), visited, text.Length());
    for (std::uint64_t i = 0; i < text.EncodedLength(); ++i) std::fprintf(stderr, " %x", static_cast<unsigned>(text.EncodedText()[i]));
    std::fprintf(stderr, "\n");
  }
  FUZZ_REQUIRE(visited == expected);
}

// Raw units of the coding from the input; a 0 ends them.
template <class Text>
std::vector<typename Text::Unit> RawUnits(fuzz::Input& input) {
  std::vector<typename Text::Unit> units;
  const std::size_t count = input.Byte() % 24;
  for (std::size_t i = 0; i < count; ++i) {
    typename Text::Unit unit{};
    if constexpr (sizeof unit == 1) unit = static_cast<typename Text::Unit>(input.Byte());
    else if constexpr (sizeof unit == 2) unit = static_cast<typename Text::Unit>(input.Byte() | input.Byte() << 8);
    else unit = static_cast<typename Text::Unit>(input.Word());
    if (unit == 0) break;
    units.push_back(unit);
  }
  units.push_back(0);
  return units;
}

// Wide text of valid code points (no surrogates, none above the last one, no 0).
std::wstring ValidWide(fuzz::Input& input) {
  std::wstring text;
  const std::size_t count = input.Byte() % 12;
  for (std::size_t i = 0; i < count; ++i) {
    char32_t point = input.Word() % 0x110000;
    if (point == 0 || (point >= 0xD800 && point <= 0xDFFF)) point = U'a' + (point % 26);
    text.push_back(static_cast<wchar_t>(point));
  }
  return text;
}

template <class Text>
void RoundTrip(const std::wstring& wide) {
  const Text text(wide.c_str());
  const Utf32String back(text);
  const wchar_t* units = back.EncodedText();
  FUZZ_REQUIRE(std::wstring(units != nullptr ? units : L"") == wide);
  FUZZ_REQUIRE(text.Length() == static_cast<int>(wide.size()));
}

template <class Text>
void Edit(Text& text, fuzz::Input& input) {
  const int position = static_cast<int>(input.Byte() % 32) - 2;
  const std::wstring wide = ValidWide(input);
  switch (input.Byte() % 8) {
    case 0: {
      const auto units = RawUnits<Text>(input);
      text.SetEncodedText(units.data());
      break;
    }
    case 1: text.Append(wide.c_str()); break;
    case 2: text.Insert(position, wide.c_str()); break;
    case 3: text.Erase(position, static_cast<int>(input.Byte() % 8) - 1); break;
    case 4: text.Replace(position, wide.c_str()); break;
    case 5: {
      Text raw;
      const auto units = RawUnits<Text>(input);
      raw.SetEncodedText(units.data());
      text.Insert(position, raw);
      break;
    }
    case 6: text = Text(Utf16String(text)); break;
    default: text.Format(L"%ls|%d", wide.c_str(), position); break;
  }
  ExpectSound(text, wide.c_str());
}

void Formatting(fuzz::Input& input) {
  const std::string word = input.Bytes(input.Byte() % 16);
  std::string printable;
  for (char c : word) printable.push_back(c >= 0x20 && c < 0x7F ? c : '.');
  const int number = static_cast<int>(input.Word());
  const double value = static_cast<double>(static_cast<std::int32_t>(input.Word())) / 64.0;
  const FormattedText formatted("%s|%d|%.3f|%x", printable.c_str(), number, value, static_cast<unsigned>(number));
  char expected[256];
  std::snprintf(expected, sizeof expected, "%s|%d|%.3f|%x", printable.c_str(), number, value, static_cast<unsigned>(number));
  FUZZ_REQUIRE(std::string(formatted.Text()) == expected);
  FormattedText appended;
  for (int i = 0; i < input.Byte() % 40; ++i) appended.AppendFormat("%s", printable.c_str());
  FUZZ_REQUIRE(std::string(appended.Text() != nullptr ? appended.Text() : "").size() % (printable.empty() ? 1 : printable.size()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  K_UTF8 utf8;
  Utf16String utf16;
  Utf32String utf32;
  UrlEscapedString escaped;
  for (int step = 0; step < 64 && !input.Empty(); ++step) {
    switch (input.Byte() % 7) {
      case 0: Edit(utf8, input); break;
      case 1: Edit(utf16, input); break;
      case 2: Edit(utf32, input); break;
      case 3: Edit(escaped, input); break;
      case 4: {
        const std::wstring wide = ValidWide(input);
        RoundTrip<K_UTF8>(wide);
        RoundTrip<Utf16String>(wide);
        RoundTrip<UrlEscapedString>(wide);
        break;
      }
      case 5: {
        // Conversions of whatever the texts hold; malformed units may be dropped, never read past.
        utf8 = K_UTF8(escaped);
        utf16 = Utf16String(utf8);
        escaped = UrlEscapedString(utf32);
        utf32 = Utf32String(utf16);
        ExpectSound(utf8, L"a");
        ExpectSound(utf16, L"a");
        ExpectSound(utf32, L"a");
        ExpectSound(escaped, L"a");
        break;
      }
      default: Formatting(input); break;
    }
  }
  return 0;
}
