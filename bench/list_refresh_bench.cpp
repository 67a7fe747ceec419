// Under Wine with the stand-in: how long one cycle of a shown page takes from the worker's
// enumeration to the list showing the new rows, and how soon the user-interface thread answers a
// message from another thread while such cycles run. Prints figures; never passes or fails.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "StandinControl.h"
#include "framework/CWnd.h"
#include "monitors/DlgFile.h"
#include "monitors/DlgSession.h"
#include "settings/DlgSetting.h"
#include "settings/SettingsOwner.h"

namespace {
constexpr char kHostClass[] = "TallowfenBenchHost";
constexpr int kCycles = 4;
using Clock = std::chrono::steady_clock;

class Host : public CWnd, public SettingsOwner {
 public:
  Host() {
    m_setting.EnableSessionLog = 0;
    m_setting.EnableSharedFileLog = 0;
    CWnd::RegisterObjectClass(kHostClass, 0, nullptr, nullptr, nullptr);
    CreateEx(0, kHostClass, "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 600, nullptr,
             nullptr);
  }
  const DlgSetting& Settings() const override { return m_setting; }

 private:
  DlgSetting m_setting;
};

// Dispatches messages (the worker's hand-over among them) until the condition holds.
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

std::string TopText(HWND list) {
  char text[512] = {};
  LVITEMA item{};
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ::SendMessageA(list, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
  return text;
}

// Another thread's messages to the user-interface thread, one every 2 ms, with the time each
// took to be answered.
class Pinger {
 public:
  explicit Pinger(HWND target)
      : m_thread([this, target] {
          while (!m_stop) {
            const auto start = Clock::now();
            DWORD_PTR result = 0;
            ::SendMessageTimeoutA(target, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
            m_samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            ::Sleep(2);
          }
          m_done = true;
        }) {}
  std::vector<double> Stop() {
    m_stop = true;
    // Its last message is answered by the pump.
    PumpUntil([&] { return m_done.load(); }, 60000);
    m_thread.join();
    return m_samples;
  }

 private:
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_done{false};
  std::vector<double> m_samples;
  std::thread m_thread;
};

struct Figures {
  std::vector<double> cycles;  // seconds
  std::vector<double> answers;  // milliseconds
};

// The page shows scenario `a`, then every cycle alternates between `b` and `a`, whose top rows'
// first cells are `topA` and `topB`: each cycle changes every row.
template <class Page>
Figures Measure(const StandinControl& standin, StandinFunction function, const std::string& a,
                const std::string& topA, const std::string& b, const std::string& topB) {
  Figures figures;
  standin.reset();
  standin.setScenario(a);
  Host host;
  Page page;
  page.Create(page.m_nIDTemplate, &host);
  const HWND list = page.List().m_hWnd;
  if (!PumpUntil([&] { return TopText(list) == topA; }, 600000)) {
    std::printf("  the first cycle did not show its rows\n");
    return figures;
  }
  Pinger pinger(host.m_hWnd);
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    const bool toB = cycle % 2 == 0;
    const unsigned before = standin.calls(function).calls;
    standin.setScenario(toB ? b : a);
    // The cycle begins with the first enumeration that starts after the change.
    std::atomic<bool> began{false};
    Clock::time_point start;
    std::thread watcher([&] {
      while (standin.calls(function).calls == before) ::Sleep(0);
      start = Clock::now();
      began = true;
    });
    const std::string& top = toB ? topB : topA;
    // The page paints the new rows in view a band at a time, between messages.
    const bool shown = PumpUntil([&] { return began && TopText(list) == top && !page.Content().Painting(); },
                                 600000);
    ::UpdateWindow(list);
    const auto end = Clock::now();
    watcher.join();
    if (!shown) break;
    figures.cycles.push_back(std::chrono::duration<double>(end - start).count());
  }
  figures.answers = pinger.Stop();
  page.DestroyWindow();
  return figures;
}

void Print(const char* what, Figures figures) {
  std::printf("%s\n  one cycle, enumeration to the list showing the rows:", what);
  for (double seconds : figures.cycles) std::printf(" %.3f s", seconds);
  std::printf("\n");
  if (!figures.answers.empty()) {
    std::sort(figures.answers.begin(), figures.answers.end());
    std::printf("  user-interface thread's answer to another thread meanwhile: median %.2f ms, "
                "worst %.2f ms (%zu samples)\n",
                figures.answers[figures.answers.size() / 2], figures.answers.back(),
                figures.answers.size());
  }
  std::fflush(stdout);
}

std::string Files(int count, const char* prefix) {
  return "files\t" + std::to_string(count) + "\t" + prefix + "\talice\t3\t1\n";
}
std::string Sessions(int count, const char* prefix) {
  return "sessions\t" + std::to_string(count) + "\t" + prefix + "\tuser\t2\t3725\t59\n";
}
std::string Last(const char* prefix, int count) { return prefix + std::to_string(count - 1); }
}  // namespace

int main() {
  const StandinControl standin;
  if (!standin.loaded()) {
    std::printf("the stand-in netapi32.dll is not loaded (WINEDLLOVERRIDES=netapi32=n)\n");
    return 1;
  }
  std::printf("Shown pages, every row changing at each cycle (targets: 10,000 rows <= 0.2 s, "
              "100,000 and 1,000,000 rows <= 2 s; worst answer <= 50 ms)\n");
  for (int rows : {10000, 100000, 1000000}) {
    const std::string title = "Accessed Files, " + std::to_string(rows) + " rows";
    Print(title.c_str(),
          Measure<DlgFile>(standin, StandinFunction::NetFileEnum, Files(rows, "C:\\share\\a"),
                           Last("C:\\share\\a", rows), Files(rows, "C:\\share\\b"),
                           Last("C:\\share\\b", rows)));
  }
  Print("Active Sessions, 10000 rows",
        Measure<DlgSession>(standin, StandinFunction::NetSessionEnum, Sessions(10000, "HOSTA"),
                            Last("HOSTA", 10000), Sessions(10000, "HOSTB"), Last("HOSTB", 10000)));
  return 0;
}
