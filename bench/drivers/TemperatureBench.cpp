// The temperature family's conversions, run for every channel of every
// temperature module in each poll cycle, and the table a thermocouple module
// builds once at loading.
#include <benchmark/benchmark.h>

#include "modules/drivers/tpRp3h.h"
#include "modules/drivers/tpRpx7.h"

// Resistance to temperature by the Pt100 table, across its range.
static void BM_RtoT(benchmark::State& state) {
  TtpRpx7 m;
  m.SetGost(4);
  double r = 60;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.RtoT(r));
    r = r < 280 ? r + 0.37 : 60;
  }
}
BENCHMARK(BM_RtoT);

// EMF to temperature over a type K table with the cold junction's EMF.
static void BM_EmfToT(benchmark::State& state) {
  TtpRp3h m;
  m.SetThermocoupleType("K");
  double e = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.EmfToT(e, 21.5));
    e = e < 50 ? e + 0.173 : -5;
  }
}
BENCHMARK(BM_EmfToT);

// The 4096-entry EMF table of one type from its reference function.
static void BM_EmfTableBuild(benchmark::State& state, char letter) {
  TtpRpx7 m;
  for (auto _ : state) {
    m.SetThermocouple(letter, 0);
    benchmark::DoNotOptimize(m.GetEmfTable(1300));
  }
}
BENCHMARK_CAPTURE(BM_EmfTableBuild, K, 'K');
BENCHMARK_CAPTURE(BM_EmfTableBuild, T, 'T');
BENCHMARK_CAPTURE(BM_EmfTableBuild, S, 'S');
BENCHMARK_CAPTURE(BM_EmfTableBuild, B, 'B');

// What a thermocouple module's loading does: the table, its copy and slopes.
static void BM_ConversionTableBuild(benchmark::State& state) {
  TtpRp3h m;
  for (auto _ : state) {
    m.SetThermocoupleType("K");
    benchmark::DoNotOptimize(m.Conversion().Slope(1300));
  }
}
BENCHMARK(BM_ConversionTableBuild);
