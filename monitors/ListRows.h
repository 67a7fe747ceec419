#pragma once
// One cycle's rows as a page's list shows them: the cell texts, the values the columns sort by,
// and the identity of the record each row stands for, by which the list keeps its selection,
// focus and scroll position from one cycle to the next and acts on the record.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// How a column sorts: texts without regard to letter case, the others by their value.
enum class ColumnKind { Text, Count, Duration, Time };

// A session is its client and user name and the serial the worker gave it when it first saw it
// (see SessionStarts); an open file is its id; a share is its name.
struct RowIdentity {
  std::u16string first;   // client name, share name
  std::u16string second;  // user name
  std::uint32_t number = 0;  // open id, or the session's serial
  bool operator==(const RowIdentity&) const = default;
};

struct RowIdentityHash {
  std::size_t operator()(const RowIdentity& identity) const {
    const std::size_t first = std::hash<std::u16string>{}(identity.first);
    const std::size_t second = std::hash<std::u16string>{}(identity.second);
    return first ^ (second * 0x9E3779B97F4A7C15ull) ^ (identity.number * 0xC2B2AE3D27D4EB4Full);
  }
};

struct ListRow {
  std::vector<std::u16string> texts;  // one per column, as shown
  std::vector<std::int64_t> values;   // one per column: what a Count, Duration or Time column sorts by
  RowIdentity identity;
  bool operator==(const ListRow&) const = default;
};

using ListRows = std::vector<ListRow>;
