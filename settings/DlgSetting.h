#pragma once
// The settings record: the six options, loaded from and written to the current user's registry,
// and the start at log-on. The record is also the settings dialog.
#include <windows.h>

#include <string>
#include <vector>

#include "framework/CButton.h"
#include "framework/CDialog.h"

// The option of that name is a field of the record, not the sound function.
#undef PlaySound

// Something a Save could not store, as the user reads it, and the system's error for it.
struct SaveFailure {
  std::string what;
  HRESULT error;
};

class DlgSetting : public CDialog {
 public:
  explicit DlgSetting(CWnd* parent = nullptr);

  // In this order, each 0 or 1 once loaded; readers take any non-zero value as on.
  int RunStartup = 1;
  int MinTrayOnStart = 0;
  int PlaySound = 1;
  int ClearLog = 0;
  int EnableSessionLog = 1;
  int EnableSharedFileLog = 1;

  // Replaces every option by its stored value, or by its default when none can be read.
  void LoadSettings();
  // Registers the running executable to start when the user logs on, or removes that
  // registration; either way a run-at-startup value that an earlier version left goes (when
  // registering, only once the new registration is in place). When the task could not be
  // changed, RunStartup takes what the scheduler holds, so that a Save stores the truth. What
  // failed, if anything.
  std::vector<SaveFailure> ApplyRunStartup(bool enable);
  // Writes all six options, changed or not, each on its own. An option whose write failed takes
  // the stored value again, so the record stays what the store holds. What failed, if anything.
  std::vector<SaveFailure> WriteSettings();

  static const MessageMap& ThisMessageMap();
  const MessageMap& GetMessageMap() const override { return ThisMessageMap(); }

  // Shows the record in the check boxes, and copies the check boxes into the record.
  void SetCheckBoxes();
  void GetCheckBoxes();
  // Opens the file in the system's text editor.
  void ViewLogFile(const char* path) const;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;

 private:
  void OnSave();
  void OnViewSessionLog();
  void OnViewSharedFileLog();
  void ViewLogOrExplain(const char* path, const char* missingMessage) const;
  void LoadOption(size_t index);
  void FollowTheScheduler();
  void ReportSaveFailures(const std::vector<SaveFailure>& failures) const;

  CButton m_chkPlaySound;
  CButton m_chkRunStartup;
  CButton m_chkMinTrayOnStart;
  CButton m_chkSessionLog;
  CButton m_chkSharedFileLog;
  CButton m_chkClearLog;
};
