// 3D tessellations of representation items as kit shells: one "Shell %05d" segment per face,
// vertices shared within a face where normal, texture and colour agree, edges as polylines
// (registered with the B-rep topology when the item has one).
#include "ShellTessellation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "BREP_Topology.h"
#include "FormattedText.h"
#include "KFolvoQuarixImporter.h"
#include "ModelTreeWalk.h"
#include "ProgressRelay.h"
#include "QuarixBinding.h"
#include "QuarixHolders.h"
#include "VListFunctions.h"

namespace {

constexpr float kColorScale = 0.003921569f;  // 1/255
constexpr double kZeroLength = 1e-30;

void Normalise(float* v) {
  const double length = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
  const double scale = length > kZeroLength ? 1.0 / length : 0.0;  // one division, not three
  for (int c = 0; c < 3; ++c) v[c] = static_cast<float>(v[c] * scale);
}

// The running mean of a vertex's normals at its n-th use: (n - 1) / n of the mean so far and
// 1 / n of the new normal. The quotients of the usual counts come from a table (the same
// floats the division gives), as a division per shared vertex is much of an import's time.
struct BlendWeights {
  float kept;
  float added;
};
constexpr int kTabledUses = 64;
constexpr std::array<BlendWeights, kTabledUses> MakeWeights() {
  std::array<BlendWeights, kTabledUses> weights{};
  for (int n = 1; n < kTabledUses; ++n) weights[n] = {(float(n) - 1) / float(n), 1 / float(n)};
  return weights;
}
constexpr std::array<BlendWeights, kTabledUses> kWeights = MakeWeights();
BlendWeights Weights(std::uint32_t uses) {
  if (uses < kTabledUses) return kWeights[uses];
  const float n = static_cast<float>(uses);
  return {(n - 1) / n, 1 / n};
}

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A shared vertex's normal at its `uses`-th use.
inline void Blend(float* blended, const float* normal, std::uint32_t uses) {
  const BlendWeights weights = Weights(uses);
  for (int c = 0; c < 3; ++c) blended[c] = weights.kept * blended[c] + weights.added * normal[c];
  Normalise(blended);
}

// Output vertices of source points: per point a first vertex and a chain through `next` in
// the order they were made, with their normals (three per vertex where the source has them)
// and use counts, kept by AddTriangle for the whole face.
struct VertexChains {
  LargeArray<int>& next;
  LargeArray<float>& normals;
  LargeArray<std::uint32_t>& uses;

  // The first vertex of the chain from `first` whose normal lies within the crease cosine and
  // that `fits`, or -1 with `last` at the chain's end (-1 for an empty chain).
  template <class Fits>
  int Find(int first, const float* normal, float creaseCosine, Fits fits, int& last) const {
    last = -1;
    for (int v = first; v >= 0; last = v, v = next[v]) {
      if (normal && Dot(normal, &normals[3 * std::size_t(v)]) < creaseCosine) continue;
      if (fits(v)) return v;
    }
    return -1;
  }
  // One more use of vertex v, its normal blended in.
  void Use(int v, const float* normal) {
    const std::uint32_t count = ++uses[v];
    if (normal) Blend(&normals[3 * std::size_t(v)], normal, count);
  }
  // A new vertex at the end of the chain from `first` (ending at `last`); answers its number.
  int Append(int& first, int last, const float* normal) {
    const int made = static_cast<int>(uses.size());
    if (normal) normals.insert(normals.end(), normal, normal + 3);
    uses.push_back(1);
    next.push_back(-1);
    (last >= 0 ? next[last] : first) = made;
    return made;
  }
};

bool ColorsEqual(const float* a, const float* b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// Reads one vertex of the stream; `sharedNormal` (>= 0) stands for the normal index of a
// layout that gives it once. False for an index outside its array or a stream that ends.
bool ReadVertex(StreamCursor& cursor, bool textured, std::int64_t sharedNormal, const TessSource& source,
                const FaceBuilder& face, TessVertex& vertex) {
  const std::uint64_t width = std::uint64_t(textured ? cursor.textureWidth : 0u) + (sharedNormal < 0 ? 2u : 1u);
  if (cursor.position > cursor.indexCount || cursor.indexCount - cursor.position < width) return false;
  const std::uint32_t* at = cursor.indexes + cursor.position;
  cursor.position += width;
  vertex = TessVertex{};
  if (sharedNormal < 0) {
    vertex.normal = *at++ / 3;
  } else {
    vertex.normal = sharedNormal;
  }
  if (source.hasNormals && vertex.normal >= source.NormalCount()) return false;
  if (textured && cursor.textureWidth > 0) {
    vertex.texture = *at;
    if (static_cast<std::uint64_t>(vertex.texture) + 1 >= source.textures.size()) return false;
    at += cursor.textureWidth;
  }
  vertex.point = *at / 3;
  if (vertex.point >= source.PointCount()) return false;
  if (!face.faceColors.empty()) {
    vertex.color = static_cast<std::int64_t>(cursor.colorIndex);
    if (cursor.colorIndex >= face.faceColors.size() / 4) return false;
  }
  return true;
}

// The normal index that a shared-normal layout gives before its vertices.
bool ReadSharedNormal(StreamCursor& cursor, const TessSource& source, std::int64_t& normal) {
  if (cursor.position >= cursor.indexCount) return false;
  normal = cursor.indexes[cursor.position++] / 3;
  return !source.hasNormals || normal < source.NormalCount();
}

bool ReadSize(StreamCursor& cursor, std::uint32_t& size) {
  if (cursor.sizePosition >= cursor.sizeCount) return false;
  size = cursor.sizes[cursor.sizePosition++];
  return true;
}

// Reads the n vertices of a fan or strip (colours base + k), checking first that the stream
// holds them.
bool ReadRun(StreamCursor& cursor, std::uint32_t n, bool textured, bool shared, const TessSource& source,
             const FaceBuilder& face, std::vector<TessVertex>& run) {
  const std::uint64_t width = std::uint64_t(textured ? cursor.textureWidth : 0u) + (shared ? 1u : 2u);
  const std::uint64_t needed = std::uint64_t(n) * width + (shared ? 1u : 0u);
  if (cursor.position > cursor.indexCount || cursor.indexCount - cursor.position < needed) return false;
  std::int64_t normal = -1;
  if (shared && !ReadSharedNormal(cursor, source, normal)) return false;
  run.resize(n);
  const std::uint64_t base = cursor.colorIndex;
  for (std::uint32_t k = 0; k < n; ++k) {
    cursor.colorIndex = base + k;
    if (!ReadVertex(cursor, textured, normal, source, face, run[k])) return false;
  }
  cursor.colorIndex = base + n;
  return true;
}

// A shared vertex is found through arrays that a large face spreads far apart: AddTriangle
// reads a source point's first output vertex, then that vertex's normal and use count. The
// triangle kFarAhead on asks for the first, the one kNearAhead on (whose first vertex has come
// by then) for the others. `offset` leads from the cursor to the first vertex's point word;
// words outside the stream or the arrays are left alone (the reading checks them).
constexpr std::uint32_t kFarAhead = 16;
constexpr std::uint32_t kNearAhead = 8;
void Prefetch(const StreamCursor& cursor, std::uint64_t offset, std::uint64_t width, const TessSource& source,
              const FaceBuilder& face, bool near) {
  for (std::uint64_t j = 0; j < 3; ++j) {
    const std::uint64_t at = cursor.position + offset + j * width;
    if (at >= cursor.indexCount) return;
    const std::uint32_t point = cursor.indexes[at] / 3;
    if (point >= source.PointCount()) continue;
    if (!near) {
      __builtin_prefetch(&face.firstVertex[point]);
      continue;
    }
    const int v = face.firstVertex[point];
    if (v < 0) continue;
    if (3 * std::size_t(v) < face.normals.size()) __builtin_prefetch(&face.normals[3 * std::size_t(v)]);
    __builtin_prefetch(&face.useCount[std::size_t(v)]);
  }
}

int TextureWidth(bool textured, const StreamCursor& cursor) { return textured && cursor.textureWidth > 0 ? 2 : 0; }

// Fans and strips share everything but the triangles they cut from a run.
template <class Cut>
bool ExpandRuns(StreamCursor& cursor, bool oneNormal, bool textured, const TessSource& source, float creaseCosine,
                FaceBuilder& face, Cut cut) {
  std::uint32_t runs = 0;
  if (!ReadSize(cursor, runs)) return false;
  std::vector<TessVertex> run;
  for (std::uint32_t r = 0; r < runs; ++r) {
    std::uint32_t n = 0;
    if (!ReadSize(cursor, n)) return false;
    const bool shared = oneNormal && (n & QMX_FACE_SHARED_NORMAL) != 0;
    if (oneNormal) n &= ~QMX_FACE_SHARED_NORMAL;
    if (!ReadRun(cursor, n, textured, shared, source, face, run)) return false;
    for (std::uint32_t k = 0; k + 2 < n; ++k) {
      TessVertex triangle[3];
      cut(run, k, triangle);
      AddTriangle(triangle, source, creaseCosine, TextureWidth(textured, cursor), face);
    }
  }
  return true;
}

}  // namespace

void TessSource::Normal(std::uint64_t i, float (&out)[3]) const {
  for (int c = 0; c < 3; ++c) out[c] = static_cast<float>(normals[3 * i + c]);
  // A normal that is not a number in single precision says nothing: as a zero normal it is
  // never blended into a shared vertex (a crease test with NaN would let it in).
  if (!std::isfinite(out[0]) || !std::isfinite(out[1]) || !std::isfinite(out[2])) {
    out[0] = out[1] = out[2] = 0.0f;
    return;
  }
  Normalise(out);
}

void FaceBuilder::Clear() {
  points.clear();
  faceList.clear();
  normals.clear();
  parameters.clear();
  hasParameters = false;
  colors.clear();
  useCount.clear();
  faceColors.clear();
  nextVertex.clear();
  for (std::uint32_t point : touched) firstVertex[point] = -1;
  touched.clear();
}

void AddTriangle(const TessVertex (&vertices)[3], const TessSource& source, float creaseCosine, int textureWidth,
                 FaceBuilder& face) {
  face.faceList.push_back(3);
  // The corners of a triangle mostly share one normal: it is converted once.
  float sourceNormal[3] = {0, 0, 0};
  std::int64_t converted = -1;
  for (const TessVertex& vertex : vertices) {
    const float* normal = nullptr;
    if (source.hasNormals) {
      if (vertex.normal != converted) {
        source.Normal(static_cast<std::uint64_t>(vertex.normal), sourceNormal);
        converted = vertex.normal;
      }
      normal = sourceNormal;
    }
    const float* texture = textureWidth > 0 ? &source.textures[vertex.texture] : nullptr;
    const float* color = vertex.color >= 0 ? &face.faceColors[4 * vertex.color] : nullptr;
    VertexChains chains{face.nextVertex, face.normals, face.useCount};
    int last = -1;
    const int reuse = chains.Find(face.firstVertex[vertex.point], normal, creaseCosine, [&](int v) {
      if (texture && (texture[0] != face.parameters[2 * v] || texture[1] != face.parameters[2 * v + 1])) return false;
      return !color || ColorsEqual(color, &face.colors[4 * v]);
    }, last);
    if (reuse >= 0) {
      face.faceList.push_back(reuse);
      chains.Use(reuse, normal);
      continue;
    }
    source.AppendPoint(vertex.point, face.points);
    // A face's vertices all have normals (the source has them) and colours (the face has a
    // colour list) or none do; texture parameters may start part-way, the vertices before
    // them getting zeros.
    const int made = chains.Append(face.firstVertex[vertex.point], last, normal);
    face.faceList.push_back(made);
    if (texture && !face.hasParameters) {
      face.parameters.assign(2 * std::size_t(made), 0.0f);
      face.hasParameters = true;
    }
    if (texture) face.parameters.insert(face.parameters.end(), texture, texture + 2);
    else if (face.hasParameters) face.parameters.insert(face.parameters.end(), 2, 0.0f);
    if (color) face.colors.insert(face.colors.end(), color, color + 4);
    if (last < 0) face.touched.push_back(vertex.point);
  }
}

bool ExpandTriangles(StreamCursor& cursor, bool oneNormal, bool textured, const TessSource& source,
                     float creaseCosine, FaceBuilder& face) {
  std::uint32_t triangles = 0;
  if (!ReadSize(cursor, triangles)) return false;
  // Words of one triangle in the stream, and where a vertex's point word lies in its entry.
  const std::uint64_t width = std::uint64_t(textured ? cursor.textureWidth : 0u) + (oneNormal ? 1u : 2u);
  const std::uint64_t triangleWords = (oneNormal ? 1u : 0u) + 3 * width;
  const std::uint64_t pointWord = (oneNormal ? 1u : 0u) + width - 1;
  for (std::uint32_t t = 0; t < triangles; ++t) {
    if (t + kFarAhead < triangles) Prefetch(cursor, kFarAhead * triangleWords + pointWord, width, source, face, false);
    if (t + kNearAhead < triangles) Prefetch(cursor, kNearAhead * triangleWords + pointWord, width, source, face, true);
    std::int64_t normal = -1;
    if (oneNormal && !ReadSharedNormal(cursor, source, normal)) return false;
    TessVertex triangle[3];
    for (TessVertex& vertex : triangle) {
      if (!ReadVertex(cursor, textured, normal, source, face, vertex)) return false;
      if (!face.faceColors.empty()) ++cursor.colorIndex;
    }
    AddTriangle(triangle, source, creaseCosine, TextureWidth(textured, cursor), face);
  }
  return true;
}

bool ExpandFans(StreamCursor& cursor, bool oneNormal, bool textured, const TessSource& source, float creaseCosine,
                FaceBuilder& face) {
  return ExpandRuns(cursor, oneNormal, textured, source, creaseCosine, face,
                    [](const std::vector<TessVertex>& run, std::uint32_t k, TessVertex (&out)[3]) {
                      out[0] = run[0];
                      out[1] = run[k + 1];
                      out[2] = run[k + 2];
                    });
}

bool ExpandStrips(StreamCursor& cursor, bool oneNormal, bool textured, const TessSource& source,
                  float creaseCosine, FaceBuilder& face) {
  return ExpandRuns(cursor, oneNormal, textured, source, creaseCosine, face,
                    [](const std::vector<TessVertex>& run, std::uint32_t k, TessVertex (&out)[3]) {
                      const bool odd = (k & 1u) != 0;
                      out[0] = run[odd ? k + 2 : k];
                      out[1] = run[k + 1];
                      out[2] = run[odd ? k : k + 2];
                    });
}

bool ExpandFace(const QMXTessFaceData& record, const QMXTess3DData& tessellation, const TessSource& source,
                float creaseCosine, FaceBuilder& face) {
  // Colours of the face's stream entries, RGBA; alpha 1 for three-byte colours.
  if (record.m_colors != nullptr && record.m_colorByteCount > 0) {
    const std::uint32_t stride = record.m_colorsHaveAlpha ? 4 : 3;
    const std::uint32_t count = record.m_colorByteCount / stride;
    face.faceColors.resize(std::size_t(count) * 4);
    for (std::uint32_t i = 0; i < count; ++i)
      for (std::uint32_t c = 0; c < 4; ++c)
        face.faceColors[4 * i + c] = c < stride ? record.m_colors[stride * i + c] * kColorScale : 1.0f;
  }
  StreamCursor cursor;
  cursor.indexes = tessellation.m_triangulatedIndexes;
  cursor.indexCount = tessellation.m_triangulatedIndexes ? tessellation.m_triangulatedCount : 0;
  cursor.position = record.m_triangulatedStart;
  cursor.sizes = record.m_sizes;
  cursor.sizeCount = record.m_sizes ? record.m_sizeCount : 0;
  cursor.textureWidth = record.m_texturesPerVertex;
  enum Primitive { kTriangles, kFans, kStrips };
  struct Variant {
    std::uint16_t flag;
    Primitive primitive;
    bool oneNormal;
    bool textured;
  };
  static constexpr Variant kVariants[] = {
      {QMX_FACE_TRIANGLE, kTriangles, false, false},
      {QMX_FACE_FAN, kFans, false, false},
      {QMX_FACE_STRIPE, kStrips, false, false},
      {QMX_FACE_TRIANGLE_ONE_NORMAL, kTriangles, true, false},
      {QMX_FACE_FAN_ONE_NORMAL, kFans, true, false},
      {QMX_FACE_STRIPE_ONE_NORMAL, kStrips, true, false},
      {QMX_FACE_TRIANGLE_TEXTURE, kTriangles, false, true},
      {QMX_FACE_FAN_TEXTURE, kFans, false, true},
      {QMX_FACE_STRIPE_TEXTURE, kStrips, false, true},
      {QMX_FACE_TRIANGLE_ONE_NORMAL_TEXTURE, kTriangles, true, true},
      {QMX_FACE_FAN_ONE_NORMAL_TEXTURE, kFans, true, true},
      {QMX_FACE_STRIPE_ONE_NORMAL_TEXTURE, kStrips, true, true},
  };
  for (const Variant& variant : kVariants) {
    if ((record.m_variants & variant.flag) == 0) continue;
    const bool expanded =
        variant.primitive == kTriangles ? ExpandTriangles(cursor, variant.oneNormal, variant.textured, source, creaseCosine, face)
        : variant.primitive == kFans    ? ExpandFans(cursor, variant.oneNormal, variant.textured, source, creaseCosine, face)
                                        : ExpandStrips(cursor, variant.oneNormal, variant.textured, source, creaseCosine, face);
    if (!expanded) return false;
  }
  return true;
}

// What every face of one item's tessellation shares.
struct ShellFaceContext {
  const QMXTess3D* tessellationEntity;
  const QMXRiRepresentationItem* item;
  QMXMiscCascadedAttributes* attributes;
  const QMXTess3DData& tessellation;
  const TessSource& source;
  FaceBuilder face;
  std::vector<float> edgePoints;
  bool withTopology;
  KKey verticesKey;
  KKey edgesKey;
  double scale;
};

namespace {

// Points of wire j of a face, checked; empty with false for a bad wire.
bool CollectWire(const QMXTessFaceData& record, const QMXTess3DData& tessellation, const TessSource& source,
                 std::uint32_t wire, bool skipFlagged, std::uint64_t& offset, bool& skip, std::vector<float>& points) {
  points.clear();
  skip = false;
  if (record.m_wireSizes == nullptr || wire >= record.m_wireCount) return false;
  const std::uint32_t size = record.m_wireSizes[wire];
  const std::uint32_t n = size & ~(QMX_WIRE_FLAG_A | QMX_WIRE_FLAG_B);
  const std::uint64_t start = std::uint64_t(record.m_wireStart) + offset;
  offset += n;
  skip = skipFlagged && (size & QMX_WIRE_FLAG_A) != 0;
  if (skip) return true;
  const std::uint64_t available = tessellation.m_wireIndexes ? tessellation.m_wireIndexCount : 0;
  if (start > available || available - start < n) return false;
  points.reserve(std::size_t(n) * 3);
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::uint32_t point = tessellation.m_wireIndexes[start + k] / 3;
    if (point >= source.PointCount()) return false;
    source.AppendPoint(point, points);
  }
  return true;
}

}  // namespace

void KFolvoQuarixImporter::ImportShellTessellation(const QMXTess3D* tessellation, const QMXRiRepresentationItem* item,
                                                   QMXMiscCascadedAttributes* attributes, const QMXTessBaseData& base) {
  const double scale = m_brepScale >= 0 ? m_brepScale : 1.0;
  const bool withTopology = !m_skipTopology && m_itemHasTopology;
  KKey verticesKey = -1;
  KKey edgesKey = -1;
  if (withTopology) {
    if (m_faceLoopLists) VListResetCursor(m_faceLoopLists);
    verticesKey = KC_Create_Segment("vertices");
    edgesKey = KC_Create_Segment("edges");
  }
  if (m_faceList) VListResetCursor(m_faceList);
  QMXTess3DData record{};
  record.m_size = sizeof record;
  if (QuarixFunctions.QMXTess3DGet(tessellation, &record) != QMX_SUCCESS) return;
  const Query::ReleaseAtScopeEnd releaseRecord([&] { QuarixFunctions.QMXTess3DGet(nullptr, &record); });

  TessSource source;
  const std::uint32_t coordinates = base.m_coordinates ? base.m_coordinateCount / 3 * 3 : 0;
  source.points = base.m_coordinates;
  source.pointCount = coordinates / 3;
  source.normals = record.m_normals;
  source.normalCount = record.m_normals ? record.m_normalCount / 3 : 0;
  for (std::uint32_t i = 0; i < source.normalCount && !source.hasNormals; ++i) {
    float normal[3];
    source.Normal(i, normal);
    source.hasNormals = normal[0] != 0 || normal[1] != 0 || normal[2] != 0;
  }
  if (record.m_textures) source.textures.assign(record.m_textures, record.m_textures + record.m_textureCount);

  QMXMiscCascadedAttributesData itemData{};
  itemData.m_size = sizeof itemData;
  itemData.m_style.m_size = sizeof itemData.m_style;
  if (QuarixFunctions.QMXMiscCascadedAttributesGet(attributes, &itemData) == QMX_SUCCESS) {
    const Query::ReleaseAtScopeEnd release([&] { QuarixFunctions.QMXMiscCascadedAttributesGet(nullptr, &itemData); });
    if (!itemData.m_shown) {
      KC_Set_Visibility("geometry = off");
      KC_Set_User_Options("prc_hidden = true");
    }
  }

  const std::uint32_t faceCount = record.m_faces ? record.m_faceCount : 0;
  if (faceCount == 0) {
    if (source.PointCount() > 0) {
      LargeArray<float> points;
      points.reserve(3 * std::size_t(source.PointCount()));
      for (std::uint32_t i = 0; i < source.PointCount(); ++i) source.AppendPoint(i, points);
      KC_Insert_Shell(static_cast<int>(source.PointCount()), points.data(), 0, nullptr);
    }
  } else {
    if (!withTopology) {
      m_itemFaces = VArray<const void*>(faceCount);
      for (std::uint32_t i = 0; i < faceCount; ++i)
        m_itemFaces.Append(reinterpret_cast<const void*>(++m_lastFaceHandle));
    }
    ShellFaceContext context{tessellation, item, attributes, record, source, FaceBuilder(source.PointCount()), {},
                             withTopology, verticesKey, edgesKey, scale};
    for (std::uint32_t i = 0; i < faceCount; ++i) ImportTessellationFace(context, i);
  }
  const bool stayApart = !m_skipTopology && (m_itemHasTopology || (m_itemFaces.m_count > 0 && m_connectFaces));
  if (!stayApart) KC_Optimize_Segment_Tree(".", "merge shells = on, reorganize = color");
}

void KFolvoQuarixImporter::ImportTessellationFace(ShellFaceContext& context, std::uint32_t index) {
  const QMXTessFaceData& record = context.tessellation.m_faces[index];
  FaceBuilder& face = context.face;
  face.Clear();
  // The topology's cursors move on for every face, a dropped one too, so that later faces
  // keep their CAD faces and edges.
  const QMXEntity* cadFace = nullptr;
  vlist_s* edgeList = nullptr;
  if (context.withTopology) {
    if (m_faceList) {
      cadFace = static_cast<const QMXEntity*>(VListPeekCursor(m_faceList));
      VListAdvanceCursor(m_faceList);
    }
    if (m_faceLoopLists && m_modellerType != 34) {
      edgeList = static_cast<vlist_s*>(VListPeekCursor(m_faceLoopLists));
      VListAdvanceCursor(m_faceLoopLists);
    }
  }

  // A triangle-only face of n triangles makes 4n face-list entries; the size is checked
  // against the stream so that a lying count reserves nothing.
  if (record.m_variants == QMX_FACE_TRIANGLE && record.m_sizes != nullptr && record.m_sizeCount > 0 &&
      std::uint64_t(record.m_sizes[0]) * 6 <= context.tessellation.m_triangulatedCount) {
    face.faceList.reserve(std::size_t(record.m_sizes[0]) * 4);
    // At least one vertex per source point it uses, which a large face mostly does.
    const std::size_t vertices = std::min<std::size_t>(std::size_t(record.m_sizes[0]) * 3, context.source.PointCount());
    face.points.reserve(3 * vertices);
    if (context.source.hasNormals) face.normals.reserve(3 * vertices);
    face.useCount.reserve(vertices);
    face.nextVertex.reserve(vertices);
  }
  // Everything the face reads from the file is checked before anything is written.
  bool good = ExpandFace(record, context.tessellation, context.source, m_creaseCosine, face);
  struct Wire {
    std::vector<float> points;
  };
  std::vector<Wire> wires;
  if (good && m_modellerType != 34) {
    std::uint64_t offset = 0;
    for (std::uint32_t j = 0; good && j < record.m_wireCount; ++j) {
      bool skip = false;
      Wire wire;
      // Without topology a flagged wire is not drawn.
      good = CollectWire(record, context.tessellation, context.source, j, !context.withTopology, offset, skip,
                         wire.points);
      if (skip) continue;
      wires.push_back(std::move(wire));
    }
  }
  if (!good) {
    ++m_failedFaces;
    ReportProgressMessage(FormattedText("Skipped tessellated face %u: an index lies outside its arrays.\n", index).Text());
    return;
  }

  const KKey shellSegment = KC_Open_Segment(FormattedText("Shell %05d", KDB::GetUniqueID()).Text());
  BREP_Face* topologyFace = nullptr;
  if (!m_skipTopology) {
    if (context.withTopology) {
      if (m_topology) topologyFace = m_topology->AddFace(shellSegment);
      if (cadFace && m_connector) m_connector->AddConnection(shellSegment, const_cast<QMXEntity*>(cadFace));
    } else if (m_connector && m_connectFaces && index < m_itemFaces.m_count) {
      m_connector->AddConnection(shellSegment, const_cast<void*>(m_itemFaces.m_elements[index]));
    }
  }
  QMXMiscCascadedAttributes* faceAttributes = nullptr;
  QMXMiscCascadedAttributesData faceData{};
  const QMXStatus pushed = PushTessFaceAttributes(context.item, context.tessellationEntity, &record, index,
                                                  context.attributes, &faceAttributes, &faceData);
  {
    const Query::ReleaseAtScopeEnd release(
        [&] { DeleteCascadedAttributes(faceAttributes, &faceData, pushed == QMX_SUCCESS); });
    if (pushed == QMX_SUCCESS) ApplyCascadedStyle(faceData);
  }

  if (m_modellerType != 34) {
    if (context.withTopology) {
      KC_Open_Segment_By_Key(context.edgesKey);
      if (edgeList) VListResetCursor(edgeList);
    }
    for (const Wire& wire : wires) {
      const QMXEntity* cadEdge = nullptr;
      if (context.withTopology && edgeList) {
        cadEdge = static_cast<const QMXEntity*>(VListPeekCursor(edgeList));
        VListAdvanceCursor(edgeList);
      }
      const int n = static_cast<int>(wire.points.size() / 3);
      if (n < 2) continue;
      const KKey polyline = KC_Insert_Polyline(n, wire.points.data());
      if (!context.withTopology || cadEdge == nullptr) continue;
      if (m_connector) m_connector->AddConnection(polyline, const_cast<QMXEntity*>(cadEdge));
      if (topologyFace == nullptr) continue;
      BREP_CoEdge* coEdge = topologyFace->AddCoEdge(m_topology, const_cast<QMXEntity*>(cadEdge), polyline);
      QMXTopoEdgeData edge{};
      edge.m_size = sizeof edge;
      edge.m_intervalSize = 24;
      if (QuarixFunctions.QMXTopoEdgeGet(cadEdge, &edge) != QMX_SUCCESS) continue;
      const Query::ReleaseAtScopeEnd release([&] { QuarixFunctions.QMXTopoEdgeGet(nullptr, &edge); });
      if (edge.m_startVertex)
        coEdge->m_startVertex = AddTopologyVertex(edge.m_startVertex, context.scale, context.verticesKey, m_topology, m_connector);
      if (edge.m_endVertex)
        coEdge->m_endVertex = AddTopologyVertex(edge.m_endVertex, context.scale, context.verticesKey, m_topology, m_connector);
    }
    if (context.withTopology) KC_Close_Segment();
  }

  const int count = face.VertexCount();
  if (count > 0) {
    const KKey shell = KC_Insert_Shell(count, face.points.data(), static_cast<int>(face.faceList.size()), face.faceList.data());
    if (context.source.hasNormals) KC_MSet_Vertex_Normals(shell, 0, count, face.normals.data());
    if (face.hasParameters) KC_MSet_Vertex_Parameters(shell, 0, count, 2, face.parameters.data());
    if (!face.faceColors.empty()) {
      std::vector<float> rgb(std::size_t(count) * 3);
      for (int v = 0; v < count; ++v)
        for (int c = 0; c < 3; ++c) rgb[3 * v + c] = face.colors[4 * v + c];
      KC_MSet_Vertex_Colors_By_Value(shell, "face", 0, "rgb", count, rgb.data());
    }
  }
  KC_Close_Segment();
}
