#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "monitors/KnownRecords.h"

// The session worker's memory of one client computer. The client name is the key, compared
// exactly unit by unit (so case-sensitively); the user is the one of the session that
// created the record and is never updated. Its seen mark is kept by the tracker.
struct SessionRecord {
  std::u16string clientName;
  std::u16string userName;
};

// A record as it goes, viewed in the tracker's storage.
struct SessionRecordView {
  std::u16string_view clientName;
  std::u16string_view userName;
};

// Several sessions of one client share one record: only the first seen gives a connected
// line, and one disconnected line follows once none of them remains.
class SessionTracker {
 public:
  // True when this client was not known: a connected line is due.
  bool See(std::u16string_view clientName, std::u16string_view userName);
  // See for each entry in turn (each with a clientName and a userName), at one hashing each,
  // and onConnected(i) for each entry i whose client was not known. Once onConnected returns
  // false, no entry after it is seen and the result is false.
  template <class Entries, class OnConnected>
  bool SeeEach(const Entries& entries, OnConnected&& onConnected) {
    return m_known.SeeEach(
        entries.size(),
        [&](std::size_t i) -> std::array<std::u16string_view, 2> {
          return {entries[i].clientName, entries[i].userName};
        },
        std::forward<OnConnected>(onConnected));
  }
  // The clients not seen since the last sweep, in the order they became known: a
  // disconnected line is due for each, naming the record's user.
  std::vector<SessionRecord> Sweep();
  // The same, handing each to onGone(record) as it goes, its texts viewed in place (valid
  // during the call). Once onGone returns false it is not called again, the sweep still
  // completes, and the result is false.
  template <class OnGone>
  bool Sweep(OnGone&& onGone) {
    bool going = true;
    m_known.Sweep([&](const std::array<std::u16string_view, 2>& texts) {
      going = going && onGone(SessionRecordView{texts[0], texts[1]});
    });
    return going;
  }
  std::size_t KnownCount() const;

 private:
  struct Traits {
    static constexpr std::size_t kTexts = 2;  // client, then user
    static constexpr std::size_t kKeyTexts = 1;
    struct Hash {
      std::size_t operator()(const std::array<std::u16string_view, 1>& key) const {
        return HashOfUnits(key[0]);
      }
    };
    static SessionRecord Make(const std::array<std::u16string_view, 2>& texts) {
      return {std::u16string(texts[0]), std::u16string(texts[1])};
    }
  };
  KnownRecords<SessionRecord, Traits> m_known;
};
