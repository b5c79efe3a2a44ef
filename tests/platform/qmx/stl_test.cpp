// STL input as a tessellation: one point per distinct corner position, each corner keeping its
// facet's normal through the normal indexes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <clocale>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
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

  // Loads the file and reads its first body's tessellation; a failed load leaves `read` empty.
  QMXStatus Load(const std::string& path, Read& read) {
    std::vector<Body> bodies;
    const QMXStatus status = LoadBodies(path, bodies);
    if (status == QMX_SUCCESS && !bodies.empty()) read = bodies[0].read;
    return status;
  }

  struct Body {
    std::string name;  // empty for a body without a name
    Read read;
  };
  // Loads the file and reads every body of its one part, in order.
  QMXStatus LoadBodies(const std::string& path, std::vector<Body>& bodies) {
    bodies.clear();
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
    for (uint32_t i = 0; i < part.m_itemCount; ++i) {
      Body& body = bodies.emplace_back();
      QMXRootBaseData base{};
      base.m_size = sizeof base;
      // A body without a name has no root-base record.
      if (QMXRootBaseGet(reinterpret_cast<const QMXEntity*>(part.m_items[i]), &base) == QMX_SUCCESS) {
        if (base.m_name != nullptr) body.name = base.m_name;
        QMXRootBaseGet(nullptr, &base);
      }
      ReadItem(part.m_items[i], body.read);
    }
    QMXAsmPartDefinitionGet(nullptr, &part);
    QMXAsmProductOccurrenceGet(nullptr, &occurrence);
    QMXAsmModelFileGet(nullptr, &file);
    EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
    return status;
  }

  static void ReadItem(const QMXRiRepresentationItem* entity, Read& read) {
    QMXRiRepresentationItemData item{};
    item.m_size = sizeof item;
    EXPECT_EQ(QMXRiRepresentationItemGet(entity, &item), QMX_SUCCESS);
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

// ---- the forms of STL that common tools write -------------------------------------------

// A facet in the common layout: "facet normal" N, "outer loop", three vertices, "endloop",
// "endfacet", on lines 1 to 7 of its own.
std::string FacetText(const std::string& normal = "0 0 1", const std::string& b = "1.5 0 0") {
  return "facet normal " + normal + "\n outer loop\n  vertex 0 0 0\n  vertex " + b +
         "\n  vertex 0 0.5 0\n endloop\nendfacet\n";
}
std::string Replace(const std::string& text, const std::string& from, const std::string& to) {
  std::string out;
  size_t done = 0;
  for (size_t at; (at = text.find(from, done)) != std::string::npos; done = at + from.size()) out.append(text, done, at - done) += to;
  return out.append(text, done);
}
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct Form {
  const char* what;
  std::string text;
  std::vector<std::pair<std::string, size_t>> bodies;  // name and facets of each body
  std::string reason;                                   // of a refusal, when there are no bodies
};

std::vector<Form> Forms() {
  const std::string f = FacetText();
  const std::string fourVertices = "solid v\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n"
                                   "  vertex 0 1 0\n  vertex 1 1 0\n endloop\nendfacet\nendsolid v\n";
  return {
      {"two solids, mixed-case names", "solid PartA\n" + f + "endsolid PartA\nsolid partB\n" + f + f + "endsolid partB\n",
       {{"PartA", 1}, {"partB", 2}}, ""},
      {"upper-case keywords", Upper("solid up\n" + f + "endsolid up\n"), {{"UP", 1}}, ""},
      {"one upper-case facet among lower-case ones", "solid mix\n" + f + Upper(f) + f + "endsolid mix\n", {{"mix", 3}}, ""},
      {"byte-order mark", "\xEF\xBB\xBFsolid bom\n" + f + "endsolid bom\n", {{"bom", 1}}, ""},
      {"lines ending in CR alone", Replace("solid cr\n" + f + f + "endsolid cr\n", "\n", "\r"), {{"cr", 2}}, ""},
      {"lines ending in CR LF", Replace("solid crlf\n" + f + "endsolid crlf\n", "\n", "\r\n"), {{"crlf", 1}}, ""},
      {"blanks before solid", " \t\n  solid lead\n" + f + "endsolid lead\n", {{"lead", 1}}, ""},
      {"tabs and runs of blanks", "solid\ttabs\n" + Replace(f, " ", " \t  ") + "endsolid tabs", {{"tabs", 1}}, ""},
      {"a facet on the solid's line", "solid s " + f + "endsolid s\n", {{"s", 1}}, ""},
      {"a whole file on one line", Replace("solid one\n" + f + "endsolid one solid two\n" + f + "endsolid two\n", "\n", " "),
       {{"one", 1}, {"two", 1}}, ""},
      {"a solid without a name, a name of words", "solid\n" + f + "endsolid\nsolid Part 2 of 3\n" + f + "endsolid\n",
       {{"", 1}, {"Part 2 of 3", 1}}, ""},
      {"an empty solid beside one with facets", "solid empty\nendsolid empty\nsolid full\n" + f + "endsolid full\n",
       {{"full", 1}}, ""},
      {"numbers with signs and exponents", "solid e\n" + FacetText("+0 -0.0E+0 1e0", "+1.5e+00 -2.5E-1 0") + "endsolid e\n",
       {{"e", 1}}, ""},
      {"NaN normal", "solid n\n" + FacetText("nan NaN nan") + "endsolid n\n", {{"n", 1}}, ""},
      {"infinite normal", "solid n\n" + FacetText("inf 0 -Infinity") + "endsolid n\n", {{"n", 1}}, ""},
      {"normal beyond single precision", "solid n\n" + FacetText("1e39 0 0") + "endsolid n\n", {{"n", 1}}, ""},
      {"coordinate beyond single precision", "solid big\n" + FacetText("0 0 1", "1e39 0 0") + "endsolid big\n", {},
       "line 5: the coordinate '1e39' lies beyond single precision (facet 1)"},
      {"coordinate that is not a number", "solid bad\n" + f + FacetText("0 0 1", "0 nan 0") + "endsolid bad\n", {},
       "line 12: a corner coordinate that is not a finite number (facet 2)"},
      {"a facet with 4 vertices", fourVertices, {}, "line 7: a facet with 4 vertices (facet 1)"},
      {"a facet with 4 vertices, CR line ends", Replace(fourVertices, "\n", "\r"), {},
       "line 7: a facet with 4 vertices (facet 1)"},
      {"a facet with 2 vertices", "solid v\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\n", {},
       "line 6: a facet with 2 vertices (facet 1)"},
      {"empty", "", {}, "the file is empty"},
      {"truncated inside a facet", "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0", {},
       "line 4: the file ends inside facet 1"},
      {"no endsolid", "solid t\n" + f, {}, "line 8: the file ends inside solid 't'"},
      {"no facets", "solid e\nendsolid e\n", {}, "the file holds no facets"},
      {"a word that is not a number", "solid x\n" + FacetText("0 0 1", "1 x 0") + "endsolid x\n", {},
       "line 5: 'x' is not a number (facet 1)"},
      {"a misspelt keyword", "solid w\nfacet normal 0 0 1\nouter lop\n", {}, "line 3: 'lop' where 'loop' should be (facet 1)"},
      {"a stray word between facets", "solid w\n" + f + "facets\n", {}, "line 9: 'facets' where 'facet' or 'endsolid' should be"},
      {"text that is not STL", "hello world", {},
       "neither binary STL (11 bytes are too few) nor ASCII STL (it does not start with 'solid')"},
  };
}

class StlForms : public StlInput {
 protected:
  // Every form on one worker, and in pieces on three (a text cut where a piece meets what it
  // cannot read is read whole again): the same bodies, or the same refusal.
  void ReadEveryForm() {
    for (const uint32_t workers : {1u, 3u})
      for (const Form& form : Forms()) {
      SCOPED_TRACE(std::string(form.what) + ", workers " + std::to_string(workers));
      QMXStandInSetStlWorkers(workers);
      Write(form.text);
      std::vector<Body> bodies;
      const QMXStatus status = LoadBodies(path_, bodies);
      if (!form.reason.empty()) {
        EXPECT_EQ(status, QMX_BAD_FILE);
        EXPECT_EQ(std::string(QMXMiscGetErrorMsg(status)), form.reason);
        EXPECT_EQ(QMXStandInLiveEntities(), 0u);
        continue;
      }
      ASSERT_EQ(status, QMX_SUCCESS) << QMXMiscGetErrorMsg(status);
      ASSERT_EQ(bodies.size(), form.bodies.size());
      for (size_t b = 0; b < bodies.size(); ++b) {
        EXPECT_EQ(bodies[b].name, form.bodies[b].first);
        ASSERT_EQ(bodies[b].read.facets.size(), form.bodies[b].second);
        for (const Facet& facet : bodies[b].read.facets) {
          // A normal that is not a number is the winding's: the corners turn about +z.
          EXPECT_EQ(facet.normal, (Vec{0, 0, 1}));
          EXPECT_EQ(facet.corners[0], (Vec{0, 0, 0}));
          EXPECT_EQ(facet.corners[2], (Vec{0, 0.5, 0}));
        }
      }
      if (std::string(form.what) == "numbers with signs and exponents") {
        EXPECT_EQ(bodies[0].read.facets[0].corners[1], (Vec{1.5, -0.25, 0}));
        EXPECT_TRUE(std::signbit(std::bit_cast<double>(bodies[0].read.normalBits[1])));
      }
    }
  }
};

TEST_F(StlForms, EveryFormReadsAsThePeersReadItOrIsRefusedWithItsReason) { ReadEveryForm(); }

// A host that set a decimal-comma locale (as programs with a user interface do before they
// load plug-ins) reads the same numbers.
TEST_F(StlForms, ADecimalCommaLocaleReadsTheSame) {
  struct Restore {
    std::string locale = std::setlocale(LC_ALL, nullptr);
    ~Restore() { std::setlocale(LC_ALL, locale.c_str()); }
  } restore;
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/setup generates it)";
  ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  ReadEveryForm();
}

// The text reader as it was: words through a string stream, numbers through strtod, facets
// as read; then every position numbered by its first appearance (-0 and +0 one position).
Expected OldTextRead(const std::string& bytes) {
  std::istringstream in{bytes};
  in.imbue(std::locale::classic());
  auto expect = [&](const char* word) {
    std::string token;
    return static_cast<bool>(in >> token) && token == word;
  };
  auto numbers = [&](double* out) {
    for (int i = 0; i < 3; ++i) {
      std::string token;
      if (!(in >> token)) return false;
      char* end = nullptr;
      out[i] = std::strtod(token.c_str(), &end);
      if (end == token.c_str() || *end != '\0' || !std::isfinite(out[i])) return false;
    }
    return true;
  };
  Expected expected;
  std::string line;
  if (!expect("solid")) return expected;
  std::getline(in, line);
  std::map<Vec, uint32_t> numbers_;
  auto bits = [](double x) { return std::bit_cast<uint64_t>(x); };
  for (uint32_t t = 0;; ++t) {
    std::string token;
    if (!(in >> token) || token == "endsolid") break;
    double v[12];
    if (token != "facet" || !expect("normal") || !numbers(v) || !expect("outer") || !expect("loop")) return {};
    for (int c = 1; c <= 3; ++c)
      if (!expect("vertex") || !numbers(v + 3 * c)) return {};
    if (!expect("endloop") || !expect("endfacet")) return {};
    for (int k = 0; k < 3; ++k) expected.normalBits.push_back(bits(v[k]));
    for (int c = 1; c <= 3; ++c) {
      const Vec p{v[3 * c], v[3 * c + 1], v[3 * c + 2]};
      const auto [at, added] = numbers_.emplace(p, static_cast<uint32_t>(numbers_.size()));
      if (added)
        for (double x : p) expected.coordinateBits.push_back(bits(x));
      expected.triangulated.push_back(3 * t);
      expected.triangulated.push_back(3 * at->second);
    }
  }
  return expected;
}

// The reader gives the old reader's arrays to the bit: on the bundled sample, and on a text of
// numbers in every notation that writers use (fixed, exponents, many digits, signs of zero).
TEST_F(StlInput, TheTextReaderGivesTheOldReadersBits) {
  std::string generated = "solid notations\n";
  std::mt19937 random(11);
  auto number = [&](int form) {
    const double x = std::uniform_real_distribution<double>(-1000, 1000)(random) / (random() % 7 == 0 ? 1e6 : 1);
    char text[64];
    const char* formats[] = {"%.17g", "%.6e", "%g", "%f", "%.9E", "%.3f"};
    std::snprintf(text, sizeof text, formats[form % 6], random() % 11 == 0 ? -0.0 : x);
    return std::string(text);
  };
  std::vector<std::string> recent;
  for (int t = 0; t < 12000; ++t) {  // some MiB: words cross the reader's blocks
    generated += "facet normal " + number(t) + " " + number(t + 1) + " " + number(t + 2) + "\nouter loop\n";
    for (int c = 0; c < 3; ++c) {
      // Most corners are met again, as in a closed mesh.
      if (recent.size() > 4 && random() % 3 != 0) {
        generated += "vertex " + recent[random() % recent.size()] + "\n";
        continue;
      }
      recent.push_back(number(t + c) + " " + number(t + c + 3) + " " + number(t + c + 5));
      if (recent.size() > 12) recent.erase(recent.begin());
      generated += "vertex " + recent.back() + "\n";
    }
    generated += "endloop\nendfacet\n";
  }
  generated += "endsolid notations\n";
  std::ifstream sample(std::string(KQ_SAMPLES_DIR) + "/bracket.stl", std::ios::binary);
  const std::string bracket((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
  for (const uint32_t workers : {1u, 4u})
  for (const std::string* text : {&bracket, static_cast<const std::string*>(&generated)}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    QMXStandInSetStlWorkers(workers);
    const Expected expected = OldTextRead(*text);
    ASSERT_FALSE(expected.triangulated.empty());
    Write(*text);
    Read read;
    ASSERT_EQ(Load(path_, read), QMX_SUCCESS);
    EXPECT_TRUE(read.coordinateBits == expected.coordinateBits);
    EXPECT_TRUE(read.normalBits == expected.normalBits);
    EXPECT_TRUE(read.triangulated == expected.triangulated);
  }
}

// Far into a text of several MiB (words and line ends across the reader's blocks), a fault
// keeps its line, whatever the line ends.
TEST_F(StlForms, AFaultFarIntoALargeTextKeepsItsLine) {
  const std::string good = FacetText();  // seven lines
  const int facets = 40000;
  std::string text = "solid big\n";
  for (int t = 0; t < facets; ++t) text += good;
  text += "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 1 1 0\n";
  const std::string line = std::to_string(1 + 7 * facets + 6);
  for (const uint32_t workers : {1u, 4u})
  for (const char* end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)) + ", workers " + std::to_string(workers));
    QMXStandInSetStlWorkers(workers);
    Write(Replace(text, "\n", end) + "endloop\nendfacet\nendsolid\n");
    Read read;
    EXPECT_EQ(Load(path_, read), QMX_BAD_FILE);
    EXPECT_EQ(std::string(QMXMiscGetErrorMsg(QMX_BAD_FILE)),
              "line " + line + ": a facet with 4 vertices (facet " + std::to_string(facets + 1) + ")");
  }
}

// Text after the last solid is not read, as it never was, also where a piece of the text starts
// among facets in it; solids cut into pieces come back whole, each with its name.
TEST_F(StlForms, PiecesOfTheTextGiveWhatOneReaderGives) {
  std::string text = "solid first\n";
  for (int t = 0; t < 30; ++t) text += FacetText();
  text += "endsolid first\nsolid second\n";
  for (int t = 0; t < 50; ++t) text += FacetText();
  text += "endsolid second\n";
  const std::string junk = text + "left over by a tool\n" + text;
  const std::string* files[] = {&text, &junk};
  for (const uint32_t workers : {1u, 2u, 3u, 7u}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    QMXStandInSetStlWorkers(workers);
    for (const std::string* file : files) {
      Write(*file);
      std::vector<Body> bodies;
      ASSERT_EQ(LoadBodies(path_, bodies), QMX_SUCCESS);
      ASSERT_EQ(bodies.size(), 2u);
      EXPECT_EQ(bodies[0].name, "first");
      EXPECT_EQ(bodies[0].read.facets.size(), 30u);
      EXPECT_EQ(bodies[1].name, "second");
      EXPECT_EQ(bodies[1].read.facets.size(), 50u);
    }
  }
}

// Binary files: a normal that is not a number is the winding's; a corner that is not one, a
// size that does not fit the count (a header that starts with "solid" included) is refused.
TEST_F(StlForms, BinaryNormalsAndRefusals) {
  const float nan = std::nanf(""), inf = INFINITY;
  std::vector<FloatFacet> facets = {{nan, nan, nan, 0, 0, 0, 1.5, 0, 0, 0, 0.5, 0},
                                    {inf, 0, -inf, 0, 0, 0, 1.5, 0, 0, 0, 0.5, 0},
                                    {0, 0, 1, 0, 0, 0, 1.5, 0, 0, 0, 0.5, 0}};
  Write(BinaryOf(facets));
  Read read;
  ASSERT_EQ(Load(path_, read), QMX_SUCCESS);
  ASSERT_EQ(read.facets.size(), 3u);
  for (const Facet& facet : read.facets) EXPECT_EQ(facet.normal, (Vec{0, 0, 1}));

  facets[1][8] = nan;
  std::string binary = BinaryOf(facets);
  Write(binary);
  EXPECT_EQ(Load(path_, read), QMX_BAD_FILE);
  EXPECT_STREQ(QMXMiscGetErrorMsg(QMX_BAD_FILE), "facet 2: a corner coordinate that is not a finite number");

  binary.resize(binary.size() - 10);
  Write(binary);
  EXPECT_EQ(Load(path_, read), QMX_BAD_FILE);
  EXPECT_STREQ(QMXMiscGetErrorMsg(QMX_BAD_FILE),
               "neither binary STL whose header counts 3 facets has 234 bytes; this file has 224, nor ASCII STL "
               "(it does not start with 'solid')");
  binary.replace(0, 6, "solid ");
  Write(binary);
  EXPECT_EQ(Load(path_, read), QMX_BAD_FILE);
  EXPECT_STREQ(QMXMiscGetErrorMsg(QMX_BAD_FILE), "binary STL whose header counts 3 facets has 234 bytes; this file has 224");
  // Another status answers its own text, and so does this one after another call: the detail
  // belongs to the call that failed.
  EXPECT_STREQ(QMXMiscGetErrorMsg(QMX_FILE_ERROR), "the file cannot be opened, read or written");
  int32_t major = 0, minor = 0;
  EXPECT_EQ(QMXDllGetVersion(&major, &minor), QMX_SUCCESS);
  EXPECT_STREQ(QMXMiscGetErrorMsg(QMX_BAD_FILE), "the file's content is malformed");
}

// ---- many workers -------------------------------------------------------------------------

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

// A text of some MiB read in pieces: progress rises from the calling thread alone, and the
// cancel flag ends the read.
TEST_F(StlWorkers, ATextInPiecesReportsFromTheCallingThreadAndCancels) {
  std::string text = "solid pieces\n";
  for (int t = 0; t < 60000; ++t)
    text += "facet normal 0 0 1\n outer loop\n  vertex " + std::to_string(t) + " 0 0\n  vertex " + std::to_string(t + 1) +
            " 0 0\n  vertex " + std::to_string(t) + " 1 0\n endloop\nendfacet\n";
  text += "endsolid pieces\n";
  Write(text);
  ASSERT_EQ(QMXDllSetCallbacksProgress(nullptr, OnSize, OnIncrement, nullptr, nullptr, &g_cancel), QMX_SUCCESS);
  for (uint32_t workers : {1u, 4u}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    QMXStandInSetStlWorkers(workers);
    g_increments.clear();
    g_reporters.clear();
    g_cancel = 0;
    g_cancelOnIncrement = false;
    Read read;
    ASSERT_EQ(Load(path_, read), QMX_SUCCESS);
    EXPECT_EQ(read.facets.size(), 60000u);
    EXPECT_EQ(g_total, static_cast<int32_t>(text.size()));
    EXPECT_TRUE(std::is_sorted(g_increments.begin(), g_increments.end()));
    for (const std::thread::id reporter : g_reporters) EXPECT_EQ(reporter, std::this_thread::get_id());

    g_cancelOnIncrement = true;
    EXPECT_EQ(Load(path_, read), QMX_CANCELLED);
    EXPECT_EQ(QMXStandInLiveEntities(), 0u);
  }
  g_cancel = 0;
}

}  // namespace
