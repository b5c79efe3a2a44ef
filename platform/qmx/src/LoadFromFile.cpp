// Loading a model file from disk: STL, or the library's own container.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "Container.h"
#include "Entry.h"
#include "Failure.h"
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

// Reads [offset, offset + size) of the open file into `out`; false with errno when it cannot.
bool readAt(int file, uint64_t offset, char* out, size_t size) {
  while (size > 0) {
    const ssize_t got = ::pread(file, out, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) {
      errno = 0;  // ended early: the file shrank while it was read
      return false;
    }
    out += got;
    offset += static_cast<uint64_t>(got);
    size -= static_cast<size_t>(got);
  }
  return true;
}

std::string cannotRead() {
  return errno == 0 ? "cannot read the file: it ended early" : std::string("cannot read the file: ") + std::strerror(errno);
}

// Closes the descriptor on every return path.
struct OpenFile {
  int m_file = -1;
  ~OpenFile() {
    if (m_file >= 0) ::close(m_file);
  }
};

QMXStatus loadFile(const char* path, const QMXRWParamsLoadData& params, QMXAsmModelFile** modelFile) {
  OpenFile open;
  open.m_file = ::open(path, O_RDONLY | O_CLOEXEC);
  if (open.m_file < 0) return qmx::failWith(QMX_FILE_ERROR, std::string("cannot open the file: ") + std::strerror(errno));
  struct stat status {};
  if (::fstat(open.m_file, &status) != 0)
    return qmx::failWith(QMX_FILE_ERROR, std::string("cannot open the file: ") + std::strerror(errno));
  if (S_ISDIR(status.st_mode)) return qmx::failWith(QMX_FILE_IS_FOLDER, "is a directory");
  if (!S_ISREG(status.st_mode)) return qmx::failWith(QMX_FILE_ERROR, "not a regular file");
  const auto size = static_cast<uint64_t>(status.st_size);
  if (size == 0) return qmx::failWith(QMX_BAD_FILE, "the file is empty");
  const bool stl = lowerExtension(path) == "stl";
  // The first bytes tell the library's container from everything else.
  char header[16];
  const size_t headerSize = static_cast<size_t>(std::min<uint64_t>(size, sizeof header));
  if (!readAt(open.m_file, 0, header, headerSize)) return qmx::failWith(QMX_FILE_ERROR, cannotRead());
  if (qmx::isContainer(std::string_view(header, headerSize))) {
    if (size > SIZE_MAX / 2) return qmx::failWith(QMX_FILE_ERROR, "the file is too large to read");
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!readAt(open.m_file, 0, bytes.data(), bytes.size())) return qmx::failWith(QMX_FILE_ERROR, cannotRead());
    return qmx::loadContainer(bytes, params.m_configuration, modelFile);
  }
  if (!stl) return qmx::failWith(QMX_BAD_FILE, "neither STL nor a model file of this library's own");
  // STL is read straight from the file: binary by the reader's workers, text a block at a time.
  std::vector<qmx::StlMesh> meshes;
  if (const QMXStatus status = qmx::readStl(open.m_file, size, meshes); status != QMX_SUCCESS) return status;
  return qmx::buildStlModelFile(std::move(meshes), stem(path), modelFile);
}

}  // namespace

extern "C" QMXStatus QMXAsmModelFileLoadFromFile(const char* path, const QMXRWParamsLoadData* params,
                                                 QMXAsmModelFile** modelFile) {
  QMX_ENTER();
  if (path == nullptr || params == nullptr || modelFile == nullptr) return QMX_BAD_ARGUMENT;
  if (params->m_size != sizeof(QMXRWParamsLoadData) || params->m_tessellation.m_size != 72 ||
      params->m_configuration.m_size != 16)
    return QMX_WRONG_SIZE;
  captureLoad(*params);
  *modelFile = nullptr;
  return loadFile(path, *params, modelFile);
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
