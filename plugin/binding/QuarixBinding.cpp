/*
 * Loads the library, fills the function table through the resolver it exports, checks the version,
 * initialises it and registers the progress callbacks. InitializeQuarix keeps that order because
 * each later call goes through the table, whose entries are null until binding succeeds. Binding
 * is all or nothing: one missing function empties the table and unloads the module.
 */
#include "QuarixBinding.h"

#include <cstdio>
#include <type_traits>

#include "ProgressRelay.h"

QuarixFunctionTable QuarixFunctions;
HMODULE QuarixModule = nullptr;

namespace {

constexpr wchar_t kLibraryFileName[] = L"QMXLIBS.dll";
constexpr char kResolverName[] = "QMXGetProcAddress";
constexpr std::uint32_t kResolveFlags = 1;
constexpr std::int32_t kMajorVersion = 25;
constexpr std::int32_t kMinorVersion = 5;

}  // namespace

void ClearQuarixFunctions() { QuarixFunctions = QuarixFunctionTable{}; }

bool ResolveQuarixFunctions(QuarixResolver resolver) {
  if (resolver == nullptr) return false;
  unsigned misses = 0;
  // Taking the member by reference lets the cast use that member's own function type. A miss
  // doesn't stop the loop, so one run prints every missing name.
  auto bind = [&](auto& member, const char* name) {
    void* address = resolver(name, kResolveFlags);
    if (address == nullptr) {
      std::fprintf(stderr, "ERROR: function %s is null\n", name);
      ++misses;
    }
    member = reinterpret_cast<std::remove_reference_t<decltype(member)>>(address);
  };
// Expanded once per entry of the list that also declares the table's members, so the two stay in
// step.
#define QUARIX_FUNCTION(name) bind(QuarixFunctions.name, #name);
#include "QuarixFunctionList.inc"
#undef QUARIX_FUNCTION
  if (misses != 0) {
    std::fprintf(stderr, "ERROR: %u null functions\n", misses);
    ClearQuarixFunctions();
    return false;
  }
  return true;
}

bool LoadQuarixLibrary() {
  wchar_t path[MAX_PATH] = {};
  static_assert(sizeof kLibraryFileName / sizeof kLibraryFileName[0] <= MAX_PATH);
  for (size_t i = 0; kLibraryFileName[i] != L'\0'; ++i) path[i] = kLibraryFileName[i];

  QuarixModule = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (QuarixModule == nullptr) return false;

  // The resolver's address comes back untyped; it is a plain function of the library.
  auto resolver =
      reinterpret_cast<QuarixResolver>(reinterpret_cast<void*>(GetProcAddress(QuarixModule, kResolverName)));
  if (resolver != nullptr && ResolveQuarixFunctions(resolver)) return true;

  // After the module is freed its function addresses are invalid, so none may stay in the table.
  ClearQuarixFunctions();
  FreeLibrary(QuarixModule);
  QuarixModule = nullptr;
  return false;
}

int GetQuarixVersionNumber() {
  std::int32_t major = 0;
  std::int32_t minor = 0;
  QuarixFunctions.QMXDllGetVersion(&major, &minor);
  // Version 25.5 gives 2505. The table must be bound before this is called.
  return major * 100 + minor;
}

KFileIOResult InitializeQuarix() {
  if (!LoadQuarixLibrary()) return KFileIOResult::LibraryNotLoadable;

  std::int32_t major = 0;
  std::int32_t minor = 0;
  // The major version must match exactly, while a higher minor passes: 25.7 is accepted, 25.4 and
  // 26.0 are refused.
  if (QuarixFunctions.QMXDllGetVersion(&major, &minor) != 0 || major != kMajorVersion || minor < kMinorVersion) {
    return KFileIOResult::VersionFailure;
  }
  if (QuarixFunctions.QMXDllInitialize(kMajorVersion, kMinorVersion) != 0) return KFileIOResult::VersionFailure;

  QuarixFunctions.QMXDllSetCallbacksProgress(OnQuarixProgressStart, OnQuarixProgressSize, OnQuarixProgressIncrement,
                                             OnQuarixProgressEnd, OnQuarixProgressTitle, &ProgressCancelFlag);
  return KFileIOResult::Success;
}
