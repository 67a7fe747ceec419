#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "monitors/KnownRecords.h"

// The session worker's memory of one client computer. The client name is the key, compared
// exactly unit by unit (so case-sensitively); the user is the one of the session that
// created the record and is never updated.
struct SessionRecord {
  std::u16string clientName;
  std::u16string userName;
  bool seen = false;
};

// Several sessions of one client share one record: only the first seen gives a connected
// line, and one disconnected line follows once none of them remains.
class SessionTracker {
 public:
  // True when this client was not known: a connected line is due.
  bool See(std::u16string_view clientName, std::u16string_view userName);
  // The clients not seen since the last sweep, in the order they became known: a
  // disconnected line is due for each, naming the record's user.
  std::vector<SessionRecord> Sweep();
  std::size_t KnownCount() const;

 private:
  struct Traits {
    using Key = std::u16string_view;
    using Hash = std::hash<std::u16string_view>;
    static Key KeyOf(const SessionRecord& record) { return record.clientName; }
  };
  KnownRecords<SessionRecord, Traits> m_known;
};
