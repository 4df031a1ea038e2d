// Report periods: each cycle's values go into the current-values ring and
// into the open record of every period; the periods whose boundary has come
// close (minute, hour, report cycle, shift, day, month), writing the
// print-report records. At start-up the rings catch up over the time the
// program was not running.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/QenCalcA.h"
#include "engine/RepRings.h"

namespace {

using qen::TRepCalendar;
using Ring = std::vector<TRepSlot>;
using RV = TRepData::Val;

// Slot i of a ring, or an empty slot where the ring has no slot i (a ring
// may be built smaller than the periods it serves).
const TRepSlot& SlotOf(const Ring& ring, int i) {
  static const TRepSlot kEmpty{};
  return i < static_cast<int>(ring.size()) ? ring[static_cast<std::size_t>(i)] : kEmpty;
}

int YearMonth(const platform::DecodedDateTime& t) { return t.year * 12 + t.month; }

// Hour boundaries from month end (23:58 of the month's last day) to its
// forced close: a month's end in March to September waits one more.
int MonthEndHours(int month) { return month >= 3 && month <= 9 ? 8 : 7; }

// Shifts a ring and opens a new period in its slot 0; answers the record
// closed, which a ring of one slot keeps nowhere.
TRepSlot ClosePeriod(Ring& ring, int cntTpr) {
  const TRepSlot closed = ring[0];
  qen::ShiftRing(ring, cntTpr);
  qen::OpenPeriod(ring[0], cntTpr);
  return closed;
}

// How closed records are summed: the lines in force, the control line left
// out of the station.
qen::TAccumulate SumHow(const TQenState& d) {
  qen::TAccumulate how;
  how.CntTpr = qen::RepLines(d.CstSum);
  how.KontrTpr = d.CstSum.Item[TCstSum::kKontrTpr];
  return how;
}

// A record closed in a finer ring joins the sum of its coarser period.
void AddClosed(TCloseSum& sum, const TRepSlot& closed, const qen::TAccumulate& how) {
  if (sum.Count < 0) return;  // summed from the ring at the next close
  qen::Accumulate(sum.Sum, closed, how);
  ++sum.Count;
}

// Nothing is owed to a period that has just closed at `since`.
void Restart(TCloseSum& sum, TDateTime since) { sum = TCloseSum{TRepSlot{}, 0, since}; }

// The sum of the finer records closed after `lastClose`, as far as the
// finer ring still holds them: what is known after a start-up without the
// saved sums.
void Recount(TCloseSum& sum, const Ring& finer, TDateTime lastClose, const qen::TAccumulate& how) {
  int n = 0;
  while (n + 1 < static_cast<int>(finer.size()) && finer[static_cast<std::size_t>(n) + 1].Time > lastClose) ++n;
  Restart(sum, lastClose);
  for (int i = n; i >= 1; --i) AddClosed(sum, finer[static_cast<std::size_t>(i)], how);
}

// A period just closed: its record and its start (the previous close).
struct TClosed {
  TRepSlot Record;
  TDateTime Start;
};

class TRollover {
 public:
  TRollover(TQenState& d, const std::function<void()>& shiftChange)
      : D(d),
        ShiftChange(shiftChange),
        Cal(qen::RepCalendar(d.CstSum)),
        N(qen::RepLines(d.CstSum)),
        Now(d.Mgn.Time),
        T(d.DecNow.Fields),
        Prev(d.DecPrev.Fields),
        Tek(d.Ring(qen::kRangeTek)),
        Min(d.Ring(qen::kRangeMin)),
        Chas(d.Ring(qen::kRangeChas)),
        Ch2(d.Ring(qen::kRangeCh2)),
        Smn(d.Ring(qen::kRangeSmn)),
        Sut(d.Ring(qen::kRangeSut)),
        Mes(d.Ring(qen::kRangeMes)) {}

  void Run() {
    qen::ShiftRing(Tek, N);
    FillCurrent(Tek[0]);
    AccumulateCycle();
    D.HourClosed = 0;
    D.DbLinesDue.clear();
    ArmMonthEnd();
    if (T.minute != Prev.minute) CloseMinute();
    // A cycle that comes more than an hour after the one before (the program
    // held up, or the clock set ahead) closes every hour it passed, each at
    // its boundary with the report cycle, shift and day that end there; the
    // cycle's values go where a cycle's go at a single boundary.
    const std::vector<TDateTime> passed = HourBoundariesPassed();
    for (std::size_t k = 0; k + 1 < passed.size(); ++k) {
      Prev = platform::DecodeDateTime(passed[k] - kMSec);
      T = platform::DecodeDateTime(passed[k]);
      Chas[0].Time = passed[k];
      Boundary();
    }
    if (passed.size() > 1) {
      Prev = platform::DecodeDateTime(passed.back() - kMSec);
      T = D.DecNow.Fields;
      Chas[0].Time = Now;
    }
    Boundary();
    D.DecPrev = D.DecNow;
  }

 private:
  static constexpr double kMSec = 1 / platform::kMSecsPerDay;

  // The hour boundaries from the previous cycle up to this one, at most a
  // day's; none where the clock was set back and its hours are sorted out.
  std::vector<TDateTime> HourBoundariesPassed() const {
    std::vector<TDateTime> passed;
    if (D.DstState != 0 || Prev.month < 1 || Prev.month > 12 || Prev.day < 1) return passed;
    const TDateTime hourStart = platform::EncodeDateTime(Prev.year, Prev.month, Prev.day, Prev.hour, 0, 0);
    for (int k = 1; k <= 24; ++k) {
      const TDateTime boundary = std::round((hourStart + k / 24.0) * platform::kMSecsPerDay) / platform::kMSecsPerDay;
      if (boundary > Now + kMSec / 2) break;
      passed.push_back(boundary);
    }
    return passed;
  }

  // The closes of the hour boundary between Prev and T, if any.
  void Boundary() {
    At = platform::EncodeDateTime(T.year, T.month, T.day, T.hour, 0, 0);
    bool repeatedHour = false;
    if (T.hour == Prev.hour) {
      OpenHourRecord();
    } else {
      repeatedHour = CloseHour();
    }
    const bool sameDay = T.day == Prev.day && T.month == Prev.month && T.year == Prev.year;
    D.DayMarker = (!sameDay && T.hour >= Cal.RepHour) || (sameDay && Prev.hour < Cal.RepHour && T.hour >= Cal.RepHour);
    if (YearMonth(T) != YearMonth(Prev)) D.MonthChanged = D.MonthCloseDue = 1;
    if ((D.DayMarker || D.ForceClose) && !MonthEndPending() && !repeatedHour && (D.ForceClose || !ClosedEarly()))
      CloseDay();
    D.DayMarker = 0;
    D.MonthChanged = 0;
  }

  void Closed(int code) { D.PeriodClosed = std::max(D.PeriodClosed, code); }

  // Month end closed the report day this boundary ends already, earlier the
  // same date and before the report hour: the hours since belong to the
  // report day that opened then, and the day closed keeps its archive and
  // its place among the previous day's print records. Only a close month end
  // forced counts, whatever the time of another (a start-up's) close.
  bool ClosedEarly() const { return qen::TakesReportHour(D.MonthEndClose, At, Cal); }

  // The database line of a report cycle or shift as it stands now, for the
  // file of this boundary's report day.
  void DbLineDue(const Ring& ring, int range) { D.DbLinesDue.push_back({range, SlotOf(ring, 1), At}); }
  // Month end waits only while it is enabled.
  bool MonthEndPending() const { return D.MonthEndEnabled && D.MonthEndPending; }
  int LastShift() const { return Cal.SmnLen == 8 ? 2 : 1; }
  TPrtOtch& Prt(int k) { return D.PrtOtch[static_cast<std::size_t>(k)]; }

  void FillCurrent(TRepSlot& slot) {
    using S = TMgnDataSum::Val;
    using M = TMgnDataTpr::Val;
    const auto& sum = D.Mgn.Sum.Value;
    slot.Time = Now;
    for (int n = 1; n <= N; ++n) {
      const auto& m = D.Mgn.Tpr[static_cast<std::size_t>(n) - 1].Value;
      const TCstTpr& cst = D.CstTpr[static_cast<std::size_t>(n) - 1];
      auto& d = slot.Line[static_cast<std::size_t>(n)].Value;
      d[RV::kDt] = m[M::kDt];
      d[RV::kWorkTime] = m[M::kTime];
      if (d[RV::kWorkTime] <= 0.1) {
        std::fill_n(d.begin(), 5, 0.0);
      } else {
        d[RV::kT] = cst.OwnT == 1 ? m[M::kT] : sum[S::kT];
        d[RV::kP] = cst.OwnP == 1 ? m[M::kP] : sum[S::kP];
        d[RV::kVisc] = sum[S::kVisc];
        d[RV::kRo] = sum[S::kRo];
        d[RV::kRo20] = sum[S::kRo20];
      }
      std::copy(m.begin() + M::kQv, m.begin() + M::kM + 1, d.begin() + RV::kQv);
    }
    auto& st = slot.Line[0].Value;
    std::copy(sum.begin(), sum.begin() + S::kM + 1, st.begin());
    st[RV::kDt] = sum[S::kDt];
    st[RV::kWorkTime] = sum[S::kTime] > 0.1 ? sum[S::kTime] : 0;
  }

  void AccumulateCycle() {
    auto& bkk = D.Mgn.ComBkk.Value;
    qen::TAccumulate how;
    how.CntTpr = N;
    how.KontrTpr = D.CstSum.Item[TCstSum::kKontrTpr];
    how.PollPeriod = D.CstSum.Item[TCstSum::kPollPeriod];
    how.Flow = bkk[TMgnComBkk::kQLitres];
    const TRepSlot& cur = Tek[0];
    qen::Accumulate(D.Ring(qen::kRangeAcc)[0], cur, how);
    qen::Accumulate(Mes[0], cur, how);
    how.Period = 86400;
    qen::Accumulate(Sut[0], cur, how);
    how.Period = Cal.SmnLen * 3600.0;
    how.MeanFlow = &bkk[TMgnComBkk::kQSmnOpen];
    qen::Accumulate(Smn[0], cur, how);
    how.Period = Cal.Ch2Len * 3600.0;
    how.MeanFlow = &bkk[TMgnComBkk::kQCh2Open];
    qen::Accumulate(Ch2[0], cur, how);
    // The hour carries no mean flow: the open cycle's mean takes each cycle once.
    how.MeanFlow = nullptr;
    how.Period = 3600;
    qen::Accumulate(Chas[0], cur, how);
    how.Period = 60;
    qen::Accumulate(Min[0], cur, how);
  }

  void ArmMonthEnd() {
    if (!D.MonthEndEnabled || D.MonthEndPending) return;
    D.DecTomorrow.Fields = platform::DecodeDateTime(Now + 1);
    if (D.DecTomorrow.Fields.month != T.month && T.hour == 23 && T.minute >= 58) {
      D.MonthEndPending = 1;
      D.MonthEndCountdown = MonthEndHours(T.month);
    }
  }

  void CountDownMonthEnd() {
    if (!MonthEndPending()) return;
    if (D.MonthEndCountdown > 0) --D.MonthEndCountdown;
    if (D.MonthEndCountdown == 0) {
      D.MonthEndPending = 0;
      D.ForceClose = 1;
    }
  }

  void CloseMinute() {
    if (D.NewTrendFile) {
      D.RewriteTrend = 1;
      D.NewTrendFile = 0;
    }
    ClosePeriod(Min, N);
    Closed(qen::kClosedMin);
  }

  // The running record of the open hour. After the clock went back one hour
  // the repeated hour shows one place further, where it is written when it
  // closes; the hour after it leaves that place alone until the two merge.
  void OpenHourRecord() {
    int k = qen::kPrtHour + qen::HourIndexOpen(T.hour, Cal);
    if (D.DstState == 2) return;
    if (D.DstState == 1) ++k;
    if (k < qen::kPrtPrevHour) qen::PrintRecord(Prt(k), SlotOf(Chas, 1).Time, Chas[0], Sut[0]);
  }

  // Closes the hour and the report cycle and shift that end with it. Answers
  // whether the boundary belongs to an hour repeated by setting the clock back.
  bool CloseHour() {
    const int was = D.DstState;
    const int grew = T.hour - Prev.hour;
    if (D.DstState == 2 && grew == 1) {
      D.DstState = 3;
    } else if (D.DstState == 1 && grew == 1) {
      D.DstState = 2;
    }
    if (grew == -1) D.DstState = 1;
    // The boundaries of the clock change and of the repeated hour close the
    // hour only; its cycle, shift and day go on to the next boundary, so that
    // their records keep their places.
    const bool repeated = D.DstState != was && (D.DstState == 1 || D.DstState == 2);

    const TRepSlot hour = ClosePeriod(Chas, N);
    AddClosed(D.HoursToCh2, hour, SumHow(D));
    AddClosed(D.HoursToSmn, hour, SumHow(D));
    const int ended = qen::HourIndexEnded(T.hour, Cal);
    const TDateTime start = hour.Time - 1.0 / 24;
    switch (D.DstState) {
      case 0:
        qen::PrintRecord(Prt(qen::kPrtHour + ended), start, hour, Sut[0]);
        break;
      case 2:
        if (qen::kPrtHour + ended + 1 < qen::kPrtPrevHour)
          qen::PrintRecord(Prt(qen::kPrtHour + ended + 1), start, hour, Sut[0]);
        break;
      case 3:
        qen::MergePrintRecord(Prt(qen::kPrtHour + ended), start, hour, Sut[0]);
        D.DstState = 0;
        break;
      default:  // the clock went back: this stretch gets no record
        break;
    }
    D.HourClosed = 1;
    Closed(qen::kClosedHour);

    const int a = qen::HourOfRepDay(T.hour, Cal);
    if (!repeated && a % Cal.Ch2Len == 0) CloseCycle();
    CountDownMonthEnd();
    const bool shift = !repeated && (a % Cal.SmnLen == 0 || D.ForceClose) && !MonthEndPending();
    if (shift) CloseShift();
    DbLineDue(Ch2, qen::kRangeCh2);
    if (shift) DbLineDue(Smn, qen::kRangeSmn);
    return repeated;
  }

  void CloseCycle() {
    const TClosed cycle = Rebuild(Ch2, Chas, D.HoursToCh2);
    const int j = MonthEndPending() ? LastShift() : qen::ShiftOfBoundary(T.hour, Cal);
    const int h = platform::DecodeDateTime(cycle.Record.Time).hour;
    PrintCycle(qen::kPrtRowLen * j, qen::CycleOfShift(h, Cal), cycle);
    PrintCycle(qen::kPrtCh2Day, qen::CycleOfDay(h, Cal), cycle);
    auto& bkk = D.Mgn.ComBkk.Value;
    bkk[TMgnComBkk::kQCh2Closed] = bkk[TMgnComBkk::kQCh2Open];
    bkk[TMgnComBkk::kQCh2Open] = 0;
  }

  // The record of the closed report cycle at place `index` after `first`.
  // The table has places for cycles of two hours or more; one-hour cycles
  // share a place two by two, so that they never reach the shift, day or
  // previous-day records.
  void PrintCycle(int first, int index, const TClosed& cycle) {
    if (Cal.Ch2Len > 1) {
      qen::PrintRecord(Prt(first + index), cycle.Start, cycle.Record, Sut[0]);
      return;
    }
    TPrtOtch& rec = Prt(first + index / 2);
    if (index % 2 == 0 || rec.Value[TPrtOtch::kEnd] == 0) {
      qen::PrintRecord(rec, cycle.Start, cycle.Record, Sut[0]);
    } else {
      qen::MergePrintRecord(rec, rec.Value[TPrtOtch::kStart], cycle.Record, Sut[0]);
    }
  }

  void CloseShift() {
    // From the hours: they fit a shift whatever the cycle length, and a shift
    // forced closed at month end.
    const TClosed shift = Rebuild(Smn, Chas, D.HoursToSmn);
    AddClosed(D.SmnToSut, shift.Record, SumHow(D));
    const int j = D.ForceClose ? LastShift() : qen::ShiftOfBoundary(T.hour, Cal);
    const int k = qen::kPrtRowLen * j + qen::kPrtSmnCol;
    qen::PrintRecord(Prt(k), shift.Start, shift.Record, Sut[0]);
    Prt(qen::kPrtSmnDay + j) = Prt(k);
    Closed(qen::kClosedSmn);
    ShiftChange();
    auto& bkk = D.Mgn.ComBkk.Value;
    bkk[TMgnComBkk::kQSmnClosed] = bkk[TMgnComBkk::kQSmnOpen];
    bkk[TMgnComBkk::kQSmnOpen] = 0;
  }

  void CloseDay() {
    D.ArhPrevDay = 1;
    D.MonthEndClose = D.ForceClose ? At : 0;
    D.ForceClose = 0;
    const TClosed day = Rebuild(Sut, Smn, D.SmnToSut);
    AddClosed(D.SutToMes, day.Record, SumHow(D));
    qen::PrintRecord(Prt(qen::kPrtSut), day.Start, day.Record, Sut[0]);
    qen::MoveDayRecords(D.PrtOtch);
    D.ArhDate = At;
    D.NewTrendFile = 1;
    D.RewriteDbLine = 1;
    Closed(qen::kClosedSut);
    // The month closes at the first day close in a new month, whatever the
    // report hour and however long month end kept the day open.
    if (D.MonthCloseDue) {
      D.MonthCloseDue = 0;
      Rebuild(Mes, Sut, D.SutToMes);
      Closed(qen::kClosedMes);
    }
  }

  // Closes slot 0 of `ring` as the sum of the finer records closed since its
  // last close, and answers what closed. The parts beyond the boundary that
  // the open record kept are already in the finer records; they stay with
  // the period that opens now.
  TClosed Rebuild(Ring& ring, const Ring& finer, TCloseSum& sum) {
    if (sum.Count < 0) Recount(sum, finer, SlotOf(ring, 1).Time, SumHow(D));
    TRepSlot& open = ring[0];
    std::array<std::array<double, 4>, qen::kMaxTpr + 1> rest{};
    for (int i = 1; i <= N; ++i)
      std::copy_n(open.Line[static_cast<std::size_t>(i)].Value.begin() + RV::kRestV, 4, rest[static_cast<std::size_t>(i)].begin());
    qen::ClearPeriod(open, N);
    if (sum.Count > 0) {
      open.Time = sum.Sum.Time;
      std::copy_n(sum.Sum.Line.begin(), N + 1, open.Line.begin());
    }
    const TClosed closed{open, sum.Since};
    Restart(sum, open.Time);
    qen::ShiftRing(ring, N);
    for (int i = 1; i <= N; ++i)
      std::copy_n(rest[static_cast<std::size_t>(i)].begin(), 4, open.Line[static_cast<std::size_t>(i)].Value.begin() + RV::kRestV);
    qen::OpenPeriod(open, N);
    return closed;
  }

  TQenState& D;
  const std::function<void()>& ShiftChange;
  const TRepCalendar Cal;
  const int N;
  const TDateTime Now;
  // The cycle's time and the previous cycle's, or an hour boundary passed
  // and the moment before it; the start of T's hour, the boundary closed.
  platform::DecodedDateTime T;
  platform::DecodedDateTime Prev;
  TDateTime At = 0;
  Ring& Tek;
  Ring& Min;
  Ring& Chas;
  Ring& Ch2;
  Ring& Smn;
  Ring& Sut;
  Ring& Mes;
};

}  // namespace

void TQenCalcA::RollPeriods() {
  const std::function<void()> shiftChange = [this] { PrbShiftChange(); };
  TRollover(D, shiftChange).Run();
}

void TQenCalcA::CatchUpRings() {
  const TDateTime now = Now();
  const TRepCalendar cal = qen::RepCalendar(D.CstSum);
  const int n = qen::RepLines(D.CstSum);
  // A month that changed after the last day close and has not closed since
  // closes at the next day close, unless the catch-up closes it now.
  const TDateTime lastDayClose = SlotOf(D.Ring(qen::kRangeSut), 1).Time;
  D.MonthCloseDue = YearMonth(platform::DecodeDateTime(now)) != YearMonth(platform::DecodeDateTime(lastDayClose)) &&
                    SlotOf(D.Ring(qen::kRangeMes), 1).Time < lastDayClose;
  // Month end holds the shift and the day open up to its forced close; their
  // boundaries after it came close nothing here.
  const TDateTime monthEnd = ResumeMonthEnd(lastDayClose, now);
  const TDateTime heldTo = monthEnd > 0 ? monthEnd : now;
  // Each period closed over the downtime joins the sums of its coarser
  // periods; a coarser period closed here owes nothing to its finer records
  // from before: its open record, closed as it was, holds them.
  const qen::TAccumulate how = SumHow(D);
  auto catchUp = [&](int range, int count, std::initializer_list<TCloseSum*> sums, TCloseSum* owed) {
    Ring& ring = D.Ring(range);
    TRepSlot closed;
    for (int i = 0; i < count; ++i) {
      closed = ClosePeriod(ring, n);
      for (TCloseSum* sum : sums) AddClosed(*sum, closed, how);
    }
    if (count > 0 && owed != nullptr) Restart(*owed, ring[0].Time);
    return closed;
  };
  // Each ring closes the periods whose boundaries passed since its open
  // record took its last cycle (the stamp of a slot closed here is that
  // cycle's, so the time since a ring's last close would count a restart
  // soon after this one as another period passed).
  auto passed = [&](int range, int most, TDateTime to, const std::function<bool(int)>& ends) {
    return qen::BoundariesPassed(D.Ring(range)[0].Time, to, most, ends);
  };
  catchUp(qen::kRangeChas, passed(qen::kRangeChas, 24, now, [](int) { return true; }), {&D.HoursToCh2, &D.HoursToSmn},
          nullptr);
  const int cycles = 24 / cal.Ch2Len;
  catchUp(qen::kRangeCh2,
          passed(qen::kRangeCh2, cycles, now, [&cal](int h) { return qen::HourOfRepDay(h, cal) % cal.Ch2Len == 0; }),
          {}, &D.HoursToCh2);
  const int shifts = 24 / cal.SmnLen;
  catchUp(qen::kRangeSmn,
          passed(qen::kRangeSmn, shifts, heldTo, [&cal](int h) { return qen::HourOfRepDay(h, cal) % cal.SmnLen == 0; }),
          {&D.SmnToSut}, &D.HoursToSmn);
  // The day closes when its report hour passed meanwhile; its records then
  // go to the previous day's places, its archive is written, and the month
  // closes with it when it is due.
  const TDateTime dayStart = qen::OpenDayStart(heldTo, D.MonthEndClose, cal);
  const bool moved = CatchUpPrtOtch(dayStart);
  bool monthClosed = false;
  if (D.Ring(qen::kRangeSut)[0].Time < dayStart) {
    const TRepSlot day = catchUp(qen::kRangeSut, 1, {&D.SutToMes}, &D.SmnToSut);
    D.MonthEndClose = 0;
    if (moved) {
      qen::PrintRecord(D.PrtOtch[qen::kPrtPrevSut], lastDayClose, day, D.Ring(qen::kRangeSut)[0]);
      D.ArhPrevDay = 1;
    }
    // While month end is pending the month waits for its forced close.
    monthClosed = D.MonthCloseDue && monthEnd == 0;
  }
  const auto t = platform::DecodeDateTime(now);
  const auto m = platform::DecodeDateTime(D.Ring(qen::kRangeMes)[0].Time);
  if (monthClosed || (monthEnd == 0 && YearMonth(t) != YearMonth(m) && (t.day != m.day || t.hour > cal.RepHour))) {
    catchUp(qen::kRangeMes, 1, {}, &D.SutToMes);
    D.MonthCloseDue = 0;
  }
  // Sums not saved with the rings are taken from the rings now, as far as
  // they reach.
  const struct {
    TCloseSum& sum;
    int coarse, finer;
  } owed[] = {{D.HoursToCh2, qen::kRangeCh2, qen::kRangeChas},
              {D.HoursToSmn, qen::kRangeSmn, qen::kRangeChas},
              {D.SmnToSut, qen::kRangeSut, qen::kRangeSmn},
              {D.SutToMes, qen::kRangeMes, qen::kRangeSut}};
  for (const auto& o : owed)
    if (o.sum.Count < 0) Recount(o.sum, D.Ring(o.finer), SlotOf(D.Ring(o.coarse), 1).Time, how);
  // The archive of the open report day goes under the date it began on.
  D.ArhDate = dayStart;
  if (D.ArhPrevDay && D.CstSum.Item[TCstSum::kArhSut] == 1) WriteArchive(true);
}

TDateTime TQenCalcA::ResumeMonthEnd(TDateTime lastDayClose, TDateTime now) {
  if (!D.MonthEndEnabled) return 0;
  const auto c = platform::DecodeDateTime(lastDayClose);
  if (c.month < 1 || c.month > 12) return 0;
  const TDateTime armed = platform::EncodeDateTime(c.year, c.month, platform::DaysInMonth(c.year, c.month), 23, 58, 0);
  if (lastDayClose >= armed || armed > now || now >= armed + 1) return 0;
  const int hours = qen::BoundariesPassed(armed, now, 24, [](int) { return true; });
  D.MonthEndPending = 1;
  D.MonthEndCountdown = std::max(1, MonthEndHours(c.month) - hours);
  return armed;
}

bool TQenCalcA::CatchUpPrtOtch(TDateTime DayStart) {
  // The day's records were last written when the newest of them ended.
  TDateTime newest = 0;
  for (int k = 0; k < qen::kPrtPrevHour; ++k) {
    const bool today = k < qen::kPrtRowLen * qen::kPrtPrevRow || (k >= qen::kPrtCh2Day && k < qen::kPrtPrevDay) ||
                       k >= qen::kPrtHour;
    if (today) newest = std::max(newest, D.PrtOtch[static_cast<std::size_t>(k)].Value[TPrtOtch::kEnd]);
  }
  if (newest <= 0 || newest >= DayStart) return false;
  qen::MoveDayRecords(D.PrtOtch);
  return true;
}
