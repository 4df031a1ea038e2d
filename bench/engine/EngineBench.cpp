// The metering cycle runs once per poll period (2 to 10 s) on the GUI thread
// and must stay far below the shortest one even at 13 lines. Its floor is
// its formulas in plain loops (bench/support/PlainMetering.h).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cmath>
#include <string>

#include "bench/support/Floor.h"
#include "bench/support/PlainFiles.h"
#include "bench/support/PlainMetering.h"
#include "engine/FileNames.h"
#include "engine/OilFactors.h"
#include "engine/QenCalcA.h"
#include "platform/DateTime.h"

namespace {

// Every line flowing with its own sensors, both densitometers and viscometers present.
void SetUpStation(TQenState& d, int lines) {
  d.CstSum.Item[TCstSum::kCntTpr] = lines;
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

// One whole cycle from the event queue (packet-less: the values stay as set),
// with its alarm checks, periods and the report records it saves; beside
// the metering formulas and the save of the same print records.
static void BM_EngineCycle13Lines(benchmark::State& state) {
  TDateTime now = platform::EncodeDateTime(2026, 1, 15, 10, 0, 0);
  TQenCalcA engine(nullptr, [&now] { return now; });
  SetUpStation(engine.D, qen::kMaxTpr);
  engine.SaveOtchet(qen::kQenOtchetBin);
  const TSavedFile records(qen::kQenOtchetBin);
  if (!records.Found()) return state.SkipWithError("no print records saved");
  RunAgainstFloor(
      state,
      [&] {
        now += 5.0 / 86400;
        engine.SetStrOutData("");
        QCoreApplication::sendPostedEvents();
      },
      [&] {
        benchmark::DoNotOptimize(PlainFormulas(engine.D, qen::kMaxTpr, 5));
        records.SavePlainly();
      });
  benchmark::DoNotOptimize(engine.D.Mgn.Sum.Value[TMgnDataSum::kV]);
}
BENCHMARK(BM_EngineCycle13Lines)->Unit(benchmark::kMillisecond)->UseManualTime();

// The metering of one cycle at 1, 4 and 13 lines, beside the same formulas
// in plain loops.
static void BM_MeteringCycle(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  TDateTime now = platform::EncodeDateTime(2026, 1, 15, 10, 0, 0);
  TQenCalcA engine(nullptr, [&now] { return now; });
  SetUpStation(engine.D, lines);
  RunAgainstFloor(
      state,
      [&] {
        now += 5.0 / 86400;
        engine.Meter();
        benchmark::DoNotOptimize(engine.D.Mgn.Sum.Value[TMgnDataSum::kV]);
      },
      [&] { benchmark::DoNotOptimize(PlainFormulas(engine.D, lines, 5)); });
  state.SetLabel(std::to_string(lines) + " lines");
}
BENCHMARK(BM_MeteringCycle)->Arg(1)->Arg(4)->Arg(13)->UseManualTime();

// The correction factors, beside the same expressions in the same extended
// precision (the metering's arithmetic) without the checks.
static void BM_CalcCtlCpl(benchmark::State& state) {
  double t = 15;
  RunAgainstFloor(
      state,
      [&] {
        benchmark::DoNotOptimize(CalcCtl(850, t) * CalcCpl(850, t, 0.8));
        t += 1e-6;
      },
      [&] {
        const long double beta = 613.9723L / (850.0L * 850), dt = static_cast<long double>(t) - 20;
        const long double ctl = std::exp(-beta * dt * (1 + 0.8L * beta * dt));
        const long double r = 1e6L / (850.0L * 850), lt = t;
        const long double f = std::exp(-1.6208L + 0.00021592L * lt + 0.87096L * r + 0.0042092L * lt * r);
        benchmark::DoNotOptimize(ctl / (1 - f * 8 * 0.0001L));
        t += 1e-6;
      });
}
BENCHMARK(BM_CalcCtlCpl)->UseManualTime();
