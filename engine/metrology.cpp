// The line step and the station sums of the metering cycle.
#include <algorithm>

#include "engine/MeteringFormulas.h"
#include "engine/OilFactors.h"
#include "engine/QenCalcA.h"

void TQenCalcA::CalcTpr() {
  SetMgnKontQen(TMgnKontQen::kBil, 0);
  if (D.StartHold > 0) --D.StartHold;

  auto& mgn = D.Mgn;
  mgn.Time = Now();
  D.DecNow.Fields = platform::DecodeDateTime(mgn.Time);
  const double dt = (mgn.Time - mgn.PrevTime) * 24 * 3600;
  D.DecNow.Interval = dt;
  mgn.PrevTime = mgn.Time;

  auto& sum = mgn.Sum.Value;
  using S = TMgnDataSum;
  sum[S::kRo20] = mgn.Dns[LeadInstrument(D.CstSum.Item[TCstSum::kLeadDns])].Value[TMgnDataDns::kRo20];
  double visc = mgn.Vsk[LeadInstrument(D.CstSum.Item[TCstSum::kLeadVsk])].Value[TMgnDataVsk::kKin];
  if (visc > D.AlarmCom.Value[TAlarmCom::kViscMax]) visc = D.AlarmCom.Value[TAlarmCom::kViscMax];
  if (visc < D.AlarmCom.Value[TAlarmCom::kViscMin]) visc = D.AlarmCom.Value[TAlarmCom::kViscMin];
  sum[S::kVisc] = visc;
  const double nu = visc == 0 ? 1.0 : visc;
  sum[S::kPBack] = 0;
  for (int i = 0; i < LineCount(); ++i) CalcLine(i, dt, nu, sum[S::kRo20]);
}

void TQenCalcA::CalcLine(int Line, double Dt, double Nu, double Ro20) {
  using T = TMgnDataTpr;
  auto& v = D.Mgn.Tpr[Line].Value;
  const auto& key = D.Key.KeyTpr[Line];
  const auto& cst = D.CstTpr[Line];
  const auto& sum = D.Mgn.Sum.Value;
  v[T::kDt] = Dt;

  const double n = v[T::kN];
  const double time = v[T::kTime];
  if (time < 0.1 || n / time < 5.0) {  // the line does not flow
    if (key[TKeyData::kN] != 1) v[T::kN] = 0;
    if (key[TKeyData::kTime] != 1) v[T::kTime] = 0;
    for (int k : {T::kF, T::kFnu, T::kK, T::kV, T::kV20, T::kM, T::kQv, T::kQm, T::kRo, T::kVisc}) v[k] = 0;
    return;
  }
  // The pulses were gathered over the module's measuring time, or since the
  // line last counted when that is longer (its module silent meanwhile, the
  // program held up).
  const double gathered = std::max(time, (D.Mgn.Time - D.LineCountedAt[Line]) * 24 * 3600);
  D.LineCountedAt[Line] = D.Mgn.Time;
  const double t = cst.OwnT == 1 ? v[T::kT] : sum[TMgnDataSum::kT];
  const double p = cst.OwnP == 1 ? v[T::kP] : sum[TMgnDataSum::kP];

  // From here a failed operation leaves the line as far as it was computed:
  // each value is kept only when it could be computed.
  auto keep = [&v](int item, long double value) {
    const auto kept = Kept(value);
    if (kept) v[item] = *kept;
    return kept.has_value();
  };
  const long double cpl = CalcCpl(Ro20, t, p);
  const long double ctl = CalcCtl(Ro20, t);
  if (!keep(T::kRo, Ro20 * cpl * ctl)) return;
  if (!keep(T::kF, static_cast<long double>(n) / time)) return;
  const double f = v[T::kF];
  if (f > 1.0) SetMgnKontQen(TMgnKontQen::kBil, 1);
  if (!keep(T::kFnu, cst.Kind == 1 ? f : f / static_cast<long double>(Nu))) return;
  v[T::kVisc] = Nu;
  const double k = CalcKoefAbc(D.KoefTpr[Line].Abc, v[T::kFnu]);
  v[T::kK] = k;

  // A volume whose flow over the time it was gathered in is beyond three
  // times the maximum flow is a counter's glitch and not taken (after the
  // start-up hold): V .. Qm keep the last cycle's values. That time divides:
  // a cycle held up for hours, or a line silent for hours that answers
  // again, brings the volume of those hours. (The cycle interval alone is no
  // such time: cycles handled back to back would refuse ordinary volumes.)
  // A cycle interval of 0 or less takes the volume.
  if (D.StartHold <= 0 && Dt > 0 && static_cast<long double>(n) / k * 3600 / gathered > 3.0L * D.AlarmTpr[Line].QMax)
    return;
  if (!keep(T::kV, static_cast<long double>(n) / k)) return;
  const double vol = v[T::kV];
  if (!keep(T::kV20, cpl * ctl * vol)) return;  // the same factors as the density's
  if (!keep(T::kM, static_cast<long double>(vol) * v[T::kRo] / 1000)) return;
  if (!keep(T::kQv, static_cast<long double>(vol) * 3600 / time)) return;
  if (!keep(T::kQm, static_cast<long double>(v[T::kM]) * 3600 / time)) return;
  const auto back = CalcBackPressure(D.AlarmCom.Value[TAlarmCom::kPVapour], cst.Diam, v[T::kRo], Nu, v[T::kQv]);
  if (!back) return;
  auto& largest = D.Mgn.Sum.Value[TMgnDataSum::kPBack];
  largest = std::max(largest, *back);
}

void TQenCalcA::CalcSum() {
  using S = TMgnDataSum;
  using T = TMgnDataTpr;
  auto& sum = D.Mgn.Sum.Value;
  // The mean measuring time is that of the flowing lines: with none flowing
  // the station has not worked in this cycle.
  for (int k : {S::kQv, S::kQm, S::kV, S::kV20, S::kM, S::kTime}) sum[k] = 0;
  const int kontr = D.CstSum.Item[TCstSum::kKontrTpr] - 1;  // -1: none
  // Running mean of a station value over n values so far.
  auto mean = [](double& value, int n, double x) { value = (n * value + x) / (n + 1); };

  int k = 0;  // flowing lines
  int j = 0;  // all counted lines
  for (int i = 0; i < LineCount(); ++i) {
    if (i == kontr) continue;
    const auto& v = D.Mgn.Tpr[i].Value;
    const auto& cst = D.CstTpr[i];
    if (v[T::kTime] > 0.1) {
      sum[S::kV] += v[T::kV];
      sum[S::kV20] += v[T::kV20];
      sum[S::kM] += v[T::kM];
      sum[S::kQv] += v[T::kQv];
      sum[S::kQm] += v[T::kQm];
      mean(sum[S::kRo], k, v[T::kRo]);
      if (cst.OwnT == 1) mean(sum[S::kT], k, v[T::kT]);
      if (cst.OwnP == 1) mean(sum[S::kP], k, v[T::kP]);
      mean(sum[S::kTime], k, v[T::kTime]);
      ++k;
    }
    mean(sum[S::kDt], j, v[T::kDt]);
    ++j;
  }
  if (k == 0) {
    // No line flows: the temperature and pressure still follow the lines' own sensors.
    for (int i = 0; i < LineCount(); ++i) {
      if (i == kontr) continue;
      if (D.CstTpr[i].OwnT == 1) mean(sum[S::kT], i, D.Mgn.Tpr[i].Value[T::kT]);
      if (D.CstTpr[i].OwnP == 1) mean(sum[S::kP], i, D.Mgn.Tpr[i].Value[T::kP]);
    }
  }
  sum[S::kPInDif] = sum[S::kPIn] - sum[S::kP];
}
