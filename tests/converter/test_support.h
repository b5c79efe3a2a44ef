// Helpers of the converter tests: a scratch folder, archives written with minizip's zip writer,
// and a run of the real converter binary with a chosen environment.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

namespace fs = std::filesystem;

// A uniquely named temporary folder that lives as long as the object. It cannot be copied, because
// the destructor of either copy would delete the folder under the other.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "qvxtest-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs the string's own writable buffer.
    m_path = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code error;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_path, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& Path() const { return m_path; }
  fs::path operator/(const fs::path& part) const { return m_path / part; }

 private:
  fs::path m_path;
};

// Creates missing parent folders and replaces an existing file. The temporary stream is closed at
// the end of its statement, so the data can be read back right after the call.
inline void WriteFile(const fs::path& path, const std::string& data) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

// A file that cannot be opened reads as an empty string, so only a comparison with non-empty text
// also proves that the file exists.
inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every path below `root`, relative to it, sorted.
inline std::vector<std::string> ListTree(const fs::path& root) {
  std::vector<std::string> out;
  // The iterator throws if `root` does not exist, so callers need a folder that is there, even if
  // empty. It lists links to folders but does not descend into them.
  for (const auto& entry : fs::recursive_directory_iterator(root)) out.push_back(fs::relative(entry.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

// With neither option set the entry is deflated normally with true sizes and checksum. If both are
// set, WriteZip goes by storedCrc.
struct ZipEntry {
  std::string name;
  std::string data;
  std::optional<uLong> storedCrc;               // stored as is, with this checksum
  std::optional<std::uint64_t> claimedSize;      // deflated, with this uncompressed size claimed
};

// Negative window bits give a bare deflate stream without zlib's header and trailer, as zip
// entries hold it. The buffer has the size deflateBound gives, enough for one call with Z_FINISH
// to complete, and is then cut to the bytes produced.
inline std::string RawDeflate(const std::string& data) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// After a failure `ok` stays false and the remaining writer calls are skipped, but the archive is
// still closed at the end.
inline bool WriteZip(const fs::path& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  bool ok = true;
  for (const ZipEntry& e : entries) {
    zip_fileinfo info{};
    const char* name = e.name.c_str();
    if (e.storedCrc) {
      // Method 0 with the raw flag 1 writes the bytes as they are. The writer then computes no
      // checksum, and the raw close below records the one given.
      ok = ok && zipOpenNewFileInZip2(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1) == ZIP_OK;
      ok = ok && zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK;
      ok = ok && zipCloseFileInZipRaw(zip, e.data.size(), *e.storedCrc) == ZIP_OK;
    } else if (e.claimedSize) {
      // In raw mode the writer does not compress, so the data is packed beforehand. The checksum
      // is that of the real data, which leaves the size as the only false value.
      std::string packed = RawDeflate(e.data);
      ok = ok && zipOpenNewFileInZip3_64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1, -MAX_WBITS,
                                         9, Z_DEFAULT_STRATEGY, nullptr, 0, 1) == ZIP_OK;
      ok = ok && zipWriteInFileInZip(zip, packed.data(), static_cast<unsigned>(packed.size())) == ZIP_OK;
      uLong crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
      ok = ok && zipCloseFileInZipRaw64(zip, *e.claimedSize, crc) == ZIP_OK;
    } else {
      ok = ok && zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_DEFAULT_COMPRESSION) == ZIP_OK;
      ok = ok && zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK;
      ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
  }
  // zipClose stands first so that it runs even when `ok` is false.
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// A hand-made archive, for what the zip writer refuses to make: any method and flags, any
// checksum and size, and directory records that point into data laid down for another entry.
struct RawEntry {
  std::string name;
  std::string stored;  // the entry's bytes as they lie in the archive (compressed, encrypted)
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  std::optional<std::uint32_t> crc;   // of the unpacked data; default: of `stored`
  std::optional<std::uint32_t> size;  // unpacked size; default: that of `stored`
};

class RawZip {
 public:
  // The bytes of an entry's local record: header, name and stored data.
  static std::string LocalRecord(const RawEntry& e) { return Header(e, false, 0) + e.stored; }
  static std::size_t LocalHeaderSize(const RawEntry& e) { return 30 + e.name.size(); }

  // Lays down an entry's local record and returns where it starts.
  std::uint32_t AddLocal(const RawEntry& e) {
    const auto at = static_cast<std::uint32_t>(m_bytes.size());
    m_bytes += LocalRecord(e);
    return at;
  }
  // A directory record for the entry, pointing at the local record at `offset`.
  void AddDirectory(const RawEntry& e, std::uint32_t offset) {
    m_directory += Header(e, true, offset);
    ++m_count;
  }
  // An entry of its own: local record and directory record.
  void Add(const RawEntry& e) { AddDirectory(e, AddLocal(e)); }

  bool Write(const fs::path& path) const {
    std::string out = m_bytes + m_directory;
    out += "PK\x05\x06";
    Put(out, 0, 2), Put(out, 0, 2), Put(out, m_count, 2), Put(out, m_count, 2);
    Put(out, m_directory.size(), 4), Put(out, m_bytes.size(), 4), Put(out, 0, 2);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << out;
    return static_cast<bool>(file);
  }

 private:
  static void Put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  static std::string Header(const RawEntry& e, bool central, std::uint32_t offset) {
    std::string out = central ? std::string("PK\x01\x02", 4) : std::string("PK\x03\x04", 4);
    if (central) Put(out, 20, 2);  // made by
    Put(out, 20, 2), Put(out, e.flags, 2), Put(out, e.method, 2), Put(out, 0, 2), Put(out, 0x21, 2);
    Put(out, e.crc ? *e.crc : crc32(0, reinterpret_cast<const Bytef*>(e.stored.data()), static_cast<uInt>(e.stored.size())), 4);
    Put(out, e.stored.size(), 4), Put(out, e.size ? *e.size : e.stored.size(), 4);
    Put(out, e.name.size(), 2), Put(out, 0, 2);
    if (central) Put(out, 0, 2), Put(out, 0, 2), Put(out, 0, 2), Put(out, 0, 4), Put(out, offset, 4);
    return out + e.name;
  }

  std::string m_bytes;
  std::string m_directory;
  std::uint64_t m_count = 0;
};

inline std::uint32_t Crc(const std::string& data) {
  return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Archives whose model entry cannot be read whole and unchanged, each with the reason the
// extraction gives. The bzip2 and LZMA streams are what common zip tools write for the text.
struct BrokenArchive {
  const char* what;
  RawEntry model;
  const char* reason;
  bool dataWritten;  // the entry was opened and its bytes stay in the folder
};

inline const std::string kModelText = "solid model\nendsolid model\n";

inline std::vector<BrokenArchive> BrokenModelArchives() {
  const std::string bzip2(
      "\x42\x5a\x68\x39\x31\x41\x59\x26\x53\x59\xa6\xdf\x0d\xab\x00\x00\x0c\xd1\x80\x00\x10\x40\x00\x06\x27\x88\x00"
      "\x20\x00\x21\x2a\x19\xa6\x53\x10\x03\x04\x50\x88\x4a\x12\x18\x86\x7a\x1f\x31\xe8\xbb\x92\x29\xc2\x84\x85\x36"
      "\xf8\x6d\x58", 57);
  const std::string lzma(
      "\x09\x04\x05\x00\x5d\x00\x00\x80\x00\x00\x39\x9b\xc9\xcd\xfb\x4d\xfa\x43\x37\x4f\x48\xe4\x7a\x01\x3d\x78\xd9"
      "\x3a\xed\x72\x63\xff\xff\x05\xd8\x00\x00", 37);
  // An encrypted entry: a 12-byte header, then the data as ciphertext (any bytes will do, since
  // an entry that is encrypted must not be opened at all).
  const std::string cipher = std::string("\x8a\x11\x52\xe0\x07\x9c\x31\x44\xbd\x02\x6f\x4b", 12) + std::string(27, '\x5a');
  return {
      {"bad checksum", {"model", kModelText, 0, 0, Crc(kModelText) ^ 1u, std::nullopt},
       "its checksum does not match its data", true},
      {"encrypted, stored", {"model", cipher, 0, 1, Crc(kModelText), kModelText.size()}, "it is encrypted", false},
      {"encrypted, deflated", {"model", cipher, 8, 1, Crc(kModelText), kModelText.size()}, "it is encrypted", false},
      {"bzip2", {"model", bzip2, 12, 0, Crc(kModelText), kModelText.size()},
       "its compression method 12 is neither stored (0) nor deflated (8)", false},
      {"LZMA", {"model", lzma, 14, 2, Crc(kModelText), kModelText.size()},
       "its compression method 14 is neither stored (0) nor deflated (8)", false},
      {"deflated data that ends early", {"model", RawDeflate(kModelText), 8, 0, Crc(kModelText), 1000},
       "its data ends after 27 of the 1000 bytes the archive gives", true},
  };
}

// Replaces every occurrence of `from` by `to` (same length) in a file: forges entry names that
// the zip writer cannot make, such as one holding a NUL.
inline void PatchBytes(const fs::path& path, const std::string& from, const std::string& to) {
  std::string data = ReadFile(path);
  // A zip holds each entry name in the local header and again in the central directory, so both
  // must change. The search goes on after the replacement, so text just inserted is not matched
  // again.
  for (std::size_t at = data.find(from); at != std::string::npos; at = data.find(from, at + to.size())) {
    data.replace(at, from.size(), to);
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

struct RunResult {
  // Stays -1 if the fork failed or the child was ended by a signal.
  int code = -1;
  std::string out;
  std::string err;
  std::string log;  // the conversion log as this run left it
};

// Runs the converter in `folder` with exactly the given environment (plus the sanitizer
// settings of this process). Runs are serialised across test processes, since every run writes
// the one log file.
inline RunResult RunConverter(const fs::path& folder, const std::vector<std::string>& arguments,
                              std::vector<std::string> environment = {}, bool withProgram = true) {
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  std::vector<std::string> argv;
  if (withProgram) argv.push_back(QVX_CONVERTER);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> argp;
  // Pointers are taken only once the vector of strings is complete, since its growth would move
  // the strings and leave the pointers dangling.
  for (auto& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  // O_CLOEXEC keeps the converter from inheriting the descriptor, which would hold the lock for as
  // long as any process had it open. If the file cannot be opened, the run goes on without a lock.
  int lock = ::open("/tmp/qvxconverter-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lock >= 0) ::flock(lock, LOCK_EX);
  // Files instead of pipes: the parent can wait for the child first and read later, however much
  // it prints.
  fs::path outPath = folder / ".stdout";
  fs::path errPath = folder / ".stderr";
  pid_t child = ::fork();
  if (child == 0) {
    // Opened before chdir, so a relative `folder` still leads to the right place. A failure in the
    // child ends it with 127, by _exit, so that the parent's buffers and exit handlers are not run
    // twice.
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execve(QVX_CONVERTER, argp.data(), envp.data());
    ::_exit(127);
  }
  RunResult result;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) result.code = WEXITSTATUS(status);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  fs::remove(outPath);
  fs::remove(errPath);
  // Read before the lock is released, because the next run writes the same log.
  result.log = ReadFile("/tmp/qvxconverter.log");
  if (lock >= 0) ::close(lock);
  return result;
}

// The converter run in the background in `folder`, for tests that signal it; its output is
// dropped. Holds the runs' lock while it lives, and kills a run that was not waited for.
class BackgroundConverter {
 public:
  BackgroundConverter(const fs::path& folder, std::vector<std::string> arguments, std::vector<std::string> environment) {
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
    }
    arguments.insert(arguments.begin(), QVX_CONVERTER);
    std::vector<char*> argp, envp;
    for (auto& a : arguments) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    m_lock = ::open("/tmp/qvxconverter-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_lock >= 0) ::flock(m_lock, LOCK_EX);
    m_pid = ::fork();
    if (m_pid == 0) {
      int null = ::open("/dev/null", O_WRONLY);
      if (null < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execve(QVX_CONVERTER, argp.data(), envp.data());
      ::_exit(127);
    }
  }
  ~BackgroundConverter() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      Wait();
    }
    if (m_lock >= 0) ::close(m_lock);
  }
  BackgroundConverter(const BackgroundConverter&) = delete;
  BackgroundConverter& operator=(const BackgroundConverter&) = delete;

  pid_t Pid() const { return m_pid; }
  // The wait status of the run.
  int Wait() {
    int status = -1;
    if (m_pid > 0 && ::waitpid(m_pid, &status, 0) == m_pid) m_pid = -1;
    return status;
  }

 private:
  pid_t m_pid = -1;
  int m_lock = -1;
};

}  // namespace testing_support
