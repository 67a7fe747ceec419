#pragma once

#include <optional>
#include <string>
#include <vector>

#include "samba/ShareModeRecords.h"
#include "samba/collector/ChangeSignal.h"

// Whether the collector may read the open files from smbd's databases instead of running
// smbstatus, and those reads. It may only for a Samba release whose layouts it knows, and only
// once a read of the databases gave exactly what smbstatus gave at the same moment; it checks
// that again at every full read. When they disagree, or a record is not of the known form, it
// stops for good (until the collector starts again) and smbstatus reads everything.
class DatabaseReader {
 public:
  // A new smbd process (or the first): its version as `smbstatus -V` prints it. Its databases
  // start empty, so what was checked of the last one's counts no more.
  void NewServer(const std::string& lockDirectory, const std::string& versionOutput);

  // Reads may be used between full reads.
  bool Usable() const { return m_state == State::Checked; }

  // The open files from the databases; nullopt when this read is for smbstatus to make (the
  // databases kept changing while read, or the reader stopped).
  std::optional<samba::OpenFiles> Read();

  // After a full read, whose change signal before smbstatus ran was `before`: the databases read
  // at once and compared with what smbstatus gave. A server that changed in between proves
  // nothing either way.
  void Check(const samba::OpenFiles& fromSmbstatus, const ChangeSignal& before);

  // What the collector says on stderr about this reader since the last call.
  std::vector<std::string> TakeNotices();

 private:
  enum class State { Unknown, Unchecked, Checked, Off };
  void Stop(const std::string& why);

  std::string m_lockDirectory;
  State m_state = State::Unknown;
  std::vector<std::string> m_notices;
};
