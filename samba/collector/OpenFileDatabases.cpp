/*
 * Copies the records of locking.tdb and brlock.tdb through libtdb, and supplies two helpers for
 * interpreting them: whether a recorded process still lives, and a time as text. ReadOne reads a
 * single database and reports an error, a change during the read, or the records.
 * ReadOpenFileDatabases hands records on only when both databases came through without error or
 * change.
 */
#include "samba/collector/OpenFileDatabases.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <tdb.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>

#include "samba/Decimal.h"
#include "samba/collector/FileDescriptor.h"

namespace {

struct TdbCloser {
  void operator()(tdb_context* tdb) const { ::tdb_close(tdb); }
};
using Tdb = std::unique_ptr<tdb_context, TdbCloser>;

struct Traversal {
  std::vector<std::pair<std::string, std::string>>* records;
  std::size_t limit;  // no more records than the file could hold: a damaged chain ends here
  bool cut = false;
};

// The key and value belong to libtdb and are valid only during this call, hence the copies. A
// nonzero return ends the traversal.
int CopyRecord(tdb_context*, TDB_DATA key, TDB_DATA value, void* state) {
  auto& traversal = *static_cast<Traversal*>(state);
  if (traversal.records->size() >= traversal.limit) {
    traversal.cut = true;
    return -1;
  }
  traversal.records->emplace_back(std::string(reinterpret_cast<const char*>(key.dptr), key.dsize),
                                  std::string(reinterpret_cast<const char*>(value.dptr), value.dsize));
  return 0;
}

struct OneDatabase {
  std::vector<std::pair<std::string, std::string>> records;
  bool changed = false;
  std::string error;
};

OneDatabase ReadOne(const std::string& path) {
  OneDatabase result;
  struct stat info {};
  // lstat does not follow a symbolic link, so a link fails the test for a regular file, in line
  // with O_NOFOLLOW below.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    result.error = path + " is not a database file";
    return result;
  }
  // A record takes at least its header and a key.
  constexpr std::size_t kSmallestRecord = 24 + 24;
  const Tdb tdb(::tdb_open(path.c_str(), 0, TDB_DEFAULT, O_RDONLY | O_NOFOLLOW, 0));
  if (!tdb) {
    result.error = "libtdb cannot open " + path;
    return result;
  }
  const int before = ::tdb_get_seqnum(tdb.get());
  // A file of 4800 bytes allows 4800 / 48 + 1 = 101 records.
  Traversal traversal{&result.records, static_cast<std::size_t>(info.st_size) / kSmallestRecord + 1};
  const int count = ::tdb_traverse_read(tdb.get(), CopyRecord, &traversal);
  if (count < 0 && !traversal.cut) {
    result.error = "libtdb cannot read " + path;
    return result;
  }
  // A cut traversal is reported as a change and not as an error, so the caller may try again.
  result.changed = traversal.cut || ::tdb_get_seqnum(tdb.get()) != before;
  return result;
}

}  // namespace

DatabaseRead ReadOpenFileDatabases(const std::string& lockDirectory) {
  DatabaseRead result;
  OneDatabase locking = ReadOne(lockDirectory + "/locking.tdb");
  OneDatabase brlock = locking.error.empty() ? ReadOne(lockDirectory + "/brlock.tdb") : OneDatabase{};
  if (!locking.error.empty() || !brlock.error.empty()) {
    result.error = locking.error.empty() ? brlock.error : locking.error;
    return result;
  }
  if (locking.changed || brlock.changed) {
    result.changedWhileRead = true;
    return result;
  }
  result.records = samba::DatabaseRecords{std::move(locking.records), std::move(brlock.records)};
  return result;
}

bool SmbdProcessIsLive(const samba::ServerId& id, const std::string& lockDirectory) {
  const pid_t pid = static_cast<pid_t>(id.pid);
  // The value must survive the cast: with a 32-bit pid_t, 4294967297 would become 1 and the wrong
  // process would be tested. Zero and negative numbers would make kill address process groups.
  if (pid <= 0 || static_cast<std::uint64_t>(pid) != id.pid) return false;
  // Signal 0 only tests for existence. Any error other than ESRCH, such as a lack of permission,
  // does not prove the process gone.
  if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
  if (id.uniqueId == 0xFFFFFFFFFFFFFFFFull) return true;  // an id that asks for no check
  // Samba writes the unique id in decimal with a newline.
  const std::string path = lockDirectory + "/msg.lock/" + std::to_string(pid);
  const samba::Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!file.Valid()) return false;
  char buffer[32];
  const ssize_t got = ::pread(file.Get(), buffer, sizeof buffer, 0);
  // At least one digit and the newline are needed, and a full buffer may hold a cut text. The
  // largest 64-bit number takes 20 digits, so 32 bytes are enough: "12345\n" gives 6, and the
  // first 5 characters are parsed.
  if (got <= 1 || got >= static_cast<ssize_t>(sizeof buffer) || buffer[got - 1] != '\n') return false;
  const auto unique = samba::ParseDecimal<std::uint64_t>(std::string_view(buffer, static_cast<std::size_t>(got - 1)));
  return unique && *unique == id.uniqueId;
}

// Local time in the layout of asctime but without its newline, such as "Tue Mar  5 09:07:03 2024".
// The names are fixed English ones, so the locale has no effect.
std::optional<std::string> AsctimeText(std::int64_t secondsSince1970) {
  const time_t when = static_cast<time_t>(secondsSince1970);
  std::tm parts{};
  if (::localtime_r(&when, &parts) == nullptr) return std::nullopt;
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Both values index the arrays above, so they are checked first.
  if (parts.tm_wday < 0 || parts.tm_wday > 6 || parts.tm_mon < 0 || parts.tm_mon > 11) return std::nullopt;
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%s %s%3d %.2d:%.2d:%.2d %d", kDays[parts.tm_wday],
                                   kMonths[parts.tm_mon], parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                                   parts.tm_year + 1900);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) return std::nullopt;
  return std::string(text, static_cast<std::size_t>(length));
}
