#pragma once
// The stand-in netapi32.dll as the page tests use it: a scenario per test, and waits counted in
// the worker's own enumeration calls.
#include <string>

#include "StandinControl.h"

namespace wintest {

// Replaces the scenario of all three functions. Fails the test when the process has not
// loaded the stand-in (WINEDLLOVERRIDES must hold netapi32=n).
void SetScenario(const std::string& utf8);

// Pumps until the worker of that function has completed `cycles` whole cycles that began after
// this call: a call that had begun earlier may still have seen the old scenario.
bool WaitCycles(StandinFunction function, unsigned cycles, unsigned timeoutMilliseconds);

unsigned Calls(StandinFunction function);
StandinCallStats CallStats(StandinFunction function);
// Back to no scenario, as between two tests.
void ResetStandin();

}  // namespace wintest
