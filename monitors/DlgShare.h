#pragma once
// The "Shared Resources" page: the machine's shares, polled every ten seconds. It keeps no
// memory between cycles, reads no option, writes no log and posts nothing.
#include "monitors/MonitorPage.h"

class DlgShare : public MonitorPage {
 public:
  DlgShare();
};
