// Expansion of one face of a million triangles (a waved grid, its points numbered as they first
// appear and a normal per triangle, as an STL file gives it) into a shell face, on the calling
// thread as the import runs it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "ShellTessellation.h"

namespace {

// Builds a waved height grid once as flat arrays and times ExpandFace over it, with each pass
// filling a new FaceBuilder. The constructor lays down the points row by row, then two triangles a
// cell, each adding one normal and three index pairs. Last it points source at the finished
// vectors, so a GridFace must stay in place while source is in use: a copy's source would still
// refer to the first object's arrays.
struct GridFace {
  std::vector<double> points;
  std::vector<double> normals;
  std::vector<std::uint32_t> stream;
  TessSource source;

  GridFace(int rows, int columns) {
    const int side = columns + 1;
    for (int y = 0; y <= rows; ++y)
      for (int x = 0; x <= columns; ++x) points.insert(points.end(), {double(x), double(y), std::sin(x * 0.05) * std::cos(y * 0.07) * 5.0});
    auto triangle = [&](int a, int b, int c) {
      const double* p[3] = {&points[3 * std::size_t(a)], &points[3 * std::size_t(b)], &points[3 * std::size_t(c)]};
      const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
      const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
      // Taken before the insert, so it is the offset of this normal's first coordinate, not its
      // ordinal: the second triangle gets 3.
      const auto normal = static_cast<std::uint32_t>(normals.size());
      normals.insert(normals.end(), {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]});
      // Six entries a triangle, a normal and a point offset per corner; point 1003 is written as
      // 3009.
      for (int corner : {a, b, c}) stream.insert(stream.end(), {normal, 3 * static_cast<std::uint32_t>(corner)});
    };
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x) {
        // With 1000 columns a row holds 1001 points, so cell x = 2, y = 1 has corners 1003, 1004,
        // 2005 and 2004.
        const int p00 = y * side + x;
        triangle(p00, p00 + 1, p00 + side + 1);
        triangle(p00, p00 + side + 1, p00 + side);
      }
    source.points = points.data();
    source.pointCount = static_cast<std::uint32_t>(points.size() / 3);
    source.normals = normals.data();
    source.normalCount = static_cast<std::uint32_t>(normals.size() / 3);
    source.hasNormals = true;
  }
};

void BM_ExpandGridFace(benchmark::State& state) {
  static const GridFace grid(500, 1000);
  // 6,000,000 stream entries / 6 = 1,000,000 triangles.
  std::uint32_t sizes[1] = {static_cast<std::uint32_t>(grid.stream.size() / 6)};
  QMXTessFaceData record{};
  record.m_size = sizeof record;
  record.m_variants = QMX_FACE_TRIANGLE;
  record.m_sizes = sizes;
  record.m_sizeCount = 1;
  QMXTess3DData tessellation{};
  tessellation.m_size = sizeof tessellation;
  tessellation.m_triangulatedIndexes = const_cast<std::uint32_t*>(grid.stream.data());
  // Counts index entries, not triangles.
  tessellation.m_triangulatedCount = static_cast<std::uint32_t>(grid.stream.size());
  for (auto _ : state) {
    state.PauseTiming();
    FaceBuilder face(grid.source.PointCount());
    state.ResumeTiming();
    // What the import reserves for a triangle-only face.
    face.faceList.reserve(4 * std::size_t(sizes[0]));
    // Three values for each of 501 * 1001 = 501,501 points.
    face.points.reserve(3 * std::size_t(grid.source.PointCount()));
    face.normals.reserve(3 * std::size_t(grid.source.PointCount()));
    face.useCount.reserve(grid.source.PointCount());
    face.nextVertex.reserve(grid.source.PointCount());
    if (!ExpandFace(record, tessellation, grid.source, 0.9998477f, face)) {
      state.SkipWithError("the expansion failed");
      break;
    }
    benchmark::DoNotOptimize(face.faceList.data());
    state.PauseTiming();
    face = FaceBuilder(0);  // freed outside the timing
    state.ResumeTiming();
  }
  state.counters["triangles_per_s"] = benchmark::Counter(double(sizes[0]), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ExpandGridFace)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
