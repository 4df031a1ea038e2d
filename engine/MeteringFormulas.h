#pragma once
// The formulas of the metering cycle that work on values alone: K-factor
// from a line's ABC table, back pressure, density from a densitometer's
// period, density at 20 °C, dynamic viscosity from a viscometer's inputs.
//
// Expressions are evaluated in extended precision and rounded to double where
// a value is kept. Where the arithmetic fails (an invalid operation, a
// division by zero, an overflow, the logarithm of a value not above 0) each
// formula gives its fallback value or no value at all. Every input is a
// finite number (the readers accept nothing else), and with finite operands an
// operation fails exactly when its result is not finite; such a value then
// carries through sums and products, so a formula checks its result and every
// value that a division or exp could turn back into a finite one.
#include <cmath>
#include <optional>

#include "engine/Records.h"

// The value of an extended expression rounded to double as it is kept; none
// when the arithmetic failed or the value does not fit a double.
inline std::optional<double> Kept(long double Value) {
  const double d = static_cast<double>(Value);
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

// The leading densitometer or viscometer of a configuration value (items 22
// and 23): 1 is B, any other value A.
inline int LeadInstrument(int32_t Value) { return Value == 1 ? 1 : 0; }

// K (pulses per m³) at F/nu X: the range is chosen by the upper borders,
// X is kept inside the table's borders, K = A·L² + B·L + C with L = log10 X.
// 1 where K is 0 or cannot be computed.
double CalcKoefAbc(const TAbcTable& Abc, double X);

// Back pressure (MPa) a line needs: Psat the saturated vapour pressure (kPa),
// Diam the line diameter (mm), Density at line conditions, Nu the kinematic
// viscosity (cSt), Qv the volume flow (m³/h). 0 for Nu below 0.01; no value
// when the arithmetic fails.
std::optional<double> CalcBackPressure(double Psat, double Diam, double Density, double Nu, double Qv);

// Density of a densitometer from its period Tau (µs) at temperature T and
// pressure P (MPa); 0 when the arithmetic fails.
double CalcDensityPeriod(const TKoefDns& Koef, double Tau, double T, double P);

// Density at 20 °C from the density Ro at T and P: Ro is held within 600..1000
// and divided by CPL·CTL five times over; the held density when the
// arithmetic fails.
double CalcDensity20(double Ro, double T, double P);

// Dynamic viscosity of a viscometer: the analog formula from VT and VD when
// VQ is at most 1, else from VQ with the viscometer's coefficients (at least
// 1e-6). RoLead is the density of the leading densitometer. No value when the
// arithmetic fails.
std::optional<double> CalcViscosityDyn(const TKoefVsk& Koef, double VT, double VD, double VQ, double RoLead);
