#include "Converter.h"

#include <cwchar>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "ConversionLog.h"
#include "ConverterExitCode.h"
#include "ConverterUtils.h"
#include "DummyWindow.h"
#include "ExtractedArchive.h"
#include "Interruption.h"
#include "SaveForWeb.h"
#include "StringUtils.h"
#include "ZApplication.h"
#include "oleauto.h"
#include "win_text.h"

namespace {

// The native separator of program paths on this platform.
constexpr wchar_t kPathSeparator = L'/';

// OLE ends exactly once: at the point of the road that asks for it, or when the run leaves early.
class OleSession {
 public:
  OleSession() { OleInitialize(nullptr); }
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;
  ~OleSession() { End(); }
  void End() {
    // The flag makes a second call do nothing, so the destructor can follow an explicit End.
    if (m_active) OleUninitialize();
    m_active = false;
  }

 private:
  bool m_active = true;
};

std::unique_ptr<DummyWindow> CreateHiddenWindow() {
  auto window = std::make_unique<DummyWindow>();
  LPCWSTR windowClass = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
  if (!window->CreateEx(0, windowClass, L"Conversion", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr)) {
    throw std::runtime_error("could not instantiate window");
  }
  return window;
}

// Makes the parent folder of the resolved output path with its missing ancestors.
bool CreateOutputFolder(const ZString& output) {
  std::filesystem::path resolved(win::WideToUtf8(StringUtils::realpath(output.GetAsSTLWString())));
  std::filesystem::path parent = resolved.parent_path();
  // A bare file name without a folder part leaves nothing to create.
  if (parent.empty()) return true;
  std::error_code error;
  bool exists = std::filesystem::exists(parent, error);
  // Both calls share the error object, so a failed existence test skips creation and is reported
  // below.
  if (!error && !exists) std::filesystem::create_directories(parent, error);
  if (error) {
    // Narrow, on the error stream: the folder's name is UTF-8 and the wide stream is not.
    std::cerr << "Fatal Error: could not create the output folder " << parent.string() << ": " << error.message()
              << "\n";
    return false;
  }
  return true;
}

// An archive input is unpacked before the viewer writes the output, which cannot tell that its
// output is the archive: such a run would put the page in the archive's place.
bool IsOutputTheArchive(const ZString& input, const ZString& output) {
  std::filesystem::path archive(input.GetAsSTLString());
  if (archive.extension() != ".zip" && archive.extension() != ".ZIP") return false;
  std::error_code error;
  return std::filesystem::equivalent(archive, std::filesystem::path(output.GetAsSTLString()), error);
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  const wchar_t* programPath = argc > 0 && argv[0] != nullptr ? argv[0] : L"";
  ZString program(programPath, static_cast<int>(std::wcslen(programPath)));
  if (argc != 3) {
    std::cerr << "Usage: " << program.GetFileName(kPathSeparator).GetAsSTLString() << " <input> <output>" << std::endl;
    return ToInt(ConverterExitCode::Usage);
  }

  HMODULE module = GetModuleHandleW(nullptr);
  if (module == nullptr) {
    std::cerr << "Fatal Error: GetModuleHandle failed\n";
    return ToInt(ConverterExitCode::StartupFailed);
  }
  if (!AfxWinInit(module, nullptr, GetCommandLineW(), 0)) {
    std::cerr << "Fatal Error: MFC initialization failed\n";
    return ToInt(ConverterExitCode::StartupFailed);
  }

  ZString input(argv[1], static_cast<int>(std::wcslen(argv[1])));
  ZString output(argv[2], static_cast<int>(std::wcslen(argv[2])));
  if (!CreateOutputFolder(output)) return ToInt(ConverterExitCode::StartupFailed);

  return RunConversion(ZString(input, -1), ZString(output, -1));
}

int RunConversion(ZString input, ZString output) {
  OleSession ole;

  std::unique_ptr<DummyWindow> window;
  try {
    window = CreateHiddenWindow();
  } catch (const std::runtime_error&) {
    std::cerr << "failed to create the window\n";
    return ToInt(ConverterExitCode::WindowFailed);
  }

  ZApplication::GetMainFrameImpl_Mod(true);
  ZApplication* application = ZApplication::GetApplication();
  if (application == nullptr) {
    std::cerr << "Fatal Error: Could not start Orvane\n";
    return ToInt(ConverterExitCode::ApplicationUnavailable);
  }
  bool softwareRendering = ConverterUtils::IsOptionEnabled("enableSWRender");

  ConversionLog log;
  OpenConversionLog(log);
  int result = 0;
  if (IsOutputTheArchive(input, output)) {
    std::cerr << "Fatal Error: the output " << output.GetAsSTLString()
              << " is the input archive itself; nothing is written\n";
    return ToInt(ConverterExitCode::OutputIsInput);
  }
  {
    // Caught from before the archive is unpacked until its folder is gone again.
    InterruptionGuard interruption;
    ExtractedArchive archive;
    ZString model = archive.PrepareInput(input.GetAsSTLWString());
    for (const std::string& problem : archive.Problems()) {
      std::cerr << "QVXConverter: " << input.GetAsSTLString() << ": " << problem << "\n";
    }
    // A conversion asked to stop is not started; one under way ends first.
    if (!InterruptionRequested()) {
      result = SaveForWeb(model, output, window->GetSafeHwnd(), application, softwareRendering, &log.Stream(), false);
    }
    ole.End();
  }  // the archive removes its extraction folder here
  log.Close();
  if (InterruptionRequested()) return 128 + InterruptionSignal();
  return result;
}
