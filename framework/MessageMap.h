#pragma once
// Message maps: one static table per class, chained to its base class's table. An entry is made
// by a template that takes the handler as a member-function pointer of a fixed signature, so a
// handler with the wrong signature does not compile where its entry is written.
//
//   const MessageMap& MonitorPage::ThisMessageMap() {
//     using Map = MessageMapFor<MonitorPage, CDialog>;
//     static constexpr MessageEntry entries[] = {
//         Map::OnMessage<&MonitorPage::OnDestroy>(WM_DESTROY)};
//     return Map::Chain(entries);
//   }
#include <windows.h>

#include <span>

class CCmdTarget;

enum class MessageKind {
  Message,        // a window message
  Command,        // WM_COMMAND from a menu, an accelerator or a button click, by id
  NotifyReflect,  // WM_NOTIFY sent to the parent, handled by the control that sent it
};

struct MessageEntry {
  using Invoke = LRESULT (*)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);
  MessageKind kind;
  UINT message;  // Message: the message; Command: the command id; NotifyReflect: the code
  Invoke invoke;
};

struct MessageMap {
  const MessageMap* base;
  std::span<const MessageEntry> entries;
};

// The entries of class T, whose base class is Base.
template <class T, class Base>
struct MessageMapFor {
  // T's map: its entries, searched before the chain of Base. Called from T::ThisMessageMap only,
  // which gives the same entries on every call.
  static const MessageMap& Chain(std::span<const MessageEntry> entries) {
    static const MessageMap map{&Base::ThisMessageMap(), entries};
    return map;
  }

  template <LRESULT (T::*Handler)(WPARAM, LPARAM)>
  static constexpr MessageEntry OnMessage(UINT message) {
    return {MessageKind::Message, message, [](CCmdTarget& t, WPARAM w, LPARAM l) -> LRESULT {
              return (static_cast<T&>(t).*Handler)(w, l);
            }};
  }

  // A message whose parameters the handler does not need and whose result is 0.
  template <void (T::*Handler)()>
  static constexpr MessageEntry OnMessage(UINT message) {
    return {MessageKind::Message, message, [](CCmdTarget& t, WPARAM, LPARAM) -> LRESULT {
              (static_cast<T&>(t).*Handler)();
              return 0;
            }};
  }

  template <void (T::*Handler)()>
  static constexpr MessageEntry OnCommand(UINT id) {
    return {MessageKind::Command, id, [](CCmdTarget& t, WPARAM, LPARAM) -> LRESULT {
              (static_cast<T&>(t).*Handler)();
              return 0;
            }};
  }

  template <void (T::*Handler)(NMHDR*, LRESULT*)>
  static constexpr MessageEntry OnNotifyReflect(UINT code) {
    return {MessageKind::NotifyReflect, code, [](CCmdTarget& t, WPARAM, LPARAM l) -> LRESULT {
              LRESULT result = 0;
              (static_cast<T&>(t).*Handler)(reinterpret_cast<NMHDR*>(l), &result);
              return result;
            }};
  }

  template <HCURSOR (T::*Handler)()>
  static constexpr MessageEntry OnQueryDragIcon() {
    return {MessageKind::Message, WM_QUERYDRAGICON, [](CCmdTarget& t, WPARAM, LPARAM) -> LRESULT {
              return reinterpret_cast<LRESULT>((static_cast<T&>(t).*Handler)());
            }};
  }

  template <void (T::*Handler)(UINT_PTR)>
  static constexpr MessageEntry OnTimer() {
    return {MessageKind::Message, WM_TIMER, [](CCmdTarget& t, WPARAM w, LPARAM) -> LRESULT {
              (static_cast<T&>(t).*Handler)(static_cast<UINT_PTR>(w));
              return 0;
            }};
  }

  template <void (T::*Handler)(UINT, int, int)>
  static constexpr MessageEntry OnSize() {
    return {MessageKind::Message, WM_SIZE, [](CCmdTarget& t, WPARAM w, LPARAM l) -> LRESULT {
              (static_cast<T&>(t).*Handler)(static_cast<UINT>(w), static_cast<short>(LOWORD(l)),
                                            static_cast<short>(HIWORD(l)));
              return 0;
            }};
  }

  template <void (T::*Handler)(UINT, LPARAM)>
  static constexpr MessageEntry OnSysCommand() {
    return {MessageKind::Message, WM_SYSCOMMAND, [](CCmdTarget& t, WPARAM w, LPARAM l) -> LRESULT {
              (static_cast<T&>(t).*Handler)(static_cast<UINT>(w), l);
              return 0;
            }};
  }
};
