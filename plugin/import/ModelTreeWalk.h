// Free functions of the model tree walk.
#pragma once

#include <cstdint>

#include "QMXLIBS.h"
#include "VHash.h"

// Number of occurrences below an occurrence, memoised per occurrence entity.
std::uint32_t CountOccurrences(const QMXAsmProductOccurrence* occurrence, VHash<const void*, std::uintptr_t>& memo);
// Number of drawing views that the walk will import below an occurrence.
std::uint32_t CountDrawingViews(const QMXAsmProductOccurrence* occurrence);
// Whether any part reachable from the occurrence has drawing models.
bool ContainsDrawingModels(const QMXAsmProductOccurrence* occurrence);
