#include "monitors/SessionTracker.h"

bool SessionTracker::See(std::u16string_view clientName, std::u16string_view userName) {
  return m_known.See({clientName, userName});
}

std::vector<SessionRecord> SessionTracker::Sweep() { return m_known.Sweep(); }

std::size_t SessionTracker::KnownCount() const { return m_known.Count(); }
