#include "StlReader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "GeometryStore.h"
#include "Progress.h"

namespace qmx {
namespace {

constexpr size_t kBinaryHeader = 80;
constexpr size_t kBinaryTriangle = 50;

float readFloat(const char* at) {
  float value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

QMXStatus parseBinary(const std::string& bytes, std::vector<StlTriangle>& triangles) {
  uint32_t count = 0;
  std::memcpy(&count, bytes.data() + kBinaryHeader, sizeof count);
  ProgressPhase progress(1, nullptr);
  progress.setTotal(static_cast<int32_t>(count));
  triangles.reserve(count);
  const char* at = bytes.data() + kBinaryHeader + 4;
  for (uint32_t i = 0; i < count; ++i, at += kBinaryTriangle) {
    StlTriangle t{};
    for (int c = 0; c < 3; ++c) t.m_normal[c] = readFloat(at + 4 * c);
    for (int v = 0; v < 3; ++v)
      for (int c = 0; c < 3; ++c) t.m_corners[v][c] = readFloat(at + 12 + 12 * v + 4 * c);
    for (const auto& corner : t.m_corners)
      for (double x : corner)
        if (!std::isfinite(x)) return QMX_BAD_FILE;
    triangles.push_back(t);
    if ((i + 1) % 1024 == 0 || i + 1 == count) {
      progress.advance(static_cast<int32_t>(i + 1));
      if (progress.cancelled()) return QMX_CANCELLED;
    }
  }
  return QMX_SUCCESS;
}

// Reads a word and compares it; false at the end or on another word.
bool expect(std::istringstream& in, const char* word) {
  std::string token;
  return static_cast<bool>(in >> token) && token == word;
}

bool readNumbers(std::istringstream& in, std::array<double, 3>& out) {
  for (double& x : out) {
    std::string token;
    if (!(in >> token)) return false;
    char* end = nullptr;
    x = std::strtod(token.c_str(), &end);
    if (end == token.c_str() || *end != '\0' || !std::isfinite(x)) return false;
  }
  return true;
}

QMXStatus parseAscii(const std::string& bytes, std::vector<StlTriangle>& triangles) {
  std::istringstream in(bytes);
  in.imbue(std::locale::classic());
  std::string line;
  if (!expect(in, "solid")) return QMX_BAD_FILE;
  std::getline(in, line);  // the solid's name
  ProgressPhase progress(1, nullptr);
  progress.setTotal(static_cast<int32_t>(bytes.size() > INT32_MAX ? INT32_MAX : bytes.size()));
  for (;;) {
    std::string token;
    if (!(in >> token)) return QMX_BAD_FILE;  // no "endsolid"
    if (token == "endsolid") break;
    if (token != "facet" || !expect(in, "normal")) return QMX_BAD_FILE;
    StlTriangle t{};
    if (!readNumbers(in, t.m_normal) || !expect(in, "outer") || !expect(in, "loop")) return QMX_BAD_FILE;
    for (auto& corner : t.m_corners)
      if (!expect(in, "vertex") || !readNumbers(in, corner)) return QMX_BAD_FILE;
    if (!expect(in, "endloop") || !expect(in, "endfacet")) return QMX_BAD_FILE;
    triangles.push_back(t);
    const std::streamoff at = in.tellg();
    progress.advance(static_cast<int32_t>(at > INT32_MAX ? INT32_MAX : at));
    if (progress.cancelled()) return QMX_CANCELLED;
  }
  return QMX_SUCCESS;
}

}  // namespace

QMXStatus parseStl(const std::string& bytes, std::vector<StlTriangle>& triangles) {
  triangles.clear();
  QMXStatus status = QMX_BAD_FILE;
  if (bytes.size() >= kBinaryHeader + 4) {
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + kBinaryHeader, sizeof count);
    // The size must be exactly what the count says; a text file cannot match by chance and
    // a lying count is refused before anything is read.
    if (bytes.size() == kBinaryHeader + 4 + static_cast<uint64_t>(count) * kBinaryTriangle)
      status = parseBinary(bytes, triangles);
    else if (bytes.compare(0, 5, "solid") == 0)
      status = parseAscii(bytes, triangles);
  } else if (bytes.compare(0, 5, "solid") == 0) {
    status = parseAscii(bytes, triangles);
  }
  if (status == QMX_SUCCESS && triangles.empty()) status = QMX_BAD_FILE;
  if (status != QMX_SUCCESS) triangles.clear();
  return status;
}

QMXStatus buildStlModelFile(const std::vector<StlTriangle>& triangles, const std::string& name,
                            QMXAsmModelFile** modelFile) {
  // One face holding every triangle, one normal per triangle.
  TessBuilder tess;
  QMXTessFaceData face{};
  face.m_size = sizeof face;
  face.m_variants = QMX_FACE_TRIANGLE;
  for (const StlTriangle& t : triangles) {
    const auto normalIndex = static_cast<uint32_t>(tess.m_normals.size());
    tess.m_normals.insert(tess.m_normals.end(), t.m_normal.begin(), t.m_normal.end());
    for (const auto& corner : t.m_corners) {
      tess.m_triangulated.push_back(normalIndex);
      tess.m_triangulated.push_back(static_cast<uint32_t>(tess.m_coordinates.size()));
      tess.m_coordinates.insert(tess.m_coordinates.end(), corner.begin(), corner.end());
    }
  }
  tess.m_faces.push_back(face);
  tess.m_faceSizes.push_back({static_cast<uint32_t>(triangles.size())});
  tess.m_faceWires.push_back({});

  QMXTess3D* tessellation = nullptr;
  if (const QMXStatus status = tess.create(&tessellation); status != QMX_SUCCESS) return status;

  QMXRiPolyBrepModelData body{};
  body.m_size = sizeof body;
  QMXRiPolyBrepModel* item = nullptr;
  QMXStatus status = QMXRiPolyBrepModelCreate(&body, &item);
  if (status != QMX_SUCCESS) {
    Store::instance().remove(tessellation);
    return status;
  }
  QMXRiRepresentationItemData itemData{};
  itemData.m_size = sizeof itemData;
  itemData.m_tessellation = reinterpret_cast<QMXTessBase*>(tessellation);
  status = QMXRiRepresentationItemSet(reinterpret_cast<QMXRiRepresentationItem*>(item), &itemData);

  QMXAsmPartDefinitionData part{};
  part.m_size = sizeof part;
  part.m_box.m_size = sizeof part.m_box;
  part.m_box.m_min.m_size = sizeof part.m_box.m_min;
  part.m_box.m_max.m_size = sizeof part.m_box.m_max;
  QMXRiRepresentationItem* items[1] = {reinterpret_cast<QMXRiRepresentationItem*>(item)};
  part.m_itemCount = 1;
  part.m_items = items;
  QMXAsmPartDefinition* partEntity = nullptr;
  if (status == QMX_SUCCESS) status = QMXAsmPartDefinitionCreate(&part, &partEntity);

  QMXAsmProductOccurrenceData occurrence{};
  occurrence.m_size = sizeof occurrence;
  occurrence.m_part = partEntity;
  QMXAsmProductOccurrence* occurrenceEntity = nullptr;
  if (status == QMX_SUCCESS) status = QMXAsmProductOccurrenceCreate(&occurrence, &occurrenceEntity);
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
    for (const void* made : {static_cast<const void*>(occurrenceEntity), static_cast<const void*>(partEntity),
                             static_cast<const void*>(item), static_cast<const void*>(tessellation)})
      if (made != nullptr) Store::instance().remove(made);
  }
  return status;
}

}  // namespace qmx
