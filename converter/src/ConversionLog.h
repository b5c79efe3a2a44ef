// The conversion log "/tmp/qvxconverter.log": a narrow output stream that the viewer's web
// export writes its steps to. The converter writes nothing into it itself.
#pragma once

#include <ext/stdio_filebuf.h>

#include <memory>
#include <ostream>

class ConversionLog {
 public:
  static constexpr const char* kPath = "/tmp/qvxconverter.log";

  ConversionLog() : m_stream(nullptr) {}
  ConversionLog(const ConversionLog&) = delete;
  ConversionLog& operator=(const ConversionLog&) = delete;

  // A stream that is not open is in its failed state; writes to it do nothing.
  std::ostream& Stream() { return m_stream; }
  void Close();

 private:
  friend void OpenConversionLog(ConversionLog& log, const char* path);

  std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> m_buffer;
  std::ostream m_stream;
};

// Opens the log for writing (created or truncated; other processes may read and write it too).
// The folder is shared by every user, so a symbolic link in the log's place is not followed:
// the log then stays unopened and the conversion goes on without it.
void OpenConversionLog(ConversionLog& log, const char* path = ConversionLog::kPath);
