#include "monitors/FileTracker.h"

bool FileTracker::See(std::u16string_view path, std::u16string_view userName) {
  return m_known.See({path, userName});
}

std::vector<FileRecord> FileTracker::Sweep() { return m_known.Sweep(); }

std::size_t FileTracker::KnownCount() const { return m_known.Count(); }
