#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "monitors/KnownRecords.h"

// The file worker's memory of one user's use of one file. The key is the pair of path and
// user, both compared exactly unit by unit (so case-sensitively). Its seen mark is kept by the
// tracker.
struct FileRecord {
  std::u16string path;
  std::u16string userName;
};

// A record as it goes, viewed in the tracker's storage.
struct FileRecordView {
  std::u16string_view path;
  std::u16string_view userName;
};

// Several opens of one file by one user share one record; one file open by two users
// makes two.
class FileTracker {
 public:
  // True when this user's use of this file was not known: a started line is due.
  bool See(std::u16string_view path, std::u16string_view userName);
  // See for each entry in turn (each with a path and a userName), at one hashing each, and
  // onStarted(i) for each entry i that was not known. Once onStarted returns false, no entry after
  // it is seen and the result is false.
  template <class Entries, class OnStarted>
  bool SeeEach(const Entries& entries, OnStarted&& onStarted) {
    return m_known.SeeEach(
        entries.size(),
        [&](std::size_t i) -> std::array<std::u16string_view, 2> {
          return {entries[i].path, entries[i].userName};
        },
        std::forward<OnStarted>(onStarted));
  }
  // The uses not seen since the last sweep, in the order they became known: a stopped
  // line is due for each.
  std::vector<FileRecord> Sweep();
  // The same, handing each to onGone(record) as it goes, its texts viewed in place (valid
  // during the call). Once onGone returns false it is not called again, the sweep still
  // completes, and the result is false.
  template <class OnGone>
  bool Sweep(OnGone&& onGone) {
    bool going = true;
    m_known.Sweep([&](const std::array<std::u16string_view, 2>& texts) {
      going = going && onGone(FileRecordView{texts[0], texts[1]});
    });
    return going;
  }
  std::size_t KnownCount() const;

 private:
  struct Traits {
    static constexpr std::size_t kTexts = 2;  // path, then user
    static constexpr std::size_t kKeyTexts = 2;
    struct Hash {
      std::size_t operator()(const std::array<std::u16string_view, 2>& key) const {
        return HashOfUnits(key[1], HashOfUnits(key[0]));
      }
    };
    static FileRecord Make(const std::array<std::u16string_view, 2>& texts) {
      return {std::u16string(texts[0]), std::u16string(texts[1])};
    }
  };
  KnownRecords<FileRecord, Traits> m_known;
};
