// STL input as a tessellation: one point per distinct corner position, each corner keeping its
// facet's normal through the normal indexes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QMXLIBS.h"
#include "QMXStandIn.h"

namespace {

using Vec = std::array<double, 3>;
struct Facet {
  Vec normal;
  std::array<Vec, 3> corners;
};

// The facets as the tessellation gives them back, through the normal and point indexes.
struct Read {
  std::vector<Facet> facets;
  size_t points = 0;
  std::set<Vec> distinct;
  bool firstAppearanceOrder = true;  // a corner names a point at most one past the highest before it
  // The tessellation's arrays as handed out, doubles by their bits.
  std::vector<uint64_t> coordinateBits, normalBits;
  std::vector<uint32_t> triangulated;
};

std::vector<uint64_t> BitsOf(const double* values, uint32_t count) {
  std::vector<uint64_t> bits(count);
  if (count > 0) std::memcpy(bits.data(), values, count * sizeof(double));
  return bits;
}

class StlInput : public ::testing::Test {
 protected:
  void SetUp() override {
    QMXStandInReset();
    ASSERT_EQ(QMXDllInitialize(25, 5), QMX_SUCCESS);
    path_ = ::testing::TempDir() + "stl_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".stl";
  }
  void TearDown() override {
    EXPECT_EQ(QMXStandInLiveGets(), 0u) << "a get was not released";
    std::remove(path_.c_str());
    QMXStandInReset();
  }

  // Loads the file and reads its one body's tessellation; a failed load leaves `read` empty.
  QMXStatus Load(const std::string& path, Read& read) {
    QMXRWParamsLoadData params{};
    params.m_size = sizeof params;
    params.m_tessellation.m_size = sizeof params.m_tessellation;
    params.m_configuration.m_size = sizeof params.m_configuration;
    QMXAsmModelFile* model = nullptr;
    const QMXStatus status = QMXAsmModelFileLoadFromFile(path.c_str(), &params, &model);
    if (status != QMX_SUCCESS) return status;
    QMXAsmModelFileData file{};
    file.m_size = sizeof file;
    EXPECT_EQ(QMXAsmModelFileGet(model, &file), QMX_SUCCESS);
    QMXAsmProductOccurrenceData occurrence{};
    occurrence.m_size = sizeof occurrence;
    EXPECT_EQ(QMXAsmProductOccurrenceGet(file.m_occurrences[0], &occurrence), QMX_SUCCESS);
    QMXAsmPartDefinitionData part{};
    part.m_size = sizeof part;
    part.m_box.m_size = sizeof part.m_box;
    part.m_box.m_min.m_size = part.m_box.m_max.m_size = sizeof part.m_box.m_min;
    EXPECT_EQ(QMXAsmPartDefinitionGet(occurrence.m_part, &part), QMX_SUCCESS);
    QMXRiRepresentationItemData item{};
    item.m_size = sizeof item;
    EXPECT_EQ(QMXRiRepresentationItemGet(part.m_items[0], &item), QMX_SUCCESS);
    QMXTess3DData tess{};
    tess.m_size = sizeof tess;
    EXPECT_EQ(QMXTess3DGet(reinterpret_cast<const QMXTess3D*>(item.m_tessellation), &tess), QMX_SUCCESS);
    QMXTessBaseData base{};
    base.m_size = sizeof base;
    EXPECT_EQ(QMXTessBaseGet(item.m_tessellation, &base), QMX_SUCCESS);

    read.points = base.m_coordinateCount / 3;
    read.coordinateBits = BitsOf(base.m_coordinates, base.m_coordinateCount);
    read.normalBits = BitsOf(tess.m_normals, tess.m_normalCount);
    read.triangulated.assign(tess.m_triangulatedIndexes, tess.m_triangulatedIndexes + tess.m_triangulatedCount);
    for (uint32_t p = 0; p < read.points; ++p)
      read.distinct.insert({base.m_coordinates[3 * p], base.m_coordinates[3 * p + 1], base.m_coordinates[3 * p + 2]});
    EXPECT_EQ(tess.m_faceCount, 1u);
    EXPECT_EQ(tess.m_faces[0].m_variants, QMX_FACE_TRIANGLE);
    const uint32_t triangles = tess.m_faces[0].m_sizes[0];
    EXPECT_EQ(tess.m_triangulatedCount, 6 * triangles);
    auto at = [](const double* array, uint32_t count, uint32_t index) {
      EXPECT_LE(index + 3, count);
      return index + 3 <= count ? Vec{array[index], array[index + 1], array[index + 2]} : Vec{};
    };
    uint32_t next = 0;  // the point a new corner must name
    for (uint32_t t = 0; t < triangles && 6 * t + 6 <= tess.m_triangulatedCount; ++t) {
      const uint32_t* corner = tess.m_triangulatedIndexes + 6 * t;
      Facet facet{};
      // Every corner of a facet names the facet's one normal.
      EXPECT_EQ(corner[0], corner[2]);
      EXPECT_EQ(corner[0], corner[4]);
      facet.normal = at(tess.m_normals, tess.m_normalCount, corner[0]);
      for (int v = 0; v < 3; ++v) {
        facet.corners[v] = at(base.m_coordinates, base.m_coordinateCount, corner[2 * v + 1]);
        if (corner[2 * v + 1] / 3 > next) read.firstAppearanceOrder = false;
        if (corner[2 * v + 1] / 3 == next) ++next;
      }
      read.facets.push_back(facet);
    }
    QMXTessBaseGet(nullptr, &base);
    QMXTess3DGet(nullptr, &tess);
    QMXRiRepresentationItemGet(nullptr, &item);
    QMXAsmPartDefinitionGet(nullptr, &part);
    QMXAsmProductOccurrenceGet(nullptr, &occurrence);
    QMXAsmModelFileGet(nullptr, &file);
    EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
    return status;
  }

  static std::string Binary(const std::vector<Facet>& facets) {
    std::string bytes(80, 'h');
    const auto count = static_cast<uint32_t>(facets.size());
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    for (const Facet& f : facets) {
      auto put = [&](const Vec& v) {
        for (double x : v) {
          const float value = static_cast<float>(x);
          bytes.append(reinterpret_cast<const char*>(&value), 4);
        }
      };
      put(f.normal);
      for (const Vec& c : f.corners) put(c);
      bytes.append(2, '\0');
    }
    return bytes;
  }
  static std::string Ascii(const std::vector<Facet>& facets) {
    std::string text = "solid s\n";
    auto put = [&](const Vec& v) {
      char line[128];
      std::snprintf(line, sizeof line, " %g %g %g\n", v[0], v[1], v[2]);
      text += line;
    };
    for (const Facet& f : facets) {
      text += "facet normal";
      put(f.normal);
      text += "outer loop\n";
      for (const Vec& c : f.corners) {
        text += "vertex";
        put(c);
      }
      text += "endloop\nendfacet\n";
    }
    return text + "endsolid s\n";
  }
  void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes; }

  std::string path_;
};

TEST_F(StlInput, TheBracketHoldsOnePointPerDistinctCorner) {
  Read read;
  ASSERT_EQ(Load(std::string(KQ_SAMPLES_DIR) + "/bracket.stl", read), QMX_SUCCESS);
  ASSERT_EQ(read.facets.size(), 24u);
  // Two boxes that share the two corners of an edge.
  EXPECT_EQ(read.points, 14u);
  EXPECT_EQ(read.distinct.size(), read.points);
  std::set<Vec> corners;
  for (const Facet& f : read.facets) corners.insert(f.corners.begin(), f.corners.end());
  EXPECT_EQ(corners, read.distinct);
}

// Both encodings give the same facets back, in their order, with shared corners merged; a
// corner at -0 is the corner at +0, and the point is written as its first corner was.
TEST_F(StlInput, SharedCornersMergeInBothEncodings) {
  const std::vector<Facet> facets = {
      {{0, 0, 1}, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}},
      {{0, 0, 1}, {{{-0.0, 0, 0}, {1, 1, 0}, {0, 1, -0.0}}}},
      {{0, 0, -1}, {{{0, 1, 0}, {1, 1, 0}, {0.5, 2, 0}}}},
  };
  for (const auto& [name, bytes] : {std::pair{"binary", Binary(facets)}, std::pair{"ascii", Ascii(facets)}}) {
    SCOPED_TRACE(name);
    Write(bytes);
    Read read;
    ASSERT_EQ(Load(path_, read), QMX_SUCCESS);
    EXPECT_EQ(read.points, 5u);
    ASSERT_EQ(read.facets.size(), facets.size());
    for (size_t t = 0; t < facets.size(); ++t) {
      EXPECT_EQ(read.facets[t].normal, facets[t].normal) << t;
      EXPECT_EQ(read.facets[t].corners, facets[t].corners) << t;
    }
    // A point keeps the coordinates of its first corner, sign of zero and all.
    EXPECT_FALSE(std::signbit(read.facets[1].corners[0][0]));
    EXPECT_TRUE(std::signbit(read.facets[1].corners[2][2]));
  }
}

// A binary file passes through the reader in runs of facets: a grid of more facets than a run
// comes back whole, in its order, each grid point once, numbered in the order it first appears.
TEST_F(StlInput, ALargeBinaryFileReadsWholeAcrossRuns) {
  constexpr int kColumns = 150, kRows = 70;  // 21,000 facets
  std::vector<Facet> facets;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kColumns; ++x) {
      const Vec a{double(x), double(y), 0}, b{double(x + 1), double(y), 0};
      const Vec c{double(x + 1), double(y + 1), 0}, d{double(x), double(y + 1), 0};
      facets.push_back({{0, 0, 1}, {{a, b, c}}});
      facets.push_back({{0, 0, 1}, {{a, c, d}}});
    }
  Write(Binary(facets));
  Read read;
  ASSERT_EQ(Load(path_, read), QMX_SUCCESS);
  EXPECT_EQ(read.points, size_t(kColumns + 1) * (kRows + 1));
  EXPECT_EQ(read.distinct.size(), read.points);
  ASSERT_EQ(read.facets.size(), facets.size());
  for (size_t t = 0; t < facets.size(); ++t) ASSERT_EQ(read.facets[t].corners, facets[t].corners) << t;
  EXPECT_TRUE(read.firstAppearanceOrder);
}

// ---- many workers -------------------------------------------------------------------------

// A binary facet as the file holds it: the normal, then the three corners.
using FloatFacet = std::array<float, 12>;

std::string BinaryOf(const std::vector<FloatFacet>& facets) {
  std::string bytes(80, 'w');
  const auto count = static_cast<uint32_t>(facets.size());
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  for (const FloatFacet& f : facets) {
    bytes.append(reinterpret_cast<const char*>(f.data()), sizeof f);
    bytes.append(2, '\0');
  }
  return bytes;
}

// What a read must give, worked out the plain way: positions numbered by first appearance
// (-0 and +0 one position), each point written as its first corner's bits.
struct Expected {
  std::vector<uint64_t> coordinateBits, normalBits;
  std::vector<uint32_t> triangulated;
};
Expected Reference(const std::vector<FloatFacet>& facets) {
  Expected expected;
  std::map<std::array<float, 3>, uint32_t> numbers;  // float keys: -0 and +0 compare equal
  auto bits = [](float x) {
    uint64_t b;
    const double d = x;
    std::memcpy(&b, &d, sizeof b);
    return b;
  };
  for (uint32_t t = 0; t < facets.size(); ++t) {
    const FloatFacet& f = facets[t];
    for (int k = 0; k < 3; ++k) expected.normalBits.push_back(bits(f[k]));
    for (int v = 0; v < 3; ++v) {
      const std::array<float, 3> p{f[3 + 3 * v], f[4 + 3 * v], f[5 + 3 * v]};
      const auto [at, added] = numbers.emplace(p, static_cast<uint32_t>(numbers.size()));
      if (added)
        for (float x : p) expected.coordinateBits.push_back(bits(x));
      expected.triangulated.push_back(3 * t);
      expected.triangulated.push_back(3 * at->second);
    }
  }
  return expected;
}

// A waved grid of cells (two facets each), its facets in a scrambled order so that first
// appearances lie anywhere; zero coordinates are written with either sign.
std::vector<FloatFacet> ScrambledGrid(int columns, int rows) {
  std::mt19937 random(7);
  auto corner = [&](int x, int y, float* out) {
    out[0] = static_cast<float>(x) * 0.25f;
    out[1] = static_cast<float>(y) * 0.5f;
    out[2] = (x + y) % 5 == 0 ? 0.0f : static_cast<float>(std::sin(x * 0.3) * std::cos(y * 0.2));
    for (int k = 0; k < 3; ++k)
      if (out[k] == 0.0f && random() % 2 == 0) out[k] = -0.0f;
  };
  std::vector<FloatFacet> facets;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      FloatFacet a{0, 0, 1}, b{0, 0, 1};
      corner(x, y, &a[3]);
      corner(x + 1, y, &a[6]);
      corner(x + 1, y + 1, &a[9]);
      corner(x, y, &b[3]);
      corner(x + 1, y + 1, &b[6]);
      corner(x, y + 1, &b[9]);
      facets.push_back(a);
      facets.push_back(b);
    }
  // Runs of facets moved about: neighbours stay neighbours within a run.
  constexpr size_t kRun = 100;
  std::vector<size_t> runs(facets.size() / kRun);
  for (size_t i = 0; i < runs.size(); ++i) runs[i] = i;
  std::shuffle(runs.begin(), runs.end(), random);
  std::vector<FloatFacet> scrambled;
  for (size_t run : runs) scrambled.insert(scrambled.end(), facets.begin() + run * kRun, facets.begin() + (run + 1) * kRun);
  scrambled.insert(scrambled.end(), facets.begin() + runs.size() * kRun, facets.end());
  return scrambled;
}

// Every corner a position of its own: more positions than the reader's first table takes.
std::vector<FloatFacet> Soup(uint32_t count) {
  std::vector<FloatFacet> facets(count);
  for (uint32_t t = 0; t < count; ++t) facets[t] = {0, 1, 0, float(t), 0, 0, float(t), 1, 0, float(t), 0, 1};
  return facets;
}

class StlWorkers : public StlInput {
 protected:
  void TearDown() override {
    QMXStandInSetStlWorkers(0);
    StlInput::TearDown();
  }
  void ExpectSameRead(const std::vector<FloatFacet>& facets) {
    Write(BinaryOf(facets));
    const Expected expected = Reference(facets);
    // 0: the machine's choice.
    for (uint32_t workers : {1u, 2u, 3u, 8u, 0u}) {
      SCOPED_TRACE("workers " + std::to_string(workers));
      QMXStandInSetStlWorkers(workers);
      Read read;
      ASSERT_EQ(Load(path_, read), QMX_SUCCESS);
      EXPECT_TRUE(read.coordinateBits == expected.coordinateBits);
      EXPECT_TRUE(read.normalBits == expected.normalBits);
      EXPECT_TRUE(read.triangulated == expected.triangulated);
    }
  }
};

TEST_F(StlWorkers, EveryWorkerCountReadsASharedGridAsOneWorkerDoes) {
  const std::vector<FloatFacet> facets = ScrambledGrid(300, 120);  // 72,000 facets
  ExpectSameRead(facets);
}

TEST_F(StlWorkers, ATriangleSoupOutgrowsTheFirstTableAndReadsTheSame) { ExpectSameRead(Soup(30000)); }

// One corner that is not a number, far into the file: the read fails whole, whatever the workers.
TEST_F(StlWorkers, ANonFiniteCornerFarIntoTheFileFailsTheRead) {
  std::vector<FloatFacet> facets = ScrambledGrid(200, 100);
  facets[facets.size() * 9 / 10][7] = std::nanf("");
  Write(BinaryOf(facets));
  for (uint32_t workers : {1u, 2u, 3u, 8u}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    QMXStandInSetStlWorkers(workers);
    Read read;
    EXPECT_EQ(Load(path_, read), QMX_BAD_FILE);
    EXPECT_EQ(QMXStandInLiveEntities(), 0u);
  }
}

std::vector<int32_t> g_increments;
std::vector<std::thread::id> g_reporters;
int32_t g_total = 0;
int32_t g_cancel = 0;
bool g_cancelOnIncrement = false;
void OnSize(int32_t total) { g_total = total; }
void OnIncrement(int32_t done) {
  g_increments.push_back(done);
  g_reporters.push_back(std::this_thread::get_id());
  if (g_cancelOnIncrement) g_cancel = 1;
}

// The host hears of the read from its own thread only, in rising steps that end at the total;
// its cancel flag ends the read on any number of workers.
TEST_F(StlWorkers, ProgressComesFromTheCallingThreadAndCancelEndsTheRead) {
  const std::vector<FloatFacet> facets = ScrambledGrid(200, 100);
  Write(BinaryOf(facets));
  ASSERT_EQ(QMXDllSetCallbacksProgress(nullptr, OnSize, OnIncrement, nullptr, nullptr, &g_cancel), QMX_SUCCESS);
  for (uint32_t workers : {1u, 8u}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    QMXStandInSetStlWorkers(workers);
    g_increments.clear();
    g_reporters.clear();
    g_cancel = 0;
    g_cancelOnIncrement = false;
    Read read;
    ASSERT_EQ(Load(path_, read), QMX_SUCCESS);
    EXPECT_EQ(g_total, static_cast<int32_t>(facets.size()));
    // One worker reports along the read; with more, the calling thread reports the runs it
    // takes, which may be none on a busy machine.
    ASSERT_GT(g_increments.size(), workers == 1 ? 2u : 0u);
    EXPECT_TRUE(std::is_sorted(g_increments.begin(), g_increments.end()));
    EXPECT_EQ(g_increments.back(), g_total);
    for (const std::thread::id reporter : g_reporters) EXPECT_EQ(reporter, std::this_thread::get_id());

    g_cancelOnIncrement = true;
    EXPECT_EQ(Load(path_, read), QMX_CANCELLED);
    EXPECT_EQ(QMXStandInLiveEntities(), 0u);
  }
  g_cancel = 0;
}

}  // namespace
