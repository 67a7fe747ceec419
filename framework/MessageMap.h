#pragma once
// Message maps: one static table per class, chained to its base class's table. An entry is made
// by a template that takes the handler as a member-function pointer of a fixed signature, so a
// handler with the wrong signature does not compile where its entry is written.
//
//   const MessageMap& DlgSession::ThisMessageMap() {
//     using Map = MessageMapFor<DlgSession>;
//     static constexpr MessageEntry entries[] = { Map::OnDestroy<&DlgSession::OnDestroy>() };
//     static const MessageMap map{&CDialog::ThisMessageMap(), entries};
//     return map;
//   }
#include <windows.h>
#include <commctrl.h>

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

template <class T>
struct MessageMapFor {
  template <LRESULT (T::*Handler)(WPARAM, LPARAM)>
  static constexpr MessageEntry OnMessage(UINT message) {
    return {MessageKind::Message, message, [](CCmdTarget& t, WPARAM w, LPARAM l) -> LRESULT {
              return (static_cast<T&>(t).*Handler)(w, l);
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

  template <void (T::*Handler)()>
  static constexpr MessageEntry OnDestroy() {
    return {MessageKind::Message, WM_DESTROY, [](CCmdTarget& t, WPARAM, LPARAM) -> LRESULT {
              (static_cast<T&>(t).*Handler)();
              return 0;
            }};
  }

  template <void (T::*Handler)()>
  static constexpr MessageEntry OnPaint() {
    return {MessageKind::Message, WM_PAINT, [](CCmdTarget& t, WPARAM, LPARAM) -> LRESULT {
              (static_cast<T&>(t).*Handler)();
              return 0;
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
