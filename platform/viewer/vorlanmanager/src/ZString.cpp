/*
 * Keeps the wide text in m_text as the one source and derives the narrow form from it on demand.
 * Copying, converting and appending first pass through Allocating, which the test control can make
 * throw; moves skip it and so can be noexcept. Methods that change the text of an existing object
 * end in Touch, which drops the cached narrow copy that GetAsChar hands out. The comparison
 * operators all rest on Compare, while CompareNoCase walks both texts itself.
 */
#include "ZString.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <utility>

#include "win_text.h"

namespace {

// A negative length means everything available, and a larger one is cut to it: with 5 characters
// available, -1 and 9 both give 5.
std::size_t Clamp(int length, std::size_t available) {
  if (length < 0) return available;
  return std::min(static_cast<std::size_t>(length), available);
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Allocations left before the one that fails; negative when none is set to fail.
std::atomic<int> g_allocationsBeforeFailure{-1};

// Called where a ZString is about to allocate its text.
void Allocating() {
  int left = g_allocationsBeforeFailure.load();
  // A failed exchange reloads `left`, so concurrent callers each take a different count. With a
  // count of 1, the first call sees 1 and passes, and the second sees 0, stores -1 and throws,
  // which leaves the control disarmed.
  while (left >= 0 && !g_allocationsBeforeFailure.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) throw std::bad_alloc();
}

}  // namespace

#include "ZStringTesting.h"

bool ZStringTestFailAllocationAfter(int count) {
  // Every negative count is stored as -1, the disarmed state. The old value is swapped out in one
  // step, so a failure that happens meanwhile is not reported as still armed.
  return g_allocationsBeforeFailure.exchange(count < 0 ? -1 : count) >= 0;
}

ZString::ZString() = default;

ZString::ZString(const wchar_t* text, int length) {
  if (text == nullptr) return;
  // With an explicit length the text need not be terminated; never read past it.
  std::size_t n = length < 0 ? std::wcslen(text) : static_cast<std::size_t>(length);
  Allocating();
  Assign(text, n);
}

ZString::ZString(const char* text, int length) {
  if (text == nullptr) return;
  std::size_t n = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
  Allocating();
  // The bytes are copied into a std::string first because the length, not a terminator, bounds
  // them.
  m_text = win::Utf8ToWide(std::string(text, n));
}

// The comma expression runs Allocating before the text is converted, so a forced failure leaves no
// half-built object. The constructors below use the same form.
ZString::ZString(std::string_view narrow) : m_text((Allocating(), win::Utf8ToWide(std::string(narrow)))) {}

ZString::ZString(const std::wstring& text) : m_text((Allocating(), text)) {}

// The comma expression yields a reference to the other text, so only the clamped part is copied.
ZString::ZString(const ZString& other, int length)
    : m_text((Allocating(), other.m_text), 0, Clamp(length, other.m_text.size())) {}

ZString::ZString(const ZString& other) : m_text((Allocating(), other.m_text)) {}

ZString::ZString(ZString&& other) noexcept : m_text(std::move(other.m_text)) {
  // A moved-from std::wstring has unspecified contents; clearing it guarantees that the source is
  // empty and its views are null.
  other.m_text.clear();
  other.Touch();
}

ZString& ZString::operator=(const ZString& other) {
  if (this != &other) {
    // Runs before m_text is touched, so a forced failure leaves the target with its old text.
    Allocating();
    m_text = other.m_text;
    Touch();
  }
  return *this;
}

ZString& ZString::operator=(ZString&& other) noexcept {
  if (this != &other) {
    m_text = std::move(other.m_text);
    other.m_text.clear();
    other.Touch();
    Touch();
  }
  return *this;
}

ZString::~ZString() = default;

void ZString::Assign(const wchar_t* text, std::size_t length) {
  m_text.assign(text, length);
  Touch();
}

void ZString::Touch() {
  m_narrowValid = false;
  m_narrow.clear();
}

bool ZString::IsEmpty() const { return m_text.empty(); }

int ZString::GetLength() const { return static_cast<int>(m_text.size()); }

wchar_t ZString::GetAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_text.size()) return L'\0';
  return m_text[static_cast<std::size_t>(index)];
}

int ZString::Find(const ZString& text, int start) const {
  // A start equal to the length is allowed: an empty search text is then found at that position,
  // while any other text gives -1.
  if (start < 0 || static_cast<std::size_t>(start) > m_text.size()) return -1;
  std::size_t at = m_text.find(text.m_text, static_cast<std::size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int ZString::Find(wchar_t character, int start) const {
  if (start < 0 || static_cast<std::size_t>(start) > m_text.size()) return -1;
  std::size_t at = m_text.find(character, static_cast<std::size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int ZString::CompareNoCase(const ZString& other, bool digitsAsNumbers) const {
  const std::wstring& a = m_text;
  const std::wstring& b = other.m_text;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (digitsAsNumbers && IsDigit(a[i]) && IsDigit(b[j])) {
      // Compare the digit runs by value: skip leading zeros, then the longer run is larger,
      // then the first differing digit decides.
      std::size_t ia = i;
      std::size_t jb = j;
      while (ia < a.size() && a[ia] == L'0') ++ia;
      while (jb < b.size() && b[jb] == L'0') ++jb;
      // ia and jb now stand on the first significant digits, and ea and eb will end the runs. A
      // run of zeros alone has length 0 here, so "0" and "000" count as equal.
      std::size_t ea = ia;
      std::size_t eb = jb;
      while (ea < a.size() && IsDigit(a[ea])) ++ea;
      while (eb < b.size() && IsDigit(b[eb])) ++eb;
      // For "file9" and "file10" the lengths are 1 and 2, so the result is -1 without any number
      // being computed; runs of any length therefore cannot overflow.
      if (ea - ia != eb - jb) return ea - ia < eb - jb ? -1 : 1;
      for (; ia < ea; ++ia, ++jb) {
        if (a[ia] != b[jb]) return a[ia] < b[jb] ? -1 : 1;
      }
      // Equal values continue after both runs, which may differ in length: "a007" and "a7" compare
      // as 0 here, although operator== tells them apart.
      i = ea;
      j = eb;
      continue;
    }
    std::wint_t ca = std::towlower(static_cast<std::wint_t>(a[i]));
    std::wint_t cb = std::towlower(static_cast<std::wint_t>(b[j]));
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  // One text is used up, so the one with characters left is the larger.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

int ZString::Compare(const ZString& other) const { return m_text.compare(other.m_text); }

void ZString::MakeUpper() {
  // Maps character by character under the current C locale, so the length never changes.
  for (wchar_t& c : m_text) c = static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(c)));
  Touch();
}

void ZString::MakeLower() {
  for (wchar_t& c : m_text) c = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
  Touch();
}

void ZString::CopyFrom(const ZString& other) { *this = other; }

// The temporary is complete before the old text is replaced, so `text` may point into this same
// ZString. A null text empties it.
void ZString::CopyFrom(const wchar_t* text, int length) { *this = ZString(text, length); }

ZString ZString::GetFileName(wchar_t separator) const {
  // Either separator counts, whichever comes last: "dir\sub/a.txt" gives "a.txt". A text ending in
  // a separator gives an empty ZString.
  std::size_t at = m_text.find_last_of(std::wstring{separator, L'/'});
  if (at == std::wstring::npos) return *this;
  return ZString(m_text.substr(at + 1));
}

bool ZString::LoadStringW(UINT, HMODULE) { return false; }

const wchar_t* ZString::GetAsWChar_T() const { return m_text.empty() ? nullptr : m_text.c_str(); }

const char* ZString::GetAsChar() const {
  if (m_text.empty()) return nullptr;
  // The conversion is kept in the object so that the returned pointer outlives the call; Touch
  // clears it on the next change.
  if (!m_narrowValid) {
    m_narrow = win::WideToUtf8(m_text);
    m_narrowValid = true;
  }
  return m_narrow.c_str();
}

std::string ZString::GetAsSTLString() const { return win::WideToUtf8(m_text); }

std::wstring ZString::GetAsSTLWString() const { return m_text; }

ZString& ZString::operator+=(const ZString& other) {
  Allocating();
  m_text += other.m_text;
  Touch();
  return *this;
}

ZString operator+(const ZString& left, const ZString& right) {
  // Passes Allocating twice, once for this copy and once for the append, which matters when a test
  // counts allocations.
  ZString out(left);
  out += right;
  return out;
}

bool operator==(const ZString& left, const ZString& right) { return left.Compare(right) == 0; }
bool operator!=(const ZString& left, const ZString& right) { return left.Compare(right) != 0; }
bool operator<(const ZString& left, const ZString& right) { return left.Compare(right) < 0; }
