#pragma once
// Answers the popup menus and message boxes that the user-interface thread opens, from a thread
// of its own, as a user would: it reads what they show, then chooses an item or presses a
// button, one step after another. Menus and boxes beyond the steps are recorded and closed.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wintest {

struct ModalStep {
  enum class Kind { Menu, Box };
  Kind kind;
  int choice;  // Menu: the index of the item to choose, -1 for none; Box: the button id to press
};

struct SeenMenu {
  std::vector<std::string> items;
  std::vector<bool> grayed;
};

// Texts in UTF-8, read in UTF-16.
struct SeenBox {
  std::string caption;
  std::string text;
  HWND owner = nullptr;
  std::vector<int> buttons;
  bool expected = true;  // false for a box that came after the last step
};

class ModalDriver {
 public:
  // Watches the calling thread's windows.
  explicit ModalDriver(std::vector<ModalStep> steps);
  ~ModalDriver();
  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;

  std::vector<SeenMenu> Menus() const;
  std::vector<SeenBox> Boxes() const;
  bool AllStepsDone() const { return m_next >= m_steps.size(); }

 private:
  void Run();
  void Answer(HWND window, bool isMenu, int choice, bool expected);

  DWORD m_uiThread;
  std::vector<ModalStep> m_steps;
  std::atomic<std::size_t> m_next{0};
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_lock;
  std::vector<SeenMenu> m_menus;
  std::vector<SeenBox> m_boxes;
  std::thread m_thread;
};

// What the clipboard holds as CF_UNICODETEXT, in UTF-8, or nothing.
std::string ClipboardText();
// What it holds as CF_TEXT, in the system's code page.
std::string ClipboardText8Bit();
void ClearClipboard();

}  // namespace wintest
