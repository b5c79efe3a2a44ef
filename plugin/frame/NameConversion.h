// File names of the narrow and 16-bit entry forms, converted to the wide text of the wide form.
#pragma once

#include <string>

class WideName {
 public:
  WideName() = default;
  explicit WideName(std::wstring text) : m_text(std::move(text)), m_valid(true) {}
  // Null when there was no name.
  const wchar_t* c_str() const { return m_valid ? m_text.c_str() : nullptr; }

 private:
  std::wstring m_text;
  bool m_valid = false;
};

// UTF-16 code units, taken as they are.
WideName WideNameFrom16Bit(const unsigned short* name);
// Multibyte text in the user's code page.
WideName WideNameFromNarrow(const char* name);
