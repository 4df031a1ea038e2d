// The densitometer and viscometer steps of the metering cycle.
#include "engine/MeteringFormulas.h"
#include "engine/QenCalcA.h"

// Runs the density step for densitometer 0 and then densitometer 1; each one reads only its own
// keys, manual values and coefficients.
void TQenCalcA::CalcDns() {
  for (int n = 0; n < 2; ++n) CalcDnsOne(n);
}

void TQenCalcA::CalcDnsOne(int Dns) {
  using V = TMgnDataDns;
  using K = TKeyData;
  auto& d = D.Mgn.Dns[Dns].Value;
  const auto& key = D.Key.KeyDns[Dns];
  auto& manual = D.Key.Dns[Dns];
  const auto& item = D.CstSum.Item;
  const auto& limit = D.AlarmCom.Value;

  // A manual temperature key puts the manual value in place of the measured one, and records the
  // change from the value that was stored before.
  if (key[K::kDnsT] == 1) {
    d[V::kDeltaT] = manual[K::kDnsT] - d[V::kT];
    d[V::kT] = manual[K::kDnsT];
  }
  // The quality block's sensors stand in for the densitometer's where the station has them.
  const double t = item[TCstSum::kBkkT] >= 1 ? D.Mgn.ComBkk.Value[TMgnComBkk::kT] : d[V::kT];
  const double p = item[TCstSum::kBkkP] >= 1 ? D.Mgn.ComBkk.Value[TMgnComBkk::kP] : D.Mgn.Sum.Value[TMgnDataSum::kP];
  // An instrument counts as fitted only when its station item is exactly 1; any other value leaves
  // its density and density at 20 unchanged unless a key is on.
  const bool present = item[Dns == 0 ? TCstSum::kDnsA : TCstSum::kDnsB] == 1;

  // The computed density is clamped to [RoMin, RoMax] and copied into the manual value. With
  // limits 700..1000, a computed 1012 becomes 1000. The minimum is checked last, so it wins if
  // RoMin exceeds RoMax.
  if (key[K::kRo] == 1) {
    d[V::kDeltaRo] = manual[K::kRo] - d[V::kRo];
    d[V::kRo] = manual[K::kRo];
  } else if (present) {
    double ro = CalcDensityPeriod(D.KoefDns[Dns], d[V::kPeriod], t, p);
    if (ro > limit[TAlarmCom::kRoMax]) ro = limit[TAlarmCom::kRoMax];
    if (ro < limit[TAlarmCom::kRoMin]) ro = limit[TAlarmCom::kRoMin];
    d[V::kDeltaRo] = ro - d[V::kRo];
    d[V::kRo] = ro;
    manual[K::kRo] = ro;
  }

  // This uses d[kRo] as set just above, whether it came from the manual value or from the clamped
  // computed density.
  if (key[K::kRo20] == 1) {
    d[V::kRo20] = manual[K::kRo20];
  } else if (present) {
    d[V::kRo20] = CalcDensity20(d[V::kRo], t, p);
  }
}

// The lead density is read from the densitometer record, so it is this cycle's value only when
// CalcDns has run first.
void TQenCalcA::CalcVsk() {
  const double roLead = D.Mgn.Dns[LeadInstrument(D.CstSum.Item[TCstSum::kLeadDns])].Value[TMgnDataDns::kRo];
  // Each viscometer on its own: a failure in one leaves the other computed.
  for (int n = 0; n < 2; ++n) CalcVskOne(n, roLead);
}

void TQenCalcA::CalcVskOne(int Vsk, double RoLead) {
  using V = TMgnDataVsk;
  using K = TKeyData;
  auto& d = D.Mgn.Vsk[Vsk].Value;
  const auto& key = D.Key.KeyVsk[Vsk];
  auto& manual = D.Key.Vsk[Vsk];
  const bool present = D.CstSum.Item[Vsk == 0 ? TCstSum::kVskA : TCstSum::kVskB] == 1;

  if (key[K::kDyn] == 1) {
    d[V::kDeltaDyn] = manual[K::kDyn] - d[V::kDyn];
    d[V::kDyn] = manual[K::kDyn];
  } else if (present) {
    const auto eta = CalcViscosityDyn(D.KoefVsk[Vsk], d[V::kVT], d[V::kVD], d[V::kVQ], RoLead);
    // Returning here also skips the kinematic step, so the kinematic viscosity is not recomputed
    // from a stale dynamic one.
    if (!eta) return;  // this viscometer keeps its values until the next cycle
    d[V::kDeltaDyn] = *eta - d[V::kDyn];
    d[V::kDyn] = *eta;
    manual[K::kDyn] = *eta;
  }

  if (key[K::kKin] == 1) {
    d[V::kDeltaKin] = manual[K::kKin] - d[V::kKin];
    d[V::kKin] = manual[K::kKin];
  } else if (present && RoLead > 0.001) {
    const auto nu = Kept(d[V::kDyn] / (0.001L * RoLead));
    if (!nu) return;
    d[V::kDeltaKin] = *nu - d[V::kKin];
    d[V::kKin] = *nu;
    manual[K::kKin] = *nu;
  }
}
