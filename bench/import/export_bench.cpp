// The export of an imported STL model (a waved grid) through the plug-in's output handler, to STL
// and to PRC, as kitio runs it: the model file built from the tree and written. Beside it the
// kit's face and vertex queries on shells of growing size, which the export asks once per face
// and per vertex: their cost per query must not grow with the shell.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KIOUtilityQuarix.h"
#include "MemoryMeter.h"
#include "WavedGrid.h"
#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "QuarixBinding.h"
#include "vorlan.h"
#include "vorlan_geometry_queries.h"
#include "vorlan_testing.h"

namespace {

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("kq_bench_export_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

// A grid of rows x columns cells as binary STL, two facets a cell.
std::string WriteGrid(int rows, int columns) {
  const std::string path = TempPath("grid_" + std::to_string(2LL * rows * columns) + ".stl");
  const std::vector<char> bytes = bench::BinaryGrid(rows, columns);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

const std::string& MillionTriangles() {
  static const std::string path = WriteGrid(500, 1000);
  return path;
}

void Report(benchmark::State& state, double triangles, size_t peak) {
  state.counters["triangles_per_s"] = benchmark::Counter(triangles, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

// Import once, then export the tree in each pass, to STL (the model file built first and handed
// over, as kitio does) or to PRC.
void Export(benchmark::State& state, bool stl) {
  const std::string& input = MillionTriangles();
  const std::string output = TempPath(stl ? "out.stl" : "out.prc");
  QMXStandInReset();
  InitializeQuarix();
  vorlan::testing::ResetDatabase();
  KIOUtilityQuarix handler;
  const KKey root = KC_Open_Segment("/model");
  KC_Close_Segment();
  if (static_cast<KInputHandler&>(handler).FileInputByKey(input.c_str(), root, nullptr) != KFileIOResult::Success) {
    state.SkipWithError("the import failed");
    return;
  }
  const std::wstring wide(output.begin(), output.end());
  size_t peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench::ReturnFreedMemory();
    bench::StartPeak();
    state.ResumeTiming();
    KOutputHandlerOptions options;
    void* model = nullptr;
    if (stl) {
      model = handler.BuildPRCModel(&options, root);
      options.m_modelFileToWrite = model;
    }
    const KFileIOResult result = static_cast<KOutputHandler&>(handler).FileOutputByKey(wide.c_str(), root, &options);
    if (model != nullptr) QuarixFunctions.QMXAsmModelFileDelete(model);
    if (result != KFileIOResult::Success) {
      state.SkipWithError("the export failed");
      break;
    }
    peak = std::max(peak, bench::CasePeak());
  }
  std::remove(output.c_str());
  vorlan::testing::ResetDatabase();
  QMXStandInReset();
  Report(state, 1e6, peak);
}

void BM_StlExport(benchmark::State& state) { Export(state, true); }
void BM_PrcExport(benchmark::State& state) { Export(state, false); }
BENCHMARK(BM_StlExport)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5);
BENCHMARK(BM_PrcExport)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5);

// A shell of the given triangles without normals of its own: a vertex's normal comes from its
// faces. Each pass asks 5,000 faces and 5,000 vertices in the middle of the shell for their
// net normals, as the export does.
void BM_KitFaceQueries(benchmark::State& state) {
  const auto triangles = static_cast<int>(state.range(0));
  const int columns = 100, rows = triangles / (2 * columns);
  vorlan::testing::ResetDatabase();
  std::vector<float> points;
  for (int y = 0; y <= rows; ++y)
    for (int x = 0; x <= columns; ++x) points.insert(points.end(), {float(x), float(y), bench::GridHeight(x, y)});
  std::vector<int> faces;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      const int a = y * (columns + 1) + x, b = a + 1, c = a + columns + 2, d = a + columns + 1;
      faces.insert(faces.end(), {3, a, b, c, 3, a, c, d});
    }
  KC_Open_Segment("/shell");
  const KKey shell = KC_Insert_Shell(static_cast<int>(points.size() / 3), points.data(), static_cast<int>(faces.size()),
                                     faces.data());
  KC_Close_Segment();
  constexpr int kQueries = 5'000;
  const int firstFace = triangles / 2 - kQueries / 2, firstVertex = static_cast<int>(points.size() / 6) - kQueries / 2;
  // The kit indexes the shell on its first query, once.
  float n[3];
  KC_Open_Geometry(shell);
  KC_Open_Vertex(0);
  KC_Show_Net_Normal(&n[0], &n[1], &n[2]);
  KC_Close_Vertex();
  KC_Close_Geometry();
  for (auto _ : state) {
    float sum = 0;
    KC_Open_Geometry(shell);
    for (int i = 0; i < kQueries; ++i) {
      KC_Open_Face(firstFace + i);
      KC_Show_Net_Normal(&n[0], &n[1], &n[2]);
      KC_Close_Face();
      KC_Open_Vertex(firstVertex + i);
      KC_Show_Net_Normal(&n[0], &n[1], &n[2]);
      KC_Close_Vertex();
      sum += n[2];
    }
    KC_Close_Geometry();
    benchmark::DoNotOptimize(sum);
  }
  vorlan::testing::ResetDatabase();
  state.counters["ns_per_query"] =
      benchmark::Counter(2.0 * kQueries * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KitFaceQueries)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

struct RemoveFiles {
  ~RemoveFiles() { std::remove(TempPath("grid_1000000.stl").c_str()); }
} g_removeFiles;

}  // namespace
