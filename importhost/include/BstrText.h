// BSTR handling at the importer and viewer interfaces: one owner per string, freed exactly once,
// and the conversions between ZString (UTF-32 here) and BSTR text (UTF-16).
#pragma once

#include <stdexcept>

#include "ZString.h"
#include "oleauto.h"

namespace importhost {

// A COM failure raised as an exception (a failed string allocation carries E_OUTOFMEMORY).
class ComError : public std::runtime_error {
 public:
  explicit ComError(HRESULT code);
  HRESULT Code() const { return m_code; }

 private:
  HRESULT m_code;
};

class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(BSTR text) : m_text(text) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& other) noexcept : m_text(other.m_text) { other.m_text = nullptr; }
  Bstr& operator=(Bstr&& other) noexcept;
  ~Bstr();

  BSTR Get() const { return m_text; }
  // Frees what the owner holds and gives the address for an out-argument, preset to null.
  BSTR* Out();
  UINT Length() const;

 private:
  BSTR m_text = nullptr;
};

// A BSTR of the text; a ZString without text gives a null BSTR. Throws ComError(E_OUTOFMEMORY).
Bstr MakeBstr(const ZString& text);
// An allocated BSTR of length 0. Throws ComError(E_OUTOFMEMORY).
Bstr MakeEmptyBstr();
// The text of a BSTR; a null or empty BSTR gives a ZString without text.
ZString BstrToZString(BSTR text);

}  // namespace importhost
