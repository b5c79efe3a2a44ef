// Precision test of matrix values.
#include "KUtility.h"

#include <cmath>

namespace {
// A float has 24 bits of mantissa: 1e5 still resolves steps of 1/128, 1e7 whole units.
constexpr double kTranslationLimit = 1.0e5;
constexpr double kValueLimit = 1.0e7;
}  // namespace

bool KUtility::IsSafeForSinglePrecision(double value, bool isTranslation) {
    return std::isfinite(value) && std::fabs(value) < (isTranslation ? kTranslationLimit : kValueLimit);
}

bool KUtility::IsSafeForSinglePrecision(int count, const double* values, bool isTranslation) {
    if (count > 0 && values == nullptr) return false;
    for (int i = 0; i < count; ++i)
        if (!IsSafeForSinglePrecision(values[i], isTranslation)) return false;
    return true;
}
