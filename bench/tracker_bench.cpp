// Time of one tracker cycle (every entry seen, then the sweep) against the number of entries,
// with as many records already known, and the fitted growth over 10 to 1,000,000 entries.
// Three shapes:
//   Steady:         the same entries as the cycle before, in the same order, so every lookup
//                   matches and nothing goes;
//   SteadyReordered: the same entries in another fixed order than the one they became known
//                   in, so the records are reached out of their storage order;
//   Turnover:       none of the entries of the cycle before, so every one is new and every
//                   known record goes (two generations of names take turns).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "monitors/FileTracker.h"
#include "monitors/SessionTracker.h"

namespace {

struct Entry {
  std::u16string_view clientName;  // the session tracker's key
  std::u16string_view path;        // the file tracker's
  std::u16string_view userName;
};

struct Names {
  std::vector<std::u16string> keys;
  std::vector<std::u16string> users;
  std::vector<Entry> entries;  // viewing keys and users
};

std::u16string Text(const char* prefix, std::size_t i) {
  std::u16string text;
  for (const char* p = prefix; *p != '\0'; ++p) text += static_cast<char16_t>(*p);
  for (char c : std::to_string(i)) text += static_cast<char16_t>(c);
  return text;
}

struct SessionShape {
  using Tracker = SessionTracker;
  static constexpr const char* kKeyPrefix = "CLIENT-";
};
struct FileShape {
  using Tracker = FileTracker;
  static constexpr const char* kKeyPrefix = "C:\\Shares\\Projects\\report-";
};

// Generation g of count names; made once per size, since making a million names takes longer
// than the cycles measured with them.
template <class Shape>
const Names& NamesOf(std::size_t count, std::size_t generation, bool reordered = false) {
  static std::map<std::tuple<std::size_t, std::size_t, bool>, Names> made;
  const auto key = std::make_tuple(count, generation, reordered);
  if (const auto found = made.find(key); found != made.end()) return found->second;
  Names names;
  for (std::size_t i = 0; i < count; ++i) {
    names.keys.push_back(Text(Shape::kKeyPrefix, generation * count + i));
    names.users.push_back(Text("DOMAIN\\user", i % 97));
  }
  if (reordered) {
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937_64{count});
    Names shuffled;
    for (std::size_t i : order) {
      shuffled.keys.push_back(names.keys[i]);
      shuffled.users.push_back(names.users[i]);
    }
    names = std::move(shuffled);
  }
  for (std::size_t i = 0; i < count; ++i) {
    names.entries.push_back({names.keys[i], names.keys[i], names.users[i]});
  }
  return made.emplace(key, std::move(names)).first->second;
}

// As the workers feed their trackers.
template <class Tracker>
void Cycle(Tracker& tracker, const std::vector<Entry>& entries) {
  std::size_t due = 0;
  tracker.SeeEach(entries, [&](std::size_t) { return ++due, true; });
  tracker.Sweep([&](const auto&) { return ++due, true; });
  benchmark::DoNotOptimize(due);
}

template <class Shape>
void Steady(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const Names& names = NamesOf<Shape>(count, 0);
  typename Shape::Tracker tracker;
  Cycle(tracker, names.entries);
  for (auto _ : state) Cycle(tracker, names.entries);
  state.SetComplexityN(state.range(0));
}

template <class Shape>
void SteadyReordered(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  typename Shape::Tracker tracker;
  Cycle(tracker, NamesOf<Shape>(count, 0).entries);
  const Names& reordered = NamesOf<Shape>(count, 0, true);
  for (auto _ : state) Cycle(tracker, reordered.entries);
  state.SetComplexityN(state.range(0));
}

template <class Shape>
void Turnover(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const Names* generations[] = {&NamesOf<Shape>(count, 0), &NamesOf<Shape>(count, 1)};
  typename Shape::Tracker tracker;
  Cycle(tracker, generations[0]->entries);
  std::size_t next = 1;
  for (auto _ : state) {
    Cycle(tracker, generations[next]->entries);
    next ^= 1;
  }
  state.SetComplexityN(state.range(0));
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->RangeMultiplier(10)
      ->Range(10, 1000000)
      ->Complexity(benchmark::oN)
      ->Unit(benchmark::kMicrosecond);
}

BENCHMARK_TEMPLATE(Steady, SessionShape)->Name("SessionTracker/Steady")->Apply(Sizes);
BENCHMARK_TEMPLATE(SteadyReordered, SessionShape)->Name("SessionTracker/SteadyReordered")->Apply(Sizes);
BENCHMARK_TEMPLATE(Turnover, SessionShape)->Name("SessionTracker/Turnover")->Apply(Sizes);
BENCHMARK_TEMPLATE(Steady, FileShape)->Name("FileTracker/Steady")->Apply(Sizes);
BENCHMARK_TEMPLATE(SteadyReordered, FileShape)->Name("FileTracker/SteadyReordered")->Apply(Sizes);
BENCHMARK_TEMPLATE(Turnover, FileShape)->Name("FileTracker/Turnover")->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
