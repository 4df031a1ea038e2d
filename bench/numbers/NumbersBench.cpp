// Number formatting and parsing run for every value of every section text
// and every named value of a packet.
#include <benchmark/benchmark.h>

#include "engine/WordHelpers.h"
#include "platform/Numbers.h"

static void BM_FormatG12(benchmark::State& state) {
  double v = 850.123456789;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::FormatG12(v, ','));
    v += 0.001;
  }
}
BENCHMARK(BM_FormatG12);

static void BM_FormatFixed(benchmark::State& state) {
  double v = 1234.5678;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::FormatFixed(v, 3, ','));
    v += 0.001;
  }
}
BENCHMARK(BM_FormatFixed);

static void BM_StrToFloatWithDefault(benchmark::State& state) {
  const std::string text = "850,1234";
  for (auto _ : state) benchmark::DoNotOptimize(StrToFloatWithDefault(text, 0, ','));
}
BENCHMARK(BM_StrToFloatWithDefault);

static void BM_ExtractFields(benchmark::State& state) {
  const std::string text = "SetKoefTpr 3 12 1,2345";
  for (auto _ : state) benchmark::DoNotOptimize(ExtractFields(text, 3, 1, ' '));
}
BENCHMARK(BM_ExtractFields);
