// Loading a model file from disk: STL, or the library's own container.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "Container.h"
#include "Entry.h"
#include "QMXStandIn.h"
#include "StlReader.h"
#include "Store.h"

namespace {

// What the last load was asked, for the tests of its callers.
struct LastLoad {
  // Becomes true only once a load has passed the argument and size checks; until then the getters
  // have nothing to hand out.
  bool m_valid = false;
  QMXRWParamsLoadData m_parameters{};
  std::string m_applicationName;
  std::vector<std::string> m_configurationNames;
};

LastLoad& lastLoad() {
  static LastLoad last;
  return last;
}

// Starts from an empty LastLoad so that nothing of an earlier load remains. The parameter struct
// is copied as it is, pointers included, while the application and configuration names are also
// copied into strings of their own, which the name getters serve after the caller's memory is
// gone.
void captureLoad(const QMXRWParamsLoadData& params) {
  LastLoad& last = lastLoad();
  last = LastLoad{};
  last.m_valid = true;
  last.m_parameters = params;
  if (params.m_applicationName != nullptr) last.m_applicationName = params.m_applicationName;
  // A null name is kept as an empty string, so recorded indexes match the caller's.
  for (uint32_t i = 0; params.m_configuration.m_names != nullptr && i < params.m_configuration.m_nameCount; ++i)
    last.m_configurationNames.emplace_back(params.m_configuration.m_names[i] ? params.m_configuration.m_names[i] : "");
}

// "Part.STL" gives "stl". A dot before the last slash belongs to a directory, so "/a.b/part" gives
// an empty string.
std::string lowerExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// Cuts at the last dot of the file name only: "/parts/bolt.v2.stl" gives "bolt.v2".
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
  // Recorded before the file is opened, so a load that then fails on the file is still remembered.
  captureLoad(*params);
  *modelFile = nullptr;
  // Opening at the end lets tellg give the file's size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return QMX_FILE_ERROR;
  const std::streamoff size = in.tellg();
  if (size < 0 || !in.seekg(0)) return QMX_FILE_ERROR;
  const bool stl = lowerExtension(path) == "stl";
  // Binary STL is read by the STL reader's workers straight from the file.
  char header[84];
  // 84 bytes are the 80-byte header and the 4-byte triangle count. A shorter file goes on to the
  // general read below.
  if (stl && size >= static_cast<std::streamoff>(sizeof header) && in.read(header, sizeof header)) {
    uint32_t count = 0;
    std::memcpy(&count, header + 80, sizeof count);
    // The extension alone does not decide: a container named .stl, or a file whose size does not
    // fit its count, falls through to the general read.
    if (!qmx::isContainer(std::string_view(header, sizeof header)) &&
        qmx::isBinaryStlSize(static_cast<uint64_t>(size), count)) {
      const int file = ::open(path, O_RDONLY | O_CLOEXEC);
      if (file < 0) return QMX_FILE_ERROR;
      qmx::StlMesh mesh;
      const QMXStatus status = qmx::readBinaryStl(file, count, mesh);
      ::close(file);
      if (status != QMX_SUCCESS) return status;
      return qmx::buildStlModelFile(std::move(mesh), stem(path), modelFile);
    }
  }
  // Anything else in one read into storage of its size.
  in.clear();
  // The header read may have moved the position or failed, hence the cleared state and the rewind
  // to byte 0.
  if (!in.seekg(0)) return QMX_FILE_ERROR;
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), size);
  // Fewer bytes than measured, as when the file shrank meanwhile, is an error, not a partial
  // model.
  if (in.gcount() != size) return QMX_FILE_ERROR;

  // Content is tested before the extension, so a container loads under any file name.
  if (qmx::isContainer(bytes)) return qmx::loadContainer(bytes, params->m_configuration, modelFile);
  if (stl) {
    qmx::StlMesh mesh;
    if (const QMXStatus status = qmx::parseStl(bytes, mesh); status != QMX_SUCCESS) return status;
    return qmx::buildStlModelFile(std::move(mesh), stem(path), modelFile);
  }
  return QMX_BAD_FILE;
}

namespace qmx {
void resetLastLoad() { lastLoad() = LastLoad{}; }
}  // namespace qmx

extern "C" QMXStatus QMXStandInLastLoadParameters(QMXRWParamsLoadData* parameters) {
  if (parameters == nullptr) return QMX_BAD_ARGUMENT;
  if (!lastLoad().m_valid) return QMX_ERROR;
  *parameters = lastLoad().m_parameters;
  return QMX_SUCCESS;
}

extern "C" const char* QMXStandInLastLoadApplicationName(void) {
  // The pointer refers to the recorded string, so the next recorded load or a reset ends its
  // validity.
  return lastLoad().m_valid ? lastLoad().m_applicationName.c_str() : nullptr;
}

extern "C" const char* QMXStandInLastLoadConfigurationName(uint32_t index) {
  const auto& names = lastLoad().m_configurationNames;
  return index < names.size() ? names[index].c_str() : nullptr;
}
