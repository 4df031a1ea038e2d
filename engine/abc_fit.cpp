// Least-squares fit of a line's calibration points into the working copy of
// an ABC table: K = A·x² + B·x + C with x = log10(F/nu), in up to four ranges
// of F/nu that overlap by 5 % at each inner border.
//
// The fit gives up, leaving the working copy as it was, wherever its
// arithmetic cannot give a number: a product or sum that overflows, a value
// that is not a number, the logarithm of an F/nu that is not positive. Each
// stage tests its results, since an overflow can later hide behind a
// division or a comparison.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "engine/QenCalcA.h"

namespace {

constexpr int kFitPoints = qen::kPointsTpr - 1;  // the last point takes no part in the fit
constexpr int kMinPoints = 3;                    // of the table and of each range
constexpr double kSortLimit = 100000;            // F/nu from here on is never taken first
constexpr double kBorderLow = 0.1;
constexpr double kBorderHigh = 999.9;
constexpr double kOverlapLow = 0.95;
constexpr double kOverlapHigh = 1.05;

bool Finite(double v) { return std::isfinite(v); }

bool AllFinite(std::span<const double> values) { return std::all_of(values.begin(), values.end(), Finite); }

enum class TValid { kNo, kYes, kFault };

// A point is valid once F/nu × K reaches 1.
TValid Valid(const TKoefTpr& k, int p) {
  const double product = k.Fnu[p] * k.K[p];
  if (!Finite(product)) return TValid::kFault;
  return product >= 1.0 ? TValid::kYes : TValid::kNo;
}

// Orders the valid points of 0..39 by rising F/nu in the table itself;
// invalid points stay where they are. False where a product cannot be formed.
bool SortPoints(TKoefTpr& k) {
  for (int i = 0; i < kFitPoints; ++i) {
    bool validI = false;
    int found = -1;
    double smallest = kSortLimit;
    for (int j = i; j < kFitPoints; ++j) {
      const TValid v = Valid(k, j);
      if (v == TValid::kFault) return false;
      if (j == i) validI = v == TValid::kYes;
      if (v == TValid::kYes && k.Fnu[j] < smallest) {
        smallest = k.Fnu[j];
        found = j;
      }
    }
    // A valid point with no smaller F/nu below the limit after it stays put.
    if (validI && found >= 0) {
      std::swap(k.Fnu[i], k.Fnu[found]);
      std::swap(k.K[i], k.K[found]);
    }
  }
  return true;
}

enum class TRangeFit { kDone, kShort, kFault };

// Fits the points 0..n-1 with lo·0.95 <= F/nu <= hi·1.05 into A, B, C and
// the error of `row`. The normal equations are solved by elimination without
// division and without row exchange; a zero product of the pivots means a
// singular system.
TRangeFit FitRange(const TKoefTpr& k, int n, double lo, double hi, TAbcRange& row) {
  const double from = lo * kOverlapLow;
  const double to = hi * kOverlapHigh;
  if (!Finite(from) || !Finite(to)) return TRangeFit::kFault;

  std::vector<std::pair<double, double>> xy;  // log10(F/nu), K
  for (int p = 0; p < n; ++p) {
    const double f = k.Fnu[p];
    if (f < from || f > to) continue;
    if (!(f > 0)) return TRangeFit::kFault;
    xy.emplace_back(std::log10(f), k.K[p]);
  }
  if (static_cast<int>(xy.size()) < kMinPoints) return TRangeFit::kShort;

  std::array<double, 5> sx{};  // sums of x^0 .. x^4
  std::array<double, 3> sy{};  // sums of y, x·y, x²·y
  for (const auto& [x, y] : xy) {
    double power = 1;
    for (int e = 0; e < 5; ++e, power *= x) {
      sx[e] += power;
      if (e < 3) sy[e] += power * y;
    }
  }
  if (!AllFinite(sx) || !AllFinite(sy)) return TRangeFit::kFault;

  // Unknowns in the order C, B, A; the right-hand side in column 3.
  std::array<std::array<double, 4>, 3> m{};
  for (int r = 0; r < 3; ++r) m[r] = {sx[r], sx[r + 1], sx[r + 2], sy[r]};
  for (int p = 0; p < 3; ++p) {
    const std::array<double, 4> pivotRow = m[p];
    for (int r = 0; r < 3; ++r) {
      if (r == p) continue;
      const double factor = m[r][p];
      for (int c = 0; c < 4; ++c) m[r][c] = pivotRow[p] * m[r][c] - factor * pivotRow[c];
    }
    if (!std::all_of(m.begin(), m.end(), [](const auto& row) { return AllFinite(row); })) return TRangeFit::kFault;
  }
  const double pivots = m[0][0] * m[1][1] * m[2][2];
  if (!Finite(pivots) || pivots == 0) return TRangeFit::kFault;
  const double c = m[0][3] / m[0][0];
  const double b = m[1][3] / m[1][1];
  const double a = m[2][3] / m[2][2];
  if (!Finite(a) || !Finite(b) || !Finite(c)) return TRangeFit::kFault;

  double error = 0;
  for (const auto& [x, y] : xy) {
    const double e = std::fabs((y - (a * x * x + b * x + c)) / y) * 100;
    if (!Finite(e)) return TRangeFit::kFault;
    error = std::max(error, e);
  }
  row.Value[TAbcRange::kA] = a;
  row.Value[TAbcRange::kB] = b;
  row.Value[TAbcRange::kC] = c;
  row.Value[TAbcRange::kErr] = error;
  return TRangeFit::kDone;
}

}  // namespace

void TQenCalcA::UpdateAbc(int Line) {
  if (!IsLine(Line)) return;
  TKoefTpr& k = D.KoefTpr[Line];
  if (!SortPoints(k)) return;

  int n = 0;
  while (n < kFitPoints && Valid(k, n) == TValid::kYes) ++n;
  if (n < kMinPoints) {
    DoRefreshData(22);
    return;
  }

  // The span observed: the points at or above the lowest border. A point
  // below it is passed over; stopping there would leave the span inverted
  // and the table's borders with it.
  double fMax = 1e-300;
  double fMin = kBorderHigh;
  bool spanned = false;
  for (int p = 0; p < n; ++p) {
    if (k.Fnu[p] < kBorderLow) continue;
    spanned = true;
    fMax = std::max(fMax, k.Fnu[p]);
    fMin = std::min(fMin, k.Fnu[p]);
  }
  if (!spanned) {
    DoRefreshData(22);
    return;
  }

  // One range below 5 points, two from 5, three from 7, four from 9; the inner
  // borders are the 3rd, 5th and 7th smallest F/nu or the operator's own.
  const int inner = n < 5 ? 0 : std::min((n - 3) / 2, qen::kRangesAbc - 1);
  const bool manual = GetCstSum(TCstSum::kRuchAbc) == 1;
  std::vector<double> borders{kBorderLow};
  for (int j = 0; j < inner; ++j) borders.push_back(manual ? D.RuchAbc[j] : k.Fnu[2 + 2 * j]);
  borders.push_back(kBorderHigh);

  const int ranges = inner + 1;
  TAbcTable fitted = D.CopyAbc;
  for (int r = 0; r < ranges; ++r) {
    switch (FitRange(k, n, borders[r], borders[r + 1], fitted[r])) {
      case TRangeFit::kDone: break;
      case TRangeFit::kShort: DoRefreshData(23); return;
      case TRangeFit::kFault: return;
    }
    const double low = r == 0 ? fMin : borders[r];
    const double high = r == ranges - 1 ? fMax : borders[r + 1];
    // The evaluation takes the rows as ascending ranges of F/nu: a range whose
    // borders came out the other way round (manual borders out of order or
    // beyond the points) holds none of its points.
    if (!(low < high)) {
      DoRefreshData(23);
      return;
    }
    fitted[r].Value[TAbcRange::kFnuLow] = low;
    fitted[r].Value[TAbcRange::kFnuHigh] = high;
  }
  D.CopyAbc = fitted;
}
