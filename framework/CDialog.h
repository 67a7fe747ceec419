#pragma once
// A dialog made from a template of the program's resources: modal (DoModal, with its own modal
// loop) or modeless (Create, as the pages are).
#include "framework/CDataExchange.h"
#include "framework/CWnd.h"

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr)
      : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

  static const MessageMap& ThisMessageMap();
  const MessageMap& GetMessageMap() const override { return ThisMessageMap(); }

  // Creates the dialog, runs it until EndDialog, destroys it and returns the end code (-1 when
  // the dialog could not be created). Without a parent, the application's main window owns it.
  virtual INT_PTR DoModal();
  // Creates the dialog as a modeless window with this parent.
  bool Create(UINT templateId, CWnd* parent);
  // Ends the dialog's modal run with result, after the modal runs of the dialogs it owns.
  void EndDialog(INT_PTR result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* exchange);
  bool UpdateData(bool saveAndValidate = true);

  bool PreTranslateMessage(MSG* message) override;

  UINT m_nIDTemplate;

 protected:
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  CWnd* m_pParentWnd;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The dialog window's procedure in front of the system's: answers the controls' notifications.
  static LRESULT CALLBACK NotificationProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  static void CenterOver(HWND hWnd, HWND owner);
  void EndOwnedDialogs() const;
  void RunModalLoop();
  bool PreTranslateTree(MSG* message);

  WNDPROC m_dialogWindowProc = nullptr;  // the system's dialog window procedure
  bool m_endRequested = false;
  INT_PTR m_modalResult = -1;
};
