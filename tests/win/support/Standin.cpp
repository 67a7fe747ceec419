#include "tests/win/support/Standin.h"

#include <gtest/gtest.h>

#include "tests/win/support/Pump.h"

namespace wintest {

namespace {
const StandinControl& Control() {
  static const StandinControl control;
  return control;
}
}  // namespace

void SetScenario(const std::string& utf8) {
  ASSERT_TRUE(Control().loaded()) << "the stand-in netapi32.dll is not loaded";
  Control().setScenario(utf8);
}

unsigned Calls(StandinFunction function) { return Control().calls(function).calls; }

StandinCallStats CallStats(StandinFunction function) { return Control().calls(function); }

void ResetStandin() { Control().reset(); }

bool WaitCycles(StandinFunction function, unsigned cycles, unsigned timeoutMilliseconds) {
  // The worker starts call n+1 only once cycle n's list operations are done.
  const unsigned target = Calls(function) + cycles + 1;
  const bool done = PumpUntil([&] { return Calls(function) >= target; }, timeoutMilliseconds);
  DrainMessages();
  return done;
}

}  // namespace wintest
