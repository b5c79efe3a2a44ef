#include "StlReader.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Failure.h"
#include "GeometryStore.h"
#include "Progress.h"
#include "StlNumbering.h"
#include "StlText.h"
#include "Store.h"
#include "worker_threads.h"

namespace qmx {
namespace stl {
namespace {

// Facets per worker of the numbering: a million facets are numbered by four. More workers
// shorten the numbering little (it waits on memory) and cost time of their own (threads, and
// faults on fresh memory taken in parallel); files below half a million facets are numbered
// on the calling thread alone.
constexpr uint64_t kFacetsPerWorker = 250000;

// The readers' workers: 0 for as many as a file's size calls for.
std::atomic<unsigned> g_workers{0};

}  // namespace

unsigned chosenWorkers() { return std::min(g_workers.load(), 64u); }

unsigned workersFor(uint64_t triangles) {
  if (const unsigned chosen = chosenWorkers(); chosen > 0) return chosen;
  return worker_threads::Count(triangles, kFacetsPerWorker);
}

}  // namespace stl

namespace {

constexpr size_t kBinaryHeader = 80;
constexpr size_t kBinaryTriangle = 50;

float readFloat(const char* at) {
  float value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

auto floatVector(const char* at) { return std::array<float, 3>{readFloat(at), readFloat(at + 4), readFloat(at + 8)}; }

// The bytes of an open file, read into storage of their size in one go (no copy of them is
// made after). False with the reason when the file cannot be read.
bool readAll(int file, uint64_t size, LargeArray<char>& bytes, std::string& reason) {
  if (size > SIZE_MAX / 2) {
    reason = "the file is too large to read";
    return false;
  }
  bytes.resize(static_cast<size_t>(size));
  for (size_t got = 0; got < bytes.size();) {
    const ssize_t n = ::pread(file, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      reason = n < 0 ? std::string("cannot read the file: ") + std::strerror(errno) : "cannot read the file: it ended early";
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

// The facets of a binary file in memory.
class BinaryFacets {
 public:
  explicit BinaryFacets(const char* facets) : m_facets(facets) {}
  QMXStatus load(uint32_t, uint32_t) { return QMX_SUCCESS; }
  // A normal that is not a finite number counts as absent: the winding's normal takes its place.
  std::array<double, 3> normal(uint64_t t) const {
    const std::array<float, 3> n = floatVector(m_facets + t * kBinaryTriangle);
    if (stl::finite(n)) return {n[0], n[1], n[2]};
    return stl::windingNormal(position(3 * t), position(3 * t + 1), position(3 * t + 2));
  }
  std::array<float, 3> position(uint64_t c) const {
    return floatVector(m_facets + c / 3 * kBinaryTriangle + 12 + 12 * (c % 3));
  }

 private:
  const char* m_facets;
};

std::string binarySizeReason(uint64_t size, uint32_t count) {
  return "binary STL whose header counts " + std::to_string(count) + " facets has " +
         std::to_string(kBinaryHeader + 4 + uint64_t(count) * kBinaryTriangle) + " bytes; this file has " +
         std::to_string(size);
}

QMXStatus readBinary(std::string_view bytes, uint32_t count, std::vector<StlMesh>& meshes) {
  if (count == 0) return failWith(QMX_BAD_FILE, "the file holds no facets");
  if (count > stl::kMaxTriangles)
    return failWith(QMX_BAD_FILE, "more facets than a tessellation can index (" + std::to_string(count) + ")");
  ProgressPhase progress(1, nullptr);
  progress.setTotal(static_cast<int32_t>(count));
  BinaryFacets facets(bytes.data() + kBinaryHeader + 4);
  StlMesh mesh;
  const QMXStatus status = stl::numberCorners<float>(facets, count, &progress, mesh);
  if (status == QMX_BAD_FILE) {
    // The first facet with a corner that is not a number, looked for on this road only.
    for (uint64_t c = 0; c < 3 * uint64_t(count); ++c)
      if (!stl::finite(facets.position(c)))
        return failWith(status, "facet " + std::to_string(c / 3 + 1) + ": a corner coordinate that is not a finite number");
    return failWith(status, "more corners than a tessellation can index");
  }
  if (status != QMX_SUCCESS) return status;
  meshes.push_back(std::move(mesh));
  return QMX_SUCCESS;
}

}  // namespace

bool isBinaryStlSize(uint64_t size, uint32_t count) { return size == kBinaryHeader + 4 + uint64_t(count) * kBinaryTriangle; }

QMXStatus readStl(int file, uint64_t size, std::vector<StlMesh>& meshes) {
  meshes.clear();
  if (size == 0) return failWith(QMX_BAD_FILE, "the file is empty");
  char head[512];
  const size_t headSize = static_cast<size_t>(std::min<uint64_t>(size, sizeof head));
  for (size_t got = 0; got < headSize;) {
    const ssize_t n = ::pread(file, head + got, headSize - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return failWith(QMX_FILE_ERROR, n < 0 ? std::string("cannot read the file: ") + std::strerror(errno)
                                                       : "cannot read the file: it ended early");
    got += static_cast<size_t>(n);
  }
  const std::string_view start(head, headSize);
  uint32_t count = 0;
  const bool counted = size >= kBinaryHeader + 4;
  if (counted) std::memcpy(&count, head + kBinaryHeader, sizeof count);
  std::string reason;
  // The size must be exactly what the count says; a text file cannot match by chance and a
  // lying count is refused before anything is read.
  if (counted && isBinaryStlSize(size, count)) {
    LargeArray<char> bytes;
    if (!readAll(file, size, bytes, reason)) return failWith(QMX_FILE_ERROR, reason);
    return readBinary(std::string_view(bytes.data(), bytes.size()), count, meshes);
  }
  if (!stl::startsAsText(start)) {
    if (!counted)
      return failWith(QMX_BAD_FILE, "neither binary STL (" + std::to_string(size) +
                                        " bytes are too few) nor ASCII STL (it does not start with 'solid')");
    return failWith(QMX_BAD_FILE, "neither " + binarySizeReason(size, count) + ", nor ASCII STL (it does not start with 'solid')");
  }
  ProgressPhase progress(1, nullptr);
  progress.setTotal(static_cast<int32_t>(std::min<uint64_t>(size, INT32_MAX)));
  const QMXStatus status = stl::readText(file, size, progress, meshes, reason);
  if (status == QMX_SUCCESS) return status;
  meshes.clear();
  // A binary file whose header starts with "solid" and whose size does not fit its count:
  // text holds no NUL byte.
  if (status == QMX_BAD_FILE && counted && start.substr(0, kBinaryHeader + 4).find('\0') != std::string_view::npos)
    return failWith(status, binarySizeReason(size, count));
  return reason.empty() ? status : failWith(status, reason);
}

void setStlWorkers(unsigned workers) { stl::g_workers.store(workers); }

namespace {

// The body of one mesh, its arrays taken; every entity made is removed again on a failure.
QMXStatus buildBody(StlMesh& mesh, std::vector<const void*>& made, QMXRiRepresentationItem** body) {
  // One face holding every triangle.
  TessBuilder tess;
  QMXTessFaceData face{};
  face.m_size = sizeof face;
  face.m_variants = QMX_FACE_TRIANGLE;
  const uint32_t triangles = mesh.triangleCount();
  tess.m_coordinates = std::move(mesh.m_coordinates);
  tess.m_normals = std::move(mesh.m_normals);
  tess.m_triangulated = std::move(mesh.m_triangulated);
  tess.m_faces.push_back(face);
  tess.m_faceSizes.push_back({triangles});
  tess.m_faceWires.push_back({});

  QMXTess3D* tessellation = nullptr;
  if (const QMXStatus status = tess.create(&tessellation); status != QMX_SUCCESS) return status;
  made.push_back(tessellation);
  QMXRiPolyBrepModelData bodyData{};
  bodyData.m_size = sizeof bodyData;
  QMXRiPolyBrepModel* item = nullptr;
  if (const QMXStatus status = QMXRiPolyBrepModelCreate(&bodyData, &item); status != QMX_SUCCESS) return status;
  made.push_back(item);
  *body = reinterpret_cast<QMXRiRepresentationItem*>(item);
  QMXRiRepresentationItemData itemData{};
  itemData.m_size = sizeof itemData;
  itemData.m_tessellation = reinterpret_cast<QMXTessBase*>(tessellation);
  QMXStatus status = QMXRiRepresentationItemSet(*body, &itemData);
  if (status == QMX_SUCCESS && !mesh.m_name.empty()) {
    QMXRootBaseData base{};
    base.m_size = sizeof base;
    base.m_name = mesh.m_name.data();
    status = QMXRootBaseSet(reinterpret_cast<QMXEntity*>(item), &base);
  }
  return status;
}

}  // namespace

QMXStatus buildStlModelFile(std::vector<StlMesh>&& meshes, const std::string& name, QMXAsmModelFile** modelFile) {
  std::vector<const void*> made;
  std::vector<QMXRiRepresentationItem*> items;
  QMXStatus status = QMX_SUCCESS;
  for (StlMesh& mesh : meshes) {
    QMXRiRepresentationItem* item = nullptr;
    status = buildBody(mesh, made, &item);
    if (status != QMX_SUCCESS) break;
    items.push_back(item);
  }
  meshes.clear();

  QMXAsmPartDefinitionData part{};
  part.m_size = sizeof part;
  part.m_box.m_size = sizeof part.m_box;
  part.m_box.m_min.m_size = sizeof part.m_box.m_min;
  part.m_box.m_max.m_size = sizeof part.m_box.m_max;
  part.m_itemCount = static_cast<uint32_t>(items.size());
  part.m_items = items.data();
  QMXAsmPartDefinition* partEntity = nullptr;
  if (status == QMX_SUCCESS) status = QMXAsmPartDefinitionCreate(&part, &partEntity);
  if (partEntity != nullptr) made.push_back(partEntity);

  QMXAsmProductOccurrenceData occurrence{};
  occurrence.m_size = sizeof occurrence;
  occurrence.m_part = partEntity;
  QMXAsmProductOccurrence* occurrenceEntity = nullptr;
  if (status == QMX_SUCCESS) status = QMXAsmProductOccurrenceCreate(&occurrence, &occurrenceEntity);
  if (occurrenceEntity != nullptr) made.push_back(occurrenceEntity);
  if (status == QMX_SUCCESS && !name.empty()) {
    QMXRootBaseData base{};
    base.m_size = sizeof base;
    base.m_name = const_cast<char*>(name.c_str());
    status = QMXRootBaseSet(reinterpret_cast<QMXEntity*>(occurrenceEntity), &base);
  }

  QMXAsmModelFileData model{};
  model.m_size = sizeof model;
  model.m_hasUnit = 1;
  model.m_unit = 1.0;  // STL states no unit; millimetres by convention
  model.m_occurrenceCount = 1;
  model.m_occurrences = &occurrenceEntity;
  if (status == QMX_SUCCESS) status = QMXAsmModelFileCreate(&model, modelFile);
  if (status != QMX_SUCCESS) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) Store::instance().remove(*it);
  }
  return status;
}

}  // namespace qmx

extern "C" void QMXStandInSetStlWorkers(uint32_t workers) { qmx::setStlWorkers(workers); }
