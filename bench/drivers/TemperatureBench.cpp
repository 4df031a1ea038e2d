// The temperature family's conversions, run for every channel of every
// temperature module in each poll cycle, and the table a thermocouple module
// builds once at loading. Each beside the same tables used by a plain loop:
// a binary search of the standard library and the same straight line, and
// the reference function evaluated for the entries it gives, into a table of
// its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/support/Floor.h"
#include "modules/drivers/RtdTables.h"
#include "modules/drivers/Thermocouples.h"
#include "modules/drivers/tpRp3h.h"
#include "modules/drivers/tpRpx7.h"

namespace {

// The temperature of r by the characteristic's table and the driver's slopes.
double PlainRtoT(const TRtdTable& table, const TtpRpx7& m, double r) {
  if (!(r >= table.R[table.Low]) || r > table.R[table.High]) return 0;
  const auto at = std::upper_bound(table.R.begin() + static_cast<long>(table.Low),
                                   table.R.begin() + static_cast<long>(table.High), r);
  const auto i = static_cast<size_t>(at - table.R.begin()) - 1;
  return table.FirstT + 10.0 * static_cast<double>(i) + (r - table.R[i]) * m.GetSlope(i);
}

// The temperature of the EMF e with the cold junction's EMF added, over the
// same conversion table.
double PlainEmfToT(const std::vector<double>& table, const TEmfConversion& c, double e, double coldJunction) {
  const double whole = std::trunc(coldJunction);
  const auto k = static_cast<size_t>(whole + kEmfTableZero);
  const double x = e + table[k] + (coldJunction - whole) * (table[k + 1] - table[k]);
  if (!(x >= table.front()) || x > table.back()) return 0;
  const auto j = static_cast<size_t>(std::lower_bound(table.begin(), table.end(), x) - table.begin());
  return (x - table[j - 1]) * c.Slope(j) + (static_cast<double>(j) - kEmfTableZero - 1);
}

// Resistance to temperature by the Pt100 table, across its range.
void BM_RtoT(benchmark::State& state) {
  TtpRpx7 m;
  m.SetGost(4);
  const TRtdTable& table = RtdTable(m.GetTableType());
  double r = 60;
  RunAgainstFloor(
      state,
      [&] {
        benchmark::DoNotOptimize(m.RtoT(r));
        r = r < 280 ? r + 0.37 : 60;
      },
      [&] {
        benchmark::DoNotOptimize(PlainRtoT(table, m, r));
        r = r < 280 ? r + 0.37 : 60;
      });
}
BENCHMARK(BM_RtoT)->UseManualTime();

// EMF to temperature over a type K table with the cold junction's EMF.
void BM_EmfToT(benchmark::State& state) {
  TtpRp3h m;
  m.SetThermocoupleType("K");
  const TEmfConversion& c = m.Conversion();
  std::vector<double> table(kEmfTableSize);
  for (size_t i = 0; i < kEmfTableSize; ++i) table[i] = c.Table(i);
  double e = 0;
  RunAgainstFloor(
      state,
      [&] {
        benchmark::DoNotOptimize(m.EmfToT(e, 21.5));
        e = e < 50 ? e + 0.173 : -5;
      },
      [&] {
        benchmark::DoNotOptimize(PlainEmfToT(table, c, e, 21.5));
        e = e < 50 ? e + 0.173 : -5;
      });
}
BENCHMARK(BM_EmfToT)->UseManualTime();

// The entries of a type's table that its reference function gives (the
// others lie on straight lines): those where the table holds the function's
// value, rounded as the table is.
struct TFunctionRange {
  size_t first = 0, last = 0;
};
TFunctionRange FunctionRange(char letter) {
  const std::vector<double> table = BuildEmfTable(letter, 0);
  TFunctionRange range{kEmfTableSize, 0};
  for (size_t i = 0; i < kEmfTableSize; ++i) {
    const double e = ReferenceEmf(letter, 0, static_cast<double>(i) - kEmfTableZero);
    if (e != 0 && std::round(e * 1000) / 1000 == table[i]) {
      range.first = std::min(range.first, i);
      range.last = i;
    }
  }
  return range;
}

// The reference function at those entries, into a table of its own.
void PlainEmfTable(char letter, const TFunctionRange& range, std::vector<double>& table) {
  for (size_t i = range.first; i <= range.last; ++i)
    table[i] = ReferenceEmf(letter, 0, static_cast<double>(i) - kEmfTableZero);
  benchmark::DoNotOptimize(table.data());
}

// The 4096-entry EMF table of one type from its reference function.
void BM_EmfTableBuild(benchmark::State& state, char letter) {
  TtpRpx7 m;
  std::vector<double> table(kEmfTableSize);
  const TFunctionRange range = FunctionRange(letter);
  RunAgainstFloor(
      state,
      [&] {
        m.SetThermocouple(letter, 0);
        benchmark::DoNotOptimize(m.GetEmfTable(1300));
      },
      [&] { PlainEmfTable(letter, range, table); });
}
BENCHMARK_CAPTURE(BM_EmfTableBuild, K, 'K')->UseManualTime();
BENCHMARK_CAPTURE(BM_EmfTableBuild, T, 'T')->UseManualTime();
BENCHMARK_CAPTURE(BM_EmfTableBuild, S, 'S')->UseManualTime();
BENCHMARK_CAPTURE(BM_EmfTableBuild, B, 'B')->UseManualTime();

// What a thermocouple module's loading does: the table, its copy and
// slopes; beside the function's entries and the slopes of all entries.
void BM_ConversionTableBuild(benchmark::State& state) {
  TtpRp3h m;
  std::vector<double> table(kEmfTableSize), slopes(kEmfTableSize);
  const TFunctionRange range = FunctionRange('K');
  RunAgainstFloor(
      state,
      [&] {
        m.SetThermocoupleType("K");
        benchmark::DoNotOptimize(m.Conversion().Slope(1300));
      },
      [&] {
        PlainEmfTable('K', range, table);
        for (size_t i = 1; i < table.size(); ++i) slopes[i] = 1 / (table[i] - table[i - 1]);
        benchmark::DoNotOptimize(slopes.data());
      });
}
BENCHMARK(BM_ConversionTableBuild)->UseManualTime();

}  // namespace
