#include "ConversionLog.h"

#include <fcntl.h>
#include <unistd.h>

void OpenConversionLog(ConversionLog& log, const char* path) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return;
  // Non-blocking only guards the open against a FIFO in the log's place.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  log.m_buffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::out);
  if (!log.m_buffer->is_open()) {
    log.m_buffer.reset();
    ::close(fd);
    return;
  }
  log.m_stream.rdbuf(log.m_buffer.get());
  log.m_stream.clear();
}

void ConversionLog::Close() {
  if (!m_buffer) return;
  m_stream.flush();
  m_stream.rdbuf(nullptr);  // leaves the stream failed, like a closed file stream
  m_buffer.reset();         // closes the file
}
