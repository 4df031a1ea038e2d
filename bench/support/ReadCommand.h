#pragma once
// Times one read command of the engine, with the bytes of its replies as the
// figure, beside the digits of the reply's numbers written bare (its floor).
// For benchmarks registered with UseManualTime().
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/support/Floor.h"
#include "bench/support/TextDigits.h"
#include "engine/QenCalcA.h"

// `size` opens the label, which gives the reply's bytes and numbers.
inline void TimeReadCommand(benchmark::State& state, TQenCalcA& engine, const char* command,
                            const std::string& size = {}) {
  const std::string first = engine.GetStrData(command);
  TTextDigits digits(first);
  RunAgainstFloor(
      state,
      [&] {
        const std::string reply = engine.GetStrData(command);
        benchmark::DoNotOptimize(reply.data());
      },
      [&] { digits.Write(); });
  // The time is a call's, each iteration's.
  state.SetBytesProcessed(static_cast<int64_t>(first.size()) * state.iterations());
  state.SetLabel((size.empty() ? size : size + ", ") + std::to_string(first.size() / 1024) + " kB, " +
                 std::to_string(digits.Count()) + " numbers");
}
