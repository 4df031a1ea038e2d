/*
 * Evaluates the metering formulas in long double. Each kept result passes through Kept, so a
 * non-finite value becomes the formula's fallback or no value.
 */
#include "engine/MeteringFormulas.h"

#include <cmath>

#include "engine/OilFactors.h"

using Ext = long double;

double CalcKoefAbc(const TAbcTable& Abc, double X) {
  using C = TAbcRange;
  int row = 0;
  double upper = Abc[0].Value[C::kFnuHigh];
  // Advances while X is above the current upper border and the next row's border is higher. With
  // borders 10, 20, 30 and X = 15, row 1 is chosen; a row whose border does not rise is skipped.
  for (int n = 1; n < qen::kRangesAbc; ++n) {
    if (upper < X && upper < Abc[n].Value[C::kFnuHigh]) {
      row = n;
      upper = Abc[n].Value[C::kFnuHigh];
    }
  }
  // The upper clamp uses the chosen row's border, the lower clamp always row 0's.
  if (X > upper) X = upper - 1e-7;
  if (X < Abc[0].Value[C::kFnuLow]) X = Abc[0].Value[C::kFnuLow] + 1e-7;
  // Also catches NaN, which fails every comparison.
  if (!(X > 0)) return 1.0;  // no logarithm
  const Ext l = std::log10(static_cast<Ext>(X));
  const auto& c = Abc[row].Value;
  const auto k = Kept(c[C::kA] * l * l + c[C::kB] * l + c[C::kC]);
  return k && *k != 0 ? *k : 1.0;
}

std::optional<double> CalcBackPressure(double Psat, double Diam, double Density, double Nu, double Qv) {
  // Returns before Nu is used as a divisor.
  if (Nu < 0.01) return 0.0;
  const Ext d = Diam / 1000.0L;
  const Ext v = 0.0003537L * Qv / (d * d);
  const Ext re = v * d / (Nu / 1.0e6L);
  // A zero diameter makes v non-finite, and it reaches re through the product.
  if (!std::isfinite(re)) return std::nullopt;  // also a failed v
  const Ext lambda = d >= 0.2L ? 1.26L + 20000.0L / (re + 5000.0L) : 1.28L + 18000.0L / (re + 3200.0L);
  const Ext dp = 1.0e-6L * (lambda * Density / 2.0L) * v * v;
  return Kept(2.0L * dp + 2.06L * (Psat / 1000.0L));
}

double CalcDensityPeriod(const TKoefDns& Koef, double Tau, double T, double P) {
  using C = TKoefDns;
  const auto& k = Koef.Value;
  const Ext p = 10.0L * P;
  const Ext tau = Tau;
  const Ext d = k[C::k0] + k[C::k1] * tau + k[C::k2] * tau * tau;
  const Ext dt = d * (1.0L + k[C::k18] * (T - 20.0L)) + k[C::k19] * (T - 20.0L);
  // A failed result gives 0.
  return Kept(dt * (1.0L + (k[C::k20A] + k[C::k20B] * p) * p) + (k[C::k21A] + k[C::k21B] * p) * p).value_or(0.0);
}

double CalcDensity20(double Ro, double T, double P) {
  // For example Ro = 1050 is held at 1000.
  const double s = Ro < 600 ? 600 : Ro > 1000 ? 1000 : Ro;
  double r = s;
  // Each pass divides the held s, not the previous estimate, by factors taken at the previous
  // estimate r.
  for (int n = 0; n < 5; ++n) {
    const Ext factor = CalcCpl(r, T, P) * CalcCtl(r, T);
    if (!std::isfinite(factor)) return s;
    const auto next = Kept(s / factor);
    if (!next) return s;
    r = *next;
  }
  return r;
}

std::optional<double> CalcViscosityDyn(const TKoefVsk& Koef, double VT, double VD, double VQ, double RoLead) {
  // The analog result gets no lower bound.
  if (VQ <= 1.0) return Kept((0.85L - 0.001L * RoLead) * VD + VT);
  const Ext x2 = static_cast<Ext>(VQ) * VQ;
  const auto eta = Kept(Koef.Value[0] + Koef.Value[1] / x2 + Koef.Value[2] / (x2 * x2));
  if (!eta) return std::nullopt;
  return *eta < 1e-6 ? 1e-6 : *eta;
}
