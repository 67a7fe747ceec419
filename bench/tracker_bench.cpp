// Time of one tracker cycle (every entry seen, then the sweep) against the number of
// entries, with as many records already known. Two shapes per size:
//   steady:   the same entries as the cycle before, so every lookup matches and nothing goes;
//   turnover: none of the entries of the cycle before, so every one is new and every known
//             record goes.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "monitors/FileTracker.h"
#include "monitors/SessionTracker.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Names {
  std::vector<std::u16string> keys;
  std::vector<std::u16string> users;
};

std::u16string Text(const char* prefix, std::size_t i) {
  std::u16string text;
  for (const char* p = prefix; *p != '\0'; ++p) text += static_cast<char16_t>(*p);
  for (char c : std::to_string(i)) text += static_cast<char16_t>(c);
  return text;
}

Names MakeNames(const char* keyPrefix, std::size_t count, std::size_t generation) {
  Names names;
  for (std::size_t i = 0; i < count; ++i) {
    names.keys.push_back(Text(keyPrefix, generation * count + i));
    names.users.push_back(Text("DOMAIN\\user", i % 97));
  }
  return names;
}

// Sinks the results so the work cannot be dropped.
std::size_t g_sink = 0;

template <class Tracker>
void Cycle(Tracker& tracker, const Names& names) {
  for (std::size_t i = 0; i < names.keys.size(); ++i) {
    g_sink += tracker.See(names.keys[i], names.users[i]) ? 1 : 0;
  }
  g_sink += tracker.Sweep().size();
}

template <class Tracker>
double SteadyMicroseconds(const char* keyPrefix, std::size_t count, int cycles) {
  const Names names = MakeNames(keyPrefix, count, 0);
  Tracker tracker;
  Cycle(tracker, names);
  const auto start = Clock::now();
  for (int c = 0; c < cycles; ++c) Cycle(tracker, names);
  const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
  return spent.count() / cycles;
}

template <class Tracker>
double TurnoverMicroseconds(const char* keyPrefix, std::size_t count, int cycles) {
  std::vector<Names> generations;
  for (int g = 0; g <= cycles; ++g) {
    generations.push_back(MakeNames(keyPrefix, count, static_cast<std::size_t>(g)));
  }
  Tracker tracker;
  Cycle(tracker, generations[0]);
  const auto start = Clock::now();
  for (int c = 1; c <= cycles; ++c) Cycle(tracker, generations[static_cast<std::size_t>(c)]);
  const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
  return spent.count() / cycles;
}

template <class Tracker>
void Report(const char* name, const char* keyPrefix) {
  for (std::size_t count : {10u, 1000u, 10000u, 100000u}) {
    const int cycles = count <= 1000 ? 200 : count <= 10000 ? 20 : 5;
    const double steady = SteadyMicroseconds<Tracker>(keyPrefix, count, cycles);
    const double turnover = TurnoverMicroseconds<Tracker>(keyPrefix, count, cycles);
    std::printf("%-15s %7zu entries, %7zu known: steady %12.1f us/cycle, turnover %12.1f us/cycle\n",
                name, count, count, steady, turnover);
  }
}

}  // namespace

int main() {
  Report<SessionTracker>("SessionTracker", "CLIENT-");
  Report<FileTracker>("FileTracker", "C:\\Shares\\Projects\\report-");
  std::printf("(checksum %zu)\n", g_sink);
  return 0;
}
