#include "logs/LogFile.h"

#ifdef _WIN32
#include <share.h>
#endif

namespace {

void WriteAndFlush(std::FILE* stream, const std::string& bytes) {
  // Write and flush errors are deliberately ignored: a log must never stop a monitor.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);
}

}  // namespace

std::FILE* OpenLogFile(const char* path, const std::string& banner) {
#ifdef _WIN32
  std::FILE* stream = _fsopen(path, "ab", _SH_DENYNO);
#else
  std::FILE* stream = std::fopen(path, "ab");
#endif
  if (stream != nullptr) WriteAndFlush(stream, banner);
  return stream;
}

void WriteLogLine(std::FILE* stream, const std::string& line) {
  if (stream != nullptr) WriteAndFlush(stream, line);
}

void CloseLogFile(std::FILE*& stream, const std::string& footer) {
  if (stream == nullptr) return;
  if (!footer.empty()) std::fwrite(footer.data(), 1, footer.size(), stream);
  std::fclose(stream);
  stream = nullptr;
}

LogFile::~LogFile() { Close({}); }

bool LogFile::Open(const char* path, const std::string& banner) {
  Close({});
  m_stream = OpenLogFile(path, banner);
  return m_stream != nullptr;
}
