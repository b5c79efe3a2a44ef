#include "ThreadLocaleSwitch.h"

namespace {

locale_t MakeConversionLocale() {
  locale_t base = newlocale(LC_ALL_MASK, "C", nullptr);
  if (base == nullptr) return nullptr;
  // An environment naming a locale that is not installed keeps "C" character types.
  locale_t withUserCType = newlocale(LC_CTYPE_MASK, "", base);
  return withUserCType != nullptr ? withUserCType : base;
}

}  // namespace

// Both objects live until the process ends: threads may still be formatting at exit.
locale_t ThreadLocaleSwitch::ConversionLocale() {
  static const locale_t conversion = MakeConversionLocale();
  return conversion;
}

locale_t ThreadLocaleSwitch::FormattingLocale() {
  static const locale_t formatting = newlocale(LC_ALL_MASK, "C", nullptr);
  return formatting;
}

ThreadLocaleSwitch::ThreadLocaleSwitch() : ThreadLocaleSwitch(ConversionLocale()) {}

ThreadLocaleSwitch::ThreadLocaleSwitch(locale_t target) {
  if (target != nullptr) m_previous = uselocale(target);
}

ThreadLocaleSwitch::~ThreadLocaleSwitch() {
  if (m_previous != nullptr) uselocale(m_previous);
}
