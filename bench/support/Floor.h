#pragma once
// A benchmark measured beside its floor, the least the same work can cost
// (the same formulas in a plain loop, the bus echoing the same bytes, the
// wire time of the same frames), timed in the same run so that both see the
// same machine. The floor's seconds per iteration go into the counter
// "floor"; scripts/run-benchmarks prints each benchmark's time, floor and
// their ratio in one table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

inline void ReportFloor(benchmark::State& state, double floorSeconds, const std::string& size) {
  state.counters["floor"] = floorSeconds;
  state.SetLabel(size);
}

// Seconds per call of `work`, over `calls` calls.
template <class F>
double SecondsPerCall(int64_t calls, F work) {
  const auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < calls; ++i) work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(calls);
}
