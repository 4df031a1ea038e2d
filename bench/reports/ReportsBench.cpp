// The period rollover runs once per metering cycle. Measured with every ring
// at its default size and 13 lines: an ordinary cycle inside an hour, and the
// cycle at midnight on the first of a month that closes a minute, an hour, a
// report cycle, a shift, the day and the month at once.
#include <benchmark/benchmark.h>


#include "engine/QenCalcA.h"

namespace {


void Rollover(benchmark::State& state, TDateTime prev, TDateTime now) {
  TQenCalcA engine(nullptr, [now] { return now; });
  TQenState& d = engine.D;
  d.CstSum.Item[TCstSum::kCntTpr] = qen::kMaxTpr;
  d.CstSum.Item[TCstSum::kKontrTpr] = 0;
  for (int n = 0; n < qen::kMaxTpr; ++n) {
    auto& v = d.Mgn.Tpr[n].Value;
    v[TMgnDataTpr::kTime] = v[TMgnDataTpr::kDt] = 5;
    v[TMgnDataTpr::kV] = 0.5;
    v[TMgnDataTpr::kV20] = 0.499;
    v[TMgnDataTpr::kM] = 0.43;
    v[TMgnDataTpr::kQv] = 360;
  }
  d.Mgn.Sum.Value[TMgnDataSum::kTime] = 5;
  d.Mgn.Time = now;
  const auto decodedNow = platform::DecodeDateTime(now);
  const auto decodedPrev = platform::DecodeDateTime(prev);
  for (auto _ : state) {
    d.DecNow.Fields = decodedNow;
    d.DecPrev.Fields = decodedPrev;
    engine.RollPeriods();
    d.PeriodClosed = 0;
  }
}

void BM_RolloverInsideAnHour(benchmark::State& state) {
  const TDateTime now = platform::EncodeDateTime(2026, 3, 15, 10, 20, 30);
  Rollover(state, now - 5.0 / 86400, now);
}
BENCHMARK(BM_RolloverInsideAnHour);

void BM_RolloverClosingEveryPeriod(benchmark::State& state) {
  const TDateTime now = platform::EncodeDateTime(2026, 4, 1, 0, 0, 0);
  Rollover(state, now - 5.0 / 86400, now);
}
BENCHMARK(BM_RolloverClosingEveryPeriod);

}  // namespace
