// The benchmarks' model: a waved grid of rows x columns cells, two facets a cell, as binary
// STL or facet by facet. One definition, so that every program measures the same file.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

// Height of the grid's point (x, y).
inline float GridHeight(int x, int y) { return static_cast<float>(std::sin(x * 0.05) * std::cos(y * 0.07) * 5.0); }

// Calls facet(normal, a, b, c) for every facet of the grid, in file order; the normal is the
// winding's, of unit length.
template <class Facet>
void ForEachGridFacet(int rows, int columns, Facet facet) {
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      const float p00[3] = {float(x), float(y), GridHeight(x, y)};
      const float p10[3] = {float(x + 1), float(y), GridHeight(x + 1, y)};
      const float p11[3] = {float(x + 1), float(y + 1), GridHeight(x + 1, y + 1)};
      const float p01[3] = {float(x), float(y + 1), GridHeight(x, y + 1)};
      const float* triangles[2][3] = {{p00, p10, p11}, {p00, p11, p01}};
      for (const auto& t : triangles) {
        const float *a = t[0], *b = t[1], *c = t[2];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& value : n) value /= length;
        facet(static_cast<const float*>(n), a, b, c);
      }
    }
}

// The grid as the bytes of a binary STL file named "waved grid".
inline std::vector<char> BinaryGrid(int rows, int columns) {
  const auto count = static_cast<uint32_t>(2LL * rows * columns);
  std::vector<char> bytes(84 + 50 * size_t(count));
  std::memcpy(bytes.data(), "waved grid", 10);
  std::memcpy(bytes.data() + 80, &count, 4);
  char* at = bytes.data() + 84;
  ForEachGridFacet(rows, columns, [&](const float* n, const float* a, const float* b, const float* c) {
    for (const float* p : {n, a, b, c}) {
      std::memcpy(at, p, 12);
      at += 12;
    }
    at += 2;
  });
  return bytes;
}

}  // namespace bench
