// Unpacks a ".zip" input into a folder beside it (input stem + "Dir", or a fresh folder of a
// name of its own beside that when the name is taken), chooses the model entry inside and
// removes the folder again. Any other input passes through.
//
// Archive contents are untrusted: names that would land outside the extraction folder are not
// written, archives whose entries share their data are refused, and the bytes written per
// archive are capped against archives that inflate without end. An entry becomes the model
// only once its data was written whole and checked; encrypted entries and entries of a method
// other than stored or deflated are never opened.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unzip.h>

#include "ZString.h"

#ifndef KQ_CONVERTER_EXTRACT_LIMIT
#define KQ_CONVERTER_EXTRACT_LIMIT (8ull << 30)
#endif

class ExtractedArchive {
 public:
  static constexpr std::uint64_t kDefaultByteLimit = KQ_CONVERTER_EXTRACT_LIMIT;
  // Entry names are read into a buffer of this size; longer names are refused.
  static constexpr unsigned kNameBufferSize = 256;
  // Most problems kept for the report; further ones are only counted.
  static constexpr std::size_t kMaxProblems = 20;

  explicit ExtractedArchive(std::uint64_t byteLimit = kDefaultByteLimit);
  ExtractedArchive(const ExtractedArchive&) = delete;
  ExtractedArchive& operator=(const ExtractedArchive&) = delete;
  ~ExtractedArchive();

  // The model path for the viewer: the input itself unless it is an archive that opens; for an
  // archive, the chosen entry inside the extraction folder, or empty when none qualifies.
  ZString PrepareInput(const std::wstring& input);

  // 0 success (also for entries that are skipped), 1 failure, or unzGetCurrentFileInfo's code.
  int ExtractCurrentEntry(unzFile archive);
  // Creates the extraction folder / entry folder with its ancestors; false when it is not there
  // afterwards or would lie outside the extraction folder.
  bool CreateEntryFolder(const std::wstring& entryFolder);

  // Why entries were skipped or failed, or the archive was refused, one line each in the order
  // met (for the user; empty when everything unpacked). Past kMaxProblems a last line counts
  // the rest.
  std::vector<std::string> Problems() const;

  // An entry name that stays inside the folder it is unpacked into: relative, no ".." part
  // (with either separator), no NUL.
  static bool IsSafeEntryName(std::string_view name);

 private:
  bool MakeFreshFolder(const std::filesystem::path& nominal);
  bool IsInsideFolder(const std::filesystem::path& resolved) const;
  std::filesystem::path Resolve(const std::filesystem::path& path) const;
  // True when two entries' compressed data overlap (one stretch of bytes inflated for several
  // entries, as archives built to flood the disk do); the two names are noted.
  bool HasOverlappingEntries(unzFile archive);
  void Note(std::string problem);
  // Notes why the entry failed and returns 1.
  int EntryFailed(std::string_view name, const std::string& reason);

  std::filesystem::path m_folder;  // UTF-8 on this platform
  std::string m_modelEntry;        // with '/' between its folders
  std::string m_choiceText;  // generic form of input stem + "Dir", which entries are chosen by
  bool m_createdFolder = false;
  std::filesystem::path m_resolvedFolder;  // m_folder resolved once made; what is removed
  std::uint64_t m_byteLimit;
  std::uint64_t m_bytesWritten = 0;
  std::vector<std::string> m_problems;
  std::size_t m_moreProblems = 0;
};
