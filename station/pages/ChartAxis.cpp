/*
 * Computes value-axis limits for the charts. SpanOf takes one series' range, ActiveSpan joins the
 * ranges of the active series, and Widen stretches a span by the scale's zoom factor. Settable
 * then drops any span whose maximum is not above its minimum.
 */
#include "station/pages/ChartAxis.h"

#include <algorithm>

namespace station {

double ScaleFactor(int Scale) {
  static const double factors[] = {1, 0.1, 0.01, 0.001, 0.0001};
  return factors[std::clamp(Scale, 0, 4)];
}

TAxisLimits SpanOf(const std::vector<double>& Values, std::size_t First) {
  // Starting from {1e8, 0} means an empty or all-zero series yields {1e8, 0}, which Settable
  // refuses.
  TAxisLimits span{100000000, 0};
  for (std::size_t i = First; i < Values.size(); ++i) {
    span.Max = std::max(span.Max, Values[i]);
    if (Values[i] > 0.01) span.Min = std::min(span.Min, Values[i]);
  }
  return span;
}

std::optional<TAxisLimits> ActiveSpan(const TAxisLimits& One, bool Active1, const TAxisLimits& Two, bool Active2) {
  if (Active1 && Active2) return TAxisLimits{std::min(One.Min, Two.Min), std::max(One.Max, Two.Max)};
  if (Active1) return One;
  if (Active2) return Two;
  return std::nullopt;
}

TAxisLimits Widen(const TAxisLimits& Span, int Scale) {
  const double factor = ScaleFactor(Scale);
  // Scale 1 (factor 0.1) turns {10, 50} into {9, 55}.
  return {(1 - factor) * Span.Min, (1 + factor) * Span.Max};
}

std::optional<TAxisLimits> Settable(const TAxisLimits& Limits) {
  if (!(Limits.Max > Limits.Min)) return std::nullopt;
  return Limits;
}

}  // namespace station
