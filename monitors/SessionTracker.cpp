#include "monitors/SessionTracker.h"

bool SessionTracker::See(std::u16string_view clientName, std::u16string_view userName) {
  return known_.See(clientName, [&] {
    return SessionRecord{std::u16string(clientName), std::u16string(userName), true};
  });
}

std::vector<SessionRecord> SessionTracker::Sweep() { return known_.Sweep(); }

std::size_t SessionTracker::KnownCount() const { return known_.Count(); }
