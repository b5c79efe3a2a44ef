// The viewer's side of an add-in session for the host's tests: an add-in host whose table has
// an entry for the calling thread, with its context, view and model.
#pragma once

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "AddInHost.h"
#include "HostContext.h"
#include "HostThreadEntry.h"
#include "VorlanView.h"
#include "ZString.h"
#include "win_text.h"
#include "windows.h"

inline void PrintTo(const ZString& text, std::ostream* out) {
  *out << '"' << (text.GetAsChar() != nullptr ? text.GetAsChar() : "") << '"';
}

struct ViewerSession {
  VorlanModel model{1};
  VorlanView view{&model};
  AddInHost host;
  HostContext context{&host, &view};
  HostThreadEntry entry{&context, GetCurrentThreadId()};

  ViewerSession() { host.AddThreadEntry(GetCurrentThreadId(), &entry); }
};

// The folder that holds the host module (or the statically linked test) and the test importers.
inline const std::filesystem::path& ImporterFolder() {
  static const std::filesystem::path folder(KQ_IMPORTHOST_TEST_DIR);
  return folder;
}

// Files beside the importers that must never be taken for one: a text file and a folder that
// carry an importer's name.
inline void CreateDecoys() {
  std::ofstream(ImporterFolder() / "zelmoimportjunk.dll") << "not a library\n";
  std::filesystem::create_directories(ImporterFolder() / "zelmoimportdir.dll");
}

inline bool IsLoaded(const std::string& fileName) {
  return GetModuleHandleW(win::Utf8ToWide(fileName).c_str()) != nullptr;
}

inline std::u16string Utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
