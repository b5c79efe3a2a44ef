#include "TextFormatEngine.h"

#include <cstdio>
#include <cwchar>
#include <string_view>
#include <vector>

#include "NarrowText.h"
#include "ThreadLocaleSwitch.h"

namespace {

bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Character escapes of the format text.
bool EscapedCharacter(wchar_t c, wchar_t& out) {
  static constexpr std::wstring_view kFrom = L"'\\abfnrtv";
  static constexpr wchar_t kTo[] = {L'\'', L'\\', 7, 8, 12, 10, 13, 9, 11};
  const std::size_t at = kFrom.find(c);
  if (c == 0 || at == std::wstring_view::npos) return false;
  out = kTo[at];
  return true;
}

// One conversion directive: "%", at most one flag, width, "." and precision, at most one
// "l" and the letter that ends it (0 when it has none).
struct Directive {
  // The views point into the format text, which must outlive the directive.
  std::wstring_view text;
  wchar_t flag = 0;
  std::wstring_view width;
  bool hasPrecision = false;
  std::wstring_view precision;
  bool isLong = false;
  wchar_t letter = 0;

  // The same directive for the C library's narrow formatter, without "l": arguments are
  // read at their formatted size. Every character of it is ASCII.
  std::string Narrow(char letterOut) const {
    std::string conversion = "%";
    if (flag != 0) conversion += static_cast<char>(flag);
    for (wchar_t c : width) conversion += static_cast<char>(c);
    if (hasPrecision) {
      conversion += '.';
      for (wchar_t c : precision) conversion += static_cast<char>(c);
    }
    conversion += letterOut;
    return conversion;
  }

  std::size_t Width() const {
    std::size_t value = 0;
    // Digits stop counting once the value reaches 100000, which keeps it below a million and free
    // of overflow: "1234567" gives 123456.
    for (wchar_t c : width) value = value < 100000 ? value * 10 + static_cast<std::size_t>(c - L'0') : value;
    return value;
  }
};

class Engine {
 public:
  // Works on its own copy of the argument list, which the destructor must end; the format is only
  // pointed to.
  Engine(const wchar_t* format, va_list args) : m_format(format) { va_copy(m_args, args); }
  ~Engine() { va_end(m_args); }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Good for one call per engine, since it uses up the arguments and moves the output away.
  std::wstring Run() {
    std::size_t i = 0;
    while (m_format[i] != 0) {
      const wchar_t c = m_format[i];
      if (c == L'%') {
        i = Conversion(i);
      } else if (c == L'\\') {
        wchar_t escaped;
        if (EscapedCharacter(m_format[i + 1], escaped)) {
          m_out += escaped;
          i += 2;
        } else {
          i += 1;  // the backslash is dropped; what follows is read as usual
        }
      } else {
        m_out += c;
        ++i;
      }
    }
    return std::move(m_out);
  }

 private:
  std::size_t Conversion(std::size_t start) {
    std::size_t i = start;
    while (m_format[i] == L'%') ++i;
    if (i - start >= 2) {
      m_out += L'%';
      return i;
    }
    Directive conversion;
    if (std::wstring_view(L"-+ #0").find(m_format[i]) != std::wstring_view::npos && m_format[i] != 0) {
      conversion.flag = m_format[i++];
    }
    std::size_t from = i;
    while (IsDigit(m_format[i])) ++i;
    conversion.width = std::wstring_view(m_format + from, i - from);
    if (m_format[i] == L'.') {
      conversion.hasPrecision = true;
      from = ++i;
      while (IsDigit(m_format[i])) ++i;
      conversion.precision = std::wstring_view(m_format + from, i - from);
    }
    if (m_format[i] == L'l') {
      conversion.isLong = true;
      ++i;
    }
    if (IsLetter(m_format[i])) conversion.letter = m_format[i++];
    conversion.text = std::wstring_view(m_format + start, i - start);
    Convert(conversion);
    return i;
  }

  void Convert(const Directive& conversion) {
    switch (conversion.letter) {
      case L'd':
      case L'i':
        Number(conversion, static_cast<int>(va_arg(m_args, unsigned int)));
        break;
      case L'o':
      case L'x':
      case L'X':
      case L'u':
        Number(conversion, va_arg(m_args, unsigned int));
        break;
      case L'e':
      case L'E':
      case L'f':
      case L'g':
      case L'G': {
        const double value = va_arg(m_args, double);
        ThreadLocaleSwitch numbersWithPoint;
        Number(conversion, value);
        break;
      }
      case L'p':
        Number(conversion, va_arg(m_args, void*));
        break;
      case L'c':
        Character(conversion, static_cast<wchar_t>(va_arg(m_args, int)));
        break;
      case L'C': {
        const int value = va_arg(m_args, int);
        wchar_t wide = 0;
        if (conversion.isLong) {
          wide = static_cast<wchar_t>(value);
        } else if (!NarrowCharToWide(static_cast<char>(value), wide)) {
          wide = 0;
        }
        Character(conversion, wide);
        break;
      }
      case L's':
        if (conversion.isLong) {
          const wchar_t* text = va_arg(m_args, const wchar_t*);
          m_out += text != nullptr ? text : L"(null)";
        } else {
          const char* text = va_arg(m_args, const char*);
          std::wstring wide;
          m_out += text != nullptr && NarrowToWide(text, wide) ? wide : std::wstring(L"(null)");
        }
        break;
      case L'n':
        if (int* written = va_arg(m_args, int*); written != nullptr) *written = static_cast<int>(m_out.size());
        break;
      default:
        m_out += conversion.text;
        break;
    }
  }

  // Numbers come out of the narrow formatter as ASCII, which it sizes exactly.
  template <class Value>
  void Number(const Directive& conversion, Value value) {
    const std::string narrow = conversion.Narrow(static_cast<char>(conversion.letter));
    const int needed = std::snprintf(nullptr, 0, narrow.c_str(), value);
    if (needed <= 0) return;
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::snprintf(buffer.data(), buffer.size(), narrow.c_str(), value);
    for (int k = 0; k < needed; ++k) m_out += static_cast<wchar_t>(static_cast<unsigned char>(buffer[k]));
  }

  // Written here: the C library reads "%c" as a narrow character and "%C" as a wide one, the
  // engine's rules the other way round. A character that cannot be written gives nothing.
  void Character(const Directive& conversion, wchar_t c) {
    if (c == 0) return;
    const std::size_t width = conversion.Width();
    const std::size_t padding = width > 1 ? width - 1 : 0;
    if (conversion.flag != L'-') m_out.append(padding, L' ');
    m_out += c;
    if (conversion.flag == L'-') m_out.append(padding, L' ');
  }

  const wchar_t* m_format;
  va_list m_args;
  std::wstring m_out;
};

}  // namespace

std::wstring FormatWideText(const wchar_t* format, va_list args) {
  if (format == nullptr) return {};
  return Engine(format, args).Run();
}
