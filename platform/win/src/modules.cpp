// Modules: dlopen handles stand for module handles.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "windows.h"
#include "win_text.h"

namespace {

// Compares byte by byte. The sizes must be checked first, because std::equal reads as many bytes
// from b as a has; the unsigned char parameters keep bytes above 127 within what tolower accepts.
bool SameNameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

std::string BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? std::string(slash + 1) : std::string(path);
}

// Carries the wanted base name into VisitLoaded and the path it finds back out, through the void
// pointer of dl_iterate_phdr.
struct FindByName {
  std::string wanted;
  std::string found;  // full path of the loaded object
};

// Returning 1 ends the walk, so the first loaded object with a matching name wins. Objects without
// a name, such as the main program, are passed over.
int VisitLoaded(dl_phdr_info* info, size_t, void* data) {
  auto* find = static_cast<FindByName*>(data);
  if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
  if (SameNameNoCase(BaseName(info->dlpi_name), find->wanted)) {
    find->found = info->dlpi_name;
    return 1;
  }
  return 0;
}

std::string ProgramPath() {
  char buffer[4096];
  // readlink writes no terminator, so one byte of the buffer is held back for it.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  buffer[n] = '\0';
  return buffer;
}

bool IsFile(const std::string& path) {
  struct stat st {};
  // stat follows links, so a library reached through a symbolic link counts as a file.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The RUNPATH folders of the module that holds this code (the module that asks for a load),
// with $ORIGIN expanded. The dynamic loader would use them itself, but a sanitizer runtime that
// wraps dlopen makes itself the caller and so hides them.
std::vector<std::string> CallerRunPath() {
  std::vector<std::string> folders;
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&CallerRunPath), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
      map == nullptr || map->l_ld == nullptr) {
    return folders;
  }
  const char* strings = nullptr;
  ElfW(Xword) runpath = 0;
  bool hasRunpath = false;
  // DT_RUNPATH holds only an offset into the string table, and the two entries may come in either
  // order. Both are therefore collected before the text is read.
  for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_STRTAB) strings = reinterpret_cast<const char*>(d->d_un.d_ptr);
    if (d->d_tag == DT_RUNPATH) {
      runpath = d->d_un.d_val;
      hasRunpath = true;
    }
  }
  if (!hasRunpath || strings == nullptr) return folders;
  std::string origin = info.dli_fname ? info.dli_fname : "";
  // The main program has an empty name in its link map, and dli_fname may then be just what the
  // program was started as, so the path is taken from /proc instead.
  if (origin.empty() || map->l_name == nullptr || map->l_name[0] == '\0') origin = ProgramPath();
  // Cuts the file name off: "/opt/app/libx.so" leaves "/opt/app".
  origin = origin.substr(0, origin.rfind('/'));
  std::string list = strings + runpath;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(start, end - start);
    // "$ORIGIN" is 7 characters long. With the origin "/opt/app", "$ORIGIN/../lib" becomes
    // "/opt/app/../lib"; the ".." is left for the file system to resolve.
    for (size_t at; (at = folder.find("$ORIGIN")) != std::string::npos;) folder.replace(at, 7, origin);
    if (!folder.empty()) folders.push_back(folder);
    start = end + 1;
  }
  return folders;
}

// A bare module name is looked for in LD_LIBRARY_PATH, then in the RUNPATH of the asking
// module, then by the dynamic loader's own search (its cache and the system folders).
void* OpenByName(const std::string& name) {
  std::vector<std::string> folders;
  if (const char* path = std::getenv("LD_LIBRARY_PATH")) {
    std::string list = path;
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      // Empty items are dropped; otherwise the candidate built below would be "/" plus the name, a
      // file in the root folder.
      if (end > start) folders.push_back(list.substr(start, end - start));
      start = end + 1;
    }
  }
  for (std::string& folder : CallerRunPath()) folders.push_back(std::move(folder));
  for (const std::string& folder : folders) {
    std::string candidate = folder + "/" + name;
    // The first folder that holds the file decides. If dlopen rejects that file, the result is
    // null and later folders are not tried. RTLD_NOW makes unresolved symbols fail the load here
    // instead of at a later call.
    if (IsFile(candidate)) return dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

// The reserved handle and the flags are ignored, so LOAD_WITH_ALTERED_SEARCH_PATH changes nothing.
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD) {
  if (fileName == nullptr || fileName[0] == L'\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string path = win::WideToUtf8(fileName);
  // Only a name without '/' goes through the folder search; any other goes to dlopen as it stands.
  void* handle = path.find('/') == std::string::npos ? OpenByName(path) : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
  return handle;
}

HMODULE LoadLibraryW(LPCWSTR fileName) { return LoadLibraryExW(fileName, nullptr, 0); }

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  if (module == nullptr || procName == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* symbol = dlsym(module, procName);
  if (symbol == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

// dlopen counts references, so this gives back one of them, and the module stays loaded while
// others are held.
BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return dlclose(module) == 0 ? TRUE : FALSE;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  if (moduleName == nullptr) {
    void* self = dlopen(nullptr, RTLD_NOW);
    if (self != nullptr) dlclose(self);  // the program's handle stays valid; no reference kept
    return self;
  }
  // Works in two steps: the walk over the loaded objects turns the base name into a full path,
  // then dlopen turns that path into a handle.
  FindByName find{win::WideToUtf8(moduleName), {}};
  dl_iterate_phdr(VisitLoaded, &find);
  if (find.found.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // RTLD_NOLOAD yields a handle only if the object is already loaded, so a module unloaded since
  // the walk gives null and is not loaded again.
  void* handle = dlopen(find.found.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  dlclose(handle);  // RTLD_NOLOAD counted a reference; give it back
  return handle;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  std::string path;
  // Fetches the program's own handle for comparison, since GetModuleHandleW(nullptr) hands out
  // this same value and callers may pass it back.
  void* self = dlopen(nullptr, RTLD_NOW);
  if (self != nullptr) dlclose(self);
  if (module == nullptr || module == self) {
    path = ProgramPath();
  } else {
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    // An empty name in the link map stands for the main program.
    path = map->l_name[0] != '\0' ? map->l_name : ProgramPath();
  }
  std::wstring wide = win::Utf8ToWide(path);
  if (fileName == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The terminator needs room too: a path of 10 characters fits from size 11 on. With size 10, 9
  // characters and the terminator are written and 10 is returned.
  if (wide.size() >= size) {
    // Windows copies what fits, terminates it and reports the full buffer.
    std::copy_n(wide.begin(), size - 1, fileName);
    fileName[size - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::copy(wide.begin(), wide.end(), fileName);
  fileName[wide.size()] = L'\0';
  // Success resets the last error, so a value left by an earlier call cannot be mistaken for
  // truncation.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(wide.size());
}

LPWSTR GetCommandLineW() {
  // Built once, on the first call. All callers get a pointer into this same string, so they must
  // not free it, and a change made through it is seen by the others.
  static std::wstring line = [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring out;
    size_t start = 0;
    while (start < raw.size()) {
      // The kernel ends each argument with a zero byte, so the search finds one argument per
      // round, empty ones included.
      size_t end = raw.find('\0', start);
      if (end == std::string::npos) end = raw.size();
      std::wstring arg = win::Utf8ToWide(raw.substr(start, end - start));
      if (!out.empty()) out += L' ';
      // An empty argument is quoted as well, or it would disappear between the blanks: app, an
      // empty argument and a b become app "" "a b".
      if (arg.find(L' ') != std::wstring::npos || arg.empty()) {
        out += L'"' + arg + L'"';
      } else {
        out += arg;
      }
      start = end + 1;
    }
    return out;
  }();
  return line.data();
}
