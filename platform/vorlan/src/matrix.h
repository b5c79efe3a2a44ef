// Double-precision 4x4 matrices of the kit (row-major, row vectors, translation in 12 to 14),
// shared by the matrix calls, the bounding queries and the computations along key paths.
#pragma once

#include "database.h"

#include <array>

namespace vorlan {

using DMatrix = std::array<double, 16>;

inline constexpr DMatrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Row-major product a * b (a point goes through a first).
inline DMatrix Multiply(const DMatrix& a, const DMatrix& b) {
    DMatrix out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) out[r * 4 + c] += a[r * 4 + k] * b[k * 4 + c];
    return out;
}

// The segment's own matrix in either precision; identity without one.
inline DMatrix OwnMatrix(const Segment& segment) {
    if (segment.modellingMatrixDouble) return *segment.modellingMatrixDouble;
    DMatrix m = kIdentity;
    if (segment.modellingMatrix)
        for (int i = 0; i < 16; ++i) m[i] = (*segment.modellingMatrix)[i];
    return m;
}

}  // namespace vorlan
