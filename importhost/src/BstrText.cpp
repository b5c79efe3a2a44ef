/*
 * Converts between the host's wide strings and length-counted UTF-16 BSTRs, and keeps each BSTR in
 * a movable Bstr that frees it. Text for an importer or the viewer is made by MakeBstr; an
 * importer's answer arrives through Out and is read back by BstrToZString. A failed allocation
 * becomes a ComError.
 */
#include "BstrText.h"

#include <string>

namespace importhost {

namespace {

std::u16string ToUtf16(const std::wstring& text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t w : text) {
    auto c = static_cast<char32_t>(w);
    // Values beyond Unicode and lone surrogates have no valid UTF-16 form, so U+FFFD replaces
    // them.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600 here, which splits into the pair D83D DE00; FromUtf16 joins the same
      // pair back to U+1F600.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::wstring FromUtf16(const char16_t* text, std::size_t length) {
  std::wstring out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate
    }
    out += static_cast<wchar_t>(c);
  }
  return out;
}

}  // namespace

ComError::ComError(HRESULT code) : std::runtime_error("COM error"), m_code(code) {}

Bstr& Bstr::operator=(Bstr&& other) noexcept {
  if (this != &other) {
    SysFreeString(m_text);
    m_text = other.m_text;
    other.m_text = nullptr;
  }
  return *this;
}

Bstr::~Bstr() { SysFreeString(m_text); }

BSTR* Bstr::Out() {
  // The callee overwrites the pointer without freeing it, so the old text has to go first.
  SysFreeString(m_text);
  m_text = nullptr;
  return &m_text;
}

UINT Bstr::Length() const { return SysStringLen(m_text); }

Bstr MakeBstr(const ZString& text) {
  if (text.GetAsWChar_T() == nullptr) return Bstr();
  std::u16string utf16 = ToUtf16(text.GetAsSTLWString());
  BSTR made = SysAllocStringLen(utf16.data(), static_cast<UINT>(utf16.size()));
  if (made == nullptr) throw ComError(E_OUTOFMEMORY);
  return Bstr(made);
}

Bstr MakeEmptyBstr() {
  BSTR made = SysAllocString(u"");
  if (made == nullptr) throw ComError(E_OUTOFMEMORY);
  return Bstr(made);
}

ZString BstrToZString(BSTR text) {
  if (text == nullptr) return ZString();
  return ZString(FromUtf16(text, SysStringLen(text)));
}

}  // namespace importhost
