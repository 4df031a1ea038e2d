// The drivers' own share of a poll cycle besides the exchanges: writing the
// values of answer lines (the widest line is Rp8h's, 18 values). Each beside
// the digits of the same numbers written with std::to_chars alone.
#include <benchmark/benchmark.h>

#include "bench/support/Floor.h"
#include "bench/support/TextDigits.h"
#include "modules/drivers/tpRp8a.h"
#include "modules/drivers/tpRp8h.h"

static void BM_Real73(benchmark::State& state) {
  FormatAgainstDigits(state, 12.3456789, [](double v, char) { return Real73(v); });
}
BENCHMARK(BM_Real73)->UseManualTime();

static void BM_Rp8aAnswerLine(benchmark::State& state) {
  const TtpRp8a m;
  TTextDigits digits(TRp8aUnit::AnswerLine(m));
  RunAgainstFloor(
      state, [&] { benchmark::DoNotOptimize(TRp8aUnit::AnswerLine(m)); }, [&] { digits.Write(); });
}
BENCHMARK(BM_Rp8aAnswerLine)->UseManualTime();

// A full list of 224 Rp8h modules: one model's answer lines of a cycle.
static void BM_Rp8hAnswerLines224(benchmark::State& state) {
  const TtpRp8h m;
  TTextDigits digits(TRp8hUnit::AnswerLine(m));
  RunAgainstFloor(
      state,
      [&] {
        for (int i = 0; i < 224; ++i) benchmark::DoNotOptimize(TRp8hUnit::AnswerLine(m));
      },
      [&] {
        for (int i = 0; i < 224; ++i) digits.Write();
      });
}
BENCHMARK(BM_Rp8hAnswerLines224)->UseManualTime();
