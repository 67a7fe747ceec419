#include "framework/CCmdTarget.h"

const MessageMap& CCmdTarget::ThisMessageMap() {
  static const MessageMap map{nullptr, {}};
  return map;
}

const MessageEntry* CCmdTarget::FindEntry(UINT message, WPARAM wParam) const {
  // Menu commands and accelerators carry 0 or 1 in the high word, a button click BN_CLICKED (0).
  const bool isCommand = message == WM_COMMAND && HIWORD(wParam) <= 1;
  for (const MessageMap* map = &GetMessageMap(); map; map = map->base) {
    for (const MessageEntry& entry : map->entries) {
      if (entry.kind == MessageKind::Message && entry.message == message) return &entry;
      if (entry.kind == MessageKind::Command && isCommand && entry.message == LOWORD(wParam))
        return &entry;
    }
  }
  return nullptr;
}

const MessageEntry* CCmdTarget::FindReflectedNotify(UINT code) const {
  for (const MessageMap* map = &GetMessageMap(); map; map = map->base) {
    for (const MessageEntry& entry : map->entries) {
      if (entry.kind == MessageKind::NotifyReflect && entry.message == code) return &entry;
    }
  }
  return nullptr;
}
