#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The 32-bit ids the snapshot's rows are known by (opens for the file list, sessions for a
// Disconnect request). A row keeps its id for as long as it is seen, no two rows seen together
// share one, and an id is free again only once its row is gone. A new row's id is a hash of its
// identity, so a collector started again gives the same ids except where two identities met on
// one hash.
namespace samba {

class IdTable {
 public:
  // The ids of one read's rows, in the order of `identities` (each one distinct); every row
  // not among them is forgotten.
  std::vector<std::uint32_t> Assign(const std::vector<std::string>& identities);

 private:
  std::unordered_map<std::string, std::uint32_t> m_ids;
};

struct RowIds {
  IdTable files;
  IdTable sessions;
};

}  // namespace samba
