// Expansion of tessellated faces into shell faces: triangles, fans, strips, shared vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "ShellTessellation.h"

namespace {

// A small source: points 0..5 on a line, normals given per test (both kept here for the
// test's run, as a tessellation keeps them), four texture coordinates.
TessSource MakeSource(const std::vector<float>& normals = {0, 0, 1}) {
  static std::deque<std::vector<double>> kept;
  const std::vector<double>& values = kept.emplace_back(normals.begin(), normals.end());
  std::vector<double>& points = kept.emplace_back();
  for (int i = 0; i < 6; ++i) points.insert(points.end(), {double(i), double(i * i), 0});
  TessSource source;
  source.points = points.data();
  source.pointCount = 6;
  source.normals = values.data();
  source.normalCount = static_cast<std::uint32_t>(values.size() / 3);
  for (float n : normals) source.hasNormals = source.hasNormals || n != 0;
  source.textures = {0, 0, 1, 0, 0.5f, 0.5f, 1, 1};
  return source;
}

// A face record over a stream and a sizes array.
struct Face {
  std::vector<std::uint32_t> stream;
  std::vector<std::uint32_t> sizes;
  std::vector<std::uint8_t> colors;
  std::uint16_t variants = QMX_FACE_TRIANGLE;
  std::uint32_t textureWidth = 0;
  bool alpha = false;

  bool Expand(const TessSource& source, float crease, FaceBuilder& out) {
    QMXTessFaceData record{};
    record.m_size = sizeof record;
    record.m_variants = variants;
    record.m_sizes = sizes.data();
    record.m_sizeCount = static_cast<std::uint32_t>(sizes.size());
    record.m_texturesPerVertex = textureWidth;
    record.m_colors = colors.empty() ? nullptr : colors.data();
    record.m_colorByteCount = static_cast<std::uint32_t>(colors.size());
    record.m_colorsHaveAlpha = alpha;
    QMXTess3DData tess{};
    tess.m_size = sizeof tess;
    tess.m_triangulatedIndexes = stream.data();
    tess.m_triangulatedCount = static_cast<std::uint32_t>(stream.size());
    return ExpandFace(record, tess, source, crease, out);
  }
};

std::vector<int> Triangles(const FaceBuilder& face) {
  std::vector<int> out;
  for (size_t i = 0; i < face.faceList.size(); i += 4) out.insert(out.end(), {face.faceList[i + 1], face.faceList[i + 2], face.faceList[i + 3]});
  return out;
}

// Source point numbers of the output triangles.
std::vector<int> SourcePoints(const FaceBuilder& face) {
  std::vector<int> out;
  for (int v : Triangles(face)) out.push_back(static_cast<int>(face.points[3 * v]));
  return out;
}

constexpr float kOtherCrease = 0.9998477f;
constexpr float kType34Crease = 0.8660254f;

}  // namespace

TEST(ExpandFace, FansAndStripsOfFiveGiveThreeTriangles) {
  const TessSource source = MakeSource();
  struct Case {
    std::uint16_t variant;
    std::vector<int> expected;
  } cases[] = {
      {QMX_FACE_FAN, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
      // The middle triangle of a strip is reversed.
      {QMX_FACE_STRIPE, {0, 1, 2, 3, 2, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    Face face;
    face.variants = c.variant;
    face.sizes = {1, 5};
    for (std::uint32_t p = 0; p < 5; ++p) face.stream.insert(face.stream.end(), {0, 3 * p});
    FaceBuilder out(source.PointCount());
    ASSERT_TRUE(face.Expand(source, kOtherCrease, out)) << c.variant;
    EXPECT_EQ(SourcePoints(out), c.expected) << c.variant;
    EXPECT_EQ(out.VertexCount(), 5) << c.variant;
  }
}

TEST(ExpandFace, SharedNormalOnlyWithBitThirtyInOneNormalVariants) {
  const TessSource source = MakeSource({0, 0, 1, 0, 1, 0});
  struct Case {
    std::uint16_t variant;
    std::uint32_t size;
    std::vector<std::uint32_t> stream;
    float firstNormalY;  // normal of output vertex 0
  } cases[] = {
      // One normal (the second) for the whole fan: [normal, point] x3 becomes normal, point x3.
      {QMX_FACE_FAN_ONE_NORMAL, 3u | QMX_FACE_SHARED_NORMAL, {3, 0, 3, 6}, 1.0f},
      // Without bit 30 every vertex has its own normal index.
      {QMX_FACE_FAN_ONE_NORMAL, 3u, {0, 0, 3, 3, 3, 6}, 0.0f},
      {QMX_FACE_STRIPE_ONE_NORMAL, 3u | QMX_FACE_SHARED_NORMAL, {3, 0, 3, 6}, 1.0f},
  };
  for (const Case& c : cases) {
    Face face;
    face.variants = c.variant;
    face.sizes = {1, c.size};
    face.stream = c.stream;
    FaceBuilder out(source.PointCount());
    ASSERT_TRUE(face.Expand(source, kOtherCrease, out));
    ASSERT_EQ(Triangles(out).size(), 3u);
    EXPECT_EQ(out.normals[1], c.firstNormalY);
  }
}

TEST(ExpandFace, OneNormalPerTriangleAndTextureWidths) {
  const TessSource source = MakeSource({0, 0, 1});
  // One normal per triangle, T = 3: [normal] then per vertex [tex, skipped, skipped, point].
  Face face;
  face.variants = QMX_FACE_TRIANGLE_ONE_NORMAL_TEXTURE;
  face.textureWidth = 3;
  face.sizes = {1};
  face.stream = {0, 2, 99, 99, 0, 4, 99, 99, 3, 6, 99, 99, 6};
  FaceBuilder out(source.PointCount());
  ASSERT_TRUE(face.Expand(source, kOtherCrease, out));
  ASSERT_EQ(out.VertexCount(), 3);
  EXPECT_TRUE(out.hasParameters);
  EXPECT_EQ(out.parameters, (std::vector<float>{1, 0, 0.5f, 0.5f, 1, 1}));
}

TEST(AddTriangle, CreaseCosineDecidesWhetherVerticesMerge) {
  // Two normals ten degrees apart on the same source point.
  const float a = 10.0f * 3.14159265f / 180.0f;
  const TessSource source = MakeSource({0, 0, 1, 0, std::sin(a), std::cos(a)});
  struct Case {
    float crease;
    int vertices;
  } cases[] = {{kType34Crease, 5}, {kOtherCrease, 6}};
  for (const Case& c : cases) {
    Face face;
    face.sizes = {2};
    face.stream = {0, 0, 0, 3, 0, 6, 3, 0, 3, 9, 3, 12};
    FaceBuilder out(source.PointCount());
    ASSERT_TRUE(face.Expand(source, c.crease, out));
    EXPECT_EQ(out.VertexCount(), c.vertices) << c.crease;
    if (c.vertices == 5) {
      // The shared vertex carries the normalised blend of both normals.
      const float half = a / 2;
      EXPECT_NEAR(out.normals[1], std::sin(half), 1e-5);
      EXPECT_NEAR(out.normals[2], std::cos(half), 1e-5);
    }
  }
}

TEST(AddTriangle, TextureOrColourDifferenceSplitsAVertex) {
  const TessSource source = MakeSource();
  struct Case {
    const char* what;
    Face face;
    int vertices;
  } cases[] = {
      {"same texture", {{0, 0, 0, 0, 2, 3, 0, 4, 6, 0, 0, 0, 0, 2, 9, 0, 4, 12}, {2}, {}, QMX_FACE_TRIANGLE_TEXTURE, 1}, 5},
      {"other texture", {{0, 0, 0, 0, 2, 3, 0, 4, 6, 0, 6, 0, 0, 2, 9, 0, 4, 12}, {2}, {}, QMX_FACE_TRIANGLE_TEXTURE, 1}, 6},
      {"same colour", {{0, 0, 0, 3, 0, 6, 0, 0, 0, 9, 0, 12}, {2}, std::vector<std::uint8_t>(18, 7)}, 5},
      {"other colour", {{0, 0, 0, 3, 0, 6, 0, 0, 0, 9, 0, 12}, {2}, {1, 1, 1, 7, 7, 7, 7, 7, 7, 2, 2, 2, 7, 7, 7, 7, 7, 7}}, 6},
  };
  for (Case& c : cases) {
    FaceBuilder out(source.PointCount());
    ASSERT_TRUE(c.face.Expand(source, kOtherCrease, out)) << c.what;
    EXPECT_EQ(out.VertexCount(), c.vertices) << c.what;
  }
}

TEST(AddTriangle, ColoursScaleBytesAndAlphaStaysOutOfTheColourChannels) {
  const TessSource source = MakeSource();
  Face face;
  face.sizes = {1};
  face.stream = {0, 0, 0, 3, 0, 6};
  face.alpha = true;
  face.colors = {255, 0, 0, 10, 0, 255, 0, 20, 0, 0, 255, 30};
  FaceBuilder out(source.PointCount());
  ASSERT_TRUE(face.Expand(source, kOtherCrease, out));
  ASSERT_EQ(out.colors.size(), 12u);
  EXPECT_FLOAT_EQ(out.colors[0], 1.0f);
  EXPECT_FLOAT_EQ(out.colors[3], 10 * 0.003921569f);
  EXPECT_FLOAT_EQ(out.colors[5], 1.0f);
}

TEST(ExpandFace, HostileStreamsFailTheFace) {
  const TessSource source = MakeSource();
  struct Case {
    const char* what;
    Face face;
  } cases[] = {
      {"point past the points", {{0, 0, 0, 3, 0, 300}, {1}}},
      {"normal past the normals", {{0, 0, 30, 3, 0, 6}, {1}}},
      {"more triangles than the stream holds", {{0, 0, 0, 3, 0, 6}, {2}}},
      {"no size entry", {{0, 0, 0, 3, 0, 6}, {}}},
      {"fan larger than the stream", {{0, 0, 0, 3}, {1, 0x3FFFFFFF}, {}, QMX_FACE_FAN}},
      {"fan counts past the sizes", {{0, 0, 0, 3, 0, 6}, {3, 3}, {}, QMX_FACE_FAN}},
      {"texture past the coordinates", {{0, 7, 0, 0, 2, 3, 0, 4, 6}, {1}, {}, QMX_FACE_TRIANGLE_TEXTURE, 1}},
      {"huge texture width", {{0, 0, 0, 0, 2, 3}, {1}, {}, QMX_FACE_TRIANGLE_TEXTURE, 0xFFFFFFFF}},
      {"fewer colours than vertices", {{0, 0, 0, 3, 0, 6}, {1}, {1, 2, 3, 4, 5, 6}}},
  };
  for (Case& c : cases) {
    FaceBuilder out(source.PointCount());
    EXPECT_FALSE(c.face.Expand(source, kOtherCrease, out)) << c.what;
  }
}

// A vertex that many triangles share carries the running mean of their normals, renormalised
// at each use: (n - 1) / n of the mean so far plus 1 / n of the new normal, exactly as the
// division gives it, for few uses and for many.
TEST(AddTriangle, ASharedVertexCarriesTheRunningMeanOfItsNormals) {
  const float a = 10.0f * 3.14159265f / 180.0f;
  const TessSource source = MakeSource({0, 0, 1, 0, std::sin(a), std::cos(a)});
  for (const std::uint32_t uses : {3u, 100u}) {
    SCOPED_TRACE(uses);
    Face face;
    face.sizes = {uses};
    for (std::uint32_t t = 0; t < uses; ++t)
      for (std::uint32_t point : {0u, 1u, 2u}) face.stream.insert(face.stream.end(), {3 * (t % 2), 3 * point});
    FaceBuilder out(source.PointCount());
    ASSERT_TRUE(face.Expand(source, kType34Crease, out));
    ASSERT_EQ(out.VertexCount(), 3);
    float mean[3] = {0, 0, 1};
    for (std::uint32_t n = 2; n <= uses; ++n) {
      const float count = static_cast<float>(n);
      float normal[3];
      source.Normal((n - 1) % 2, normal);
      for (int c = 0; c < 3; ++c) mean[c] = ((count - 1) / count) * mean[c] + (1 / count) * normal[c];
      const double length = std::sqrt(double(mean[0]) * mean[0] + double(mean[1]) * mean[1] + double(mean[2]) * mean[2]);
      for (float& x : mean) x = static_cast<float>(x * (1.0 / length));
    }
    for (int c = 0; c < 3; ++c) EXPECT_EQ(out.normals[c], mean[c]) << c;
  }
}

// A normal that is not a number (NaN, infinite, or beyond single precision) counts as none: it
// is never blended into a vertex that other triangles share, so their normals stay as they
// are, and the tessellation's normals are those that are numbers.
TEST(AddTriangle, ANonFiniteNormalIsNeverBlendedIntoASharedVertex) {
  const float nan = std::nanf(""), inf = INFINITY;
  for (const std::vector<float>& bad : {std::vector<float>{nan, 0, 0}, {0, inf, 0}, {-inf, nan, 1}}) {
    std::vector<float> normals = {0, 0, 1};
    normals.insert(normals.end(), bad.begin(), bad.end());
    const TessSource source = MakeSource(normals);
    // Three triangles around point 0: finite, bad, finite normal.
    Face face;
    face.sizes = {3};
    face.stream = {0, 0, 0, 3, 0, 6, 3, 0, 3, 6, 3, 9, 0, 0, 0, 9, 0, 12};
    FaceBuilder out(source.PointCount());
    ASSERT_TRUE(face.Expand(source, kType34Crease, out));
    for (float x : out.normals) EXPECT_TRUE(std::isfinite(x));
    // The finite triangles share their vertex at point 0 and keep their normal.
    EXPECT_EQ(out.faceList[1], out.faceList[9]);
    EXPECT_EQ(out.normals[3 * out.faceList[1] + 2], 1.0f);
    EXPECT_NE(out.faceList[5], out.faceList[1]);
  }
  // A normal beyond single precision is one too.
  std::deque<std::vector<double>> kept;
  TessSource source = MakeSource();
  const std::vector<double>& huge = kept.emplace_back(std::vector<double>{1e39, 0, 0});
  source.normals = huge.data();
  float normal[3];
  source.Normal(0, normal);
  EXPECT_EQ(normal[0], 0.0f);
}

namespace {

// A generated face of many triangles: points numbered by first appearance, each triangle mostly reusing recent points (heavy sharing),
// some corners at a point met long before, some triangles degenerate (a point twice), and
// normals drawn from a set with opposing, nearly equal and zero normals.
struct Generated {
  std::vector<double> points;
  std::vector<double> normals;
  Face face;
  TessSource source;

  Generated(std::uint32_t triangles, std::uint16_t variant, bool withNormals, std::uint32_t pointCount,
            std::uint32_t seed) {
    std::mt19937 random(seed);
    const double n = 1 / std::sqrt(3.0);
    normals = {0, 0, 1, 0, 0, -1, 0, 0.01, 1, 0, 0, 0, n, n, n, -n, -n, -n, 1, 0, 0};
    if (!withNormals) normals.assign(normals.size(), 0);
    face.variants = variant;
    face.sizes = {triangles};
    const bool oneNormal = variant == QMX_FACE_TRIANGLE_ONE_NORMAL;
    std::uint32_t seen = 0;  // points used so far
    auto pick = [&]() -> std::uint32_t {
      const std::uint32_t roll = random() % 16;
      if (seen == 0 || (roll < 5 && seen < pointCount)) return seen++;
      if (roll == 15) return random() % seen;    // far back
      return seen - 1 - random() % std::min(seen, 6u);  // recent
    };
    for (std::uint32_t t = 0; t < triangles; ++t) {
      std::uint32_t corners[3] = {pick(), pick(), pick()};
      if (random() % 20 == 0) corners[2] = corners[0];  // degenerate
      const std::uint32_t normal = 3 * (random() % 7);
      if (oneNormal) face.stream.push_back(normal);
      for (std::uint32_t corner : corners) {
        if (!oneNormal) face.stream.push_back(random() % 4 == 0 ? 3 * (random() % 7) : normal);
        face.stream.push_back(3 * corner);
      }
    }
    for (std::uint32_t p = 0; p < pointCount; ++p) points.insert(points.end(), {p * 0.5, p * 0.25 + 1e-7 * p, -1.0 * p});
    source.points = points.data();
    source.pointCount = pointCount;
    source.normals = normals.data();
    source.normalCount = static_cast<std::uint32_t>(normals.size() / 3);
    source.hasNormals = withNormals;
  }
};

template <class Array>
std::vector<std::uint32_t> Bits(const Array& values) {
  std::vector<std::uint32_t> bits(values.size());
  if (!values.empty()) std::memcpy(bits.data(), values.data(), bits.size() * sizeof(std::uint32_t));
  return bits;
}

void ExpectSameFace(const FaceBuilder& expected, const FaceBuilder& actual) {
  EXPECT_EQ(Bits(actual.points), Bits(expected.points));
  EXPECT_EQ(Bits(actual.normals), Bits(expected.normals));
  EXPECT_EQ(Bits(actual.faceList), Bits(expected.faceList));
  EXPECT_EQ(Bits(actual.useCount), Bits(expected.useCount));
  EXPECT_EQ(Bits(actual.firstVertex), Bits(expected.firstVertex));
  EXPECT_EQ(Bits(actual.nextVertex), Bits(expected.nextVertex));
  EXPECT_EQ(Bits(actual.touched), Bits(expected.touched));
  EXPECT_EQ(actual.parameters, expected.parameters);
  EXPECT_EQ(actual.colors, expected.colors);
}

}  // namespace

// A bad index far into a large run fails the face; the builder, cleared, then serves the next
// face exactly as a fresh one does.
TEST(ExpandFace, ABadIndexFarIntoALargeRunFailsTheFace) {
  const Generated generated(4000, QMX_FACE_TRIANGLE, true, 100000, 3);
  struct Case {
    const char* what;
    std::size_t word;  // from the stream's end
    std::uint32_t value;
  } cases[] = {
      {"point past the points", 1, 3 * 100000},
      {"normal past the normals", 6, 3 * 7},
      {"huge point", 3, UINT32_MAX},
  };
  FaceBuilder expected(generated.source.PointCount());
  Face good = generated.face;
  ASSERT_TRUE(good.Expand(generated.source, kOtherCrease, expected));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Face face = generated.face;
    face.stream[face.stream.size() - c.word] = c.value;
    FaceBuilder actual(generated.source.PointCount());
    EXPECT_FALSE(face.Expand(generated.source, kOtherCrease, actual));
    actual.Clear();
    ASSERT_TRUE(good.Expand(generated.source, kOtherCrease, actual));
    ExpectSameFace(expected, actual);
  }
  // A run longer than the stream fails too.
  Face face = generated.face;
  face.stream.pop_back();
  FaceBuilder actual(generated.source.PointCount());
  EXPECT_FALSE(face.Expand(generated.source, kOtherCrease, actual));
}
