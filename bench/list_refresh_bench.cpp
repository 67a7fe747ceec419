// Under Wine: how long one full refresh of the accessed-files list takes, with the worker's list
// operations as the program makes them (delete all rows, then per open one insert and three
// column texts, each a message the user-interface thread carries out), fed by the stand-in.
// Prints figures; never passes or fails.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "StandinControl.h"
#include "framework/CWnd.h"
#include "monitors/DlgFile.h"
#include "settings/DlgSetting.h"
#include "settings/SettingsOwner.h"

namespace {
constexpr char kHostClass[] = "TallowfenBenchHost";

class Host : public CWnd, public SettingsOwner {
 public:
  Host() {
    m_setting.EnableSharedFileLog = 0;
    CWnd::RegisterObjectClass(kHostClass, 0, nullptr, nullptr, nullptr);
    CreateEx(0, kHostClass, "bench", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr);
  }
  const DlgSetting& Settings() const override { return m_setting; }

 private:
  DlgSetting m_setting;
};

// Dispatches messages (the worker's list operations among them) until the condition holds.
template <class Condition>
bool PumpUntil(Condition condition, DWORD timeoutMs) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  while (!condition()) {
    if (::GetTickCount64() > deadline) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
  }
  return true;
}

void Measure(const StandinControl& standin, int rows) {
  standin.reset();
  standin.setScenario("files\t" + std::to_string(rows) + "\tC:\\share\\file\talice\t3\t0\n");
  Host host;
  DlgFile page;
  page.Create(page.m_nIDTemplate, &host);
  const CListCtrl& list = page.List();
  auto calls = [&] { return standin.calls(StandinFunction::NetFileEnum).calls; };

  // The first cycle fills the empty list; the second one deletes every row and fills it again.
  PumpUntil([&] { return list.GetItemCount() == rows && calls() >= 1; }, 600000);
  PumpUntil([&] { return calls() >= 2; }, 600000);
  const auto start = std::chrono::steady_clock::now();
  PumpUntil([&] { return list.GetItemCount() < rows; }, 600000);
  PumpUntil([&] { return list.GetItemCount() == rows; }, 600000);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%6d rows: %8.3f s per refresh, %9.0f rows/s\n", rows, seconds, rows / seconds);
  std::fflush(stdout);
  // For comparison: the same list operations made on the list's own thread, where no message
  // crosses threads.
  page.DestroyWindow();
  DlgFile local;
  local.Create(local.m_nIDTemplate, &host);
  standin.setScenario("status\tfile\t5\n");
  const CListCtrl& localList = local.List();
  const auto inProcessStart = std::chrono::steady_clock::now();
  localList.DeleteAllItems();
  for (int row = 0; row < rows; ++row) {
    const std::string path = "C:\\share\\file" + std::to_string(row);
    localList.InsertItem(0, path.c_str());
    localList.SetItemText(0, 1, "alice");
    localList.SetItemText(0, 2, "0");
    localList.SetItemText(0, 3, "Read/Write");
  }
  const double localSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - inProcessStart).count();
  std::printf("%6d rows: %8.3f s on the list's own thread, %9.0f rows/s\n", rows, localSeconds,
              rows / localSeconds);

  // What would lift it, with the same rows at the end: the rows appended in reverse order with
  // redrawing held off until the last one.
  const auto liftedStart = std::chrono::steady_clock::now();
  localList.SendMessage(WM_SETREDRAW, FALSE);
  localList.DeleteAllItems();
  for (int row = rows - 1; row >= 0; --row) {
    const std::string path = "C:\\share\\file" + std::to_string(row);
    const int index = localList.InsertItem(localList.GetItemCount(), path.c_str());
    localList.SetItemText(index, 1, "alice");
    localList.SetItemText(index, 2, "0");
    localList.SetItemText(index, 3, "Read/Write");
  }
  localList.SendMessage(WM_SETREDRAW, TRUE);
  const double liftedSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - liftedStart).count();
  std::printf("%6d rows: %8.3f s appended in reverse with redraw off, %9.0f rows/s\n", rows,
              liftedSeconds, rows / liftedSeconds);
  local.DestroyWindow();
}
}  // namespace

int main() {
  const StandinControl standin;
  if (!standin.loaded()) {
    std::printf("the stand-in netapi32.dll is not loaded (WINEDLLOVERRIDES=netapi32=n)\n");
    return 1;
  }
  std::printf("Accessed-files list, one full refresh (delete all, then insert and 3 texts per row)\n");
  for (int rows : {100, 1000, 10000}) Measure(standin, rows);
  return 0;
}
