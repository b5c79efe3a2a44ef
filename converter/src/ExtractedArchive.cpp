#include "ExtractedArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "StringUtils.h"
#include "win_text.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kCopyBlock = 8192;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Writes the whole block, resuming after interruptions and short writes.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Opens a target for writing without following a symbolic link in its place, and only when it
// is (or becomes) a regular file.
int OpenTarget(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

ExtractedArchive::ExtractedArchive(std::uint64_t byteLimit) : m_byteLimit(byteLimit) {}

ExtractedArchive::~ExtractedArchive() {
  if (m_createdFolder && !m_resolvedFolder.empty()) {
    // remove_all takes a link in the folder's place, or inside it, for itself and never
    // follows it. Errors leave the folder behind; they must not end the program.
    std::error_code error;
    fs::remove_all(m_resolvedFolder, error);
  }
  m_modelEntry.clear();
}

fs::path ExtractedArchive::Resolve(const fs::path& path) const {
  return fs::path(win::WideToUtf8(StringUtils::realpath(win::Utf8ToWide(path.string()))));
}

bool ExtractedArchive::IsSafeEntryName(std::string_view name) {
  if (name.empty() || IsSeparator(name.front())) return false;
  if (name.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool ExtractedArchive::IsInsideFolder(const fs::path& resolved) const {
  if (m_resolvedFolder.empty()) return false;
  auto folder = m_resolvedFolder.begin();
  auto part = resolved.begin();
  for (; folder != m_resolvedFolder.end(); ++folder, ++part) {
    if (folder->empty()) continue;  // a trailing separator of the folder
    if (part == resolved.end() || *part != *folder) return false;
  }
  return part != resolved.end();
}

bool ExtractedArchive::CreateEntryFolder(const std::wstring& entryFolder) {
  fs::path folder = Resolve(m_folder / fs::path(win::WideToUtf8(entryFolder)));
  if (!IsInsideFolder(folder)) return false;
  std::error_code error;
  fs::create_directories(folder, error);
  return fs::is_directory(fs::symlink_status(folder, error));
}

// The extraction folder is always one that this run made, so that removing it afterwards
// takes nothing of anyone else's and nothing lands behind a link: the folder beside the input
// when nothing is there yet (made with mkdir, which takes no link and no existing folder for
// itself), else a fresh folder of a name of its own beside it. A folder that is there already,
// for example the output's, is left alone.
bool ExtractedArchive::MakeFreshFolder(const fs::path& nominal) {
  std::error_code error;
  if (nominal.has_parent_path()) fs::create_directories(nominal.parent_path(), error);
  fs::path made = nominal;
  if (::mkdir(nominal.c_str(), 0777) != 0) {
    if (errno != EEXIST) return false;
    std::string pattern = nominal.string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return false;
    made = pattern;
  }
  m_folder = made;
  m_resolvedFolder = Resolve(m_folder);
  m_createdFolder = !m_resolvedFolder.empty();
  return m_createdFolder;
}

ZString ExtractedArchive::PrepareInput(const std::wstring& input) {
  fs::path inputPath(win::WideToUtf8(input));
  fs::path extension = inputPath.extension();
  if (extension != ".zip" && extension != ".ZIP") return ZString(input);

  unzFile archive = unzOpen(inputPath.string().c_str());
  if (archive == nullptr) return ZString(input);

  fs::path stem = inputPath.stem();
  stem += "Dir";
  const fs::path nominal = inputPath.parent_path() / stem;
  m_choiceText = nominal.generic_string();
  if (!MakeFreshFolder(nominal)) {
    unzClose(archive);
    return ZString();
  }

  unz_global_info global{};
  if (unzGetGlobalInfo(archive, &global) == UNZ_OK && global.number_entry != 0) {
    while (ExtractCurrentEntry(archive) == 0) {
      if (unzGoToNextFile(archive) != UNZ_OK) break;
    }
  }
  unzClose(archive);

  if (m_modelEntry.empty()) return ZString();
  return ZString(std::string_view((m_folder / fs::path(m_modelEntry)).string()));
}

int ExtractedArchive::ExtractCurrentEntry(unzFile archive) {
  unz_file_info info{};
  std::array<char, kNameBufferSize> nameBuffer{};
  int status = unzGetCurrentFileInfo(archive, &info, nameBuffer.data(), kNameBufferSize, nullptr, 0, nullptr, 0);
  if (status != UNZ_OK) return status;
  // A name that fills the buffer arrives without its terminator (and shortened): refuse it.
  if (info.size_filename >= kNameBufferSize) return 0;
  std::string_view name(nameBuffer.data(), info.size_filename);
  if (name.empty()) return 0;

  std::size_t lastSeparator = name.find_last_of("/\\");
  std::string_view fileName = lastSeparator == std::string_view::npos ? name : name.substr(lastSeparator + 1);
  if (fileName.empty()) return 0;  // a folder entry
  if (!IsSafeEntryName(name)) return 0;

  bool failed = unzOpenCurrentFile(archive) != UNZ_OK;
  if (!failed && info.uncompressed_size > m_byteLimit - m_bytesWritten) failed = true;  // would pass the limit
  if (!failed) {
    if (lastSeparator != std::string_view::npos) {
      CreateEntryFolder(win::Utf8ToWide(std::string(name.substr(0, lastSeparator))));
    }

    if (m_choiceText.find(fileName) != std::string::npos && name.size() > m_modelEntry.size()) {
      m_modelEntry = std::string(name);
    }

    fs::path target = Resolve(m_folder / fs::path(std::string(name)));
    int fd = IsInsideFolder(target) ? OpenTarget(target.string()) : -1;
    if (fd >= 0) {
      std::array<char, kCopyBlock> block{};
      for (;;) {
        int read = unzReadCurrentFile(archive, block.data(), kCopyBlock);
        if (read < 0) {
          failed = true;
          break;
        }
        if (read == 0) break;
        std::size_t size = static_cast<std::size_t>(read);
        // The entry's size is the archive's claim; what inflates is counted as it is written.
        if (size > m_byteLimit - m_bytesWritten || !WriteAll(fd, block.data(), size)) {
          failed = true;
          break;
        }
        m_bytesWritten += size;
      }
      if (::close(fd) != 0) failed = true;
    }
  }
  if (unzCloseCurrentFile(archive) != UNZ_OK) failed = true;
  return failed ? 1 : 0;
}
