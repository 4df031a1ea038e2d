#pragma once
// Times one read command of the engine, with the bytes of its replies as the
// figure.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/QenCalcA.h"

inline void TimeReadCommand(benchmark::State& state, TQenCalcA& engine, const char* command) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string reply = engine.GetStrData(command);
    bytes += reply.size();
    benchmark::DoNotOptimize(reply);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
