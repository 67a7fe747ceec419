// Where a modal dialog opens, and how its run ends when its owner's run is ended while it is
// open (the program's tray Exit while the About box or the settings dialog is open).
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "framework/CDialog.h"
#include "framework/CWnd.h"
#include "res/resource.h"
#include "tests/win/support/Watchdog.h"

namespace wintest {
namespace {

constexpr char kOwnerClass[] = "TallowfenDialogPlaceOwner";

std::string Describe(const RECT& r) {
  std::ostringstream out;
  out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
  return out.str();
}

// A dialog that runs one look from inside its own modal run, right after it is shown.
class LookingDialog : public CDialog {
 public:
  LookingDialog(CWnd* owner, std::function<void(LookingDialog&)> look)
      : CDialog(IDD_ABOUTBOX, owner), m_look(std::move(look)) {}

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    ::SetTimer(m_hWnd, 1, 10, &LookingDialog::Tick);
    return TRUE;
  }

 private:
  static void CALLBACK Tick(HWND hWnd, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(hWnd, timer);
    auto* dialog = static_cast<LookingDialog*>(CWnd::FromHandlePermanent(hWnd));
    if (dialog && dialog->m_look) std::exchange(dialog->m_look, nullptr)(*dialog);
  }

  std::function<void(LookingDialog&)> m_look;
};

RECT WindowRect(HWND hWnd) {
  RECT rect;
  ::GetWindowRect(hWnd, &rect);
  return rect;
}

struct Centre {
  int x;
  int y;
};
Centre CentreOf(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class DialogPlace : public testing::Test {
 protected:
  void SetUp() override {
    CWnd::RegisterObjectClass(kOwnerClass, 0, nullptr, nullptr, nullptr);
    ASSERT_TRUE(m_owner.CreateEx(0, kOwnerClass, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                                 30, 700, 500, nullptr, nullptr));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(::GetMonitorInfoA(::MonitorFromWindow(m_owner.m_hWnd, MONITOR_DEFAULTTONEAREST),
                                  &monitor));
    m_workArea = monitor.rcWork;
  }

  // The dialog's window rectangle while it runs, closed again with OK.
  RECT PlaceOfDialog() {
    RECT place{};
    LookingDialog dialog(&m_owner, [&](LookingDialog& shown) {
      place = WindowRect(shown.m_hWnd);
      shown.EndDialog(IDOK);
    });
    const Watchdog watchdog("the dialog's modal run", 30000);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    return place;
  }

  void ExpectCentredIn(const RECT& place, const RECT& area, const char* what) {
    const Centre got = CentreOf(place);
    const Centre wanted = CentreOf(area);
    EXPECT_LE(std::abs(got.x - wanted.x), 1) << what << ": " << Describe(place) << " in "
                                             << Describe(area);
    EXPECT_LE(std::abs(got.y - wanted.y), 1) << what << ": " << Describe(place) << " in "
                                             << Describe(area);
    EXPECT_TRUE(place.left >= area.left && place.top >= area.top && place.right <= area.right &&
                place.bottom <= area.bottom)
        << what << ": " << Describe(place) << " outside " << Describe(area);
  }

  CWnd m_owner;
  RECT m_workArea{};
};

TEST_F(DialogPlace, OverAVisibleOwnerItOpensCentredOverIt) {
  const RECT owner = WindowRect(m_owner.m_hWnd);
  ExpectCentredIn(PlaceOfDialog(), owner, "visible owner");
}

// A minimised owner lies far off the screen, a hidden one is nowhere to be seen: the dialog
// opens in the middle of the work area of the owner's monitor instead.
TEST_F(DialogPlace, OverAMinimisedOrHiddenOwnerItOpensInTheMiddleOfTheWorkArea) {
  struct Case {
    const char* what;
    std::initializer_list<int> shows;
  };
  const Case cases[] = {
      {"minimised owner", {SW_MINIMIZE}},
      {"minimised, then hidden owner (the main window in the tray)", {SW_MINIMIZE, SW_HIDE}},
      {"hidden owner", {SW_RESTORE, SW_HIDE}},
  };
  for (const Case& c : cases) {
    for (const int show : c.shows) ::ShowWindow(m_owner.m_hWnd, show);
    ExpectCentredIn(PlaceOfDialog(), m_workArea, c.what);
  }
}

// Ending a dialog ends the modal runs nested in its own first: the dialog it owns gets its
// Cancel, and both runs return, the inner one first.
TEST_F(DialogPlace, EndingTheOwnerEndsTheDialogItOwnsFirst) {
  std::string order;
  INT_PTR innerResult = 0;
  LookingDialog outer(&m_owner, [&](LookingDialog& outerShown) {
    LookingDialog inner(&outerShown, [&](LookingDialog&) { outerShown.EndDialog(IDABORT); });
    innerResult = inner.DoModal();
    order += "inner ";
    EXPECT_TRUE(::IsWindowEnabled(outerShown.m_hWnd)) << "the owner stays disabled";
  });
  INT_PTR outerResult = 0;
  {
    const Watchdog watchdog("the nested modal runs", 30000);
    outerResult = outer.DoModal();
  }
  order += "outer";
  EXPECT_EQ(innerResult, IDCANCEL);
  EXPECT_EQ(outerResult, IDABORT);
  EXPECT_EQ(order, "inner outer");
  EXPECT_TRUE(::IsWindowEnabled(m_owner.m_hWnd));
}

// A message box that a dialog shows (a failed save's explanation) has a modal run of the
// system's own nested in the dialog's: ending the outermost dialog ends all three.
bool g_boxShown = false;

TEST_F(DialogPlace, EndingTheOwnerEndsAMessageBoxOfTheDialogItOwns) {
  int boxResult = 0;
  INT_PTR innerResult = 0;
  LookingDialog outer(&m_owner, [&](LookingDialog& outerShown) {
    LookingDialog inner(&outerShown, [&](LookingDialog& innerShown) {
      ::SetTimer(outerShown.m_hWnd, 7, 200, [](HWND hWnd, UINT, UINT_PTR timer, DWORD) {
        ::KillTimer(hWnd, timer);
        const HWND box = ::FindWindowA("#32770", "Tallowfen");
        g_boxShown = box && ::IsWindowVisible(box);
        static_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd))->EndDialog(IDABORT);
      });
      boxResult = ::MessageBoxA(innerShown.m_hWnd, "could not be saved", "Tallowfen",
                                MB_OK | MB_ICONERROR);
    });
    innerResult = inner.DoModal();
  });
  INT_PTR outerResult = 0;
  {
    const Watchdog watchdog("the dialog, its dialog and its message box", 30000);
    outerResult = outer.DoModal();
  }
  EXPECT_TRUE(g_boxShown) << "no message box was open when the owner was ended";
  // Cancelled as Escape would; an OK-only box may report that as OK.
  EXPECT_TRUE(boxResult == IDCANCEL || boxResult == IDOK) << boxResult;
  EXPECT_EQ(innerResult, IDCANCEL);
  EXPECT_EQ(outerResult, IDABORT);
}

}  // namespace
}  // namespace wintest
