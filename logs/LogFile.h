#pragma once

#include <cstdio>
#include <string>

// A log is a C stream opened for binary append, so the bytes on disk are exactly the
// lines' bytes. Every write is flushed at once: each event is on disk when detected.

// Opens (creating it if missing) without keeping other programs from reading or writing
// the file, so a text editor can show it while the program runs. On success writes the
// banner; on failure returns null and writes nothing.
std::FILE* OpenLogFile(const char* path, const std::string& banner);

// One write of the whole line, then a flush. Nothing happens on a null stream.
void WriteLogLine(std::FILE* stream, const std::string& line);

// Writes the footer, closes the stream and leaves it null. Nothing happens on a null stream.
void CloseLogFile(std::FILE*& stream, const std::string& footer);

// A log stream with one owner. Closing writes the footer; an owner that goes with its log still
// open closes the stream without one, so no stream outlives its owner.
class LogFile {
 public:
  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Opens as OpenLogFile does; a log still open is closed first, without a footer.
  bool Open(const char* path, const std::string& banner);
  void Close(const std::string& footer) { CloseLogFile(m_stream, footer); }
  // Null while the log is closed.
  std::FILE* Stream() const { return m_stream; }

 private:
  std::FILE* m_stream = nullptr;
};
