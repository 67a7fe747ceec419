#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "monitors/KnownRecords.h"

// The file worker's memory of one user's use of one file. The key is the pair of path and
// user, both compared exactly unit by unit (so case-sensitively).
struct FileRecord {
  std::u16string path;
  std::u16string userName;
  bool seen = false;
};

// Several opens of one file by one user share one record; one file open by two users
// makes two.
class FileTracker {
 public:
  // True when this user's use of this file was not known: a started line is due.
  bool See(std::u16string_view path, std::u16string_view userName);
  // The uses not seen since the last sweep, in the order they became known: a stopped
  // line is due for each.
  std::vector<FileRecord> Sweep();
  std::size_t KnownCount() const;

 private:
  struct Key {
    std::u16string_view path;
    std::u16string_view userName;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      const std::hash<std::u16string_view> hash;
      const std::size_t first = hash(key.path);
      return first ^ (hash(key.userName) + std::size_t{0x9e3779b9} + (first << 6) + (first >> 2));
    }
  };
  struct Traits {
    using Key = FileTracker::Key;
    using Hash = KeyHash;
    static Key KeyOf(const FileRecord& record) { return {record.path, record.userName}; }
  };
  KnownRecords<FileRecord, Traits> m_known;
};
