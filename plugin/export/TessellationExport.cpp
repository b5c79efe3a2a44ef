// Tessellations of the kit's geometry: shells as triangles with normals, texture coordinates
// and colours, curves as wires, and many curves as one wire tessellation.
#include "TessellationExport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "ExportContext.h"
#include "GeneratedShell.h"
#include "ProgressRelay.h"
#include "QuarixBinding.h"
#include "vorlan.h"
#include "vorlan_geometry_queries.h"

namespace {

// Conversion truncates toward zero and then wraps: 0.5 gives 127.5 and so 127, 1.2 gives 306 and
// so 50, and -1 gives -255 and so 1. Nothing is clamped to 0..255.
std::uint8_t ColorByte(float component) {
  // Truncated, low byte kept; values far outside the range must not overflow the conversion.
  const double scaled = static_cast<double>(component) * 255.0;
  if (!std::isfinite(scaled) || std::fabs(scaled) > 1e15) return 0;
  return static_cast<std::uint8_t>(static_cast<long long>(scaled) & 0xFF);
}

// Both tests and the colour map lookup come before the insert, so a false return leaves bytes
// untouched. Callers rely on that to try another source for the same corner without removing half
// a colour.
bool AppendColor(const ColorSource& source, std::size_t index, std::vector<std::uint8_t>& bytes, bool alpha) {
  if (index >= source.existence.size() || 4 * index + 3 >= source.values.size()) return false;
  const char kind = source.existence[index];
  const float* v = &source.values[4 * index];
  float rgb[3] = {v[0], v[1], v[2]};
  // For kind 1 the first value is a position in the colour map, not a red component; rgb is
  // overwritten with the blended map entry.
  if (kind == 1) {
    if (source.map == nullptr || !InterpolateCyclicTriple(*source.map, v[0], rgb)) return false;
  } else if (kind != 2 && !(alpha && kind == 3)) {
    return false;
  }
  // Exactly four bytes go in per success, with opaque alpha for kinds 1 and 2. The shell export
  // counts on this when it compares the size of the colour array with the triangle count.
  bytes.insert(bytes.end(), {ColorByte(rgb[0]), ColorByte(rgb[1]), ColorByte(rgb[2]),
                             kind == 3 ? ColorByte(v[3]) : std::uint8_t{255}});
  return true;
}

// The tolerance is absolute and per axis, so it does not scale with the size of the model. A NaN
// coordinate makes the points count as different.
bool SamePoint(const float* a, const float* b) {
  return std::fabs(a[0] - b[0]) <= 1e-5f && std::fabs(a[1] - b[1]) <= 1e-5f && std::fabs(a[2] - b[2]) <= 1e-5f;
}

// A zero vector stays zero instead of being divided by its length, so later dot products with it
// give 0.
void Normalize(float v[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 0)
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

// A strip as (position of its count in the strip array, vertex count); strips that run past
// the array or name vertices outside the points end the list.
struct Strip {
  // The vertices of the strip lie at at + 1 up to at + length in the strip array.
  std::size_t at;
  int length;
};

// The array reads count, vertices, count, vertices: {3, 0,1,2, 4, 2,1,3,0} gives the strips (0, 3)
// and (4, 4). Strips found before a bad one are kept, and reading stops there because the position
// of the next count can no longer be relied on.
std::vector<Strip> ReadStrips(const LargeArray<int>& strips, int pointCount) {
  std::vector<Strip> out;
  for (std::size_t i = 0; i < strips.size();) {
    const int length = strips[i];
    // i is below the size here, so size - i - 1 cannot wrap; it is the number of entries left
    // after the count.
    if (length < 0 || static_cast<std::size_t>(length) > strips.size() - i - 1) break;
    for (int k = 1; k <= length; ++k)
      if (strips[i + static_cast<std::size_t>(k)] < 0 || strips[i + static_cast<std::size_t>(k)] >= pointCount)
        return out;
    out.push_back({i, length});
    i += static_cast<std::size_t>(length) + 1;
  }
  return out;
}

// With wires null the record carries no index array and the coordinates stand alone. The records
// hold pointers into the caller's vectors, so those must stay alive and unresized until this
// returns. Null means that either call failed.
QMXTess3DWire* MakeWire(std::vector<double>& coordinates, std::vector<std::uint32_t>* wires) {
  QMXTess3DWireData record{};
  record.m_size = sizeof record;
  if (wires != nullptr) {
    record.m_indexCount = static_cast<std::uint32_t>(wires->size());
    record.m_indexes = wires->empty() ? nullptr : wires->data();
  }
  QMXTess3DWire* wire = nullptr;
  // The wire entity has to exist before its coordinates can be set, as they are attached to it by
  // the second call.
  if (QuarixFunctions.QMXTess3DWireCreate(&record, &wire) != QMX_SUCCESS) return nullptr;
  QMXTessBaseData base{};
  base.m_size = sizeof base;
  base.m_coordinateCount = static_cast<std::uint32_t>(coordinates.size());
  base.m_coordinates = coordinates.empty() ? nullptr : coordinates.data();
  if (QuarixFunctions.QMXTessBaseSet(wire, &base) != QMX_SUCCESS) return nullptr;
  return wire;
}

// The sign is passed on unchanged: callers take a negative count to mean separate segments, two
// points each, rather than one connected run.
int PolylineCount(KKey key) {
  int count = 0;
  KC_Show_Polyline_Count(key, &count);
  return count;
}

// A negative size becomes 0, so callers can cast the result to an unsigned size and treat it as an
// empty curve.
int CurveSize(KKey key) {
  int size = 0;
  KC_Compute_Pline_From_Crv_Size(key, "", &size);
  return size < 0 ? 0 : size;
}

// Whether the kit holds a colour of any vertex (of the given colour type) or face of the shell.
bool AnyColor(KKey shell, const char* vertexType, int pointCount, int faceCount) {
  // The buffers are sized for one slice and reused: 150000 points are asked as 65536, 65536 and
  // 18928, and the search stops at the first slice with a colour.
  constexpr int kSlice = 1 << 16;
  std::vector<char> existence(kSlice);
  std::vector<float> values(4 * std::size_t(kSlice));
  auto any = [&](int count, auto ask) {
    for (int at = 0; at < count; at += kSlice) {
      const int n = std::min(kSlice, count - at);
      // Cleared before each question so that an entry the kit leaves unwritten reads as no colour.
      std::fill_n(existence.begin(), n, 0);
      ask(at, n);
      if (std::any_of(existence.begin(), existence.begin() + n, [](char kind) { return kind != 0; })) return true;
    }
    return false;
  };
  // Faces are asked only when no vertex has a colour. A count of zero or less asks nothing and
  // gives false.
  return any(pointCount,
             [&](int at, int n) {
               KC_MShow_Vertex_Colors_With_Ex(shell, vertexType, at, n, existence.data(), values.data());
             }) ||
         any(faceCount, [&](int at, int n) {
           KC_MShow_Face_Colors_With_Ex(shell, "faces", at, n, existence.data(), values.data());
         });
}

}  // namespace

// A linear blend weighted by the fraction of the index. With four entries, 3.25 gives 0.75 of
// entry 3 plus 0.25 of entry 0, and -0.5 gives equal parts of entries 3 and 0. An index that is
// not finite also returns false, and out is then left unwritten.
bool InterpolateCyclicTriple(const std::vector<std::array<float, 3>>& map, float index, float out[3]) {
  if (map.empty() || !std::isfinite(index)) return false;
  const double base = std::floor(static_cast<double>(index));
  const double t = static_cast<double>(index) - base;
  const auto n = static_cast<long long>(map.size());
  // fmod brings the value within the map's length before the integer conversion, which a huge
  // float would overflow. Adding n and taking the remainder again turns a negative result into a
  // valid position: -1 with n = 4 becomes 3.
  const long long first = ((static_cast<long long>(std::fmod(base, static_cast<double>(n))) % n) + n) % n;
  const long long second = (first + 1) % n;
  for (int c = 0; c < 3; ++c)
    out[c] = static_cast<float>(map[static_cast<std::size_t>(first)][static_cast<std::size_t>(c)] * (1 - t) +
                                map[static_cast<std::size_t>(second)][static_cast<std::size_t>(c)] * t);
  return true;
}

// An RGBA entry is refused here, so nothing is appended for it.
bool AppendColorBytes(const ColorSource& source, std::size_t index, std::vector<std::uint8_t>& bytes) {
  return AppendColor(source, index, bytes, false);
}

bool AppendColorBytesWithAlpha(const ColorSource& source, std::size_t index, std::vector<std::uint8_t>& bytes) {
  return AppendColor(source, index, bytes, true);
}

// The result has one normal per vertex, shared flat arrays, and at most one face record holding
// all visible triangles. Kit queries go to the generated shell; the original geometry key serves
// again only for the type name in the failure message. Null means no shell, no points or a failed
// creation.
QMXTess3D* ExportContext::CreateShellTessellation(KKey geometry, bool objectTexture, const float* textureTransform) {
  const GeneratedShell generated(geometry, static_cast<int>(keyPath.Depth()), keyPath.Keys());
  const KKey shell = generated.Shell();
  if (shell == -1) return nullptr;

  int pointCount = 0, stripLength = 0, faceIndexCount = 0;
  KC_Show_Shell_By_Tristrips_Size(shell, &pointCount, &stripLength, &faceIndexCount);
  if (pointCount <= 0 || stripLength < 0 || faceIndexCount < 0) return nullptr;
  // Without strips or face indices the shell is exported as bare points, with no face record and
  // no indexes.
  const bool hasFaces = stripLength != 0 || faceIndexCount != 0;
  const auto points = static_cast<std::size_t>(pointCount);
  // The arrays of a shell of millions of triangles sit on large pages (see large_pages.h).
  LargeArray<float> positions(3 * points, 0.0f);
  LargeArray<int> strips(static_cast<std::size_t>(stripLength), 0);
  LargeArray<int> faceIndices(static_cast<std::size_t>(faceIndexCount), 0);
  // The reading call takes the addresses of its counts, so it gets copies; the originals keep the
  // values that sized the arrays.
  int readPoints = pointCount, readStrips = stripLength, readFaces = faceIndexCount;
  KC_Show_Shell_By_Tristrips(shell, &readPoints, positions.data(), &readStrips, strips.data(), &readFaces,
                             faceIndices.data());

  // The base record takes doubles. The float positions are kept as well, for the texture transform
  // and the winding test.
  LargeArray<double> coordinates(positions.begin(), positions.end());
  LargeArray<double> normals;
  // The shell stays open while its vertices and faces are opened inside it, until the close after
  // the index loop. An early return added in between would have to close it first.
  KC_Open_Geometry(shell);
  if (hasFaces) {
    // Normals run parallel to the coordinates, three per vertex, so one offset later serves for
    // both.
    normals.resize(3 * points);
    for (std::size_t v = 0; v < points; ++v) {
      float n[3] = {};
      KC_Open_Vertex(static_cast<int>(v));
      KC_Show_Net_Normal(&n[0], &n[1], &n[2]);
      KC_Close_Vertex();
      for (int c = 0; c < 3; ++c) normals[3 * v + static_cast<std::size_t>(c)] = n[c];
    }
  } else {
    normals.assign(3, 0.0);
  }

  // Texture coordinates: the vertex parameters, else (mapped by object) the positions, both
  // through the texture transform.
  std::vector<double> textures;
  int width = 0;
  KC_MShow_Vertex_Parameter_Size(shell, &width);
  bool fromParameters = false;
  // Fewer than two parameters per vertex cannot give a texture coordinate pair.
  if (width >= 2) {
    std::vector<char> exist(points);
    std::vector<float> parameters(static_cast<std::size_t>(width) * points);
    int answeredWidth = width;
    const int found = KC_MShow_Vertex_Parameters_W_Ex(shell, 0, pointCount, exist.data(), &answeredWidth,
                                                      parameters.data());
    // Parameters are used only if the kit answered for every vertex and kept the width that sized
    // the array, since that width is also the stride. Otherwise the mapping by object below may
    // still apply.
    if (found == pointCount && answeredWidth == width) {
      std::vector<float> triples(3 * points), moved(3 * points);
      const auto w = static_cast<std::size_t>(width);
      for (std::size_t v = 0; v < points; ++v) {
        // The transform works on triples, so a missing third parameter is padded with 0 and
        // parameters beyond the third are ignored. With width 2, vertex 5 is read from positions
        // 10 and 11.
        triples[3 * v] = parameters[w * v];
        triples[3 * v + 1] = parameters[w * v + 1];
        triples[3 * v + 2] = w > 2 ? parameters[w * v + 2] : 0.0f;
      }
      KC_Compute_Transformed_Points(pointCount, triples.data(), textureTransform, moved.data());
      // Two values are kept per vertex, hence the 2 * vertex offset used for textures in the index
      // array.
      for (std::size_t v = 0; v < points; ++v) textures.insert(textures.end(), {moved[3 * v], moved[3 * v + 1]});
      fromParameters = true;
    }
  }
  if (!fromParameters && objectTexture) {
    std::vector<float> moved(3 * points);
    KC_Compute_Transformed_Points(pointCount, positions.data(), textureTransform, moved.data());
    for (std::size_t v = 0; v < points; ++v) textures.insert(textures.end(), {moved[3 * v], moved[3 * v + 1]});
  }
  // This flag settles the number of indexes per corner, m_variants and m_texturesPerVertex. The
  // three must agree, so test this flag rather than the texture sources.
  const bool hasTextures = !textures.empty();

  // The probe and the full read must use the same colour type, or the probe could miss colours
  // that the read would find.
  const char* vertexColorType = hasFaces ? "faces" : "vertices";
  int faceCount = 0;
  KC_Show_Shell_Face_Count(shell, &faceCount);
  // A negative count is treated as no faces before it sizes any array.
  const auto faces = static_cast<std::size_t>(faceCount < 0 ? 0 : faceCount);
  // A shell for which the kit answers no colour at all carries none: its colours are first
  // asked slice by slice, so that most shells need no colour arrays and no vertex is asked.
  const bool colored = AnyColor(shell, vertexColorType, pointCount, faceCount);
  ColorSource vertexColors, faceColors;
  if (colored) {
    vertexColors.existence.assign(points, 0);
    vertexColors.values.assign(4 * points, -1.0f);
    KC_MShow_Vertex_Colors_With_Ex(shell, vertexColorType, 0, pointCount, vertexColors.existence.data(),
                                   vertexColors.values.data());
    faceColors.existence.assign(faces, 0);
    faceColors.values.assign(4 * faces, -1.0f);
    if (faces > 0)
      KC_MShow_Face_Colors_With_Ex(shell, "faces", 0, faceCount, faceColors.existence.data(), faceColors.values.data());
  }
  // The defaults mean visible: a face is left out only when the kit reports a visibility for it
  // and that visibility is 0.
  std::vector<char> visibilityExists(faces, 0), visible(faces, 1);
  if (faces > 0) KC_MShow_Face_Vis_W_Ex(shell, 0, faceCount, visibilityExists.data(), visible.data());
  // Both sources borrow the map by pointer; it must outlive the colour lookups in the index loop.
  vertexColors.map = faceColors.map = &keyPath.GetNetColorMap();

  LargeArray<std::uint32_t> indexes;
  std::vector<std::uint8_t> colors;
  // Declared outside the block below, like indexes, colors and face, because the records point at
  // them and are read by the creation call after that block ends.
  std::uint32_t triangles = 0;
  QMXTessFaceData face{};
  if (hasFaces) {
    const std::vector<Strip> stripList = ReadStrips(strips, pointCount);
    std::size_t stripTriangles = 0;
    for (const Strip& strip : stripList) stripTriangles += static_cast<std::size_t>(strip.length - 2);
    // Written through a pointer: a push per index is what a million triangles would spend most on.
    indexes.resize(stripTriangles * 3 * (hasTextures ? 3 : 2));
    std::uint32_t* written = indexes.data();
    if (colored) colors.reserve(stripTriangles * 12);
    auto point = [&](int v) { return &positions[3 * static_cast<std::size_t>(v)]; };
    // Triangles are numbered through all strips in order, and that number looks up the face. A
    // number past the end of the array gives -1, no face.
    auto faceOf = [&](std::size_t triangle) { return triangle < faceIndices.size() ? faceIndices[triangle] : -1; };

    // Winding, decided once per shell by the first usable triangle.
    int orientation = 1;
    std::size_t triangle = 0;
    bool decided = false;
    for (const Strip& strip : stripList) {
      if (decided) break;
      for (int k = 0; k + 2 < strip.length; ++k, ++triangle) {
        const int counter = k + 2;
        const int c = strips[strip.at + 1 + static_cast<std::size_t>(k)];
        const int b = strips[strip.at + 2 + static_cast<std::size_t>(k)];
        const int a = strips[strip.at + 3 + static_cast<std::size_t>(k)];
        // Triangles with coinciding corners have no usable normal, so they cannot decide the
        // winding; the loop still counts them.
        if (SamePoint(point(a), point(b)) || SamePoint(point(a), point(c)) || SamePoint(point(b), point(c))) continue;
        const int faceIndex = faceOf(triangle);
        if (faceIndex < 0 || faceIndex >= faceCount) {
          // The break skips the loop's own increment, so the rest of the strip is added here, this
          // triangle included. In a strip of 6 vertices that fails at k = 1, 3 is added and the
          // next strip starts at triangle 4.
          triangle += static_cast<std::size_t>(strip.length - 2 - k);
          break;  // on with the next strip
        }
        // Neighbouring triangles in a strip run in opposite directions, so every second one is
        // reversed: strip 0,1,2,3 gives 0,1,2 and then 3,2,1. The order tested here is the one
        // written below when orientation is 1.
        const bool even = counter % 2 == 0;
        const float* first = point(even ? c : a);
        const float* middle = point(b);
        const float* last = point(even ? a : c);
        float faceNormal[3] = {}, vertexNormal[3] = {};
        KC_Open_Face(faceIndex);
        KC_Show_Net_Normal(&faceNormal[0], &faceNormal[1], &faceNormal[2]);
        KC_Close_Face();
        for (int i = 0; i < 3; ++i) vertexNormal[i] = static_cast<float>(normals[3 * static_cast<std::size_t>(b) + i]);
        float e1[3], e2[3], n[3];
        for (int i = 0; i < 3; ++i) e1[i] = middle[i] - first[i], e2[i] = last[i] - middle[i];
        Normalize(e1);
        Normalize(e2);
        // The cross product of two successive edges is the normal that this vertex order implies.
        n[0] = e1[1] * e2[2] - e1[2] * e2[1];
        n[1] = e1[2] * e2[0] - e1[0] * e2[2];
        n[2] = e1[0] * e2[1] - e1[1] * e2[0];
        Normalize(n);
        const float byFace = faceNormal[0] * n[0] + faceNormal[1] * n[1] + faceNormal[2] * n[2];
        const float byVertex = vertexNormal[0] * n[0] + vertexNormal[1] * n[1] + vertexNormal[2] * n[2];
        // The order is reversed only if both the face normal and the middle vertex's normal
        // disagree. A zero normal gives 0 and counts as agreement; the negated comparisons make
        // NaN count as disagreement.
        if (!(byFace >= 0) && !(byVertex >= 0)) orientation = 0;
        decided = true;
        break;
      }
    }

    // Numbering starts again for the writing pass. Hidden triangles are skipped with continue,
    // which still advances the number, so later triangles keep their own faces.
    triangle = 0;
    for (const Strip& strip : stripList) {
      for (int k = 0; k + 2 < strip.length; ++k, ++triangle) {
        const int faceIndex = faceOf(triangle);
        if (faceIndex >= 0 && static_cast<std::size_t>(faceIndex) < faces &&
            visibilityExists[static_cast<std::size_t>(faceIndex)] != 0 && visible[static_cast<std::size_t>(faceIndex)] == 0)
          continue;
        const int c = strips[strip.at + 1 + static_cast<std::size_t>(k)];
        const int b = strips[strip.at + 2 + static_cast<std::size_t>(k)];
        const int a = strips[strip.at + 3 + static_cast<std::size_t>(k)];
        const int parity = (k + 2) % 2;
        // With orientation 1, k = 0 has parity 0 and gives c, b, a, while k = 1 gives a, b, c.
        // Orientation 0 swaps both cases, which turns the whole shell round.
        const int order[3] = {parity == orientation ? a : c, b, parity == orientation ? c : a};
        for (int v : order) {
          // Indexes are offsets into the flat arrays, not vertex numbers: vertex 5 writes 15, then
          // 10 if there are textures, then 15 again.
          const auto vertex = static_cast<std::uint32_t>(v);
          *written++ = 3 * vertex;
          if (hasTextures) *written++ = 2 * vertex;
          *written++ = 3 * vertex;
          if (!colored) continue;
          // A vertex colour wins over the colour of the face. If neither can be used, the corner
          // adds no bytes, and the size test after the loop notices the gap.
          if (!AppendColorBytesWithAlpha(vertexColors, static_cast<std::size_t>(v), colors) && faceIndex >= 0)
            AppendColorBytes(faceColors, static_cast<std::size_t>(faceIndex), colors);
        }
        ++triangles;
      }
    }
    // Room was made for every triangle, so the part that hidden faces left unused is cut off here.
    indexes.resize(static_cast<std::size_t>(written - indexes.data()));
    face.m_size = sizeof face;
    // This value goes with the index layout written above: 512 for corners with a texture index, 2
    // for corners without.
    face.m_variants = hasTextures ? 512 : 2;
    face.m_triangulatedStart = 0;
    face.m_sizeCount = 1;
    face.m_sizes = &triangles;
    // Colours are all or nothing: three corners of four bytes make 12 per triangle, so 10
    // triangles need 120 bytes. With 116, the colours after the gap would belong to the wrong
    // corners, so none are passed.
    if (triangles > 0 && colors.size() == 12 * static_cast<std::size_t>(triangles)) {
      face.m_colorsHaveAlpha = 1;
      face.m_colorByteCount = static_cast<std::uint32_t>(colors.size());
      face.m_colors = colors.data();
    }
    face.m_texturesPerVertex = hasTextures ? 1 : 0;
  }
  KC_Close_Geometry();

  QMXTess3DData record{};
  record.m_size = sizeof record;
  record.m_normalCount = static_cast<std::uint32_t>(normals.size());
  record.m_normals = normals.data();
  record.m_triangulatedCount = static_cast<std::uint32_t>(indexes.size());
  record.m_triangulatedIndexes = indexes.empty() ? nullptr : indexes.data();
  record.m_faceCount = hasFaces ? 1 : 0;
  record.m_faces = hasFaces ? &face : nullptr;
  record.m_textureCount = static_cast<std::uint32_t>(textures.size());
  record.m_textures = textures.empty() ? nullptr : textures.data();
  QMXTess3D* tessellation = nullptr;
  // The failure is reported with the type of the original geometry, and the null result leaves the
  // caller without a tessellation for it.
  if (QuarixFunctions.QMXTess3DCreate(&record, &tessellation) != QMX_SUCCESS) {
    char type[64] = {};
    KC_Show_Key_Type(geometry, type);
    const std::string text = std::string("Failed to generate tessellation for ") + type + ". Skipping this entity.\n";
    ReportProgressMessage(text.c_str());
    return nullptr;
  }
  QMXTessBaseData base{};
  base.m_size = sizeof base;
  base.m_coordinateCount = static_cast<std::uint32_t>(coordinates.size());
  base.m_coordinates = coordinates.data();
  if (QuarixFunctions.QMXTessBaseSet(tessellation, &base) != QMX_SUCCESS) return nullptr;
  return tessellation;
}

// Lines, polylines and other curves each have their own query, in double precision if the kit
// holds the geometry that way and otherwise in floats widened afterwards.
QMXTess3DWire* ExportContext::CreateWireTessellation(KKey geometry) {
  char type[64] = {};
  KC_Show_Key_Type(geometry, type);
  std::vector<double> coordinates;
  const bool precise = KC_Check_Double_Precision(geometry, "");
  if (std::strcmp(type, "line") == 0) {
    if (precise) {
      double p[6] = {};
      KC_DShow_Line(geometry, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]);
      coordinates.assign(p, p + 6);
    } else {
      float p[6] = {};
      KC_Show_Line(geometry, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]);
      coordinates.assign(p, p + 6);
    }
  } else {
    int count = 0;
    if (std::strcmp(type, "polyline") == 0) {
      count = PolylineCount(geometry);
      // Separate segments need an index array to keep them apart, which the merged form builds.
      // That path reads single precision even if the geometry is held in double.
      if (count < 0) return CreateMergedWireTessellation({geometry});
    } else {
      count = CurveSize(geometry);
    }
    // The count cannot be negative here: negative polyline counts have returned above and
    // CurveSize stops at 0.
    const auto n = static_cast<std::size_t>(count);
    int answered = count;
    if (precise) {
      coordinates.assign(3 * n, 0.0);
      if (std::strcmp(type, "polyline") == 0) KC_DShow_Polyline(geometry, &answered, coordinates.data());
      else if (n > 0) KC_DCompute_Polyline_From_Curve(geometry, "", coordinates.data());
    } else {
      std::vector<float> single(3 * n);
      if (std::strcmp(type, "polyline") == 0) KC_Show_Polyline(geometry, &answered, single.data());
      else if (n > 0) KC_Compute_Polyline_From_Curve(geometry, "", single.data());
      coordinates.assign(single.begin(), single.end());
    }
  }
  return MakeWire(coordinates, nullptr);
}

// Each wire is written as its point count followed by the offsets of its points in the shared
// coordinates. Two lines give 2,0,3 and then 2,6,9. Coordinates are read in single precision for
// all keys.
QMXTess3DWire* ExportContext::CreateMergedWireTessellation(std::vector<KKey> keys) {
  // The wire array grows with what is written, so a count that changes between the sizing
  // and the reading cannot overrun it.
  std::vector<double> coordinates;
  std::vector<std::uint32_t> wires;
  auto position = [&]() { return static_cast<std::uint32_t>(coordinates.size()); };
  for (KKey key : keys) {
    char type[64] = {};
    KC_Show_Key_Type(key, type);
    // Taken before this key's points are added, so it is the offset of its first coordinate.
    const std::uint32_t s = position();
    std::vector<float> single;
    bool pairs = false;
    if (std::strcmp(type, "line") == 0) {
      single.resize(6);
      KC_Show_Line(key, &single[0], &single[1], &single[2], &single[3], &single[4], &single[5]);
    } else if (std::strcmp(type, "polyline") == 0) {
      const int count = PolylineCount(key);
      pairs = count < 0;
      // Widened before negating, because the lowest int has no positive counterpart in int.
      const std::size_t n = static_cast<std::size_t>(count < 0 ? -static_cast<long long>(count) : count);
      single.resize(3 * n);
      int answered = count;
      KC_Show_Polyline(key, &answered, single.data());
    } else {
      const int size = CurveSize(key);
      single.resize(3 * static_cast<std::size_t>(size));
      if (size > 0) KC_Compute_Polyline_From_Curve(key, "", single.data());
    }
    const auto n = static_cast<std::uint32_t>(single.size() / 3);
    coordinates.insert(coordinates.end(), single.begin(), single.end());
    if (pairs) {
      // Each pair becomes a wire of its own: four points starting at offset 0 give 2,0,3 and
      // 2,6,9. A last point without a partner gets no wire.
      for (std::uint32_t h = 0; h + 1 < n; h += 2) wires.insert(wires.end(), {2, s + 3 * h, s + 3 * h + 3});
    } else {
      wires.push_back(n);
      for (std::uint32_t i = 0; i < n; ++i) wires.push_back(s + 3 * i);
    }
  }
  return MakeWire(coordinates, &wires);
}
