/*
 * Decides whether smbd's databases can stand in for smbstatus, and makes those reads. NewServer
 * sets the state to Unchecked for a known version, Check raises it to Checked once both sources
 * agree, and Stop turns it Off, which no method here undoes. Check itself goes through Read, so a
 * damaged database can also stop the reader there.
 */
#include "samba/collector/DatabaseReader.h"

#include <map>
#include <tuple>

#include "samba/collector/OpenFileDatabases.h"

namespace {

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

void DatabaseReader::NewServer(const std::string& lockDirectory, const std::string& versionOutput) {
  if (m_state == State::Off) return;
  m_lockDirectory = lockDirectory;
  if (!samba::KnownSambaVersion(versionOutput)) {
    Stop("Samba's version \"" + FirstLine(versionOutput) + "\" is not one whose databases the collector knows");
    return;
  }
  m_state = State::Unchecked;
}

std::optional<samba::OpenFiles> DatabaseReader::Read() {
  if (m_state != State::Unchecked && m_state != State::Checked) return std::nullopt;
  // A record caught half-written by smbd looks damaged once; one that is damaged stays so.
  constexpr int kAttempts = 3;
  int unreadable = 0;
  std::string why;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const DatabaseRead read = ReadOpenFileDatabases(m_lockDirectory);
    if (!read.error.empty()) {
      Stop(read.error);
      return std::nullopt;
    }
    // A changed read uses up an attempt but is not held against the databases: one damaged read
    // and two changed ones return nullopt and leave the state alone.
    if (read.changedWhileRead) continue;
    // Remembers the answer for each process, since many records can name the same one; a new
    // attempt asks afresh.
    std::map<std::tuple<std::uint64_t, std::uint64_t>, bool> live;
    const auto isLive = [&](const samba::ServerId& id) {
      const auto key = std::make_tuple(id.pid, id.uniqueId);
      const auto known = live.find(key);
      if (known != live.end()) return known->second;
      return live[key] = SmbdProcessIsLive(id, m_lockDirectory);
    };
    samba::OpenFilesRead files = samba::ReadOpenFiles(*read.records, isLive, AsctimeText);
    if (files.files) return std::move(files.files);
    why = files.error;
    if (++unreadable == 2) break;
  }
  if (unreadable == 2) Stop(why);
  return std::nullopt;
}

void DatabaseReader::Check(const samba::OpenFiles& fromSmbstatus, const ChangeSignal& before) {
  if (m_state != State::Unchecked && m_state != State::Checked) return;
  const std::optional<samba::OpenFiles> fromDatabases = Read();
  // The signal is read again after the databases, so equality covers both the smbstatus run and
  // this read.
  if (!fromDatabases || !(ReadChangeSignal(m_lockDirectory) == before)) return;
  if (samba::SameOpenFiles(fromSmbstatus, *fromDatabases)) {
    // Announced on the first agreement for a server, not at each later check.
    if (m_state == State::Unchecked) {
      m_notices.push_back("opens and closes are read from smbd's databases, checked against smbstatus at each full read");
    }
    m_state = State::Checked;
    return;
  }
  Stop("smbd's databases and smbstatus disagree (" + std::to_string(fromDatabases->opens.size()) + " opens and " +
       std::to_string(fromDatabases->locks.size()) + " locks against " + std::to_string(fromSmbstatus.opens.size()) +
       " and " + std::to_string(fromSmbstatus.locks.size()) + ")");
}

std::vector<std::string> DatabaseReader::TakeNotices() {
  std::vector<std::string> notices;
  notices.swap(m_notices);
  return notices;
}

void DatabaseReader::Stop(const std::string& why) {
  m_state = State::Off;
  m_notices.push_back("every read goes through smbstatus from now on: " + why);
}
