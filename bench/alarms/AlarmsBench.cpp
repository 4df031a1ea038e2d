// The alarm checks run once per metering cycle, after the period rollover.
// Measured at 13 lines: a quiet station, and the worst case in which every
// check raises or clears its alarm in every cycle.
#include <benchmark/benchmark.h>


#include "engine/AlarmChecks.h"
#include "engine/QenCalcA.h"

namespace {


// All 13 lines running and every value inside its limits, or (alarmed) every
// value outside them and every discrete state active.
void SetScene(TQenState& d, bool alarmed) {
  const double k = alarmed ? 3.0 : 1.0;
  d.CstSum.Item[TCstSum::kCntTpr] = qen::kMaxTpr;
  d.CstSum.Item[TCstSum::kBkkT] = d.CstSum.Item[TCstSum::kBkkP] = d.CstSum.Item[TCstSum::kBkkQ] = 1;
  auto& sum = d.Mgn.Sum.Value;
  sum[TMgnDataSum::kT] = 20 * k;
  sum[TMgnDataSum::kP] = 1.0 * k;
  sum[TMgnDataSum::kPIn] = 1.0 * k + (alarmed ? 0.5 : 0);
  sum[TMgnDataSum::kDeltaT] = sum[TMgnDataSum::kDeltaP] = alarmed ? 10 : 0;
  for (int n = 0; n < 2; ++n) {
    auto& dns = d.Mgn.Dns[n].Value;
    dns[TMgnDataDns::kRo] = alarmed ? 950 + n * 10 : 850;
    dns[TMgnDataDns::kT] = 20 * k;
    dns[TMgnDataDns::kDeltaRo] = dns[TMgnDataDns::kDeltaT] = alarmed ? 10 : 0;
    auto& vsk = d.Mgn.Vsk[n].Value;
    vsk[TMgnDataVsk::kKin] = alarmed ? 50 + n * 5 : 20;
    vsk[TMgnDataVsk::kDyn] = 17;
    vsk[TMgnDataVsk::kDeltaDyn] = vsk[TMgnDataVsk::kDeltaKin] = alarmed ? 10 : 0;
  }
  for (int n = 0; n < qen::kMaxTpr; ++n) {
    auto& v = d.Mgn.Tpr[n].Value;
    v[TMgnDataTpr::kN] = 100;
    v[TMgnDataTpr::kFnu] = alarmed ? 95 : 30;
    v[TMgnDataTpr::kQv] = alarmed ? 2500 : 500;
    d.KoefTpr[n].Abc[0].Value[TAbcRange::kFnuLow] = 10;
    d.KoefTpr[n].Abc[0].Value[TAbcRange::kFnuHigh] = 50;
    d.KoefTpr[n].Abc[1].Value[TAbcRange::kFnuLow] = 50;
    d.KoefTpr[n].Abc[1].Value[TAbcRange::kFnuHigh] = 90;
  }
  auto& bkk = d.Mgn.ComBkk.Value;
  bkk[TMgnComBkk::kT] = 20 * k;
  bkk[TMgnComBkk::kP] = 1.0 * k;
  bkk[TMgnComBkk::kQLitres] = 20 * k;
  bkk[TMgnComBkk::kDeltaT] = bkk[TMgnComBkk::kDeltaP] = bkk[TMgnComBkk::kDeltaQ] = alarmed ? 20 : 0;
  for (int i = 0; i < 5; ++i) d.Mgn.KontBkk.Input[i] = alarmed ? 1 : 0;
  auto& st = d.Mgn.KontQen.State;
  st[TMgnKontQen::kBkk] = st[TMgnKontQen::kBil] = st[TMgnKontQen::kBgp] = alarmed ? 0 : 3;
  st[TMgnKontQen::kLink] = alarmed ? 0 : 1;
  st[TMgnKontQen::kGas] = alarmed ? 1 : 0;
}

void BM_AlarmChecksQuiet(benchmark::State& state) {
  TQenCalcA engine;
  const qen::TAlarmSink sink = [&engine](const std::string& s) { engine.NotifyAlarmLine(s); };
  SetScene(engine.D, false);
  qen::CheckAlarms(engine.D, sink);
  for (auto _ : state) qen::CheckAlarms(engine.D, sink);
  state.counters["lines"] = engine.D.ListAlarm.Count();
}
BENCHMARK(BM_AlarmChecksQuiet);

void BM_AlarmChecksAllToggling(benchmark::State& state) {
  TQenCalcA engine;
  const qen::TAlarmSink sink = [&engine](const std::string& s) { engine.NotifyAlarmLine(s); };
  bool alarmed = false;
  for (auto _ : state) {
    state.PauseTiming();
    alarmed = !alarmed;
    SetScene(engine.D, alarmed);
    state.ResumeTiming();
    qen::CheckAlarms(engine.D, sink);
  }
}
BENCHMARK(BM_AlarmChecksAllToggling);

}  // namespace
