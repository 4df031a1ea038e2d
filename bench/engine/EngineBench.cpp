// The metering cycle runs once per poll period (2 to 10 s) on the GUI thread
// and must stay far below the shortest one even at 13 lines.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <string>

#include "bench/support/Floor.h"
#include "engine/MeteringFormulas.h"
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

// The formulas of one cycle in plain loops, nothing else: density and
// density at 20 °C of both densitometers (five evaluations of CPL and CTL
// each), the viscosity of both viscometers, then the oil factors, density,
// frequency, K-factor, volumes, mass, flows and back pressure of every line.
// The floor of the metering cycle.
double PlainFormulas(const TQenState& d, int lines, double dt) {
  const double p = d.Mgn.Sum.Value[TMgnDataSum::kP];
  double ro[2], ro20[2], nu[2];
  for (int n = 0; n < 2; ++n) {
    const auto& dns = d.Mgn.Dns[n].Value;
    const double t = dns[TMgnDataDns::kT];
    ro[n] = CalcDensityPeriod(d.KoefDns[n], dns[TMgnDataDns::kPeriod], t, p);
    ro20[n] = CalcDensity20(ro[n], t, p);
  }
  for (int n = 0; n < 2; ++n) {
    const auto& vsk = d.Mgn.Vsk[n].Value;
    const double eta =
        CalcViscosityDyn(d.KoefVsk[n], vsk[TMgnDataVsk::kVT], vsk[TMgnDataVsk::kVD], vsk[TMgnDataVsk::kVQ], ro[0])
            .value_or(0);
    nu[n] = eta / (0.001 * ro[0]);
  }
  benchmark::DoNotOptimize(ro20[1] + nu[1]);
  double largest = 0;
  for (int i = 0; i < lines; ++i) {
    const auto& v = d.Mgn.Tpr[i].Value;
    const double n = v[TMgnDataTpr::kN], time = v[TMgnDataTpr::kTime];
    const long double cpl = CalcCpl(ro20[0], v[TMgnDataTpr::kT], v[TMgnDataTpr::kP]);
    const long double ctl = CalcCtl(ro20[0], v[TMgnDataTpr::kT]);
    const double density = static_cast<double>(ro20[0] * cpl * ctl);
    const double fnu = n / time / nu[0];
    const double k = CalcKoefAbc(d.KoefTpr[i].Abc, fnu);
    const double vol = n / k, v20 = static_cast<double>(cpl * ctl * vol), mass = vol * density / 1000;
    const double qv = vol * 3600 / time;
    benchmark::DoNotOptimize(v20 + mass * 3600 / time + dt);
    const auto back = CalcBackPressure(d.AlarmCom.Value[TAlarmCom::kPVapour], d.CstTpr[i].Diam, density, nu[0], qv);
    largest = std::max(largest, back.value_or(0));
  }
  return largest;
}

}  // namespace

// One whole cycle from the event queue (packet-less: the values stay as set),
// with its alarm checks, periods and the report records it saves.
static void BM_EngineCycle13Lines(benchmark::State& state) {
  TDateTime now = platform::EncodeDateTime(2026, 1, 15, 10, 0, 0);
  TQenCalcA engine(nullptr, [&now] { return now; });
  SetUpStation(engine.D, qen::kMaxTpr);
  for (auto _ : state) {
    now += 5.0 / 86400;
    engine.SetStrOutData("");
    QCoreApplication::sendPostedEvents();
  }
  benchmark::DoNotOptimize(engine.D.Mgn.Sum.Value[TMgnDataSum::kV]);
}
BENCHMARK(BM_EngineCycle13Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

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

static void BM_CalcCtlCpl(benchmark::State& state) {
  double t = 15;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CalcCtl(850, t) * CalcCpl(850, t, 0.8));
    t += 1e-6;
  }
}
BENCHMARK(BM_CalcCtlCpl);
