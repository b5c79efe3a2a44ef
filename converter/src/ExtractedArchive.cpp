#include "ExtractedArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "Interruption.h"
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
// is (or becomes) a regular file; errno tells why not.
int OpenTarget(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = EEXIST;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The system's reason for the last failed call, as ": reason", or nothing.
std::string Cause(int error) { return error != 0 ? std::string(": ") + std::strerror(error) : std::string(); }

// An entry name as the user reads it: quoted, with control characters (which a terminal would
// act on) written as \xNN.
std::string Quoted(std::string_view name) {
  std::string out = "\"";
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string ReadFailure(int status) {
  switch (status) {
    case UNZ_ERRNO: return "the archive cannot be read";
    case Z_DATA_ERROR: return "its compressed data is damaged";
    case UNZ_BADZIPFILE: return "the archive is damaged";
    default: return "its data cannot be read (error " + std::to_string(status) + ")";
  }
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

void ExtractedArchive::Note(std::string problem) {
  if (m_problems.size() < kMaxProblems) {
    m_problems.push_back(std::move(problem));
  } else {
    ++m_moreProblems;
  }
}

int ExtractedArchive::EntryFailed(std::string_view name, const std::string& reason) {
  Note("entry " + Quoted(name) + " cannot be unpacked: " + reason + "; the entries after it are not unpacked");
  return 1;
}

std::vector<std::string> ExtractedArchive::Problems() const {
  std::vector<std::string> out = m_problems;
  if (m_moreProblems > 0) out.push_back("and " + std::to_string(m_moreProblems) + " problems more");
  return out;
}

bool ExtractedArchive::HasOverlappingEntries(unzFile archive) {
  // Where each entry's data lies, and where its directory record is, to name it afterwards.
  struct Span {
    std::uint64_t begin;
    std::uint64_t end;
    ZPOS64_T record;
  };
  std::vector<Span> spans;
  for (int status = unzGoToFirstFile(archive); status == UNZ_OK && !InterruptionRequested();
       status = unzGoToNextFile(archive)) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    // Entries that are never inflated cannot flood the disk; they fail when they are reached.
    if ((info.flag & 1) != 0 || (info.compression_method != 0 && info.compression_method != Z_DEFLATED)) continue;
    if (info.compressed_size == 0) continue;
    const ZPOS64_T record = unzGetOffset64(archive);
    // Opened raw only to learn where its data starts: nothing is inflated or checked here.
    if (unzOpenCurrentFile2(archive, nullptr, nullptr, 1) != UNZ_OK) continue;
    const std::uint64_t begin = unzGetCurrentFileZStreamPos64(archive);
    unzCloseCurrentFile(archive);
    const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - begin;
    spans.push_back({begin, begin + std::min<std::uint64_t>(info.compressed_size, room), record});
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
  std::size_t farthest = 0;  // the span that reaches farthest among those before
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].begin < spans[farthest].end) {
      std::string names[2];
      for (int k = 0; k < 2; ++k) {
        std::array<char, kNameBufferSize> name{};
        unz_file_info64 info{};
        if (unzSetOffset64(archive, k == 0 ? spans[farthest].record : spans[i].record) == UNZ_OK &&
            unzGetCurrentFileInfo64(archive, &info, name.data(), kNameBufferSize, nullptr, 0, nullptr, 0) == UNZ_OK) {
          names[k] = Quoted(std::string_view(name.data(), std::min<uLong>(info.size_filename, kNameBufferSize - 1)));
        }
      }
      Note("the data of entries " + names[0] + " and " + names[1] +
           " overlap, as in archives made to fill the disk; nothing is unpacked");
      return true;
    }
    if (spans[i].end > spans[farthest].end) farthest = i;
  }
  return false;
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
  if (HasOverlappingEntries(archive)) {
    unzClose(archive);
    return ZString();
  }
  if (!MakeFreshFolder(nominal)) {
    Note("the extraction folder " + Quoted(nominal.string()) + " cannot be made" + Cause(errno));
    unzClose(archive);
    return ZString();
  }

  unz_global_info64 global{};
  if (unzGetGlobalInfo64(archive, &global) == UNZ_OK && global.number_entry != 0 &&
      unzGoToFirstFile(archive) == UNZ_OK) {
    while (!InterruptionRequested() && ExtractCurrentEntry(archive) == 0) {
      if (unzGoToNextFile(archive) != UNZ_OK) break;
    }
  }
  unzClose(archive);

  if (InterruptionRequested()) {
    Note("the extraction was interrupted");
    m_modelEntry.clear();
  } else if (m_modelEntry.empty()) {
    Note("no entry became the model: the model is the entry of the longest name whose file name occurs in " +
         Quoted(m_choiceText) + " and whose data unpacks whole");
  }
  if (m_modelEntry.empty()) return ZString();
  return ZString(std::string_view((m_folder / fs::path(m_modelEntry)).string()));
}

int ExtractedArchive::ExtractCurrentEntry(unzFile archive) {
  unz_file_info64 info{};
  std::array<char, kNameBufferSize> nameBuffer{};
  int status = unzGetCurrentFileInfo64(archive, &info, nameBuffer.data(), kNameBufferSize, nullptr, 0, nullptr, 0);
  if (status != UNZ_OK) {
    Note("the archive's directory cannot be read past this point (error " + std::to_string(status) + ")");
    return status;
  }
  // A name that fills the buffer arrives without its terminator (and shortened): refuse it.
  if (info.size_filename >= kNameBufferSize) {
    Note("an entry whose name is longer than " + std::to_string(kNameBufferSize - 1) + " bytes is skipped");
    return 0;
  }
  std::string_view name(nameBuffer.data(), info.size_filename);
  if (name.empty()) return 0;

  std::size_t lastSeparator = name.find_last_of("/\\");
  std::string_view fileName = lastSeparator == std::string_view::npos ? name : name.substr(lastSeparator + 1);
  if (fileName.empty()) return 0;  // a folder entry
  if (!IsSafeEntryName(name)) {
    Note("entry " + Quoted(name) + " is skipped: its name leads out of the extraction folder");
    return 0;
  }
  // Tools on Windows write '\' between an entry's folders; it separates folders here as well.
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');

  // Entries that could only be read as other bytes than were stored are not opened: without a
  // password an encrypted entry reads as its ciphertext, and the reader hands other methods
  // (bzip2 among them) on raw, unchecked.
  if ((info.flag & 1) != 0) return EntryFailed(name, "it is encrypted");
  if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
    return EntryFailed(name, "its compression method " + std::to_string(info.compression_method) +
                                 " is neither stored (0) nor deflated (8)");
  }
  if (unzOpenCurrentFile(archive) != UNZ_OK) {
    unzCloseCurrentFile(archive);
    return EntryFailed(name, "its data cannot be opened");
  }

  std::string failure;      // why the entry failed; the loop ends
  bool interrupted = false;
  bool written = false;     // copied whole into its file
  if (info.uncompressed_size > m_byteLimit - m_bytesWritten) {
    failure = "the archive would unpack to more than " + std::to_string(m_byteLimit) + " bytes, the most allowed";
  } else {
    if (lastSeparator != std::string_view::npos) CreateEntryFolder(win::Utf8ToWide(path.substr(0, lastSeparator)));
    fs::path target = Resolve(m_folder / fs::path(path));
    errno = 0;
    int fd = IsInsideFolder(target) ? OpenTarget(target.string()) : -1;
    if (fd < 0) {
      Note("entry " + Quoted(name) + " is skipped: its file cannot be made in the extraction folder" + Cause(errno));
    } else {
      std::array<char, kCopyBlock> block{};
      std::uint64_t copied = 0;
      for (;;) {
        if (InterruptionRequested()) {
          interrupted = true;
          break;
        }
        int read = unzReadCurrentFile(archive, block.data(), kCopyBlock);
        if (read < 0) {
          failure = ReadFailure(read);
          break;
        }
        if (read == 0) break;
        std::size_t size = static_cast<std::size_t>(read);
        // The entry's size is the archive's claim; what inflates is counted as it is written.
        if (size > m_byteLimit - m_bytesWritten) {
          failure = "the archive would unpack to more than " + std::to_string(m_byteLimit) + " bytes, the most allowed";
          break;
        }
        if (!WriteAll(fd, block.data(), size)) {
          failure = "its file cannot be written" + Cause(errno);
          break;
        }
        m_bytesWritten += size;
        copied += size;
      }
      if (::close(fd) != 0 && failure.empty()) failure = "its file cannot be written" + Cause(errno);
      if (failure.empty() && !interrupted && copied != info.uncompressed_size) {
        failure = "its data ends after " + std::to_string(copied) + " of the " + std::to_string(info.uncompressed_size) +
                  " bytes the archive gives";
      }
      written = failure.empty() && !interrupted;
    }
  }
  status = unzCloseCurrentFile(archive);
  if (interrupted) return 1;
  if (failure.empty() && status != UNZ_OK) {
    failure = status == UNZ_CRCERROR ? "its checksum does not match its data"
                                     : "it cannot be closed (error " + std::to_string(status) + ")";
  }
  if (!failure.empty()) return EntryFailed(name, failure);

  // Only an entry written whole and checked can be the model.
  if (written && m_choiceText.find(fileName) != std::string::npos && path.size() > m_modelEntry.size()) {
    m_modelEntry = path;
  }
  return 0;
}
