// End-to-end import of generated binary STL files (a waved grid) through the plug-in's input
// handler, beside the peers' STL readers and a minimal parse into float arrays, on the same
// files in the same run. Each case reports triangles per second and its own peak memory; the
// ratios against the targets follow the table.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "KIOUtilityQuarix.h"
#include "MemoryMeter.h"
#include "WavedGrid.h"
#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "QuarixBinding.h"
#include "Ratios.h"
#include "vorlan.h"
#include "vorlan_testing.h"

#if KQ_BENCH_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif
#if KQ_BENCH_OCCT
#include <Poly_Triangulation.hxx>
#include <RWStl.hxx>
#endif

namespace {

// kitio prints shells above this many points as a summary.
constexpr long long kSummaryAbove = 1000;

// Rows and columns of grid cells, two triangles each.
struct GridSize {
  int64_t triangles;
  int rows;
  int columns;
};
constexpr GridSize kSizes[] = {{10'000, 50, 100}, {100'000, 200, 250}, {1'000'000, 500, 1000}, {4'000'000, 1000, 2000}};

const GridSize& SizeOf(int64_t triangles) {
  for (const GridSize& size : kSizes)
    if (size.triangles == triangles) return size;
  return kSizes[0];
}

// Writes the grid once per run into the temporary folder and answers its path.
const std::string& StlFile(int64_t triangles) {
  static std::map<int64_t, std::string> files;
  std::string& path = files[triangles];
  if (!path.empty()) return path;
  const GridSize& size = SizeOf(triangles);
  path = (std::filesystem::temp_directory_path() /
          ("kq_bench_grid_" + std::to_string(triangles) + "_" + std::to_string(::getpid()) + ".stl"))
             .string();
  const std::vector<char> bytes = bench::BinaryGrid(size.rows, size.columns);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// The same grid as ASCII, numbers in exponent form as common tools write them, beside the
// binary file.
const std::string& AsciiStlFile(int64_t triangles) {
  static std::map<int64_t, std::string> files;
  std::string& path = files[triangles];
  if (!path.empty()) return path;
  const std::string& binary = StlFile(triangles);
  path = binary.substr(0, binary.size() - 4) + "_ascii.stl";
  std::ifstream in(binary, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "solid waved_grid\n";
  char text[512];
  for (size_t at = 84; at + 50 <= bytes.size(); at += 50) {
    float v[12];
    std::memcpy(v, bytes.data() + at, sizeof v);
    const int size = std::snprintf(text, sizeof text,
                                   "  facet normal %e %e %e\n    outer loop\n      vertex %e %e %e\n      vertex %e %e %e\n"
                                   "      vertex %e %e %e\n    endloop\n  endfacet\n",
                                   v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
    out.write(text, size);
  }
  out << "endsolid waved_grid\n";
  return path;
}

struct RemoveFiles {
  ~RemoveFiles() {
    for (const GridSize& size : kSizes) {
      const std::string path = (std::filesystem::temp_directory_path() /
                                ("kq_bench_grid_" + std::to_string(size.triangles) + "_" + std::to_string(::getpid()) + ".stl"))
                                   .string();
      std::remove(path.c_str());
      std::remove((path.substr(0, path.size() - 4) + "_ascii.stl").c_str());
    }
  }
} g_removeFiles;

// Output thrown away, as kitio's printing into a pipe nobody reads.
class NullBuffer : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
  int overflow(int c) override { return c; }
};

void Report(benchmark::State& state, int64_t triangles, size_t peak) {
  state.counters["triangles_per_s"] = benchmark::Counter(double(triangles), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["ns_per_triangle"] = benchmark::Counter(double(triangles) * 1e-9,
                                                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

// Starts a measured pass on memory given back to the system, the case's peak counted from here.
void StartPass(benchmark::State& state) {
  state.PauseTiming();
  bench::ReturnFreedMemory();
  state.ResumeTiming();
  bench::StartPeak();
}

// The plug-in's input handler loads the file through the CAD library and imports it; with
// `print`, the tree is printed as kitio prints it by default.
void ImportStl(benchmark::State& state, bool print) {
  const int64_t triangles = state.range(0);
  const std::string& path = StlFile(triangles);
  QMXStandInReset();
  InitializeQuarix();
  KIOUtilityQuarix handler;
  NullBuffer discard;
  std::ostream out(&discard);
  size_t peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    vorlan::testing::ResetDatabase();
    const KKey target = KC_Open_Segment("/model");
    KC_Close_Segment();
    bench::ReturnFreedMemory();
    bench::StartPeak();
    state.ResumeTiming();
    KInputHandler& input = handler;
    if (input.FileInputByKey(path.c_str(), target, nullptr) != KFileIOResult::Success) {
      state.SkipWithError("the import failed");
      break;
    }
    if (print) {
      vorlan::testing::DumpOptions options;
      options.shellSummaryAbove = kSummaryAbove;
      vorlan::testing::DumpTree(target, out, options);
    }
    peak = std::max(peak, bench::CasePeak());
  }
  vorlan::testing::ResetDatabase();
  Report(state, triangles, peak);
}

void BM_StlImport(benchmark::State& state) { ImportStl(state, false); }
void BM_StlImportPrinted(benchmark::State& state) { ImportStl(state, true); }

// The floor: the file read and its facets parsed into float arrays of normals and corners.
void BM_StlMinimalParse(benchmark::State& state) {
  const int64_t triangles = state.range(0);
  const std::string& path = StlFile(triangles);
  size_t peak = 0;
  for (auto _ : state) {
    StartPass(state);
    std::ifstream in(path, std::ios::binary);
    const auto size = static_cast<size_t>(std::filesystem::file_size(path));
    std::unique_ptr<char[]> bytes(new char[size]);
    in.read(bytes.get(), static_cast<std::streamsize>(size));
    uint32_t count = 0;
    std::memcpy(&count, bytes.get() + 80, 4);
    std::unique_ptr<float[]> normals(new float[size_t(count) * 3]);
    std::unique_ptr<float[]> corners(new float[size_t(count) * 9]);
    for (uint32_t t = 0; t < count; ++t) {
      const char* facet = bytes.get() + 84 + size_t(t) * 50;
      std::memcpy(&normals[size_t(t) * 3], facet, 12);
      std::memcpy(&corners[size_t(t) * 9], facet + 12, 36);
    }
    benchmark::DoNotOptimize(normals.get());
    benchmark::DoNotOptimize(corners.get());
    peak = std::max(peak, bench::CasePeak());
  }
  Report(state, triangles, peak);
}

// The CAD library's load of the file alone (its STL reader into a model file), binary or ASCII,
// by the given number of workers (0: as many as the file's size calls for).
void LibraryLoad(benchmark::State& state, const std::string& path) {
  const int64_t triangles = state.range(0);
  QMXStandInReset();
  if (QMXDllInitialize(25, 5) != QMX_SUCCESS) {
    state.SkipWithError("the library did not start");
    return;
  }
  QMXStandInSetStlWorkers(static_cast<uint32_t>(state.range(1)));
  QMXRWParamsLoadData params{};
  params.m_size = sizeof params;
  params.m_tessellation.m_size = sizeof params.m_tessellation;
  params.m_configuration.m_size = sizeof params.m_configuration;
  size_t peak = 0;
  for (auto _ : state) {
    StartPass(state);
    QMXAsmModelFile* model = nullptr;
    if (QMXAsmModelFileLoadFromFile(path.c_str(), &params, &model) != QMX_SUCCESS) {
      state.SkipWithError("the load failed");
      break;
    }
    peak = std::max(peak, bench::CasePeak());
    state.PauseTiming();
    QMXAsmModelFileDelete(model);
    state.ResumeTiming();
  }
  QMXStandInReset();
  Report(state, triangles, peak);
}

void BM_StlLibraryLoad(benchmark::State& state) { LibraryLoad(state, StlFile(state.range(0))); }
void BM_StlLibraryLoadAscii(benchmark::State& state) { LibraryLoad(state, AsciiStlFile(state.range(0))); }

#if KQ_BENCH_ASSIMP
// Assimp's reader without post-processing.
void BM_StlAssimp(benchmark::State& state) {
  const int64_t triangles = state.range(0);
  const std::string& path = StlFile(triangles);
  size_t peak = 0;
  for (auto _ : state) {
    StartPass(state);
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (scene == nullptr || scene->mNumMeshes == 0) {
      state.SkipWithError("Assimp did not read the file");
      break;
    }
    benchmark::DoNotOptimize(scene->mMeshes[0]->mVertices);
    peak = std::max(peak, bench::CasePeak());
  }
  Report(state, triangles, peak);
}
#endif

#if KQ_BENCH_OCCT
// Open CASCADE's reader into one triangulation (equal nodes merged).
void BM_StlOpenCascade(benchmark::State& state) {
  const int64_t triangles = state.range(0);
  const std::string& path = StlFile(triangles);
  size_t peak = 0;
  for (auto _ : state) {
    StartPass(state);
    Handle(Poly_Triangulation) mesh = RWStl::ReadFile(path.c_str());
    if (mesh.IsNull() || mesh->NbTriangles() != triangles) {
      state.SkipWithError("Open CASCADE did not read the file");
      break;
    }
    benchmark::DoNotOptimize(mesh.get());
    mesh.Nullify();
    peak = std::max(peak, bench::CasePeak());
  }
  Report(state, triangles, peak);
}
#endif

// Every case warms up before it is measured: on a virtual machine the first touch of memory
// the host has not backed yet costs several times a later one, which would otherwise fall on
// whichever case runs first.
void Sizes(benchmark::internal::Benchmark* b) {
  for (const GridSize& size : kSizes) b->Arg(size.triangles);
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5);
}

BENCHMARK(BM_StlImportPrinted)->Apply(Sizes);
BENCHMARK(BM_StlImport)->Apply(Sizes);
BENCHMARK(BM_StlMinimalParse)->Apply(Sizes);
BENCHMARK(BM_StlLibraryLoad)
    ->ArgsProduct({{1'000'000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(0.5);
BENCHMARK(BM_StlLibraryLoadAscii)
    ->ArgsProduct({{1'000'000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(0.5);
#if KQ_BENCH_ASSIMP
BENCHMARK(BM_StlAssimp)->Apply(Sizes);
#endif
#if KQ_BENCH_OCCT
BENCHMARK(BM_StlOpenCascade)->Apply(Sizes);
#endif

}  // namespace

int main(int argc, char** argv) {
  // Case names as the library makes them from the sizes' settings.
  auto name = [](const char* benchmark, const std::string& triangles) {
    return std::string(benchmark) + "/" + triangles + "/min_warmup_time:0.500/real_time";
  };
  const std::string million = "1000000";
  return bench::RunWithRatios(
      argc, argv,
      {
          {"kitio import (printed) / Assimp, 1M triangles", name("BM_StlImportPrinted", million),
           name("BM_StlAssimp", million), "", 1.0},
          {"kitio import peak memory / Assimp's, 1M triangles", name("BM_StlImportPrinted", million),
           name("BM_StlAssimp", million), "peak_MiB", 2.0},
          {"import / Open CASCADE, 1M triangles", name("BM_StlImport", million), name("BM_StlOpenCascade", million),
           "", 1.0},
          {"import / minimal parse, 1M triangles", name("BM_StlImport", million), name("BM_StlMinimalParse", million),
           "", 3.0},
          {"import cost per triangle, 4M / 100k", name("BM_StlImport", "4000000"), name("BM_StlImport", "100000"),
           "ns_per_triangle", 1.2},
          // The export of the imported tree beside the import, in one process (the target is that
          // of a whole run of kitio import and export beside kitio import alone).
          {"export to STL / import, 1M triangles", name("BM_StlExport", million), name("BM_StlImport", million), "",
           3.0},
          {"export to PRC / import, 1M triangles", name("BM_PrcExport", million), name("BM_StlImport", million), "",
           3.0},
          {"kit face query cost, 1M / 10k triangles", "BM_KitFaceQueries/1000000", "BM_KitFaceQueries/10000",
           "ns_per_query", 2.0},
      });
}
