#include "framework/CDialog.h"

#include <cstring>
#include <vector>

#include "framework/CWinApp.h"

const MessageMap& CDialog::ThisMessageMap() {
  return MessageMapFor<CDialog, CWnd>::Chain({});
}

INT_PTR CDialog::DoModal() {
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!owner) {
    CWnd* main = AfxGetMainWnd();
    if (main && main != this) owner = main->m_hWnd;
  }
  const bool disableOwner = owner && ::IsWindowEnabled(owner);
  if (disableOwner) ::EnableWindow(owner, FALSE);

  m_endRequested = false;
  m_modalResult = -1;
  HWND hWnd = ::CreateDialogParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_nIDTemplate), owner,
                                   &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  if (hWnd) {
    if (owner && !(::GetWindowLongPtrA(hWnd, GWL_STYLE) & DS_CENTER)) CenterOver(hWnd, owner);
    if (!m_endRequested) {
      ::ShowWindow(hWnd, SW_SHOWNORMAL);
      RunModalLoop();
    }
    ::ShowWindow(hWnd, SW_HIDE);
  }
  if (disableOwner) {
    ::EnableWindow(owner, TRUE);
    ::SetActiveWindow(owner);
  }
  if (hWnd) ::DestroyWindow(hWnd);
  return m_modalResult;
}

// A modal dialog without a place of its own opens centred over its owner while the owner can be
// seen. A minimised or hidden owner has no place on the screen to centre on (a minimised
// window lies far outside it), so the dialog then opens in the middle of the work area of the
// owner's monitor.
void CDialog::CenterOver(HWND hWnd, HWND owner) {
  RECT dialog, over;
  ::GetWindowRect(hWnd, &dialog);
  if (::IsWindowVisible(owner) && !::IsIconic(owner)) {
    ::GetWindowRect(owner, &over);
  } else {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!::GetMonitorInfoA(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    over = monitor.rcWork;
  }
  const int width = dialog.right - dialog.left;
  const int height = dialog.bottom - dialog.top;
  const int x = over.left + (over.right - over.left - width) / 2;
  const int y = over.top + (over.bottom - over.top - height) / 2;
  ::SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CDialog::Create(UINT templateId, CWnd* parent) {
  m_nIDTemplate = templateId;
  m_pParentWnd = parent;
  return ::CreateDialogParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(templateId),
                              parent ? parent->m_hWnd : nullptr, &CDialog::DialogProc,
                              reinterpret_cast<LPARAM>(this)) != nullptr;
}

void CDialog::EndDialog(INT_PTR result) {
  EndOwnedDialogs();
  m_modalResult = result;
  m_endRequested = true;
  // Wakes the modal loop, which may be waiting for a message.
  if (m_hWnd) ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
}

// The modal runs of the dialogs and message boxes this dialog owns are nested inside its own
// run, which cannot end before they do: each is cancelled as its Cancel button or Escape
// would, and a dialog of the program's own ends the ones it owns in turn.
void CDialog::EndOwnedDialogs() const {
  if (!m_hWnd) return;
  struct Search {
    HWND owner;
    std::vector<HWND> owned;
  } search{m_hWnd, {}};
  ::EnumThreadWindows(
      ::GetWindowThreadProcessId(m_hWnd, nullptr),
      [](HWND hWnd, LPARAM param) -> BOOL {
        auto* found = reinterpret_cast<Search*>(param);
        char className[16] = {};
        ::GetClassNameA(hWnd, className, sizeof(className));
        if (::GetWindow(hWnd, GW_OWNER) == found->owner && std::strcmp(className, "#32770") == 0) {
          found->owned.push_back(hWnd);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  for (HWND owned : search.owned) {
    ::SendMessageA(owned, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
}

void CDialog::RunModalLoop() {
  MSG message;
  while (!m_endRequested) {
    const BOOL got = ::GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (got == -1) break;
    if (!PreTranslateTree(&message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
  }
}

// Offers the message to every window object from its target up to this dialog, innermost
// first, so that a page inside the main window handles the keys pressed inside it.
bool CDialog::PreTranslateTree(MSG* message) {
  for (HWND hWnd = message->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
    if (CWnd* wnd = FromHandlePermanent(hWnd); wnd && wnd->PreTranslateMessage(message)) return true;
    if (hWnd == m_hWnd) break;
  }
  return false;
}

bool CDialog::PreTranslateMessage(MSG* message) {
  if (message->message < WM_KEYFIRST || message->message > WM_KEYLAST) return false;
  return ::IsDialogMessageA(m_hWnd, message) != FALSE;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(false);
  return TRUE;
}

void CDialog::OnOK() {
  if (UpdateData(true)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::UpdateData(bool) {
  CDataExchange exchange(this);
  DoDataExchange(&exchange);
  return true;
}

bool CDialog::OnCommand(WPARAM wParam, LPARAM) {
  if (HIWORD(wParam) > 1) return false;
  switch (LOWORD(wParam)) {
    case IDOK:
      OnOK();
      return true;
    case IDCANCEL:
      OnCancel();
      return true;
    default:
      return false;
  }
}

// Controls send their parent a notification for nearly every part they draw: an owner-data list
// asks for each cell and offers each row and cell to custom drawing. Answered through the dialog
// procedure, each answer would pass through the dialog's result slot (DWLP_MSGRESULT), which the
// system's dialog procedure sets back to 0 before every message; under Wine every change of that
// slot is a round trip to its server. Answered here, the result goes straight back to the control.
LRESULT CALLBACK CDialog::NotificationProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(hWnd, DWLP_USER));
  const bool bound = dialog && dialog->m_hWnd == hWnd;
  if (message == WM_NOTIFY && bound) {
    LRESULT result = 0;
    if (dialog->Dispatch(message, wParam, lParam, result)) return result;
    // What the system's dialog procedure does with a notification its dialog leaves, without
    // offering it to the dialog a second time.
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
  }
  // Read before the call: the last message ends the object's hold on the window.
  const WNDPROC next = bound ? dialog->m_dialogWindowProc
                             : reinterpret_cast<WNDPROC>(::GetClassLongPtrA(hWnd, GCLP_WNDPROC));
  return ::CallWindowProcA(next, hWnd, message, wParam, lParam);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    ::SetWindowLongPtrA(hWnd, DWLP_USER, lParam);
    dialog->Attach(hWnd);
    dialog->m_dialogWindowProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(
        hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CDialog::NotificationProc)));
    return dialog->OnInitDialog();
  }
  auto* dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(hWnd, DWLP_USER));
  if (!dialog || dialog->m_hWnd != hWnd) return FALSE;
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrA(hWnd, DWLP_USER, 0);
    dialog->Detach();
    dialog->PostNcDestroy();
    return FALSE;
  }
  LRESULT result = 0;
  if (!dialog->Dispatch(message, wParam, lParam, result)) return FALSE;
  switch (message) {
    // These messages return their result from the dialog procedure itself.
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
      return static_cast<INT_PTR>(result);
    default:
      ::SetWindowLongPtrA(hWnd, DWLP_MSGRESULT, result);
      return TRUE;
  }
}
