#pragma once
// The floor of the metering cycle: its formulas in plain loops, nothing else.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "engine/MeteringFormulas.h"
#include "engine/OilFactors.h"
#include "engine/QenState.h"

// The formulas of one cycle in plain loops, nothing else: density and
// density at 20 °C of both densitometers (five evaluations of CPL and CTL
// each), the viscosity of both viscometers, then the oil factors, density,
// frequency, K-factor, volumes, mass, flows and back pressure of every line.
// The floor of the metering cycle.
inline double PlainFormulas(const TQenState& d, int lines, double dt) {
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
