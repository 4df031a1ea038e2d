#pragma once
// What the window's charts share in fitting their value axis.
#include <optional>
#include <vector>

namespace station {

struct TAxisLimits {
  double Min = 0;
  double Max = 0;
  bool operator==(const TAxisLimits&) const = default;
};

// Zoom factor of a scale 0..4 ("1:1" .. "1:10000").
double ScaleFactor(int Scale);

// The largest value (0 when none is larger) and the smallest above 0.01
// (1e8 when there is none) of Values from index First on.
TAxisLimits SpanOf(const std::vector<double>& Values, std::size_t First = 0);

// The span of the active series together; none when no series is active.
std::optional<TAxisLimits> ActiveSpan(const TAxisLimits& One, bool Active1, const TAxisLimits& Two, bool Active2);

// The span widened by the zoom factor of a scale other than 1:1.
TAxisLimits Widen(const TAxisLimits& Span, int Scale);

// Limits that can be set: the maximum above the minimum.
std::optional<TAxisLimits> Settable(const TAxisLimits& Limits);

}  // namespace station
