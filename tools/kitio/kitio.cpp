// The kit's command-line host: loads an I/O plug-in through the I/O manager, then lists what it
// registered, imports a file under a new segment and prints the tree, or exports a file.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "KIOUtilityQuarix.h"
#include "vorlan.h"
#include "vorlan_kit.h"
#include "vorlan_testing.h"
#include "win_text.h"

namespace {

namespace fs = std::filesystem;

// Exit codes: 0 success, 2 usage, 3 no such file, 4 no handler for the extension,
// 5 the plug-in cannot be loaded, 6 the printout could not be written,
// 10 + the plug-in's result code for a failed request.
enum Exit { kOk = 0, kUsage = 2, kNoFile = 3, kNoHandler = 4, kNoPlugin = 5, kWriteFailed = 6, kRequestFailed = 10 };

const char kUsageText[] =
    "Usage: kitio [--plugin PATH] [--full] COMMAND...\n"
    "Commands, run in order (each one at most once; stops at the first that fails):\n"
    "  types          list the file types the plug-in registered\n"
    "  import FILE    import FILE under the segment /model with a view on /view, print the\n"
    "                 segment tree, the view's markup layers with their options and the\n"
    "                 style library\n"
    "  export FILE    export the tree under /model to FILE: what an import before it in the\n"
    "                 same run wrote, else an empty tree (e.g. kitio import in.prc export out.prc)\n"
    "  --help         show this text\n"
    "A shell of more than 1000 points prints its counts, bounds and checksums; --full prints\n"
    "every vertex and face. The plug-in defaults to kioquarix.kio beside this program.\n";

// Shells above this many points print as a summary unless --full is given.
constexpr long long kSummaryAbove = 1000;

const char* ResultName(KFileIOResult result) {
  switch (result) {
    case KFileIOResult::Success: return "success";
    case KFileIOResult::VersionFailure: return "the CAD library's version does not fit or it failed to initialise";
    case KFileIOResult::Failure: return "the request failed";
    case KFileIOResult::BadFileName: return "no file name";
    case KFileIOResult::LibraryNotLoadable: return "the CAD library cannot be loaded";
  }
  return "unknown result";
}

std::string ProgramFolder() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return ".";
  self[n] = '\0';
  return fs::path(self).parent_path().string();
}

int Failed(KFileIOResult result, const char* what) {
  std::fprintf(stderr, "kitio: %s failed: %s (code %d)\n", what, ResultName(result), static_cast<int>(result));
  return kRequestFailed + static_cast<int>(result);
}

int ListTypes(KIOManager& manager) {
  for (const KIORegistration& r : manager.GetRegistrationLog()) {
    std::printf("%s %s\n", r.direction == KIORegistration::Direction::Input ? "input " : "output", r.extension.c_str());
  }
  return kOk;
}

// The view's markup layers in the order they were made, each with its user options; the current
// one is marked.
void PrintMarkupLayers(KMarkupManager& markup) {
  if (markup.GetLayers().empty()) return;
  std::printf("markup layers\n");
  for (const KMarkupManager::Layer& layer : markup.GetLayers()) {
    std::printf("  layer \"%s\"%s\n", layer.name.c_str(), layer.key == markup.GetCurrentLayer() ? " (current)" : "");
    KC_Open_Segment_By_Key(layer.key);
    int length = 0;
    KC_Show_User_Options_Length(&length);
    std::string options(static_cast<size_t>(length) + 1, '\0');
    KC_Show_User_Options(options.data());
    KC_Close_Segment();
    options.resize(std::strlen(options.c_str()));
    // One option a line: split at the top-level commas.
    std::string item;
    int depth = 0;
    auto flush = [&] {
      if (!item.empty()) std::printf("    %s\n", item.c_str());
      item.clear();
    };
    for (size_t i = 0; i < options.size(); ++i) {
      const char c = options[i];
      // A backquote quotes the next character; one before a comma closes a quoted value.
      if (c == '`' && i + 1 < options.size() && options[i + 1] != ',') {
        item += c;
        item += options[++i];
        continue;
      }
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (c == ',' && depth == 0) flush();
      else item += c;
    }
    flush();
  }
}

// The style segments that conditional styles of the tree name, when the import made any.
void PrintStyleLibrary() {
  const KKey library = KC_Find_Segment("/?Style Library");
  if (library >= 0) std::fputs(vorlan::testing::DumpTree(library).c_str(), stdout);
}

// The texts an import reports along its way as progress; everything else it reports (why a file
// was refused, what it left out) is for the user.
bool IsProgressText(const std::string& text) {
  static const char* const kProgress[] = {
      "Quarix parsing the file.",       "Parsing complete.",  "Quarix writing the file.", "Writing complete.",
      "Quarix building the model file.", "Building complete.", "Importing model file into Lumora.",
      "Model file import completed.",   "failed"};
  for (const char* progress : kProgress)
    if (text == progress) return true;
  return text.rfind("Processing file ", 0) == 0;
}

// Prints what the handler was told during the import that is not progress, one line each, as
// "kitio: FILE: message".
void PrintImportMessages(const KInputHandler& handler, const std::string& file) {
  for (const KIOEvent& event : handler.GetInputEvents()) {
    if (event.kind != KIOEvent::Kind::Text) continue;
    std::string text = event.text;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.empty() || IsProgressText(text)) continue;
    std::fprintf(stderr, "kitio: %s: %s\n", file.c_str(), text.c_str());
  }
}

int Import(KIOManager& manager, const std::string& file, KBaseView& view, bool full) {
  // Anything that exists goes to the handler, whose library says why it cannot read it (a
  // folder, say).
  std::error_code error;
  if (!fs::exists(file, error)) {
    std::fprintf(stderr, "kitio: no such file: %s\n", file.c_str());
    return kNoFile;
  }
  std::wstring wide = win::Utf8ToWide(file);
  KInputHandler* handler = manager.FindInputHandlerForFile(wide.c_str());
  if (handler == nullptr) {
    std::fprintf(stderr, "kitio: no input handler for %s\n", file.c_str());
    return kNoHandler;
  }
  KKey target = KC_Open_Segment("/model");
  KC_Close_Segment();
  KInputHandlerOptions options;
  options.m_view = &view;
  handler->ClearInputEvents();
  KFileIOResult result = manager.ImportFile(wide.c_str(), target, &options);
  // The tree is written: the model file that the import loaded and left with its caller goes
  // now. Kept to the end of the run, its pictures and textures would go out again with every
  // model file that an export builds in this run.
  if (options.m_modelFile != nullptr && options.m_modelFileReleaseCallback != nullptr)
    options.m_modelFileReleaseCallback(&options.m_modelFile);
  std::fflush(stdout);
  PrintImportMessages(*handler, file);
  if (result != KFileIOResult::Success) return Failed(result, "import");
  vorlan::testing::DumpOptions dump;
  dump.shellSummaryAbove = full ? -1 : kSummaryAbove;
  vorlan::testing::DumpTree(target, std::cout, dump);
  std::cout.flush();
  PrintMarkupLayers(*view.GetMarkupManager());
  PrintStyleLibrary();
  return kOk;
}

// Index of the user data at which the plug-in's import keeps each entity's own name: the bytes
// "name" in memory order.
constexpr long long kNameUserDataIndex = 0x656D616E;

// Outputs whose writer takes a model file built from the tree beforehand.
bool NeedsBuiltModel(const std::string& file) {
  std::string extension = fs::path(file).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".iges" || extension == ".step" || extension == ".x_t" || extension == ".stl";
}

// Deletes a model file that BuildPRCModel handed over, through the CAD library that the
// plug-in loaded (it is not loaded again here).
void DeleteModelFile(void* modelFile) {
  void* library = dlopen("QMXLIBS.dll", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return;
  using Delete = int (*)(void*);
  if (auto remove = reinterpret_cast<Delete>(dlsym(library, "QMXAsmModelFileDelete"))) remove(modelFile);
  dlclose(library);
}

// The model file of the tree under the key, built by the plug-in's handler. The handler's class
// lives in the plug-in, which this program loads at run time: the call goes through its
// virtual table, and the sanitizer's type check, which would need the class's type
// information linked in, is left out here.
__attribute__((no_sanitize("vptr"))) void* BuildModelFile(KOutputHandler* handler, KOutputHandlerOptions& options,
                                                          KKey key) {
  return static_cast<KIOUtilityQuarix*>(handler)->BuildPRCModel(&options, key);
}

int Export(KIOManager& manager, const std::string& file, KBaseView& view) {
  std::wstring wide = win::Utf8ToWide(file);
  KOutputHandler* handler = manager.FindOutputHandlerForFile(wide.c_str());
  if (handler == nullptr) {
    std::fprintf(stderr, "kitio: no output handler for %s\n", file.c_str());
    return kNoHandler;
  }
  KKey root = KC_Open_Segment("/model");
  KC_Close_Segment();
  // Names survive the round trip: the export takes them from where the import wrote them.
  // The view whose markup layers hold the cameras of the model's views.
  KOutputHandlerOptions options;
  options.m_view = &view;
  options.m_nameFromUserData = true;
  options.m_nameUserDataIndex = kNameUserDataIndex;
  void* modelFile = nullptr;
  if (NeedsBuiltModel(file)) {
    if (std::strcmp(handler->GetOutputName(), "KIOUtilityQuarix") != 0) {
      std::fprintf(stderr, "kitio: export failed: the handler for %s cannot build a model file from the tree\n",
                   file.c_str());
      return kRequestFailed + static_cast<int>(KFileIOResult::Failure);
    }
    modelFile = BuildModelFile(handler, options, root);
    if (modelFile == nullptr) {
      std::fprintf(stderr, "kitio: export failed: no model file could be built from the tree for %s\n", file.c_str());
      return kRequestFailed + static_cast<int>(KFileIOResult::Failure);
    }
    options.m_modelFileToWrite = modelFile;
  }
  handler->ClearOutputEvents();
  KFileIOResult result = manager.ExportFile(wide.c_str(), root, &options);
  if (modelFile != nullptr) DeleteModelFile(modelFile);
  if (result == KFileIOResult::Failure) {
    // The writer's reason, as the handler was told it: "Failed to write FILE: REASON."
    const std::string prefix = "Failed to write ";
    std::string said;
    for (const KIOEvent& event : handler->GetOutputEvents())
      if (event.kind == KIOEvent::Kind::Text && event.text.rfind(prefix, 0) == 0) said = event.text.substr(prefix.size());
    if (!said.empty() && said.back() == '.') said.pop_back();
    if (!said.empty()) {
      std::fprintf(stderr, "kitio: export failed: the CAD library could not write %s (code %d)\n", said.c_str(),
                   static_cast<int>(result));
    } else {
      std::fprintf(stderr, "kitio: export failed: the CAD library could not write %s (code %d)\n", file.c_str(),
                   static_cast<int>(result));
    }
    return kRequestFailed + static_cast<int>(result);
  }
  if (result != KFileIOResult::Success) return Failed(result, "export");
  std::printf("wrote %s\n", file.c_str());
  return kOk;
}

// The output types that some handler writes, as "prc, iges, ...", in the order registered.
std::string WritableTypes(const KIOManager& manager) {
  std::vector<std::string> types;
  for (const KIORegistration& r : manager.GetRegistrationLog()) {
    if (r.direction != KIORegistration::Direction::Output) continue;
    bool known = false;
    for (const std::string& type : types) known = known || type == r.extension;
    if (!known) types.push_back(r.extension);
  }
  std::string out;
  for (const std::string& type : types) out += (out.empty() ? "" : ", ") + type;
  return out.empty() ? "none" : out;
}

// With standard output closed, the first file that the run opens would take its number and
// receive the printout: the number is held by a file that takes no writes, so that the lost
// printout is found at the end.
void HoldClosedStandardOutput() {
  if (::fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF) return;
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && fd != STDOUT_FILENO) {
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
  }
}

// False, with a message, when some of the printout did not reach standard output (a full disk,
// a closed stream).
bool PrintoutWritten() {
  std::cout.flush();
  const bool streamFailed = !std::cout;
  errno = 0;
  const bool flushFailed = std::fflush(stdout) != 0;
  const int cause = errno;
  if (!streamFailed && !flushFailed && !std::ferror(stdout)) return true;
  if (flushFailed && cause != 0) {
    std::fprintf(stderr, "kitio: write error: %s\n", std::strerror(cause));
  } else {
    std::fprintf(stderr, "kitio: write error\n");
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardOutput();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string plugin = ProgramFolder() + "/kioquarix.kio";
  if (args.size() >= 2 && args[0] == "--plugin") {
    plugin = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  bool full = false;
  if (!args.empty() && args[0] == "--full") {
    full = true;
    args.erase(args.begin());
  }
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsageText, stdout);
    return kOk;
  }
  // The commands with their files; each command once, so that an export follows one import.
  std::vector<std::pair<std::string, std::string>> commands;
  for (size_t i = 0; i < args.size();) {
    const std::string& command = args[i];
    bool repeated = false;
    for (const auto& done : commands) repeated = repeated || done.first == command;
    if (command == "types" && !repeated) {
      commands.emplace_back(command, std::string());
      i += 1;
    } else if ((command == "import" || command == "export") && !repeated && i + 1 < args.size()) {
      commands.emplace_back(command, args[i + 1]);
      i += 2;
    } else {
      commands.clear();
      break;
    }
  }
  if (commands.empty()) {
    std::fputs(kUsageText, stderr);
    return kUsage;
  }

  KIOManager& manager = *KIOManager::GetCurrentKIOManager();
  if (manager.LoadPlugin(plugin.c_str()) != KFileIOResult::Success) {
    const std::string& why = manager.GetLastLoadError();
    std::fprintf(stderr, "kitio: cannot load the plug-in %s%s%s\n", plugin.c_str(), why.empty() ? "" : ": ",
                 why.c_str());
    return kNoPlugin;
  }
  // An output that nothing writes is found before the import does its work.
  for (const auto& [command, file] : commands) {
    if (command == "export" && manager.FindOutputHandlerForFile(win::Utf8ToWide(file).c_str()) == nullptr) {
      std::fprintf(stderr, "kitio: no output handler for %s; the types that can be written: %s\n", file.c_str(),
                   WritableTypes(manager).c_str());
      manager.UnloadPlugins();
      return kNoHandler;
    }
  }
  // One view for the run, as in a viewer: the import makes its markup layers and cameras, the
  // export reads them back.
  KBaseView view(KC_Create_Segment("/view"));
  int code = kOk;
  for (const auto& [command, file] : commands) {
    code = command == "types"    ? ListTypes(manager)
           : command == "import" ? Import(manager, file, view, full)
                                 : Export(manager, file, view);
    if (code != kOk) break;
  }
  manager.UnloadPlugins();
  if (!PrintoutWritten() && code == kOk) code = kWriteFailed;
  return code;
}
