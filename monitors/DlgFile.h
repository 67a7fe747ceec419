#pragma once
// The "Accessed Files" page: the files remote users hold open, polled every two seconds.
#include "monitors/MonitorPage.h"

class DlgFile : public MonitorPage {
 public:
  DlgFile();
};
