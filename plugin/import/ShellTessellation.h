// Expansion of a tessellated face into one kit shell: the source arrays of an item, the face's
// working data, and the free steps that turn triangles, fans and strips into shell faces.
// Every index read from the tessellation is checked against its array; a step that meets a
// bad one answers false and the caller drops the face.
#pragma once

#include <cstdint>
#include <vector>

#include "QMXLIBS.h"
#include "large_pages.h"

// Arrays of one item's tessellation, read where the tessellation holds them (a float copy of
// the normals, one per triangle of an STL file, would be the largest array of such an import)
// and converted at each use: points to floats, normals to floats of unit length.
struct TessSource {
  const double* points = nullptr;        // three per point, as the tessellation holds them
  std::uint32_t pointCount = 0;          // points, not values
  const double* normals = nullptr;       // three per normal, as the tessellation holds them
  std::uint32_t normalCount = 0;         // normals, not values
  bool hasNormals = false;               // false also when every normal is zero
  std::vector<float> textures;           // texture coordinates
  std::uint32_t PointCount() const { return pointCount; }
  // Point i (below PointCount()) appended to `out` as three floats.
  template <class Floats>
  void AppendPoint(std::uint64_t i, Floats& out) const {
    for (int c = 0; c < 3; ++c) out.push_back(static_cast<float>(points[3 * i + c]));
  }
  std::uint32_t NormalCount() const { return normalCount; }
  // Normal i (below NormalCount()) as floats of unit length, or zero for a zero normal and for
  // one that is not a finite number in single precision.
  void Normal(std::uint64_t i, float (&out)[3]) const;
};

// One vertex of the stream, with checked numbers: point and normal numbers, the position of
// its two texture parameters (-1 without), its entry in the face's colour list (-1 without).
struct TessVertex {
  std::uint32_t point = 0;
  std::int64_t normal = -1;
  std::int64_t texture = -1;
  std::int64_t color = -1;
};

// Output of one face, for one "Shell %05d" segment.
struct FaceBuilder {
  LargeArray<float> points;
  LargeArray<int> faceList;
  LargeArray<float> normals;
  std::vector<float> parameters;  // two per vertex
  bool hasParameters = false;
  std::vector<float> colors;      // RGBA per vertex
  LargeArray<std::uint32_t> useCount;
  std::vector<float> faceColors;  // RGBA per vertex entry of the face's stream
  // Output vertices made from each source point: first vertex by point, then a chain.
  LargeArray<int> firstVertex;    // indexed by source point, -1 for none
  LargeArray<int> nextVertex;     // indexed by output vertex
  LargeArray<std::uint32_t> touched;

  explicit FaceBuilder(std::uint32_t sourcePoints) : firstVertex(sourcePoints, -1) {}
  // Empties the face's data for the next face; keeps the storage.
  void Clear();
  int VertexCount() const { return static_cast<int>(points.size() / 3); }
};

// The running positions of a face in the triangulated stream, its sizes array and its colours.
struct StreamCursor {
  const std::uint32_t* indexes = nullptr;
  std::uint64_t indexCount = 0;
  std::uint64_t position = 0;
  const std::uint32_t* sizes = nullptr;
  std::uint64_t sizeCount = 0;
  std::uint64_t sizePosition = 0;
  std::uint64_t colorIndex = 0;
  std::uint32_t textureWidth = 0;  // T: texture indexes per vertex of the textured variants
};

// Appends one triangle, reusing an output vertex of the same source point when normal (within
// the crease cosine), texture parameters and colour agree. `textureWidth` is 2 for the
// textured variants, else 0.
void AddTriangle(const TessVertex (&vertices)[3], const TessSource& source, float creaseCosine,
                 int textureWidth, FaceBuilder& face);

// One triangle variant: a size entry n, then n triangles.
bool ExpandTriangles(StreamCursor& cursor, bool oneNormal, bool textured, const TessSource& source,
                     float creaseCosine, FaceBuilder& face);
// One fan or strip variant: a count, then per fan or strip its vertex count and vertices.
bool ExpandFans(StreamCursor& cursor, bool oneNormal, bool textured, const TessSource& source,
                float creaseCosine, FaceBuilder& face);
bool ExpandStrips(StreamCursor& cursor, bool oneNormal, bool textured, const TessSource& source,
                  float creaseCosine, FaceBuilder& face);

// Every variant of the face record in the table's order; false for a bad stream.
bool ExpandFace(const QMXTessFaceData& record, const QMXTess3DData& tessellation, const TessSource& source,
                float creaseCosine, FaceBuilder& face);
