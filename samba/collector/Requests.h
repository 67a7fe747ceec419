#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Disconnect requests from Tallowfen's adapter to the collector, through a folder beside the
// snapshot: `requests/`, owner root, group the operators (tallowfen-admin), mode 1730. An
// operator may create a file there and open one whose name it knows, but not list the folder
// or remove what others wrote; anyone else cannot enter it. Who asked is the file's owner as
// the kernel recorded it, never what the file says.
//
//   requests/<name>.request   by the operator: "disconnect <session id>\n"
//   requests/<name>.answer    by the collector, mode 0644: "done", "gone", "refused",
//                             "stale" or "failed", and a line feed
//
// <name> is 1 to 64 letters, digits, '-' or '_'.
struct Request {
  std::string name;
  uid_t owner = 0;
  std::int64_t writtenMs = 0;  // the file's change time
  std::optional<std::uint32_t> sessionId;  // empty: not a request the collector knows
};

class RequestBox {
 public:
  RequestBox(std::string folder, gid_t operators);
  RequestBox(const RequestBox&) = delete;
  RequestBox& operator=(const RequestBox&) = delete;
  ~RequestBox();

  // Creates the folder, or checks the one there: a folder of root's with the operators' group
  // and mode 1730, else nothing is taken from it. An empty text when it can be used.
  std::string Open();
  // The requests waiting, each removed from the folder as it is read; files that are not a
  // request's (another kind, a link, too large) are removed and not answered.
  std::vector<Request> Take();
  void Answer(const std::string& name, const std::string& answer);
  // Whether the owner of a request belongs to the operators (its own group or a further one).
  bool IsOperator(uid_t uid) const;

 private:
  void RemoveOldAnswers(std::int64_t nowMs);

  std::string m_folder;
  gid_t m_operators;
  int m_fd = -1;
};

// "disconnect 12345\n" -> 12345.
std::optional<std::uint32_t> ParseRequest(const std::string& text);
