// The drivers' own share of a poll cycle besides the exchanges: writing the
// values of answer lines (the widest line is Rp8h's, 18 values).
#include <benchmark/benchmark.h>

#include "modules/drivers/tpRp8a.h"
#include "modules/drivers/tpRp8h.h"

static void BM_Real73(benchmark::State& state) {
  double value = 12.3456789;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Real73(value));
    value += 0.001;
  }
}
BENCHMARK(BM_Real73);

static void BM_Rp8aAnswerLine(benchmark::State& state) {
  const TtpRp8a m;
  for (auto _ : state) benchmark::DoNotOptimize(TRp8aUnit::AnswerLine(m));
}
BENCHMARK(BM_Rp8aAnswerLine);

// A full list of 224 Rp8h modules: one model's answer lines of a cycle.
static void BM_Rp8hAnswerLines224(benchmark::State& state) {
  const TtpRp8h m;
  for (auto _ : state)
    for (int i = 0; i < 224; ++i) benchmark::DoNotOptimize(TRp8hUnit::AnswerLine(m));
}
BENCHMARK(BM_Rp8hAnswerLines224);
