#pragma once
// The station's clock: the machine's local time, unless the setting
// QEN_CLOCK gives another one. That setting is an aid for commissioning and
// for tests, which run the station against an emulated one through a whole
// report day in minutes:
//
//   QEN_CLOCK="dd.mm.yyyy hh:nn:ss rate origin"
//
// The station's time reads the given date and time at the real moment
// `origin` (seconds since 01.01.1970 00:00 UTC, fractions allowed) and runs
// `rate` times as fast as real time from then on (also before it). Every
// program and emulator given the same setting reads the same time, whenever
// it was started. The periods the station keeps in its own time (the poll
// period, the engine's second) run as fast; the module line's byte timeouts
// stay real, as the wire is.
#include <optional>
#include <string>

#include "platform/DateTime.h"

namespace platform {

class TStationClock {
 public:
  // The machine's clock.
  TStationClock() = default;
  TStationClock(TDateTime start, double rate, double origin) : scaled_(true), start_(start), rate_(rate), origin_(origin) {}

  // A QEN_CLOCK text; nothing when it is not one (a rate that is not above 0
  // included).
  static std::optional<TStationClock> Parse(const std::string& setting);
  // The QEN_CLOCK text of a scaled clock.
  std::string Setting() const;

  bool Scaled() const { return scaled_; }
  double Rate() const { return rate_; }
  // The station time when the real clock reads `unixSeconds`.
  TDateTime At(double unixSeconds) const;
  TDateTime Now() const;
  // A period of station time as a real timer interval in milliseconds, at
  // least 1 and at most INT_MAX.
  int RealMs(int stationMs) const;

 private:
  bool scaled_ = false;
  TDateTime start_ = 0;
  double rate_ = 1;
  double origin_ = 0;
};

// The real clock: seconds since 01.01.1970 00:00 UTC.
double UnixNow();

// The clock of this program: QEN_CLOCK when it is set, else the machine's.
// A setting that is not valid is reported once on standard error and the
// machine's clock is used.
const TStationClock& StationClock();

}  // namespace platform
