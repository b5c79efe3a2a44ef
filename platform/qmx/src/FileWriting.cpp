#include "FileWriting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qmx {
namespace {

// The status that names why a file operation failed.
QMXStatus statusOfError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return QMX_FILE_NO_FOLDER;
    case EACCES:
    case EPERM:
    case EROFS: return QMX_FILE_DENIED;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return QMX_FILE_NO_SPACE;
    case EFBIG: return QMX_FILE_TOO_LARGE;
    case EISDIR: return QMX_FILE_IS_FOLDER;
    default: return QMX_FILE_ERROR;
  }
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Writes into an existing file that is no regular file (a device or a pipe), which cannot be
// replaced by a rename.
QMXStatus writeInPlace(const std::string& target, const std::vector<std::string_view>& pieces) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return statusOfError(errno);
  for (std::string_view piece : pieces)
    if (!writeAll(fd, piece)) {
      const int error = errno;
      ::close(fd);
      return statusOfError(error);
    }
  return ::close(fd) == 0 ? QMX_SUCCESS : statusOfError(errno);
}

// A name for the new file in the target's folder that no other write uses: the target's name
// (cut so that the whole stays a valid name) behind a dot, the process and a running number.
std::string temporaryName(const std::string& folder, const std::string& name) {
  static std::atomic<unsigned long> counter{0};
  const unsigned long stamp = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%ld.%lx.%lx.part", static_cast<long>(::getpid()), counter.fetch_add(1),
                stamp & 0xFFFFFFul);
  return folder + "." + name.substr(0, 160) + suffix;
}

}  // namespace

QMXStatus writeFileSafely(const char* path, const std::vector<std::string_view>& pieces) {
  if (path == nullptr || path[0] == '\0') return QMX_BAD_ARGUMENT;
  std::string target = path;
  // A link is written through, as an open of the link would: the file it names is replaced.
  struct stat seen {};
  if (::lstat(path, &seen) == 0 && S_ISLNK(seen.st_mode))
    if (char* resolved = ::realpath(path, nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return QMX_FILE_IS_FOLDER;
  if (exists && !S_ISREG(existing.st_mode)) return writeInPlace(target, pieces);
  // A file that may not be written is not replaced either.
  if (exists && ::access(target.c_str(), W_OK) != 0) return statusOfError(errno);

  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty()) return QMX_FILE_IS_FOLDER;  // "folder/"

  std::string part;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    part = temporaryName(folder, name);
    fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return statusOfError(errno);
  }
  if (fd < 0) return QMX_FILE_ERROR;
  // The new file keeps the owner (where this process may give it) and the permissions of the
  // one it replaces.
  if (exists) {
    struct stat made {};
    if (::fstat(fd, &made) == 0 && (made.st_uid != existing.st_uid || made.st_gid != existing.st_gid))
      (void)::fchown(fd, existing.st_uid, existing.st_gid);
    (void)::fchmod(fd, existing.st_mode & 07777);
  }

  int error = 0;
  for (std::string_view piece : pieces)
    if (!writeAll(fd, piece)) {
      error = errno;
      break;
    }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(part.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(part.c_str());
    return statusOfError(error);
  }
  return QMX_SUCCESS;
}

}  // namespace qmx
