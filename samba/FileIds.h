#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The 32-bit ids the file list knows opens by. An open keeps its id for as long as it is seen,
// no two opens seen together share one, and an id is free again only once its open is gone.
// A new open's id is a hash of its identity, so a collector started again gives the same ids
// except where two identities met on one hash.
namespace samba {

class FileIdTable {
 public:
  // The ids of one read's opens, in the order of `identities` (each one distinct); every open
  // not among them is forgotten.
  std::vector<std::uint32_t> Assign(const std::vector<std::string>& identities);

 private:
  std::unordered_map<std::string, std::uint32_t> m_ids;
};

}  // namespace samba
