#pragma once
// A benchmark measured beside its floor, the least the same work can cost
// (the same formulas in a plain loop, the bus echoing the same bytes, the
// wire time of the same frames). The work and its floor run in alternating
// rounds of the same run, so that both meet the same machine from moment to
// moment; each round gives one ratio, work over floor. The benchmark's time
// is the work's; its counters give the work's and the floor's median seconds
// a call ("median", "floor") and the rounds' ratios: their median ("ratio")
// and their range ("ratio_lo", "ratio_hi": the 5th and 95th percentiles, by
// nearest rank, so the lowest and highest of up to ten rounds). A second floor of the same
// work adds its counters under a name ("floor:<name>", "ratio:<name>" ...).
// scripts/run-benchmarks prints one table of them all (bench/support/table.py).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

class TFloorRatios {
 public:
  explicit TFloorRatios(std::string name = {}) : suffix_(name.empty() ? name : ":" + name) {}

  // One round: the work's and the floor's seconds a call.
  void Add(double workSeconds, double floorSeconds) {
    works_.push_back(workSeconds);
    floors_.push_back(floorSeconds);
    if (floorSeconds > 0) ratios_.push_back(workSeconds / floorSeconds);
  }

  void Report(benchmark::State& state) const {
    if (ratios_.empty()) return;
    state.counters["median"] = Percentile(works_, 50);
    state.counters["floor" + suffix_] = Percentile(floors_, 50);
    state.counters["ratio" + suffix_] = Percentile(ratios_, 50);
    state.counters["ratio_lo" + suffix_] = Percentile(ratios_, 5);
    state.counters["ratio_hi" + suffix_] = Percentile(ratios_, 95);
  }

  // The nearest-rank percentile p (0..100) of the values.
  static double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
  }

 private:
  std::string suffix_;
  std::vector<double> works_, floors_, ratios_;
};

// Seconds a call of `work`, over `calls` calls.
template <class F>
double SecondsPerCall(int64_t calls, F work) {
  const auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < calls; ++i) work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(calls);
}

// Calls of `work` a round takes so that the clock's own cost (some tens of
// nanoseconds a reading) stays below a thousandth of the round.
template <class F>
int64_t CallsPerRound(F work) {
  constexpr double kRoundSeconds = 50e-6;
  const double once = SecondsPerCall(3, work);
  return std::clamp<int64_t>(static_cast<int64_t>(kRoundSeconds / std::max(once, 1e-9)) + 1, 1, 4096);
}

// Nothing between rounds.
struct TNothing {
  void operator()() const {}
};

// The benchmark's loop, one round an iteration: `calls` calls of the work
// (0: as CallsPerRound finds) and as many of its floor, the floor first in
// every other round; `between` runs before each round, untimed. For
// benchmarks registered with UseManualTime(): an iteration's time is the
// work's of its round, the counter "median" a call's, and "calls/round"
// tells them apart.
template <class Work, class FloorWork, class Between = TNothing>
void RunAgainstFloor(benchmark::State& state, Work work, FloorWork floor, int64_t calls = 0,
                     Between between = {}) {
  if (calls <= 0) calls = CallsPerRound(work);
  TFloorRatios ratios;
  bool floorFirst = false;
  for (auto _ : state) {
    between();
    const double before = floorFirst ? SecondsPerCall(calls, floor) : 0;
    const double seconds = SecondsPerCall(calls, work);
    const double floorSeconds = floorFirst ? before : SecondsPerCall(calls, floor);
    floorFirst = !floorFirst;
    state.SetIterationTime(seconds * static_cast<double>(calls));
    ratios.Add(seconds, floorSeconds);
  }
  ratios.Report(state);
  state.counters["calls/round"] = static_cast<double>(calls);
}
