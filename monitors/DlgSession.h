#pragma once
// The "Active Sessions" page: the remote sessions of the machine, polled every second.
#include "monitors/MonitorPage.h"

class DlgSession : public MonitorPage {
 public:
  DlgSession();
};
