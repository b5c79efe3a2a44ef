// Loading a model file from disk: STL, or the library's own container.
#include <fstream>
#include <sstream>
#include <string>

#include "Entry.h"
#include "StlReader.h"
#include "Store.h"

namespace {

std::string lowerExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

std::string stem(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

extern "C" QMXStatus QMXAsmModelFileLoadFromFile(const char* path, const QMXRWParamsLoadData* params,
                                                 QMXAsmModelFile** modelFile) {
  QMX_ENTER();
  if (path == nullptr || params == nullptr || modelFile == nullptr) return QMX_BAD_ARGUMENT;
  if (params->m_size != sizeof(QMXRWParamsLoadData) || params->m_tessellation.m_size != 72 ||
      params->m_configuration.m_size != 16)
    return QMX_WRONG_SIZE;
  *modelFile = nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) return QMX_FILE_ERROR;
  std::stringstream content;
  content << in.rdbuf();
  if (in.bad()) return QMX_FILE_ERROR;
  const std::string bytes = content.str();

  if (lowerExtension(path) == "stl") {
    std::vector<qmx::StlTriangle> triangles;
    if (const QMXStatus status = qmx::parseStl(bytes, triangles); status != QMX_SUCCESS) return status;
    return qmx::buildStlModelFile(triangles, stem(path), modelFile);
  }
  return QMX_BAD_FILE;
}
