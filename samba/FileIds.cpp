#include "samba/FileIds.h"

namespace samba {
namespace {

std::uint32_t HashOf(const std::string& identity) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : identity) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

}  // namespace

std::vector<std::uint32_t> IdTable::Assign(const std::vector<std::string>& identities) {
  std::unordered_map<std::string, std::uint32_t> kept;
  std::unordered_set<std::uint32_t> taken;
  kept.reserve(identities.size());
  taken.reserve(identities.size());
  for (const std::string& identity : identities) {
    const auto known = m_ids.find(identity);
    if (known == m_ids.end()) continue;
    kept.emplace(identity, known->second);
    taken.insert(known->second);
  }
  std::vector<std::uint32_t> ids;
  ids.reserve(identities.size());
  for (const std::string& identity : identities) {
    const auto known = kept.find(identity);
    if (known != kept.end()) {
      ids.push_back(known->second);
      continue;
    }
    // Zero stays free as a value that names no row.
    std::uint32_t id = HashOf(identity);
    while (id == 0 || taken.count(id) != 0) ++id;
    taken.insert(id);
    kept.emplace(identity, id);
    ids.push_back(id);
  }
  m_ids = std::move(kept);
  return ids;
}

}  // namespace samba
