// The model-file writers. Each checks its parameter record's size word, runs the write phase of
// the progress callbacks and writes what it says below; none pretends to write a format it does
// not: the PRC writer saves this library's own container, the IGES, STEP and x_t writers write
// a short text summary of this library's own, and the STL writer writes real binary STL.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Container.h"
#include "Entry.h"
#include "Progress.h"
#include "SceneWalk.h"
#include "QMXStandIn.h"
#include "Store.h"

namespace qmx {
namespace {


// The bytes of the last parameter record each writer accepted, for the tests.
std::vector<unsigned char>& lastParameters(const std::string& writer) {
  // Function-local so that the map exists before first use. Looking up a name that has no record
  // yet creates an empty entry, which QMXStandInLastExportParameters reports as "nothing accepted
  // so far".
  static std::unordered_map<std::string, std::vector<unsigned char>> records;
  return records[writer];
}

// The common gate of the export functions. The order of the tests matters: the pointers come
// first, then the size word, and only then are sizeof(R) bytes read. The record is kept before the
// model file is looked up, so a call that ends in QMX_BAD_ENTITY still replaces the stored bytes.
template <class R>
QMXStatus acceptParameters(const char* writer, const void* modelFile, const R* params, const char* path) {
  if (params == nullptr || path == nullptr) return QMX_BAD_ARGUMENT;
  if (params->m_size != sizeof(R)) return QMX_WRONG_SIZE;
  const auto* bytes = reinterpret_cast<const unsigned char*>(params);
  lastParameters(writer).assign(bytes, bytes + sizeof(R));
  // The summary and STL writers dereference the model file's stored record without a null test, so
  // they must not run unless this check has passed.
  const Entity* entity = Store::instance().find(modelFile);
  if (entity == nullptr || entity->type() != QMX_TYPE_ASM_MODEL_FILE) return QMX_BAD_ENTITY;
  return QMX_SUCCESS;
}


// A missing record or a null name becomes "", so callers can append the result without testing it.
// The pointer is the stored record's own string, not a copy.
const char* nameOf(const void* handle) {
  const auto* base = storedRecord<QMXRootBaseData>(handle);
  return base != nullptr && base->m_name != nullptr ? base->m_name : "";
}


// ---- STL ----

using Triangle = std::array<Vec, 3>;

// Triangles of the plain triangle layouts of a tessellation; other layouts are not written.
void collectTriangles(const QMXTess3DData& tess, const QMXTessBaseData& base, const Placement& where,
                      std::vector<Triangle>& out) {
  const double* c = base.m_coordinates;
  if (c == nullptr) return;
  for (uint32_t f = 0; tess.m_faces != nullptr && f < tess.m_faceCount; ++f) {
    const QMXTessFaceData& face = tess.m_faces[f];
    // Counts entries of the index array, not triangles. It is 64 bits wide so that adding to a
    // 32-bit start cannot wrap.
    uint64_t position = face.m_triangulatedStart;
    uint32_t sizeIndex = 0;
    // Sizes are stored only for the layouts whose bit is set, so sizeIndex and position move on
    // only for those. With both bits set and sizes {2, 3}, the first pass reads 2 * 6 = 12 entries
    // and the second starts 12 further on and reads 3 * 4 = 12.
    for (int pass = 0; pass < 2; ++pass) {
      const uint16_t bit = pass == 0 ? QMX_FACE_TRIANGLE : QMX_FACE_TRIANGLE_ONE_NORMAL;
      if ((face.m_variants & bit) == 0) continue;
      // A size list that is too short ends the whole tessellation, not just this face; triangles
      // gathered so far stay in the output.
      if (face.m_sizes == nullptr || sizeIndex >= face.m_sizeCount) return;
      const uint64_t triangles = face.m_sizes[sizeIndex++];
      // Six entries are three (normal, coordinate) pairs; four are one shared normal followed by
      // three coordinates.
      const uint64_t width = pass == 0 ? 6 : 4;
      // Position is tested against the count first, so the subtraction cannot go below zero, and
      // dividing avoids a product that might overflow. With 40 entries and position 4, 36 / 6 = 6
      // triangles of the first layout fit; a size of 7 stops the collection.
      if (tess.m_triangulatedIndexes == nullptr || position > tess.m_triangulatedCount ||
          (tess.m_triangulatedCount - position) / width < triangles)
        return;
      for (uint64_t t = 0; t < triangles; ++t, position += width) {
        // The extra 1 steps over the leading normal index. The coordinates then sit at at[0],
        // at[2], at[4] in the paired layout and at at[0], at[1], at[2] in the one-normal layout.
        const uint32_t* at = tess.m_triangulatedIndexes + position + 1;
        Triangle triangle;
        bool usable = true;
        for (int v = 0; v < 3; ++v) {
          const uint32_t coordinate = pass == 0 ? at[2 * v] : at[v];
          // An index addresses the x value in the array of doubles, so y and z must fit behind it.
          // The sum is made in 64 bits, since an index near the 32-bit limit would otherwise wrap
          // and pass. A bad index drops only this triangle: the break leaves the corner loop and
          // position still advances.
          if (uint64_t(coordinate) + 3 > base.m_coordinateCount) {
            usable = false;
            break;
          }
          triangle[v] = where.apply({c[coordinate], c[coordinate + 1], c[coordinate + 2]});
        }
        if (usable) out.push_back(triangle);
      }
    }
    // Fans, strips and textured layouts follow the plain ones in the stream; they end the face.
  }
}

// Gathers the triangles of all visited items into one list, already placed. The faces and indexes
// are in one record of the tessellation handle and the coordinates in another; an item that lacks
// either adds nothing.
class TriangleWalk : public SceneWalk {
 public:
  std::vector<Triangle> m_triangles;

 protected:
  void onItem(const void* item, const Placement& placement, int) override {
    const auto* record = storedRecord<QMXRiRepresentationItemData>(item);
    if (record == nullptr) return;
    const Placement where = itemPlacement(placement, *record);
    const auto* tess = storedRecord<QMXTess3DData>(record->m_tessellation);
    const auto* base = storedRecord<QMXTessBaseData>(record->m_tessellation);
    if (tess != nullptr && base != nullptr) collectTriangles(*tess, *base, where, m_triangles);
  }
};

// Narrows to the 32-bit float that binary STL stores. The bytes go out in memory order, which is
// the format's little-endian order on a little-endian machine.
void putFloat(std::string& out, double value) {
  const float f = static_cast<float>(value);
  char bytes[4];
  std::memcpy(bytes, &f, 4);
  out.append(bytes, 4);
}

// Callers build the complete content in memory first, so an existing file is truncated only once
// there is something to put in its place.
QMXStatus writeBytes(const char* path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return QMX_FILE_ERROR;
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file.good() ? QMX_SUCCESS : QMX_FILE_ERROR;
}

// ---- the text summaries of IGES, STEP and x_t ----

class SummaryWalk : public SceneWalk {
 public:
  std::string m_text;

 protected:
  void onOccurrence(const void* occurrence, int depth) override {
    // Two spaces per level: an occurrence at depth 2 is indented by four. The cast to an unsigned
    // type requires that depth is never negative.
    m_text.append(2 * static_cast<size_t>(depth), ' ');
    m_text += "occurrence \"";
    m_text += nameOf(occurrence);
    m_text += "\"\n";
  }
  void onItem(const void* item, const Placement&, int depth) override {
    const Entity* entity = Store::instance().find(item);
    m_text.append(2 * static_cast<size_t>(depth), ' ');
    // An item the store does not find is still listed, with type 0.
    m_text += "item type " + std::to_string(entity ? entity->type() : 0) + " \"" + nameOf(item) + "\"\n";
  }
};

// Shared by the IGES, STEP and x_t writers. The format text appears only in the first line, so the
// rest of the summary is the same for all three. The model file must already have passed
// acceptParameters.
QMXStatus writeSummary(const void* modelFile, const char* format, const char* path) {
  ProgressPhase progress(QMX_PHASE_WRITE, path);
  progress.setTotal(1);
  SummaryWalk walk;
  walk.m_text = std::string("QMX stand-in model summary in place of ") + format +
                " output; this file is not in that format.\n";
  walk.run(*storedRecord<QMXAsmModelFileData>(modelFile));
  const QMXStatus status = writeBytes(path, walk.m_text);
  // The single progress step is reported whether or not the write succeeded; the outcome is
  // carried by status alone.
  progress.advance(1);
  return status;
}

}  // namespace
}  // namespace qmx

// Writes this library's own container (the one QMXStandInSaveModelFile writes), not real PRC:
// loading it back through QMXAsmModelFileLoadFromFile gives the same model file again.
extern "C" QMXStatus QMXAsmModelFileExportToPrcFile(const QMXAsmModelFile* modelFile,
                                                    const QMXRWParamsExportPrcData* params, const char* path,
                                                    QMXRWParamsPrcWriteHelper** helper) {
  QMX_ENTER();
  // Done before the parameters are checked, so a caller whose parameters are refused also finds a
  // null helper.
  if (helper != nullptr) *helper = nullptr;  // this writer keeps no write helper
  if (const QMXStatus status = qmx::acceptParameters("QMXAsmModelFileExportToPrcFile", modelFile, params, path);
      status != QMX_SUCCESS)
    return status;
  // Opened only after the parameters are accepted, so a refused call starts no write phase.
  qmx::ProgressPhase progress(QMX_PHASE_WRITE, path);
  progress.setTotal(1);
  const QMXStatus status = qmx::saveContainer(modelFile, path);
  progress.advance(1);
  return status;
}

// Binary STL of every plain triangle of the tessellated items, placed by their occurrences.
extern "C" QMXStatus QMXAsmModelFileExportToStlFile(const QMXAsmModelFile* modelFile,
                                                    const QMXRWParamsExportStlData* params, const char* path) {
  QMX_ENTER();
  if (const QMXStatus status = qmx::acceptParameters("QMXAsmModelFileExportToStlFile", modelFile, params, path);
      status != QMX_SUCCESS)
    return status;
  qmx::ProgressPhase progress(QMX_PHASE_WRITE, path);
  qmx::TriangleWalk walk;
  walk.run(*qmx::storedRecord<QMXAsmModelFileData>(modelFile));
  // The triangle count is a 32-bit field in binary STL, so a larger list is refused before
  // anything is written.
  if (walk.m_triangles.size() > 0xFFFFFFFFu) return QMX_ERROR;
  const auto count = static_cast<uint32_t>(walk.m_triangles.size());
  // The progress total is a signed 32-bit number, hence the cap. The advance after the write uses
  // the same cap, so the two match.
  progress.setTotal(static_cast<int32_t>(std::min<uint32_t>(count, 0x7FFFFFFF)));
  // Binary STL opens with 80 free header bytes. The text is copied without its terminator and the
  // rest stays zero. It must not begin with "solid", which readers take as the mark of the text
  // form of STL.
  std::string bytes(80, '\0');
  const char header[] = "binary STL written by the QMX stand-in";
  std::memcpy(bytes.data(), header, sizeof header - 1);
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  // Each triangle takes 50 bytes: twelve floats and a two-byte attribute count. Twelve triangles,
  // as a tessellated box has, give 80 + 4 + 12 * 50 = 684 bytes.
  for (const qmx::Triangle& t : walk.m_triangles) {
    const qmx::Vec u{t[1][0] - t[0][0], t[1][1] - t[0][1], t[1][2] - t[0][2]};
    const qmx::Vec v{t[2][0] - t[0][0], t[2][1] - t[0][1], t[2][2] - t[0][2]};
    // The normal comes from the placed corners and their winding, not from the tessellation's
    // normals. For corners (0,0,0), (1,0,0), (0,1,0), u is (1,0,0), v is (0,1,0) and n is (0,0,1).
    qmx::Vec n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A triangle without area has length 0 and gets a zero normal instead of a division by zero.
    for (double& x : n) x = length > 0 ? x / length : 0.0;
    for (double x : n) qmx::putFloat(bytes, x);
    for (const qmx::Vec& p : t)
      for (double x : p) qmx::putFloat(bytes, x);
    // The attribute byte count, left at zero.
    bytes.append(2, '\0');
  }
  const QMXStatus status = qmx::writeBytes(path, bytes);
  progress.advance(static_cast<int32_t>(std::min<uint32_t>(count, 0x7FFFFFFF)));
  return status;
}

extern "C" QMXStatus QMXAsmModelFileExportToIgesFile(const QMXAsmModelFile* modelFile,
                                                     const QMXRWParamsExportIgesData* params, const char* path) {
  QMX_ENTER();
  if (const QMXStatus status = qmx::acceptParameters("QMXAsmModelFileExportToIgesFile", modelFile, params, path);
      status != QMX_SUCCESS)
    return status;
  return qmx::writeSummary(modelFile, "IGES", path);
}

extern "C" QMXStatus QMXAsmModelFileExportToStepFile(const QMXAsmModelFile* modelFile,
                                                     const QMXRWParamsExportStepData* params, const char* path) {
  QMX_ENTER();
  if (const QMXStatus status = qmx::acceptParameters("QMXAsmModelFileExportToStepFile", modelFile, params, path);
      status != QMX_SUCCESS)
    return status;
  return qmx::writeSummary(modelFile, "STEP", path);
}

extern "C" QMXStatus QMXAsmModelFileExportToParasolidFile(const QMXAsmModelFile* modelFile,
                                                          const QMXRWParamsExportParasolidData* params,
                                                          const char* path) {
  QMX_ENTER();
  if (const QMXStatus status =
          qmx::acceptParameters("QMXAsmModelFileExportToParasolidFile", modelFile, params, path);
      status != QMX_SUCCESS)
    return status;
  return qmx::writeSummary(modelFile, "Parasolid text (x_t)", path);
}

// Has no QMX_ENTER, so it is not counted, needs no initialised library and cannot receive an
// injected failure. The writer is named by its full function name, such as
// "QMXAsmModelFileExportToStlFile", because that is the key acceptParameters stores under.
extern "C" QMXStatus QMXStandInLastExportParameters(const char* writer, void* record, uint32_t size) {
  if (writer == nullptr || record == nullptr) return QMX_BAD_ARGUMENT;
  const std::vector<unsigned char>& bytes = qmx::lastParameters(writer);
  if (bytes.empty()) return QMX_ERROR;
  // The size must match exactly, so the copy below fills the caller's record completely and never
  // runs past it.
  if (bytes.size() != size) return QMX_WRONG_SIZE;
  std::memcpy(record, bytes.data(), size);
  return QMX_SUCCESS;
}
