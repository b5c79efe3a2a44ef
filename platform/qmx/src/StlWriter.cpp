#include "StlWriter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "FileWriting.h"
#include "Progress.h"
#include "SceneWalk.h"
#include "large_pages.h"
#include "worker_threads.h"

namespace qmx {
namespace {

enum class Primitive { Triangles, Fans, Strips };

// The layouts of a face's stream in the order in which they follow one another.
struct Layout {
  uint16_t flag;
  Primitive primitive;
  bool oneNormal;
  bool textured;
};
constexpr Layout kLayouts[] = {
    {QMX_FACE_TRIANGLE, Primitive::Triangles, false, false},
    {QMX_FACE_FAN, Primitive::Fans, false, false},
    {QMX_FACE_STRIPE, Primitive::Strips, false, false},
    {QMX_FACE_TRIANGLE_ONE_NORMAL, Primitive::Triangles, true, false},
    {QMX_FACE_FAN_ONE_NORMAL, Primitive::Fans, true, false},
    {QMX_FACE_STRIPE_ONE_NORMAL, Primitive::Strips, true, false},
    {QMX_FACE_TRIANGLE_TEXTURE, Primitive::Triangles, false, true},
    {QMX_FACE_FAN_TEXTURE, Primitive::Fans, false, true},
    {QMX_FACE_STRIPE_TEXTURE, Primitive::Strips, false, true},
    {QMX_FACE_TRIANGLE_ONE_NORMAL_TEXTURE, Primitive::Triangles, true, true},
    {QMX_FACE_FAN_ONE_NORMAL_TEXTURE, Primitive::Fans, true, true},
    {QMX_FACE_STRIPE_ONE_NORMAL_TEXTURE, Primitive::Strips, true, true},
};

// A tessellation to write with its placement.
struct Source {
  const uint32_t* words;
  const double* coordinates;
  uint64_t coordinateCount;
  Placement where;
};

// A run of the stream written as a unit: a slice of a block of triangles, or a block of fans or
// of strips, whose stream is known to hold every word it names.
struct Block {
  uint32_t source;
  Primitive primitive;
  bool oneNormal;
  uint32_t textureWords;   // per vertex
  uint64_t position;       // its first word
  uint64_t triangles;      // triangles (of a block of fans or strips: all its runs' together)
  const uint32_t* runs;    // fans and strips: the size word of each run
  uint32_t runCount;
  uint64_t at = 0;         // its first facet in the output
  uint64_t written = 0;    // facets written (a triangle on a point outside the coordinates is not)
};

constexpr uint64_t kSliceTriangles = uint64_t(1) << 16;
constexpr size_t kHeaderBytes = 84;
constexpr size_t kFacetBytes = 50;

// The blocks of one face, as the library reads its stream: the layouts in order, each taking
// its size words and its words where the last one ended. A layout that the stream or the sizes
// do not hold ends the face.
void faceBlocks(const QMXTessFaceData& face, const QMXTess3DData& tess, uint32_t source, std::vector<Block>& out) {
  const uint64_t indexCount = tess.m_triangulatedIndexes != nullptr ? tess.m_triangulatedCount : 0;
  const uint32_t sizeCount = face.m_sizes != nullptr ? face.m_sizeCount : 0;
  uint64_t position = face.m_triangulatedStart;
  uint32_t sizeAt = 0;
  for (const Layout& layout : kLayouts) {
    if ((face.m_variants & layout.flag) == 0) continue;
    if (sizeAt >= sizeCount || position > indexCount) return;
    const uint32_t textureWords = layout.textured ? face.m_texturesPerVertex : 0;
    if (layout.primitive == Primitive::Triangles) {
      const uint64_t triangles = face.m_sizes[sizeAt++];
      const uint64_t stride = (layout.oneNormal ? 1 : 0) + 3 * (uint64_t(textureWords) + (layout.oneNormal ? 1 : 2));
      if ((indexCount - position) / stride < triangles) return;
      for (uint64_t first = 0; first < triangles; first += kSliceTriangles)
        out.push_back({source, Primitive::Triangles, layout.oneNormal, textureWords, position + first * stride,
                       std::min(kSliceTriangles, triangles - first), nullptr, 0});
      position += triangles * stride;
      continue;
    }
    const uint32_t runCount = face.m_sizes[sizeAt++];
    if (runCount > sizeCount - sizeAt) return;
    const uint32_t* runs = face.m_sizes + sizeAt;
    sizeAt += runCount;
    const uint64_t start = position;
    uint64_t triangles = 0;
    for (uint32_t r = 0; r < runCount; ++r) {
      const bool shared = layout.oneNormal && (runs[r] & QMX_FACE_SHARED_NORMAL) != 0;
      const uint64_t n = layout.oneNormal ? (runs[r] & ~QMX_FACE_SHARED_NORMAL) : runs[r];
      const uint64_t width = uint64_t(textureWords) + (shared ? 1 : 2);
      // The run's words must lie in what is left of the stream.
      const uint64_t available = indexCount - position;
      if (shared && available == 0) return;
      if (n > (available - (shared ? 1 : 0)) / width) return;
      position += n * width + (shared ? 1 : 0);
      triangles += n > 2 ? n - 2 : 0;
    }
    out.push_back({source, layout.primitive, layout.oneNormal, textureWords, start, triangles, runs, runCount});
  }
}

void putFloats(char* at, const double* values, int count) {
  for (int i = 0; i < count; ++i) {
    const float f = static_cast<float>(values[i]);
    std::memcpy(at + 4 * i, &f, 4);
  }
}

// Writes the facets of one block from its `at`; answers how many it wrote.
class BlockWriter {
 public:
  BlockWriter(const Source& source, char* facets) : m_source(source), m_facets(facets) {}

  uint64_t write(const Block& block) {
    m_out = m_facets + kFacetBytes * block.at;
    m_written = 0;
    const uint32_t* words = m_source.words;
    if (block.primitive == Primitive::Triangles) {
      const uint64_t width = block.textureWords + (block.oneNormal ? 1 : 2);
      const uint64_t stride = (block.oneNormal ? 1 : 0) + 3 * width;
      for (uint64_t t = 0; t < block.triangles; ++t) {
        // Each vertex ends with its point word, after its normal and texture words.
        const uint32_t* vertex = words + block.position + t * stride + (block.oneNormal ? 1 : 0) + (width - 1);
        facet(vertex[0], vertex[width], vertex[2 * width]);
      }
      return m_written;
    }
    uint64_t position = block.position;
    for (uint32_t r = 0; r < block.runCount; ++r) {
      const uint32_t size = block.runs[r];
      const bool shared = block.oneNormal && (size & QMX_FACE_SHARED_NORMAL) != 0;
      const uint64_t n = block.oneNormal ? (size & ~QMX_FACE_SHARED_NORMAL) : size;
      const uint64_t width = block.textureWords + (shared ? 1 : 2);
      const uint32_t* first = words + position + (shared ? 1 : 0) + (width - 1);
      auto point = [&](uint64_t k) { return first[k * width]; };
      for (uint64_t k = 0; k + 2 < n; ++k) {
        if (block.primitive == Primitive::Fans) facet(point(0), point(k + 1), point(k + 2));
        else if (k % 2 == 0) facet(point(k), point(k + 1), point(k + 2));
        else facet(point(k + 2), point(k + 1), point(k));
      }
      position += n * width + (shared ? 1 : 0);
    }
    return m_written;
  }

 private:
  // One facet from three point words (coordinate positions of the points).
  void facet(uint32_t a, uint32_t b, uint32_t c) {
    Vec p[3];
    const uint32_t words[3] = {a, b, c};
    for (int v = 0; v < 3; ++v) {
      const uint64_t at = uint64_t(words[v] / 3) * 3;
      if (at + 3 > m_source.coordinateCount) return;
      const double* x = m_source.coordinates + at;
      p[v] = m_source.where.apply({x[0], x[1], x[2]});
    }
    const Vec u{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const Vec w{p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& x : n) x = length > 0 ? x / length : 0.0;
    putFloats(m_out, n, 3);
    for (int v = 0; v < 3; ++v) putFloats(m_out + 12 + 12 * v, p[v].data(), 3);
    m_out[48] = m_out[49] = 0;
    m_out += kFacetBytes;
    ++m_written;
  }

  const Source& m_source;
  char* m_facets;
  char* m_out = nullptr;
  uint64_t m_written = 0;
};

class SourceWalk : public SceneWalk {
 public:
  std::vector<Source> m_sources;
  std::vector<Block> m_blocks;

 protected:
  void onItem(const void* item, const Placement& placement, int) override {
    const auto* record = storedRecord<QMXRiRepresentationItemData>(item);
    if (record == nullptr) return;
    const auto* tess = storedRecord<QMXTess3DData>(record->m_tessellation);
    const auto* base = storedRecord<QMXTessBaseData>(record->m_tessellation);
    if (tess == nullptr || base == nullptr || base->m_coordinates == nullptr || tess->m_faces == nullptr) return;
    const auto source = static_cast<uint32_t>(m_sources.size());
    m_sources.push_back({tess->m_triangulatedIndexes, base->m_coordinates, base->m_coordinateCount,
                         itemPlacement(placement, *record)});
    for (uint32_t f = 0; f < tess->m_faceCount; ++f) faceBlocks(tess->m_faces[f], *tess, source, m_blocks);
  }
};

}  // namespace

QMXStatus writeStl(const QMXAsmModelFileData& model, const char* path) {
  ProgressPhase progress(QMX_PHASE_WRITE, path);
  SourceWalk walk;
  walk.run(model);
  uint64_t total = 0;
  for (Block& block : walk.m_blocks) {
    block.at = total;
    total += block.triangles;
  }
  if (total > 0xFFFFFFFFu) return QMX_ERROR;
  LargeArray<char> bytes;
  try {
    bytes.resize(kHeaderBytes + kFacetBytes * total);
  } catch (const std::bad_alloc&) {
    return QMX_ERROR;
  }
  char* facets = bytes.data() + kHeaderBytes;

  // The blocks are written on the machine's cores, each where its triangles fall.
  std::atomic<size_t> next{0};
  const unsigned workers = worker_threads::Count(total, kSliceTriangles);
  worker_threads::Run(workers, [&](unsigned) {
    for (size_t i; (i = next.fetch_add(1)) < walk.m_blocks.size();) {
      Block& block = walk.m_blocks[i];
      block.written = BlockWriter(walk.m_sources[block.source], facets).write(block);
    }
  });
  // Triangles that were not written leave gaps, closed in order.
  uint64_t count = 0;
  for (const Block& block : walk.m_blocks) {
    if (count != block.at && block.written > 0)
      std::memmove(facets + kFacetBytes * count, facets + kFacetBytes * block.at, kFacetBytes * block.written);
    count += block.written;
  }
  if (count == 0) return QMX_NOTHING_TO_WRITE;
  progress.setTotal(static_cast<int32_t>(std::min<uint64_t>(count, 0x7FFFFFFF)));

  std::memset(bytes.data(), 0, kHeaderBytes);
  const char header[] = "binary STL written by the QMX stand-in";
  std::memcpy(bytes.data(), header, sizeof header - 1);
  const auto count32 = static_cast<uint32_t>(count);
  std::memcpy(bytes.data() + 80, &count32, 4);
  const QMXStatus status =
      writeFileSafely(path, std::string_view(bytes.data(), kHeaderBytes + kFacetBytes * static_cast<size_t>(count)));
  progress.advance(static_cast<int32_t>(std::min<uint64_t>(count, 0x7FFFFFFF)));
  return status;
}

}  // namespace qmx
