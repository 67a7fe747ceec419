// The class layer under real windows: message-map dispatch, the reflection of a control's
// notifications, Default(), the one-time binding of a dialog's controls, and the stop of a worker
// that waits on the stopping thread.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "framework/CButton.h"
#include "framework/CDialog.h"
#include "framework/CListCtrl.h"
#include "framework/CWinThread.h"
#include "framework/CWnd.h"
#include "res/resource.h"
#include "tests/win/support/TestHost.h"
#include "tests/win/support/Watchdog.h"

namespace wintest {
namespace {

constexpr char kProbeClass[] = "TallowfenWinTestProbe";
constexpr UINT WM_PING = WM_USER + 1;
constexpr UINT WM_BASE_ONLY = WM_USER + 2;
constexpr UINT WM_FROM_WORKER = WM_USER + 7;
constexpr UINT kSaveCommand = 4001;

bool CreateObjectWindow(CWnd& wnd, HWND parent, DWORD style) {
  CWnd::RegisterObjectClass(kProbeClass, 0, nullptr, nullptr, nullptr);
  return wnd.CreateEx(0, kProbeClass, "before", style, 0, 0, 200, 100, parent,
                      parent ? reinterpret_cast<HMENU>(5) : nullptr);
}

class ProbeBase : public CWnd {
 public:
  static const MessageMap& ThisMessageMap() {
    using Map = MessageMapFor<ProbeBase, CWnd>;
    static constexpr MessageEntry entries[] = {
        Map::OnMessage<&ProbeBase::OnBasePing>(WM_PING),
        Map::OnMessage<&ProbeBase::OnBaseOnly>(WM_BASE_ONLY),
    };
    return Map::Chain(entries);
  }
  const MessageMap& GetMessageMap() const override { return ThisMessageMap(); }

  int m_basePings = 0;
  int m_baseOnly = 0;

 private:
  LRESULT OnBasePing(WPARAM, LPARAM) { return ++m_basePings, 1; }
  LRESULT OnBaseOnly(WPARAM, LPARAM) { return ++m_baseOnly, 2; }
};

class Probe : public ProbeBase {
 public:
  static const MessageMap& ThisMessageMap() {
    using Map = MessageMapFor<Probe, ProbeBase>;
    static constexpr MessageEntry entries[] = {
        Map::OnCommand<&Probe::OnSave>(kSaveCommand),
        Map::OnMessage<&Probe::OnPing>(WM_PING),
        Map::OnMessage<&Probe::OnNotify>(WM_NOTIFY),
        Map::OnMessage<&Probe::OnSetText>(WM_SETTEXT),
        Map::OnMessage<&Probe::OnFromWorker>(WM_FROM_WORKER),
        Map::OnMessage<&Probe::OnDrawItem>(WM_DRAWITEM),
    };
    return Map::Chain(entries);
  }
  const MessageMap& GetMessageMap() const override { return ThisMessageMap(); }

  int m_saves = 0;
  int m_pings = 0;
  int m_notifies = 0;
  int m_setTexts = 0;
  int m_drawItems = 0;
  bool m_passSetTextOn = false;
  std::atomic<int> m_fromWorker{0};

 private:
  void OnSave() { ++m_saves; }
  LRESULT OnPing(WPARAM wParam, LPARAM) { return ++m_pings, static_cast<LRESULT>(wParam) + 100; }
  LRESULT OnNotify(WPARAM, LPARAM) { return ++m_notifies, 11; }
  LRESULT OnSetText(WPARAM, LPARAM) {
    ++m_setTexts;
    if (m_passSetTextOn) Default();
    return TRUE;
  }
  LRESULT OnFromWorker(WPARAM, LPARAM) { return ++m_fromWorker, 0; }
  LRESULT OnDrawItem(WPARAM, LPARAM) { return ++m_drawItems, 0; }
};

class DrawnButton : public CButton {
 public:
  void DrawItem(DRAWITEMSTRUCT* item) override {
    ++m_draws;
    m_lastItem = item;
  }
  int m_draws = 0;
  const DRAWITEMSTRUCT* m_lastItem = nullptr;
};

// A control that takes its own clicks back from its parent.
class ReflectingControl : public CWnd {
 public:
  static const MessageMap& ThisMessageMap() {
    using Map = MessageMapFor<ReflectingControl, CWnd>;
    static constexpr MessageEntry entries[] = {
        Map::OnNotifyReflect<&ReflectingControl::OnClick>(NM_CLICK)};
    return Map::Chain(entries);
  }
  const MessageMap& GetMessageMap() const override { return ThisMessageMap(); }

  int m_clicks = 0;
  const NMHDR* m_lastHeader = nullptr;

 private:
  void OnClick(NMHDR* header, LRESULT* result) {
    ++m_clicks;
    m_lastHeader = header;
    *result = 42;
  }
};

class MessageMaps : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CreateObjectWindow(m_probe, nullptr, WS_OVERLAPPEDWINDOW)); }
  Probe m_probe;
};

// The win tier runs the program's code with its asserts on: a wrapper used on a window that is
// not there ends the test that used it (in the class layer's library, and inline).
TEST(Asserts, AWrapperUsedWithoutItsWindowEndsTheTest) {
  const CWnd none;
  EXPECT_DEATH(none.GetWindowText(), "IsWindow");
  EXPECT_DEATH(none.SendMessage(WM_NULL), "IsWindow");
}

TEST_F(MessageMaps, CommandsMatchTheirIdFromMenusAcceleratorsAndClicksOnly) {
  struct Case {
    WPARAM wParam;
    int savesAfter;
  };
  const Case cases[] = {
      {MAKEWPARAM(kSaveCommand, 0), 1},             // menu, or a button's BN_CLICKED
      {MAKEWPARAM(kSaveCommand, 1), 2},             // accelerator
      {MAKEWPARAM(kSaveCommand, EN_CHANGE), 2},     // a control's other notification
      {MAKEWPARAM(kSaveCommand + 1, 0), 2},         // another id
  };
  for (const Case& c : cases) {
    m_probe.SendMessage(WM_COMMAND, c.wParam, 0);
    EXPECT_EQ(m_probe.m_saves, c.savesAfter) << std::hex << c.wParam;
  }
}

TEST_F(MessageMaps, TheMostDerivedEntryWinsAndTheChainReachesTheBase) {
  EXPECT_EQ(m_probe.SendMessage(WM_PING, 5), 105);
  EXPECT_EQ(m_probe.m_pings, 1);
  EXPECT_EQ(m_probe.m_basePings, 0);
  EXPECT_EQ(m_probe.SendMessage(WM_BASE_ONLY), 2);
  EXPECT_EQ(m_probe.m_baseOnly, 1);
}

TEST_F(MessageMaps, ReflectedNotificationsReachTheControlAndNotTheParentsMap) {
  ReflectingControl control;
  ASSERT_TRUE(CreateObjectWindow(control, m_probe.m_hWnd, WS_CHILD | WS_VISIBLE));

  NMHDR click{control.m_hWnd, 5, static_cast<UINT>(NM_CLICK)};
  EXPECT_EQ(m_probe.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&click)), 42);
  EXPECT_EQ(control.m_clicks, 1);
  EXPECT_EQ(control.m_lastHeader, &click);
  EXPECT_EQ(m_probe.m_notifies, 0) << "the parent's map saw a reflected notification";

  NMHDR doubleClick{control.m_hWnd, 5, static_cast<UINT>(NM_DBLCLK)};
  EXPECT_EQ(m_probe.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&doubleClick)), 11);
  EXPECT_EQ(control.m_clicks, 1);
  EXPECT_EQ(m_probe.m_notifies, 1) << "a notification the control does not take goes to the parent";
}

TEST_F(MessageMaps, AnOwnerDrawnButtonDrawsItselfAndAMenuItemIsLeftToTheParent) {
  const HWND hButton = ::CreateWindowExA(0, "BUTTON", "Go", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                         0, 0, 80, 24, m_probe.m_hWnd, reinterpret_cast<HMENU>(7),
                                         ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(hButton, nullptr);
  DrawnButton button;
  ASSERT_TRUE(button.SubclassWindow(hButton));

  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = 7;
  item.hwndItem = hButton;
  EXPECT_EQ(m_probe.SendMessage(WM_DRAWITEM, 7, reinterpret_cast<LPARAM>(&item)), TRUE);
  EXPECT_EQ(button.m_draws, 1);
  EXPECT_EQ(button.m_lastItem, &item);
  EXPECT_EQ(m_probe.m_drawItems, 0) << "the parent's map saw a reflected WM_DRAWITEM";

  DRAWITEMSTRUCT menuItem{};
  menuItem.CtlType = ODT_MENU;
  menuItem.hwndItem = reinterpret_cast<HWND>(hButton);  // for a menu this is the menu's handle
  m_probe.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&menuItem));
  EXPECT_EQ(button.m_draws, 1);
  EXPECT_EQ(m_probe.m_drawItems, 1);
}

TEST_F(MessageMaps, DefaultLetsTheSystemProcessTheHandledMessage) {
  ::SetWindowTextA(m_probe.m_hWnd, "kept out");
  EXPECT_EQ(m_probe.m_setTexts, 1);
  EXPECT_EQ(m_probe.GetWindowText(), "before") << "a handler without Default() replaces the system's";

  m_probe.m_passSetTextOn = true;
  ::SetWindowTextA(m_probe.m_hWnd, "let through");
  EXPECT_EQ(m_probe.m_setTexts, 2);
  EXPECT_EQ(m_probe.GetWindowText(), "let through");
}

class BindingDialog : public CDialog {
 public:
  BindingDialog() : CDialog(IDD_SESSION) {}
  void DoDataExchange(CDataExchange* exchange) override {
    CDialog::DoDataExchange(exchange);
    ++m_exchanges;
    DDX_Control(exchange, IDC_SESSION_LIST, m_list);
  }
  int m_exchanges = 0;
  CListCtrl m_list;
};

TEST(DataExchange, BindsTheControlOnceHoweverOftenItRuns) {
  TestHost host;
  ASSERT_TRUE(host.Create());
  BindingDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_SESSION, &host));
  EXPECT_EQ(dialog.m_exchanges, 1) << "the dialog's initialisation exchanges once";
  const HWND list = dialog.GetDlgItem(IDC_SESSION_LIST);
  ASSERT_EQ(dialog.m_list.m_hWnd, list);
  EXPECT_EQ(CWnd::FromHandlePermanent(list), &dialog.m_list);
  const LONG_PTR procedure = ::GetWindowLongPtrA(list, GWLP_WNDPROC);

  dialog.UpdateData(true);
  dialog.UpdateData(false);
  EXPECT_EQ(dialog.m_exchanges, 3);
  EXPECT_EQ(dialog.m_list.m_hWnd, list);
  EXPECT_EQ(::GetWindowLongPtrA(list, GWLP_WNDPROC), procedure) << "bound a second time";
  // A window bound twice would call itself for ever; this one still answers.
  EXPECT_EQ(dialog.m_list.InsertItem(0, "row"), 0);
  EXPECT_EQ(dialog.m_list.GetItemCount(), 1);

  CListCtrl second;
  EXPECT_FALSE(second.SubclassDlgItem(IDC_SESSION_LIST, &dialog)) << "a window has one object";
  dialog.DestroyWindow();
  EXPECT_EQ(dialog.m_list.m_hWnd, nullptr) << "the object lets go of its destroyed window";
}

class NotifiedDialog : public CDialog {
 public:
  NotifiedDialog() : CDialog(IDD_SESSION) {}
  static const MessageMap& ThisMessageMap() {
    using Map = MessageMapFor<NotifiedDialog, CDialog>;
    static constexpr MessageEntry entries[] = {Map::OnMessage<&NotifiedDialog::OnNotify>(WM_NOTIFY)};
    return Map::Chain(entries);
  }
  const MessageMap& GetMessageMap() const override { return ThisMessageMap(); }
  int m_clicks = 0;

 private:
  LRESULT OnNotify(WPARAM, LPARAM lParam) {
    if (reinterpret_cast<const NMHDR*>(lParam)->code == NM_CLICK) ++m_clicks, Default();
    return CDRF_NOTIFYITEMDRAW;
  }
};

// A dialog answers its controls' notifications with its handler's result, without passing it
// through its result slot; one its handler leaves to the system gets the system's answer.
TEST(DialogNotifications, ReachTheSenderWithTheHandlersResultAndLeaveTheResultSlotAlone) {
  TestHost host;
  ASSERT_TRUE(host.Create());
  NotifiedDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_SESSION, &host));
  const HWND list = dialog.GetDlgItem(IDC_SESSION_LIST);
  NMHDR draw{list, IDC_SESSION_LIST, static_cast<UINT>(NM_CUSTOMDRAW)};
  EXPECT_EQ(dialog.SendMessage(WM_NOTIFY, IDC_SESSION_LIST, reinterpret_cast<LPARAM>(&draw)),
            CDRF_NOTIFYITEMDRAW);
  EXPECT_EQ(::GetWindowLongPtrA(dialog.m_hWnd, DWLP_MSGRESULT), 0);
  NMHDR click{list, IDC_SESSION_LIST, static_cast<UINT>(NM_CLICK)};
  EXPECT_EQ(dialog.SendMessage(WM_NOTIFY, IDC_SESSION_LIST, reinterpret_cast<LPARAM>(&click)), 0);
  EXPECT_EQ(dialog.m_clicks, 1);
  dialog.DestroyWindow();
  EXPECT_EQ(dialog.m_hWnd, nullptr) << "the object lets go of its destroyed window";
}

struct SendingWork {
  HWND target;
};

// Sends to a window of the thread that will stop it until it is told to stop.
UINT SendingWorker(LPVOID parameter) {
  const auto* work = static_cast<const SendingWork*>(parameter);
  const CWinThread* self = AfxGetThread();
  while (!self->StopRequested()) ::SendMessageA(work->target, WM_FROM_WORKER, 0, 0);
  return 0;
}

UINT PausingWorker(LPVOID) {
  const CWinThread* self = AfxGetThread();
  while (self->Pause(600000)) {
  }
  return 0;
}

TEST(WorkerStop, ReturnsWhileTheWorkerIsBlockedSendingToTheStoppingThread) {
  Probe target;
  ASSERT_TRUE(CreateObjectWindow(target, nullptr, WS_OVERLAPPEDWINDOW));
  SendingWork work{target.m_hWnd};
  std::unique_ptr<CWinThread> worker = AfxBeginThread(&SendingWorker, &work);
  ASSERT_TRUE(worker);
  HANDLE thread = nullptr;
  ::DuplicateHandle(::GetCurrentProcess(), worker->GetThreadHandle(), ::GetCurrentProcess(), &thread,
                    SYNCHRONIZE, FALSE, 0);

  // Wakes for the worker's message without carrying it out: the worker now waits on this thread.
  ASSERT_EQ(::MsgWaitForMultipleObjects(0, nullptr, FALSE, 30000, QS_SENDMESSAGE), WAIT_OBJECT_0);
  EXPECT_EQ(target.m_fromWorker, 0);
  {
    const Watchdog watchdog("CWinThread::Stop with the worker blocked in SendMessage", 30000);
    worker->Stop();
  }
  EXPECT_GE(target.m_fromWorker, 1) << "the stop carried out the message the worker waited on";
  EXPECT_EQ(worker->GetThreadHandle(), nullptr);
  EXPECT_EQ(::WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
  ::CloseHandle(thread);
}

TEST(WorkerStop, EndsTheWorkersPauseAtOnce) {
  std::unique_ptr<CWinThread> worker = AfxBeginThread(&PausingWorker, nullptr);
  ASSERT_TRUE(worker);
  const Watchdog watchdog("CWinThread::Stop with the worker in its pause", 30000);
  worker->Stop();
  EXPECT_EQ(worker->GetThreadHandle(), nullptr);
}

}  // namespace
}  // namespace wintest
