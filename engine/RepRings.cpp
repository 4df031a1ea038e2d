#include "engine/RepRings.h"

#include <algorithm>
#include <cmath>

#include "platform/DateTime.h"
#include "platform/Numbers.h"

namespace qen {

namespace {

using V = TRepData::Val;

// The station's line in every slot; the lines themselves start at 1.
constexpr int kStation = 0;

// Value k of a record, by its named index.
inline double& At(TRepData& r, int k) { return r.Value[static_cast<std::size_t>(k)]; }
inline double At(const TRepData& r, int k) { return r.Value[static_cast<std::size_t>(k)]; }

// Volume-weighted mean of t, P and viscosity of a and b into `into` (a may be `into`).
void WeightedMeans(TRepData& into, const TRepData& a, double va, const TRepData& b, double vb) {
  // Both inputs are read before `into` is written, so either may alias it; callers check that w is
  // above 1e-6 first.
  const double w = va + vb;
  for (int k = V::kT; k <= V::kVisc; ++k) At(into, k) = (At(a, k) * va + At(b, k) * vb) / w;
}

}  // namespace

TRepCalendar RepCalendar(const TCstSum& cst) {
  TRepCalendar cal;
  const int rh = cst.Item[TCstSum::kRepHour];
  const int c = cst.Item[TCstSum::kCh2Len];
  // Out-of-range items fall back: a report hour of 25 gives 0, a cycle of 0 gives 2, a shift of 10
  // gives 8.
  cal.RepHour = rh >= 0 && rh <= 23 ? rh : 0;
  cal.Ch2Len = c >= 1 && c <= 24 ? c : 2;
  cal.SmnLen = cst.Item[TCstSum::kSmnLen] == 12 ? 12 : 8;
  return cal;
}

int RepLines(const TCstSum& cst) { return std::clamp(cst.Item[TCstSum::kCntTpr], 1, kMaxTpr); }

int HourOfRepDay(int h, const TRepCalendar& cal) {
  // With report hour 10: h 11 gives 1, h 9 gives -1+24 = 23, and h 10 gives 24.
  const int a = h - cal.RepHour;
  return a < 1 ? a + 24 : a;
}

int ShiftIndex(int h, const TRepCalendar& cal) { return HourOfRepDay(h, cal) / cal.SmnLen; }

int ShiftOfBoundary(int h, const TRepCalendar& cal) {
  const int a = HourOfRepDay(h, cal);
  // A boundary that ends a shift belongs to it: with 8-hour shifts, a = 8 gives 0, a = 9 gives 1
  // and a = 24 gives 2.
  return a / cal.SmnLen - (a % cal.SmnLen == 0 ? 1 : 0);
}

int CycleOfDay(int h, const TRepCalendar& cal) {
  const int a = HourOfRepDay(h, cal) / cal.Ch2Len;
  return a > 0 ? a - 1 : a;
}

// With 8-hour shifts and 3-hour cycles, a = 8 gives c = 8 and (8+2)/3 - 1 = 2; a = 6 gives 1.
int CycleOfShift(int h, const TRepCalendar& cal) {
  // Hours of the shift up to h (1..shift length), counted on the report day
  // so that hours before the report hour fall into the right shift.
  const int c = HourOfRepDay(h, cal) - cal.SmnLen * ShiftOfBoundary(h, cal);
  // Rounded up: a cycle length that does not divide the shift still gives
  // each of the shift's cycles a place of its own.
  return (c + cal.Ch2Len - 1) / cal.Ch2Len - 1;
}

int HourIndexEnded(int h, const TRepCalendar& cal) {
  const int i = h - cal.RepHour - 1;
  return i < 0 ? i + 24 : i;
}

int HourIndexOpen(int h, const TRepCalendar& cal) {
  const int i = h - cal.RepHour;
  return i < 0 ? i + 24 : i;
}

bool TakesReportHour(TDateTime monthEndClose, TDateTime boundary, const TRepCalendar& cal) {
  if (monthEndClose == 0) return false;
  const auto c = platform::DecodeDateTime(monthEndClose);
  const auto b = platform::DecodeDateTime(boundary);
  return c.year == b.year && c.month == b.month && c.day == b.day && c.hour < cal.RepHour;
}

TDateTime OpenDayStart(TDateTime now, TDateTime monthEndClose, const TRepCalendar& cal) {
  const auto t = platform::DecodeDateTime(now);
  TDateTime start = platform::EncodeDateTime(t.year, t.month, t.day, cal.RepHour, 0, 0);
  // TDateTime counts days: at 09:00 with report hour 10, the day began at 10:00 the day before.
  if (start > now) start -= 1;
  if (monthEndClose > now) return start;
  // A close before the report hour on start's date replaced that boundary, so the day begins at
  // the close even though it is earlier; otherwise the later of the two.
  return TakesReportHour(monthEndClose, start, cal) ? monthEndClose : std::max(start, monthEndClose);
}

int BoundariesPassed(TDateTime from, TDateTime now, int most, const std::function<bool(int hour)>& ends) {
  if (now - from >= 1) return most;
  constexpr double kHalfMSec = 0.5 / platform::kMSecsPerDay;
  // Half a millisecond is added so that a time stored just under a whole hour decodes as that
  // hour.
  const auto f = platform::DecodeDateTime(from + kHalfMSec);
  const TDateTime hourStart = platform::EncodeDateTime(f.year, f.month, f.day, f.hour, 0, 0);
  int n = 0;
  // Because now - from is under a day, 25 steps reach past now. From 09:30 to 12:00, with every
  // hour accepted, the boundaries 10, 11 and 12 give 3.
  for (int k = 1; k <= 25 && n < most; ++k) {
    const TDateTime boundary = std::round((hourStart + k / 24.0) * platform::kMSecsPerDay) / platform::kMSecsPerDay;
    if (boundary > now + kHalfMSec) break;
    if (ends(platform::DecodeDateTime(boundary).hour)) ++n;
  }
  return n;
}

void ShiftRing(std::vector<TRepSlot>& ring, int cntTpr) {
  // Copies from the back so each slot is read before it is overwritten; the last slot's values are
  // dropped and slot 0 keeps its own. The destination keeps its values from kRestV on.
  for (int i = static_cast<int>(ring.size()) - 2; i >= 0; --i) {
    const TRepSlot& from = ring[static_cast<std::size_t>(i)];
    TRepSlot& to = ring[static_cast<std::size_t>(i) + 1];
    to.Time = from.Time;
    for (int n = 0; n <= cntTpr; ++n)
      std::copy_n(from.Line[n].Value.begin(), V::kRestV, to.Line[n].Value.begin());
  }
}

void OpenPeriod(TRepSlot& slot, int cntTpr) {
  for (int n = 1; n <= cntTpr; ++n) {
    TRepData& d = slot.Line[n];
    // These are copied before the rest values are cleared below; with no volume carried over, the
    // last period's means are cleared.
    for (int k = 0; k < 4; ++k) At(d, V::kV + k) = At(d, V::kRestV + k);
    if (At(d, V::kV) < 1e-6) At(d, V::kT) = At(d, V::kP) = At(d, V::kVisc) = 0;
    for (int k = V::kRo; k <= V::kQm; ++k) At(d, k) = 0;
    At(d, V::kDt) = 0;
    for (int k = V::kRestV; k <= V::kRestWorkTime; ++k) At(d, k) = 0;
  }
  // The whole station line is cleared because Accumulate rebuilds it from the lines.
  slot.Line[kStation].Value.fill(0);
}

void ClearPeriod(TRepSlot& slot, int cntTpr) {
  for (int n = 0; n <= cntTpr; ++n) slot.Line[n].Value.fill(0);
}

void Accumulate(TRepSlot& dst, const TRepSlot& src, const TAccumulate& how) {
  dst.Time = src.Time;
  TRepData& st = dst.Line[kStation];
  // Working time of the open period before this cycle: the weight of the mean flow so far.
  const double before = At(st, V::kWorkTime);
  // The station's sums are rebuilt below from the lines' running totals, so they are cleared
  // first.
  if (before > 0.1) {
    for (int k : {V::kT, V::kP, V::kVisc, V::kQv, V::kQm, V::kV, V::kV20, V::kM, V::kWorkTime}) At(st, k) = 0;
  }
  for (int n = 1; n <= how.CntTpr; ++n) {
    TRepData& d = dst.Line[n];
    const TRepData& s = src.Line[n];
    At(d, V::kDt) += At(s, V::kDt);
    At(d, V::kWorkTime) += At(s, V::kWorkTime);
    At(d, V::kV20) += At(s, V::kV20);
    At(d, V::kM) += At(s, V::kM);
    const double w = At(d, V::kV) + At(s, V::kV);
    // The weights use d's volume before w replaces it on the next line.
    if (w > 1e-6) WeightedMeans(d, s, At(s, V::kV), d, At(d, V::kV));
    At(d, V::kV) = w;

    const double t = At(d, V::kWorkTime);
    // With a period of 7200 s, a poll of 60 s and t = 7230 s: r ≈ 0.9959, and 30 s plus the same
    // share of the three values go to the rest; t = 7300 s is not cut.
    if (how.Period > 0 && how.Period < t && t < how.Period + how.PollPeriod) {
      // The parts beyond the boundary are added to what waits already, so a
      // period cut twice before its boundary keeps both overruns.
      const double r = how.Period / t;
      At(d, V::kRestWorkTime) += t - how.Period;
      for (int k = 0; k < 3; ++k) {
        At(d, V::kRestV + k) += (1 - r) * At(d, V::kV + k);
        At(d, V::kV + k) *= r;
      }
      At(d, V::kWorkTime) = how.Period;
    }
    if (At(d, V::kV) > 1e-6) At(d, V::kRo) = At(d, V::kM) / At(d, V::kV) * 1000;
    if (At(d, V::kV20) > 8e-7) At(d, V::kRo20) = At(d, V::kM) / At(d, V::kV20) * 1000;
    if (At(d, V::kWorkTime) <= 0.1) {
      At(d, V::kQv) = At(d, V::kQm) = 0;
    } else {
      At(d, V::kQv) = At(d, V::kV) / At(d, V::kWorkTime) * 3600;
      At(d, V::kQm) = At(d, V::kM) / At(d, V::kWorkTime) * 3600;
    }

    if (At(st, V::kWorkTime) < At(d, V::kWorkTime)) At(st, V::kWorkTime) = At(d, V::kWorkTime);
    // The station takes the longest working time of any line and the sums of every line except the
    // control line.
    if (n != how.KontrTpr && At(st, V::kWorkTime) > 0.1) {
      At(st, V::kV20) += At(d, V::kV20);
      At(st, V::kM) += At(d, V::kM);
      const double ws = At(st, V::kV) + At(d, V::kV);
      if (ws > 1e-6) WeightedMeans(st, d, At(d, V::kV), st, At(st, V::kV));
      At(st, V::kV) = ws;
    }
  }

  if (At(st, V::kV) > 1e-6) At(st, V::kRo) = At(st, V::kM) / At(st, V::kV) * 1000;
  if (At(st, V::kV20) > 8e-7) At(st, V::kRo20) = At(st, V::kM) / At(st, V::kV20) * 1000;
  const double work = At(st, V::kWorkTime);
  if (work > 0.1) {
    At(st, V::kQv) = At(st, V::kV) / work * 3600;
    At(st, V::kQm) = At(st, V::kM) / work * 3600;
    const double y = At(src.Line[kStation], V::kWorkTime);
    // This is (m·before + Flow·y)/(before + y): a mean of 10 over 600 s and 20 over 300 s gives
    // 13.33.
    if (how.MeanFlow && before + y > 0.001)
      *how.MeanFlow = ((*how.MeanFlow * before / 60 + how.Flow * y / 60) * 60) / (before + y);
  }
  At(st, V::kDt) += At(src.Line[kStation], V::kDt);
  // Sums of huge values may overflow: a record stays a record of numbers
  // (the largest double, not an infinity), so that it is saved and read back.
  for (int n = 0; n <= how.CntTpr; ++n)
    for (double& v : dst.Line[n].Value) v = platform::Writable(v);
}

namespace {

using P = TPrtOtch::Val;

inline double& At(TPrtOtch& r, int k) { return r.Value[static_cast<std::size_t>(k)]; }

void SetPeriod(TPrtOtch& rec, TDateTime start, const TRepSlot& slot, const TRepSlot& openDay) {
  At(rec, P::kStart) = start;
  At(rec, P::kEnd) = slot.Time;
  At(rec, P::kVDay) = At(openDay.Line[kStation], V::kV);
  At(rec, P::kMDay) = At(openDay.Line[kStation], V::kM);
}

}  // namespace

void PrintRecord(TPrtOtch& rec, TDateTime start, const TRepSlot& slot, const TRepSlot& openDay) {
  const TRepData& st = slot.Line[kStation];
  SetPeriod(rec, start, slot, openDay);
  for (int k = 0; k < 5; ++k) At(rec, P::kT + k) = At(st, V::kT + k);
  for (int k = 0; k < 3; ++k) At(rec, P::kV + k) = At(st, V::kV + k);
}

// A record volume of 100 at 20 and a slot volume of 50 at 26 give (2000 + 1300)/150 = 22; when the
// combined volume is under 0.001, the means stay as they were.
void MergePrintRecord(TPrtOtch& rec, TDateTime start, const TRepSlot& slot, const TRepSlot& openDay) {
  const TRepData& st = slot.Line[kStation];
  SetPeriod(rec, start, slot, openDay);
  const double vr = At(rec, P::kV);
  const double vs = At(st, V::kV);
  if (vr + vs > 0.001) {
    for (int k = 0; k < 5; ++k) At(rec, P::kT + k) = (At(rec, P::kT + k) * vr + At(st, V::kT + k) * vs) / (vr + vs);
  }
  for (int k = 0; k < 3; ++k) At(rec, P::kV + k) += At(st, V::kV + k);
}

void MoveDayRecords(std::array<TPrtOtch, kCntPrtOtch>& prt) {
  auto move = [&prt](int from, int to, int count) {
    for (int i = 0; i < count; ++i) {
      prt[static_cast<std::size_t>(to + i)] = prt[static_cast<std::size_t>(from + i)];
      prt[static_cast<std::size_t>(from + i)] = TPrtOtch{};
    }
  };
  // Hours 81..104 go to 105..128, records 49..64 to 65..80, and rows 0..2 (0..20) to rows 4..6
  // (28..48). The ranges do not overlap, and each source is reset to an empty record.
  move(kPrtHour, kPrtPrevHour, 24);
  move(kPrtCh2Day, kPrtPrevDay, kPrtPrevDay - kPrtCh2Day);
  move(0, kPrtRowLen * kPrtPrevRow, kPrtRowLen * 3);
}

}  // namespace qen
