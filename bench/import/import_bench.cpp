// Import of a tessellated model of about a million triangles, in one body and in 1,000 bodies,
// through the plug-in's entry; beside it a plain copy of the same arrays as the floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "KIOUtilityQuarix.h"
#include "MemoryMeter.h"
#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "QuarixBinding.h"
#include "vorlan.h"
#include "vorlan_testing.h"

namespace {

constexpr int kTriangles = 1000000;

// A grid of quads cut into bodies; each body one face of two triangles per quad.
struct Model {
  // One entry per body: x, y, z as consecutive doubles.
  std::vector<std::vector<double>> points;
  // One entry per body: two numbers per triangle corner, the normal's offset and then the point's.
  std::vector<std::vector<uint32_t>> streams;
};

Model MakeArrays(int bodies) {
  Model model;
  // The divisions truncate, so bodies must divide 500,000 evenly for the total to stay at
  // kTriangles. One body gets 500,000 quads; 1,000 bodies get 500 each.
  const int perBody = kTriangles / bodies / 2;  // quads per body
  for (int b = 0; b < bodies; ++b) {
    std::vector<double> points;
    std::vector<uint32_t> stream;
    const int side = 1 + perBody;
    for (int q = 0; q < perBody; ++q) {
      const double x = q, y = b;
      // An offset in doubles, not a point number, read before the quad's points are added. The
      // second quad has base 12 and its corners start at 12, 15, 18 and 21. Neighbouring quads
      // repeat their common points instead of sharing them.
      const uint32_t base = static_cast<uint32_t>(points.size());
      points.insert(points.end(), {x, y, 0, x + 1, y, 0, x + 1, y + 1, 0, x, y + 1, 0});
      for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) stream.insert(stream.end(), {0u, base + 3 * corner});
    }
    (void)side;
    model.points.push_back(std::move(points));
    model.streams.push_back(std::move(stream));
  }
  return model;
}

// Builds the entities from the inside out, because each outer record refers to ones already
// created: tessellation, body, part, occurrence, model file. Every record is zeroed and given its
// own size first.
QMXAsmModelFile* BuildModelFile(const Model& model) {
  std::vector<QMXRiRepresentationItem*> items;
  static double normal[3] = {0, 0, 1};
  for (size_t b = 0; b < model.points.size(); ++b) {
    // Six numbers make a triangle (three corners of two), so a stream of 6,000 means 1,000
    // triangles.
    uint32_t sizes[1] = {static_cast<uint32_t>(model.streams[b].size() / 6)};
    QMXTessFaceData face{};
    face.m_size = sizeof face;
    face.m_variants = QMX_FACE_TRIANGLE;
    face.m_sizeCount = 1;
    face.m_sizes = sizes;
    QMXTess3DData tess{};
    tess.m_size = sizeof tess;
    // Counts doubles, so the one normal counts as 3; m_coordinateCount below follows the same
    // rule.
    tess.m_normalCount = 3;
    tess.m_normals = normal;
    tess.m_triangulatedCount = static_cast<uint32_t>(model.streams[b].size());
    tess.m_triangulatedIndexes = const_cast<uint32_t*>(model.streams[b].data());
    tess.m_faceCount = 1;
    tess.m_faces = &face;
    QMXTess3D* tessellation = nullptr;
    QMXTess3DCreate(&tess, &tessellation);
    QMXTessBaseData base{};
    base.m_size = sizeof base;
    base.m_coordinateCount = static_cast<uint32_t>(model.points[b].size());
    base.m_coordinates = const_cast<double*>(model.points[b].data());
    QMXTessBaseSet(tessellation, &base);
    QMXRiPolyBrepModelData body{};
    body.m_size = sizeof body;
    QMXRiPolyBrepModel* item = nullptr;
    QMXRiPolyBrepModelCreate(&body, &item);
    QMXRiRepresentationItemData data{};
    data.m_size = sizeof data;
    data.m_tessellation = tessellation;
    QMXRiRepresentationItemSet(item, &data);
    items.push_back(item);
  }
  QMXAsmPartDefinitionData part{};
  part.m_size = sizeof part;
  // The nested box and its two points carry size fields of their own, which the outer m_size does
  // not fill.
  part.m_box.m_size = sizeof part.m_box;
  part.m_box.m_min.m_size = part.m_box.m_max.m_size = sizeof part.m_box.m_min;
  part.m_itemCount = static_cast<uint32_t>(items.size());
  part.m_items = items.data();
  QMXAsmPartDefinition* partEntity = nullptr;
  QMXAsmPartDefinitionCreate(&part, &partEntity);
  QMXAsmProductOccurrenceData occurrence{};
  occurrence.m_size = sizeof occurrence;
  occurrence.m_part = partEntity;
  QMXAsmProductOccurrence* occurrenceEntity = nullptr;
  QMXAsmProductOccurrenceCreate(&occurrence, &occurrenceEntity);
  QMXAsmModelFileData file{};
  file.m_size = sizeof file;
  file.m_occurrenceCount = 1;
  file.m_occurrences = &occurrenceEntity;
  QMXAsmModelFile* modelFile = nullptr;
  QMXAsmModelFileCreate(&file, &modelFile);
  return modelFile;
}

// The most the case held above what was live before it, over its iterations.
void ReportPeakMemory(benchmark::State& state, size_t peak) {
  state.counters["peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

void BM_ImportTessellation(benchmark::State& state) {
  const int bodies = static_cast<int>(state.range(0));
  QMXStandInReset();
  InitializeQuarix();
  const Model model = MakeArrays(bodies);
  KIOUtilityQuarix handler;
  size_t peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Clears what the previous iteration imported, so each pass starts from an empty database.
    vorlan::testing::ResetDatabase();
    QMXAsmModelFile* modelFile = BuildModelFile(model);
    const KKey target = KC_Open_Segment("/target");
    KC_Close_Segment();
    KInputHandlerOptions options;
    options.m_modelFile = modelFile;
    // Hands the model file over to the import, which is why each iteration builds a new one and
    // this loop does not delete it.
    options.m_importerDeletesModelFile = true;
    // Called after the model file is built, so the source data belongs to the baseline and the
    // peak shows only what the import adds.
    bench::StartPeak();
    state.ResumeTiming();
    KInputHandler& input = handler;
    benchmark::DoNotOptimize(input.FileInputByKey(L"bench.prc", target, &options));
    peak = std::max(peak, bench::CasePeak());
  }
  vorlan::testing::ResetDatabase();
  // The rate is the constant times iterations over elapsed time: a million triangles in 50 ms
  // reads as 20 million per second.
  state.counters["triangles_per_s"] = benchmark::Counter(double(kTriangles), benchmark::Counter::kIsIterationInvariantRate);
  ReportPeakMemory(state, peak);
}
BENCHMARK(BM_ImportTessellation)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: copying the vertex and index arrays once.
void BM_CopyArrays(benchmark::State& state) {
  const Model model = MakeArrays(static_cast<int>(state.range(0)));
  size_t peak = 0;
  for (auto _ : state) {
    bench::StartPeak();
    for (size_t b = 0; b < model.points.size(); ++b) {
      // Converts each double to float, so this is a narrowing pass and not a raw byte copy.
      std::vector<float> points(model.points[b].begin(), model.points[b].end());
      // Four ints per triangle: a quad's 12 stream numbers are 6 corners, and 6 * 4 / 3 = 8 ints
      // for its two triangles.
      std::vector<int> faces(model.streams[b].size() / 2 * 4 / 3);
      std::memcpy(faces.data(), model.streams[b].data(), faces.size() * sizeof(int) / 2);
      benchmark::DoNotOptimize(points.data());
      benchmark::DoNotOptimize(faces.data());
    }
    // Both vectors are freed after each body, so the peak reflects one body's arrays: about 40 MB
    // for a single body, about 40 kB with 1,000.
    peak = std::max(peak, bench::CasePeak());
  }
  state.counters["triangles_per_s"] = benchmark::Counter(double(kTriangles), benchmark::Counter::kIsIterationInvariantRate);
  ReportPeakMemory(state, peak);
}
// Uses the same body counts as the import case, so the rows can be compared one to one.
BENCHMARK(BM_CopyArrays)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
