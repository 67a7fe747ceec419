#include "windows_find.hpp"

#include "output.hpp"

#include <cstdlib>
#include <cstring>

namespace tfprobe {

Selector parse_selector(const std::string& spec) {
  Selector selector;
  if (spec.rfind("prefix:", 0) == 0) {
    selector.kind = Selector::Kind::prefix;
    selector.text = spec.substr(7);
  } else if (spec.rfind("class:", 0) == 0) {
    selector.kind = Selector::Kind::window_class;
    selector.text = spec.substr(6);
  } else if (spec.rfind("hwnd:", 0) == 0) {
    selector.kind = Selector::Kind::handle;
    selector.hwnd = reinterpret_cast<HWND>(std::strtoull(spec.c_str() + 5, nullptr, 16));
  } else {
    selector.text = spec;
  }
  return selector;
}

bool matches(const Selector& selector, HWND hwnd) {
  if (selector.kind == Selector::Kind::handle) return hwnd == selector.hwnd;
  if (selector.kind == Selector::Kind::window_class) return class_of(hwnd) == selector.text;
  // The window's own text, not WM_GETTEXT: a hung or busy target must not stall the search.
  char title[1024] = {};
  GetWindowTextA(hwnd, title, sizeof title);
  if (selector.kind == Selector::Kind::prefix)
    return std::strncmp(title, selector.text.c_str(), selector.text.size()) == 0;
  return selector.text == title;
}

namespace {

struct Search {
  const Selector* selector;
  std::vector<HWND> visible;
  std::vector<HWND> hidden;
};

BOOL CALLBACK collect(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if (matches(*search->selector, hwnd))
    (IsWindowVisible(hwnd) ? search->visible : search->hidden).push_back(hwnd);
  return TRUE;
}

}  // namespace

std::vector<HWND> find_top_levels(const Selector& selector) {
  if (selector.kind == Selector::Kind::handle) {
    if (IsWindow(selector.hwnd)) return {selector.hwnd};
    return {};
  }
  Search search{&selector, {}, {}};
  EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
  search.visible.insert(search.visible.end(), search.hidden.begin(), search.hidden.end());
  return search.visible;
}

std::optional<HWND> find_top_level(const Selector& selector) {
  auto found = find_top_levels(selector);
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::optional<HWND> wait_top_level(const Selector& selector, DWORD timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  for (;;) {
    if (auto hwnd = find_top_level(selector)) return hwnd;
    if (GetTickCount64() >= deadline) return std::nullopt;
    Sleep(50);
  }
}

std::string class_of(HWND hwnd) {
  char name[256] = {};
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

std::string text_of(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) {
    char fallback[1024] = {};
    GetWindowTextA(hwnd, fallback, sizeof fallback);
    return fallback;
  }
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 2000, &copied);
  text.resize(copied);
  return text;
}

namespace {

void walk(HWND parent, int depth, std::vector<Descendant>& out) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    out.push_back({child, depth});
    walk(child, depth + 1, out);
  }
}

}  // namespace

std::vector<Descendant> descendants(HWND top) {
  std::vector<Descendant> out;
  walk(top, 1, out);
  return out;
}

std::optional<HWND> find_control(HWND top, int id, const char* class_name) {
  for (const auto& d : descendants(top)) {
    if (GetDlgCtrlID(d.hwnd) != id) continue;
    if (class_name && _stricmp(class_of(d.hwnd).c_str(), class_name) != 0) continue;
    return d.hwnd;
  }
  return std::nullopt;
}

std::optional<HWND> find_class(HWND top, const char* class_name) {
  for (const auto& d : descendants(top))
    if (_stricmp(class_of(d.hwnd).c_str(), class_name) == 0) return d.hwnd;
  return std::nullopt;
}

RECT rect_in(HWND top, HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  MapWindowPoints(HWND_DESKTOP, top, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

namespace {
constexpr DWORD kSendTimeout = 5000;
}  // namespace

LRESULT send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(hwnd, message, wparam, lparam, SMTO_ABORTIFHUNG, kSendTimeout, &result);
  return static_cast<LRESULT>(result);
}

std::optional<HWND> top_or_fail(const std::string& spec) {
  auto hwnd = find_top_level(parse_selector(spec));
  if (!hwnd) fail("no top-level window " + spec);
  return hwnd;
}

}  // namespace tfprobe
