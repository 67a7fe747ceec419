#pragma once
// A push button that paints itself: the system's push-button face, an icon and the caption at
// places the owner chooses, and the focus rectangle. Clicks and keys are the system button's.
#include "framework/CButton.h"
#include "framework/Handle.h"
#include "ui/ButtonLayout.h"

class COrbekButton : public CButton {
 public:
  COrbekButton() = default;
  ~COrbekButton() override;

  static const MessageMap& ThisMessageMap();
  const MessageMap& GetMessageMap() const override { return ThisMessageMap(); }

  // Loads the icon group at exactly this size; on failure the button holds no icon.
  bool SetIcon(UINT resourceId, int cx, int cy);
  // Each switches icon and caption to the stored positions and returns the position replaced.
  POINT SetIconPos(int x, int y);
  POINT SetTextPos(int x, int y);

  void DrawItem(DRAWITEMSTRUCT* item) override;

 private:
  void RequestRepaint();

  ButtonPlacement m_placement;
  IconHandle m_icon;
  int m_iconWidth = 0;
  int m_iconHeight = 0;
  UINT m_previousState = 0;
};
