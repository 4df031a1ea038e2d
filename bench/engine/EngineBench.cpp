// The metering cycle runs once per poll period (2 to 10 s) on the GUI thread
// and must stay far below the shortest one even at 13 lines.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "engine/OilFactors.h"
#include "engine/QenCalcA.h"
#include "platform/DateTime.h"

namespace {

// Every line flowing with its own sensors, both densitometers and viscometers present.
void SetUpStation(TQenState& d) {
  d.CstSum.Item[TCstSum::kCntTpr] = qen::kMaxTpr;
  for (auto& k : d.KoefDns) k.Value = {-1050, 0.2, 0.0016, -1e-5, 0.4, 1e-5, 1e-7, 0.03, -0.0002};
  for (auto& k : d.KoefVsk) k.Value = {5, 20, 3};
  for (int n = 0; n < 2; ++n) {
    d.Mgn.Dns[n].Value[TMgnDataDns::kPeriod] = 1000;
    d.Mgn.Dns[n].Value[TMgnDataDns::kT] = 21;
    d.Mgn.Vsk[n].Value[TMgnDataVsk::kVQ] = 2.0;
  }
  d.Mgn.Sum.Value[TMgnDataSum::kT] = 15;
  d.Mgn.Sum.Value[TMgnDataSum::kP] = 0.4;
  for (int i = 0; i < qen::kMaxTpr; ++i) {
    d.CstTpr[i].OwnT = d.CstTpr[i].OwnP = 1;
    d.KoefTpr[i].Abc[0].Value = {1, 8, 0, 10, 480, 0};
    d.KoefTpr[i].Abc[1].Value = {8, 50, 2, -4, 492, 0};
    auto& v = d.Mgn.Tpr[i].Value;
    v[TMgnDataTpr::kN] = 700 + 20 * i;
    v[TMgnDataTpr::kTime] = 5;
    v[TMgnDataTpr::kT] = 12 + i;
    v[TMgnDataTpr::kP] = 0.5 + 0.05 * i;
  }
}

}  // namespace

// One whole cycle from the event queue (packet-less: the values stay as set).
static void BM_MeteringCycle13Lines(benchmark::State& state) {
  TDateTime now = platform::EncodeDateTime(2026, 1, 15, 10, 0, 0);
  TQenCalcA engine(nullptr, [&now] { return now; });
  SetUpStation(engine.D);
  for (auto _ : state) {
    now += 5.0 / 86400;
    engine.SetStrOutData("");
    QCoreApplication::sendPostedEvents();
  }
  benchmark::DoNotOptimize(engine.D.Mgn.Sum.Value[TMgnDataSum::kV]);
}
BENCHMARK(BM_MeteringCycle13Lines);

static void BM_CalcCtlCpl(benchmark::State& state) {
  double t = 15;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CalcCtl(850, t) * CalcCpl(850, t, 0.8));
    t += 1e-6;
  }
}
BENCHMARK(BM_CalcCtlCpl);
