#pragma once
// The settings record: the six options, loaded from and written to the current user's registry,
// and the run-at-startup registration. The record is also the settings dialog.
#include <windows.h>

#include "framework/CDialog.h"

// The option of that name is a field of the record, not the sound function.
#undef PlaySound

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
  // Registers the running executable to start with the system, or removes the registration.
  void ApplyRunStartup(bool enable);
  // Writes all six options, changed or not, each on its own.
  void WriteSettings() const;
};
