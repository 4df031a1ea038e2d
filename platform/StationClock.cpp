#include "platform/StationClock.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

std::optional<TStationClock> TStationClock::Parse(const std::string& setting) {
  int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0, end = 0;
  double rate = 0, origin = 0;
  if (std::sscanf(setting.c_str(), " %d.%d.%d %d:%d:%d %lf %lf %n", &day, &month, &year, &hour, &minute, &second, &rate,
                  &origin, &end) != 8 ||
      static_cast<size_t>(end) != setting.size())
    return std::nullopt;
  if (!IsValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59 || !std::isfinite(rate) || rate <= 0 || !std::isfinite(origin))
    return std::nullopt;
  return TStationClock(EncodeDateTime(year, month, day, hour, minute, second), rate, origin);
}

std::string TStationClock::Setting() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, " %.17g %.6f", rate_, origin_);
  return FormatDateTime("dd.mm.yyyy hh:nn:ss", start_) + buf;
}

TDateTime TStationClock::At(double unixSeconds) const {
  if (!scaled_) {
    // Local time to the millisecond, as the machine shows it.
    const double whole = std::floor(unixSeconds);
    return FromTimeT(static_cast<std::time_t>(whole)) + std::floor((unixSeconds - whole) * 1000) / kMSecsPerDay;
  }
  return start_ + (unixSeconds - origin_) * rate_ / 86400.0;
}

TDateTime TStationClock::Now() const { return At(UnixNow()); }

int TStationClock::RealMs(int stationMs) const {
  if (!scaled_) return stationMs;
  // A slow clock stretches a period beyond what a timer holds: it saturates
  // rather than wrapping round to a short one.
  const double ms = std::round(stationMs / rate_);
  if (!(ms < INT_MAX)) return INT_MAX;
  return std::max(1, static_cast<int>(ms));
}

double UnixNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

const TStationClock& StationClock() {
  static const TStationClock clock = [] {
    const char* setting = std::getenv("QEN_CLOCK");
    if (setting == nullptr || *setting == 0) return TStationClock();
    if (auto parsed = TStationClock::Parse(setting)) return *parsed;
    std::fprintf(stderr, "QEN_CLOCK \"%s\": not \"dd.mm.yyyy hh:nn:ss rate origin\"; the machine's clock is used\n",
                 setting);
    return TStationClock();
  }();
  return clock;
}

}  // namespace platform
