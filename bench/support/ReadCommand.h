#pragma once
// Times one read command of the engine beside the digits of its reply's
// numbers written bare (its floor). For benchmarks registered with
// UseManualTime().
#include <benchmark/benchmark.h>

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
  const std::string bytes = first.size() < 10240 ? std::to_string(first.size()) + " B"
                                                 : std::to_string(first.size() / 1024) + " kB";
  state.SetLabel((size.empty() ? size : size + ", ") + bytes + ", " + std::to_string(digits.Count()) + " numbers");
}
