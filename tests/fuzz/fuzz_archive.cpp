// The converter's extraction of a ".zip" input: the input as the archive, unpacked by the
// converter's own extraction into a scratch folder. The extraction must write nothing outside
// its folder, hand back a model path inside it (or none), and leave nothing behind once it is
// done but the archive itself.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ExtractedArchive.h"
#include "FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

// A folder of this process that holds the scratch folder and nothing else.
const fs::path& Root() {
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "kq_fuzz_archive-XXXXXX").string();
    FUZZ_REQUIRE(::mkdtemp(pattern.data()) != nullptr);
    return fs::canonical(pattern);
  }();
  return root;
}

// Whether the path lies at or below the folder, after resolving both.
bool Inside(const fs::path& path, const fs::path& folder) {
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(path, error);
  if (error) return false;
  const fs::path relative = resolved.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// Only the names given, and nothing else, directly in the folder.
bool HoldsOnly(const fs::path& folder, std::initializer_list<const char*> names) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    bool known = false;
    for (const char* name : names) known = known || entry.path().filename() == name;
    if (!known) return false;
    ++count;
  }
  return count == names.size();
}

// Where each entry of the archive would land outside the extraction folder if its name were
// taken as it stands (with either separator): places that must stay as they were. Places that
// exist already are not watched.
std::vector<fs::path> OutsidePlaces(const fs::path& archivePath, const fs::path& folder) {
  std::vector<fs::path> places;
  unzFile archive = unzOpen(archivePath.c_str());
  if (archive == nullptr) return places;
  for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
    char name[ExtractedArchive::kNameBufferSize + 1] = {};
    unz_file_info info{};
    if (unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    std::string text(name);
    for (const bool slashes : {false, true}) {
      if (slashes) std::replace(text.begin(), text.end(), '\\', '/');
      const fs::path place = (folder / text).lexically_normal();
      std::error_code error;
      if (!Inside(place, folder) && !fs::exists(fs::symlink_status(place, error))) places.push_back(place);
    }
  }
  unzClose(archive);
  return places;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path scratch = Root() / "scratch";
  const fs::path input = scratch / "model.zip";
  fs::create_directories(scratch);
  fuzz::WriteFile(input.string(), data, size);
  const std::vector<fs::path> outside = OutsidePlaces(input, scratch / "modelDir");
  {
    // A small limit of bytes: an archive that inflates without end stops early.
    ExtractedArchive archive(1u << 20);
    const ZString model = archive.PrepareInput(input.wstring());
    const std::string path = model.IsEmpty() ? std::string() : model.GetAsSTLString();
    FUZZ_REQUIRE(path.empty() || path == input.string() || Inside(path, scratch / "modelDir"));
    // Everything the extraction made lies in the scratch folder, and no link leads out of it.
    FUZZ_REQUIRE(HoldsOnly(Root(), {"scratch"}));
    for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
      FUZZ_REQUIRE(!entry.is_symlink());
      FUZZ_REQUIRE(Inside(entry.path(), scratch));
    }
  }
  // The extraction folder is removed with the holder, and nothing appeared where an entry's
  // name would have led outside it.
  FUZZ_REQUIRE(HoldsOnly(scratch, {"model.zip"}));
  for (const fs::path& place : outside) {
    std::error_code error;
    FUZZ_REQUIRE(!fs::exists(fs::symlink_status(place, error)));
  }
  std::error_code error;
  fs::remove_all(scratch, error);
  return 0;
}
