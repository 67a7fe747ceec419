#pragma once
// The application object: its whole life is one modal run of the main window.
#include "framework/CWinApp.h"

class CTallowfenApp : public CWinApp {
 public:
  CTallowfenApp() = default;
  ~CTallowfenApp() override = default;

  BOOL InitInstance() override;
};

extern CTallowfenApp theApp;
