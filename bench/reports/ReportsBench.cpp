// The period rollover runs once per metering cycle. Measured with every ring
// at its default size and 13 lines: an ordinary cycle inside an hour, and the
// cycle at midnight on the first of a month that closes a minute, an hour, a
// report cycle, a shift, the day and the month at once. Each beside the
// least the same rings need in plain loops: the current ring moved on by a
// slot that takes the cycle's record, the cycle's record added into the open
// slot of every other ring, and where periods close those rings moved on too.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/support/Floor.h"
#include "engine/QenCalcA.h"

namespace {

// A ring moved on by one slot, its newest slot `open`.
void MoveOn(std::vector<TRepSlot>& ring, const TRepSlot& open) {
  std::move_backward(ring.begin(), ring.end() - 1, ring.end());
  ring[0] = open;
}

void PlainRollover(TQenState& d, const TRepSlot& cycle, bool closing) {
  MoveOn(d.Ring(qen::kRangeTek), cycle);
  for (int range = qen::kRangeMin; range < qen::kRangeCount; ++range) {
    auto& ring = d.Ring(range);
    if (closing && range != qen::kRangeAcc) MoveOn(ring, TRepSlot{});
    for (std::size_t n = 0; n < cycle.Line.size(); ++n)
      for (int v = 0; v < TRepData::kCount; ++v) ring[0].Line[n].Value[v] += cycle.Line[n].Value[v];
  }
}


void Rollover(benchmark::State& state, TDateTime prev, TDateTime now, bool closing) {
  TQenCalcA engine(nullptr, [now] { return now; });
  TQenState& d = engine.D;
  d.CstSum.Item[TCstSum::kCntTpr] = qen::kMaxTpr;
  d.CstSum.Item[TCstSum::kKontrTpr] = 0;
  TRepSlot cycle;
  for (int n = 0; n < qen::kMaxTpr; ++n) {
    auto& v = d.Mgn.Tpr[n].Value;
    v[TMgnDataTpr::kTime] = v[TMgnDataTpr::kDt] = 5;
    v[TMgnDataTpr::kV] = 0.5;
    v[TMgnDataTpr::kV20] = 0.499;
    v[TMgnDataTpr::kM] = 0.43;
    v[TMgnDataTpr::kQv] = 360;
    cycle.Line[static_cast<std::size_t>(n) + 1].Value = {0, 0, 0, 0, 0, 360, 0, 0.5, 0.499, 0.43, 5, 5};
  }
  d.Mgn.Sum.Value[TMgnDataSum::kTime] = 5;
  d.Mgn.Time = now;
  const auto decodedNow = platform::DecodeDateTime(now);
  const auto decodedPrev = platform::DecodeDateTime(prev);
  TQenState plain = d;
  RunAgainstFloor(
      state,
      [&] {
        d.DecNow.Fields = decodedNow;
        d.DecPrev.Fields = decodedPrev;
        engine.RollPeriods();
        d.PeriodClosed = 0;
      },
      [&] { PlainRollover(plain, cycle, closing); });
}

void BM_RolloverInsideAnHour(benchmark::State& state) {
  const TDateTime now = platform::EncodeDateTime(2026, 3, 15, 10, 20, 30);
  Rollover(state, now - 5.0 / 86400, now, false);
}
BENCHMARK(BM_RolloverInsideAnHour)->UseManualTime();

void BM_RolloverClosingEveryPeriod(benchmark::State& state) {
  const TDateTime now = platform::EncodeDateTime(2026, 4, 1, 0, 0, 0);
  Rollover(state, now - 5.0 / 86400, now, true);
}
BENCHMARK(BM_RolloverClosingEveryPeriod)->UseManualTime();

}  // namespace
