// Finding the windows of another process: top-level windows by a selector, controls among
// their descendants by id or class.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace tfprobe {

// A selector names top-level windows: "prefix:<text>" matches titles that begin with text,
// "class:<name>" windows of that class (whatever their title, the empty one too), "hwnd:<hex>"
// one window, anything else the exact title. Hidden windows count too.
struct Selector {
  enum class Kind { exact, prefix, window_class, handle } kind = Kind::exact;
  std::string text;
  HWND hwnd = nullptr;
};

Selector parse_selector(const std::string& spec);
bool matches(const Selector& selector, HWND hwnd);

// All matching top-level windows, visible ones first (a second instance's main window exists,
// still hidden, next to the first instance's visible one).
std::vector<HWND> find_top_levels(const Selector& selector);
std::optional<HWND> find_top_level(const Selector& selector);
// Polls until a match exists or the timeout (ms) passes.
std::optional<HWND> wait_top_level(const Selector& selector, DWORD timeout_ms);

std::string class_of(HWND hwnd);
// The window text, asked from the window itself (WM_GETTEXT is marshalled across processes).
std::string text_of(HWND hwnd);

// Descendants in depth-first order, with their depth below the top-level window (1 = child).
struct Descendant {
  HWND hwnd;
  int depth;
};
std::vector<Descendant> descendants(HWND top);

std::optional<HWND> find_control(HWND top, int id, const char* class_name = nullptr);
std::optional<HWND> find_class(HWND top, const char* class_name);

// A window's rectangle in the client coordinates of the top-level window.
RECT rect_in(HWND top, HWND hwnd);

// A message to another process's window that gives up when that process hangs; 0 then.
LRESULT send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// The top-level window the selector names, or a "no top-level window" message and nothing.
std::optional<HWND> top_or_fail(const std::string& spec);

}  // namespace tfprobe
