#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the enumeration layer hands the pages: the fields they show or compare, with UTF-16
// text, and no system types.

struct SessionEntry {
  std::u16string clientName;
  std::u16string userName;
  std::uint32_t numOpens = 0;
  std::uint32_t activeSeconds = 0;
  std::uint32_t idleSeconds = 0;
};

// A million of them come in one call: their texts are viewed where the call put them, in the
// block their Enumeration keeps.
struct FileEntry {
  std::uint32_t id = 0;  // the open's id, by which it is closed
  std::uint32_t permissions = 0;
  std::uint32_t numLocks = 0;
  std::u16string_view path;
  std::u16string_view userName;
  bool operator==(const FileEntry&) const = default;
};

struct ShareEntry {
  std::u16string netName;
  std::u16string remark;
  std::u16string path;
  std::uint32_t currentUses = 0;
  bool operator==(const ShareEntry&) const = default;
};

// One poll's result. A failed call has succeeded == false and no entries. A call told the
// entries it found last time has unchanged == true and no entries when it found them again.
template <class Entry>
struct Enumeration {
  bool succeeded = false;
  bool unchanged = false;
  std::vector<Entry> entries;
  std::shared_ptr<const void> texts;  // what the entries' texts view, for entries that view theirs
};
