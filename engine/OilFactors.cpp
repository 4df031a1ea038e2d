#include "engine/OilFactors.h"

#include <cmath>

// With finite operands an operation fails exactly when its result is not
// finite; each factor checks the values that could hide such a result (the
// argument of exp, the divisor) and its own result.

long double CalcCtl(double Density, double T) {
  if (Density < 0.1) return 1.0L;
  const long double beta = 613.9723L / (static_cast<long double>(Density) * Density);
  const long double dt = static_cast<long double>(T) - 20.0L;
  const long double x = -beta * dt * (1.0L + 0.8L * beta * dt);
  if (!std::isfinite(x)) return 1.0L;
  return std::exp(x);  // x never exceeds 0.3125: no overflow
}

long double CalcCpl(double Density, double T, double P) {
  if (Density < 0.1) return 1.0L;
  const long double r = 1.0e6L / (static_cast<long double>(Density) * Density);
  const long double t = T;
  const long double f = std::exp(-1.6208L + 0.00021592L * t + 0.87096L * r + 0.0042092L * t * r);
  const long double divisor = 1.0L - f * (10.0L * P) * 0.0001L;
  if (!std::isfinite(divisor) || divisor == 0) return 1.0L;
  const long double result = 1.0L / divisor;
  return std::isfinite(result) ? result : 1.0L;
}
