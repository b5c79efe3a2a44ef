/*
 * Checks a model file, reads it through to count its bytes, and writes a small HTML page holding
 * the file's name and that size; the model's geometry is not put on the page. SaveForWeb runs the
 * steps in a fixed order, and the first one that fails returns through Fail, which sends the
 * reason to the log and to standard error. The output is opened only after the model has been read
 * to its end, so a bad model leaves an existing page untouched.
 */
#include "SaveForWeb.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

namespace {

enum SaveResult {
  kSaved = 0,
  kNoModel = 2,
  kModelMissing = 3,
  kModelUnreadable = 4,
  kPageFailed = 5,
  kNoViewer = 6,
  kOutputIsModel = 8,
};

class StepLog {
 public:
  explicit StepLog(std::ostream* stream) : m_stream(stream) {}
  template <typename... Parts>
  void Write(const Parts&... parts) {
    if (m_stream == nullptr || !*m_stream) return;
    *m_stream << "SaveForWeb: ";
    (*m_stream << ... << parts) << '\n';
    // Flushed per step, so the log shows how far a call got even if the process ends abruptly.
    m_stream->flush();
  }

 private:
  std::ostream* m_stream;
};

// A failure: the reason goes to the log and, as one line naming the file, to standard error.
int Fail(StepLog& steps, int result, const std::string& file, const std::string& reason) {
  steps.Write(reason);
  std::cerr << "SaveForWeb: " << (file.empty() ? std::string() : file + ": ") << reason << std::endl;
  return result;
}

// Works in one pass over the input, so the ampersands it adds are not escaped again: a<b&c becomes
// a&lt;b&amp;c.
std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Test control: a chosen answer, when KQ_VIEWER_SAVE_RESULT holds a whole number.
bool ControlledResult(int& result) {
  const char* text = std::getenv("KQ_VIEWER_SAVE_RESULT");
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  // strtol reports overflow through errno and does not clear it on success, so an older error
  // would reject a good number.
  errno = 0;
  long value = std::strtol(text, &end, 10);
  if (*end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) return false;
  result = static_cast<int>(value);
  return true;
}

}  // namespace

int SaveForWeb(ZString modelPath, ZString outputPath, HWND window, ZApplication* application, bool softwareRendering,
               std::ostream* log, bool showProgress) {
  namespace fs = std::filesystem;
  StepLog steps(log);
  std::string model = modelPath.GetAsSTLString();
  std::string output = outputPath.GetAsSTLString();
  steps.Write("model '", model, "', output '", output, "', software rendering ", softwareRendering ? "on" : "off",
              ", progress ", showProgress ? "on" : "off");

  // Comes before the argument checks, so a chosen answer is given even with a null application or
  // window.
  if (int chosen = 0; ControlledResult(chosen)) {
    steps.Write("answering ", chosen, " by request");
    return chosen;
  }
  if (application == nullptr || window == nullptr) return Fail(steps, kNoViewer, "", "no application or no window");
  if (model.empty()) return Fail(steps, kNoModel, output, "no model given");
  std::error_code error;
  fs::file_status status = fs::status(model, error);
  if (!fs::exists(status)) return Fail(steps, kModelMissing, model, "model not found");
  if (!fs::is_regular_file(status)) return Fail(steps, kModelUnreadable, model, "model is not a file");
  // The page must not take the model's place, whatever spelling or link leads to it.
  if (fs::equivalent(model, output, error)) {
    return Fail(steps, kOutputIsModel, output, "the output is the model file itself; nothing written");
  }

  std::ifstream in(model, std::ios::binary);
  if (!in) return Fail(steps, kModelUnreadable, model, "model cannot be opened");
  char block[8192];
  std::uintmax_t size = 0;
  while (in.read(block, sizeof block) || in.gcount() > 0) size += static_cast<std::uintmax_t>(in.gcount());
  // Reaching the end sets only eofbit and failbit; badbit marks a real read error. The last short
  // block still counts through gcount: 20000 bytes add up as 8192 + 8192 + 3616.
  if (in.bad()) return Fail(steps, kModelUnreadable, model, "model cannot be read");
  steps.Write("read ", size, " bytes");

  std::string name = EscapeHtml(fs::path(model).filename().string());
  errno = 0;
  std::ofstream page(output, std::ios::binary | std::ios::trunc);
  if (!page.is_open()) {
    // Copied at once, because later library calls may change errno.
    const int cause = errno;
    return Fail(steps, kPageFailed, output,
                std::string("page cannot be written") + (cause != 0 ? std::string(": ") + std::strerror(cause) : ""));
  }
  page << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" << name
       << "</title>\n<style>body{font-family:sans-serif;margin:2em}</style>\n</head>\n<body>\n<h1>" << name
       << "</h1>\n<p class=\"model-size\">" << size << " bytes</p>\n</body>\n</html>\n";
  page.close();
  // Tested after close, which flushes the buffer, so a late write error such as a full disk is
  // caught too.
  if (!page) return Fail(steps, kPageFailed, output, "page cannot be written");
  steps.Write("wrote page");
  return kSaved;
}
