#pragma once
// What a window that owns the settings record offers its child windows: the pages find it as
// their parent window and read their logging options from it.
class DlgSetting;

class SettingsOwner {
 public:
  virtual const DlgSetting& Settings() const = 0;

 protected:
  ~SettingsOwner() = default;
};

// The settings record of the window with this handle, or null when it holds none.
const DlgSetting* FindSettingsOf(void* windowHandle);
