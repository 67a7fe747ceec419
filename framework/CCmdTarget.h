#pragma once
#include "framework/CObject.h"
#include "framework/MessageMap.h"

// An object that receives messages through its message map.
class CCmdTarget : public CObject {
 public:
  static const MessageMap& ThisMessageMap();
  virtual const MessageMap& GetMessageMap() const { return ThisMessageMap(); }

  // Looks the message up in the map chain, most derived class first. Command entries match
  // WM_COMMAND by id; reflected notifications are matched only by FindReflectedNotify.
  const MessageEntry* FindEntry(UINT message, WPARAM wParam) const;
  const MessageEntry* FindReflectedNotify(UINT code) const;
};
