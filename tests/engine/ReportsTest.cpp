// Report periods driven as the cycle drives them: each step puts a cycle's
// time and measured values into the engine and runs the rollover, with the
// clock advanced by the poll period, so that days and months pass in
// milliseconds.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/FileNames.h"
#include "engine/RepRings.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "tests/engine/EngineFixture.h"

// Equal to 1e-9 of their size (sums of thousands of cycles taken in another order).
#define EXPECT_SAME_SUM(a, b) EXPECT_NEAR((a), (b), 1e-9 * (1 + std::fabs(b)))

using enginetest::EngineFixture;
using platform::EncodeDateTime;

namespace {

constexpr double kSec = 1.0 / 86400;
using RV = TRepData::Val;

// A station of three lines (line 1 the control line, left out of the station
// sums) whose cycles come every `poll` seconds. Every value fed is kept per
// cycle, so that any period can be checked against the sum of its cycles.
struct Simulated : EngineFixture {
  explicit Simulated(TDateTime start, int poll = 5) : EngineFixture(',', start), t0(start), poll(poll) {
    auto& item = D().CstSum.Item;
    item[TCstSum::kCntTpr] = 3;
    item[TCstSum::kPollPeriod] = poll;
    cum.push_back({});
  }

  TQenState& D() { return engine->D; }
  const TRepSlot& Slot(int range, int i) { return D().Ring(range)[static_cast<std::size_t>(i)]; }
  double V(int range, int i, int line = 0) { return Slot(range, i).Line[static_cast<std::size_t>(line)].Value[RV::kV]; }

  // One cycle at `at` whose lines measured `work` seconds.
  void CycleAt(TDateTime at, double work) {
    const int k = static_cast<int>(cum.size());
    now = at;
    TQenState& d = D();
    d.Mgn.Time = at;
    d.DecNow.Fields = platform::DecodeDateTime(at);
    std::array<double, 4> fed = cum.back();
    for (int n = 1; n <= 3; ++n) {
      auto& m = d.Mgn.Tpr[static_cast<std::size_t>(n) - 1].Value;
      const double v = 0.4 + 0.1 * n + 0.01 * (k % 7);
      m[TMgnDataTpr::kTime] = work;
      m[TMgnDataTpr::kDt] = poll;
      m[TMgnDataTpr::kV] = v;
      m[TMgnDataTpr::kV20] = 0.998 * v;
      m[TMgnDataTpr::kM] = 0.86 * v;
      m[TMgnDataTpr::kQv] = v / work * 3600;
      fed[static_cast<std::size_t>(n)] += v;
      if (n != 1) fed[0] += v;
    }
    d.Mgn.Sum.Value[TMgnDataSum::kTime] = work;
    d.Mgn.Sum.Value[TMgnDataSum::kDt] = poll;
    d.Mgn.Sum.Value[TMgnDataSum::kT] = 20 + 0.1 * (k % 5);
    cum.push_back(fed);
    engine->RollPeriods();
    if (d.PeriodClosed >= qen::kClosedHour) closes[at] = d.PeriodClosed;
    if (d.PeriodClosed == qen::kClosedMin) ++minutes;
    d.PeriodClosed = 0;  // as the report writer does
  }

  // Cycles every poll period, their lines measuring the whole period, up to `until`.
  void RunTo(TDateTime until) {
    for (;;) {
      const TDateTime at = t0 + static_cast<double>(cum.size()) * poll * kSec;
      if (at > until + 1e-3 * kSec) break;
      CycleAt(at, poll);
    }
  }

  // Volume fed between two times (line 0 the station).
  double Fed(TDateTime from, TDateTime to, int line = 0) {
    auto index = [&](TDateTime t) {
      const long k = std::lround((t - t0) / (poll * kSec));
      return static_cast<std::size_t>(std::clamp<long>(k, 0, static_cast<long>(cum.size()) - 1));
    };
    return cum[index(to)][static_cast<std::size_t>(line)] - cum[index(from)][static_cast<std::size_t>(line)];
  }

  // Every print-report record written holds what was fed from its start to its end.
  void ExpectPrintRecordsHoldTheirPeriods() {
    for (int k = 0; k < qen::kCntPrtOtch; ++k) {
      const auto& r = D().PrtOtch[static_cast<std::size_t>(k)].Value;
      if (r[TPrtOtch::kEnd] == 0) continue;
      EXPECT_SAME_SUM(r[TPrtOtch::kV], Fed(r[TPrtOtch::kStart], r[TPrtOtch::kEnd]))
          << "record " << k << " " << platform::FormatDateTime("dd.mm hh:nn:ss", r[TPrtOtch::kStart]) << " - "
          << platform::FormatDateTime("dd.mm hh:nn:ss", r[TPrtOtch::kEnd]);
    }
  }

  TDateTime t0;
  int poll;
  std::vector<std::array<double, 4>> cum;  // cumulative V per report line after each cycle
  std::map<TDateTime, int> closes;          // times of hour and longer closes and their codes
  int minutes = 0;                          // cycles that closed a minute only
};

TDateTime Hour(int year, int month, int day, int hour) { return EncodeDateTime(year, month, day, hour, 0, 0); }

std::string Stamp(TDateTime t) { return platform::FormatDateTime("dd.mm.yyyy hh:nn:ss", t); }

}  // namespace

TEST(Reports, ADayOfCyclesClosesEachPeriodOnItsBoundaryWithTheSumOfItsCycles) {
  const TDateTime start = Hour(2026, 1, 31, 0);
  Simulated s(start);
  s.RunTo(Hour(2026, 2, 1, 0));

  // Report cycles every two hours, shifts at 08, 16 and 24, the day and the month at midnight.
  for (int i = 1; i <= 12; ++i) {
    const TDateTime end = start + (26 - 2 * i) / 24.0;
    EXPECT_EQ(Stamp(s.Slot(qen::kRangeCh2, i).Time), Stamp(end)) << i;
    EXPECT_SAME_SUM(s.V(qen::kRangeCh2, i), s.Fed(end - 2 / 24.0, end));
  }
  std::map<TDateTime, int> closes;
  for (int h = 1; h <= 24; ++h) closes[start + h / 24.0] = h % 8 ? qen::kClosedHour : qen::kClosedSmn;
  closes[start + 1] = qen::kClosedMes;
  EXPECT_EQ(s.closes.size(), closes.size());
  for (const auto& [at, code] : closes) EXPECT_EQ(s.closes[at], code) << Stamp(at);
  EXPECT_EQ(s.minutes, 24 * 59);
  const TDateTime end = start + 1;
  for (int line = 0; line <= 3; ++line) {
    double hours = 0, shifts = 0;
    for (int i = 1; i <= 24; ++i) hours += s.V(qen::kRangeChas, i, line);
    for (int i = 1; i <= 3; ++i) shifts += s.V(qen::kRangeSmn, i, line);
    const double day = s.Fed(start, end, line);
    EXPECT_SAME_SUM(hours, day) << line;
    EXPECT_SAME_SUM(shifts, day) << line;
    EXPECT_SAME_SUM(s.V(qen::kRangeSut, 1, line), day) << line;
    EXPECT_SAME_SUM(s.V(qen::kRangeMes, 1, line), day) << line;
    EXPECT_SAME_SUM(s.V(qen::kRangeAcc, 0, line), day) << line;
  }
  EXPECT_SAME_SUM(s.V(qen::kRangeSmn, 2), s.Fed(start + 8 / 24.0, start + 16 / 24.0));
  // The day's working time and its mass over volume.
  const TRepData& day = s.Slot(qen::kRangeSut, 1).Line[0];
  EXPECT_DOUBLE_EQ(day.Value[RV::kWorkTime], 86400);
  EXPECT_SAME_SUM(day.Value[RV::kRo], 860);

  // The day's print records moved to the previous day's places at the close.
  const auto& prt = s.D().PrtOtch;
  EXPECT_EQ(Stamp(prt[qen::kPrtPrevSut].Value[TPrtOtch::kEnd]), Stamp(end));
  for (int j = 0; j < 3; ++j) {
    const auto& row = prt[static_cast<std::size_t>(qen::kPrtRowLen * (qen::kPrtPrevRow + j))];
    EXPECT_EQ(Stamp(row.Value[TPrtOtch::kEnd]), Stamp(start + (8 * j + 2) / 24.0)) << j;
    const auto& shift = prt[static_cast<std::size_t>(qen::kPrtRowLen * (qen::kPrtPrevRow + j) + qen::kPrtSmnCol)];
    EXPECT_EQ(Stamp(shift.Value[TPrtOtch::kEnd]), Stamp(start + 8 * (j + 1) / 24.0)) << j;
    EXPECT_EQ(shift.Value, prt[static_cast<std::size_t>(qen::kPrtPrevDay + 12 + j)].Value) << j;
  }
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(Stamp(prt[static_cast<std::size_t>(qen::kPrtPrevDay + i)].Value[TPrtOtch::kEnd]), Stamp(start + (2 * i + 2) / 24.0));
  for (int i = 0; i < 24; ++i)
    EXPECT_EQ(Stamp(prt[static_cast<std::size_t>(qen::kPrtPrevHour + i)].Value[TPrtOtch::kEnd]), Stamp(start + (i + 1) / 24.0));
  for (int k = 0; k < qen::kPrtPrevHour; ++k) {
    const bool today = k < qen::kPrtRowLen * 3 || (k >= qen::kPrtCh2Day && k < qen::kPrtPrevDay) || k >= qen::kPrtHour;
    if (today) {
      EXPECT_EQ(prt[static_cast<std::size_t>(k)].Value, TPrtOtch{}.Value) << k;  // today's places start empty
    }
  }
  s.ExpectPrintRecordsHoldTheirPeriods();
}

TEST(Reports, TheRunningHourRecordFollowsTheOpenHour) {
  Simulated s(Hour(2026, 1, 15, 9));
  s.RunTo(Hour(2026, 1, 15, 10) + 600 * kSec);
  const auto& rec = s.D().PrtOtch[qen::kPrtHour + 10].Value;
  EXPECT_EQ(Stamp(rec[TPrtOtch::kStart]), "15.01.2026 10:00:00");
  EXPECT_EQ(Stamp(rec[TPrtOtch::kEnd]), "15.01.2026 10:10:00");
  s.ExpectPrintRecordsHoldTheirPeriods();
}

TEST(Reports, TheDayClosesAtTheFirstCycleAtOrAfterTheReportHour) {
  struct Case {
    int repHour;
    int offset;  // seconds of the cycles past each poll period
    const char* dayClose;
    const char* shiftCloses;
  };
  const Case cases[] = {
      {10, 0, "11.03.2026 10:00:00", "11.03.2026 02:00:00 11.03.2026 10:00:00 "},
      {10, 3, "11.03.2026 10:00:03", "11.03.2026 02:00:03 11.03.2026 10:00:03 "},
      {23, 3, "10.03.2026 23:00:03", "10.03.2026 23:00:03 11.03.2026 07:00:03 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repHour * 100 + c.offset);
    Simulated s(EncodeDateTime(2026, 3, 10, 22, 0, c.offset));
    s.D().CstSum.Item[TCstSum::kRepHour] = c.repHour;
    s.RunTo(Hour(2026, 3, 11, 10) + 10 * kSec);
    EXPECT_EQ(Stamp(s.Slot(qen::kRangeSut, 1).Time), c.dayClose);
    EXPECT_EQ(Stamp(s.Slot(qen::kRangeSut, 2).Time), "30.12.1899 00:00:00");  // one day close only
    std::string shifts;
    for (const auto& [at, code] : s.closes)
      if (code >= qen::kClosedSmn) shifts += Stamp(at) + " ";
    EXPECT_EQ(shifts, c.shiftCloses);
    s.ExpectPrintRecordsHoldTheirPeriods();
  }
}

TEST(Reports, ReportHourAfterMidnightKeepsEachCycleInItsOwnPlace) {
  // Cycles ending before the report hour belong to the report day's later shifts.
  Simulated s(Hour(2026, 3, 10, 10));
  s.D().CstSum.Item[TCstSum::kRepHour] = 10;
  s.RunTo(Hour(2026, 3, 11, 10));
  const auto& prt = s.D().PrtOtch;
  for (int j = 0; j < 3; ++j) {
    for (int c = 0; c < 4; ++c) {
      const auto& rec = prt[static_cast<std::size_t>(qen::kPrtRowLen * (qen::kPrtPrevRow + j) + c)].Value;
      EXPECT_EQ(Stamp(rec[TPrtOtch::kEnd]), Stamp(Hour(2026, 3, 10, 10) + (8 * j + 2 * c + 2) / 24.0)) << j << c;
    }
    const auto& shift = prt[static_cast<std::size_t>(qen::kPrtRowLen * (qen::kPrtPrevRow + j) + qen::kPrtSmnCol)].Value;
    EXPECT_EQ(Stamp(shift[TPrtOtch::kEnd]), Stamp(Hour(2026, 3, 10, 10) + 8 * (j + 1) / 24.0)) << j;
  }
  s.ExpectPrintRecordsHoldTheirPeriods();
}

TEST(Reports, AnHourRunningPastItsLengthByLessThanAPollPeriodIsCutAtTheBoundary) {
  struct Case {
    double lastWork;  // working time of the cycle that ends the second hour
    double hour;      // working time of the closed hour
    double rest;      // working time the next hour opens with
  };
  for (const Case& c : {Case{8, 3600, 3}, Case{11, 3606, 0}}) {
    SCOPED_TRACE(c.lastWork);
    const TDateTime start = Hour(2026, 1, 15, 0);
    Simulated s(start);
    s.RunTo(start + 7195 * kSec);
    s.CycleAt(start + 7200 * kSec, c.lastWork);
    const double fed = s.Fed(start + 3600 * kSec, start + 7200 * kSec, 2);
    const double share = c.hour / (3595 + c.lastWork);
    const TRepData& closed = s.Slot(qen::kRangeChas, 1).Line[2];
    const TRepData& open = s.Slot(qen::kRangeChas, 0).Line[2];
    EXPECT_DOUBLE_EQ(closed.Value[RV::kWorkTime], c.hour);
    EXPECT_SAME_SUM(closed.Value[RV::kV], share * fed);
    EXPECT_SAME_SUM(closed.Value[RV::kM], share * 0.86 * fed);
    EXPECT_SAME_SUM(open.Value[RV::kWorkTime], c.rest);
    EXPECT_SAME_SUM(open.Value[RV::kV], (1 - share) * fed);
    // The report cycle closing at the same boundary is the sum of its two
    // hours; the overrun opens the next cycle as it opens the next hour.
    EXPECT_DOUBLE_EQ(s.Slot(qen::kRangeCh2, 1).Line[2].Value[RV::kWorkTime], 3600 + c.hour);
    EXPECT_SAME_SUM(s.Slot(qen::kRangeCh2, 0).Line[2].Value[RV::kWorkTime], c.rest);
    s.CycleAt(start + 7205 * kSec, 5);
    EXPECT_SAME_SUM(s.Slot(qen::kRangeChas, 0).Line[2].Value[RV::kWorkTime], c.rest + 5);
    EXPECT_SAME_SUM(s.V(qen::kRangeChas, 0, 2) + s.V(qen::kRangeChas, 1, 2), s.Fed(start + 3600 * kSec, start + 7205 * kSec, 2));
  }
}

TEST(Reports, APeriodCutTwiceBeforeItsBoundaryKeepsBothOverruns) {
  TRepSlot open, cycle;
  open.Line[1].Value[RV::kWorkTime] = 3598;
  open.Line[1].Value[RV::kV] = 100;
  cycle.Line[1].Value[RV::kWorkTime] = 4;
  cycle.Line[1].Value[RV::kV] = 0.2;
  qen::TAccumulate how;
  how.CntTpr = 1;
  how.Period = 3600;
  how.PollPeriod = 5;
  qen::Accumulate(open, cycle, how);
  qen::Accumulate(open, cycle, how);
  const auto& v = open.Line[1].Value;
  EXPECT_DOUBLE_EQ(v[RV::kWorkTime], 3600);
  EXPECT_DOUBLE_EQ(v[RV::kRestWorkTime], 6);
  EXPECT_SAME_SUM(v[RV::kV] + v[RV::kRestV], 100.4);
  const double rest = v[RV::kRestV];
  qen::OpenPeriod(open, 1);
  EXPECT_DOUBLE_EQ(v[RV::kWorkTime], 6);
  EXPECT_DOUBLE_EQ(v[RV::kV], rest);
}

TEST(Reports, DowntimeLeavesEmptyPeriodsAndTheNextClosesTakeOnlyWhatCameAfter) {
  struct Case {
    double hoursDown;
    int emptyHours, emptyCycles, emptyShifts, emptyDays;
  };
  for (const Case& c : {Case{8, 8, 4, 1, 0}, Case{72, 24, 12, 3, 1}}) {
    SCOPED_TRACE(c.hoursDown);
    const TDateTime stop = Hour(2026, 1, 16, 0);
    Simulated s(stop - 2 / 24.0);
    s.RunTo(stop);
    const double lastHour = s.V(qen::kRangeChas, 1);
    const double lastDay = s.V(qen::kRangeSut, 1);
    ASSERT_GT(lastHour, 0);

    // A new start: the rings and their open records as saved, the clock moved on.
    Simulated r(stop + c.hoursDown / 24.0);
    r.D().Rings = s.D().Rings;
    r.engine->CatchUpRings();
    auto expectEmpty = [&](int range, int count, double after) {
      for (int i = 0; i <= count; ++i) EXPECT_EQ(r.V(range, i), 0) << range << " " << i;
      EXPECT_EQ(r.V(range, count + 1), after) << range;
    };
    expectEmpty(qen::kRangeChas, c.emptyHours, lastHour);
    expectEmpty(qen::kRangeCh2, c.emptyCycles, s.V(qen::kRangeCh2, 1));
    expectEmpty(qen::kRangeSmn, c.emptyShifts, s.V(qen::kRangeSmn, 1));
    expectEmpty(qen::kRangeSut, c.emptyDays, lastDay);

    // The first closes after the start take the periods run since, not the empty ones again.
    r.RunTo(r.t0 + 8 / 24.0);
    const TDateTime end = r.t0 + 8 / 24.0;
    EXPECT_SAME_SUM(r.V(qen::kRangeCh2, 1), r.Fed(end - 2 / 24.0, end));
    EXPECT_SAME_SUM(r.V(qen::kRangeCh2, 1) + r.V(qen::kRangeCh2, 2) + r.V(qen::kRangeCh2, 3) + r.V(qen::kRangeCh2, 4),
                r.Fed(r.t0, end));
    EXPECT_EQ(r.V(qen::kRangeCh2, 5), 0);
    EXPECT_SAME_SUM(r.V(qen::kRangeSmn, 1), r.Fed(r.t0, end));
  }
}

// A close takes every finer record closed since the period last closed,
// however few the rings keep (here 2 closed hours for an 8-hour shift, 1
// closed shift for a day, 1 closed day for a month), also across a restart
// within a shift: what the closes owe is saved beside the rings.
TEST(Reports, SmallRingsStillCloseWholePeriods) {
  const TDateTime start = Hour(2026, 1, 29, 0);
  Simulated s(start, 10);
  auto smallRings = [&s] {
    TQenCalcA& e = *s.engine;
    e.SetCntChas(3);
    e.SetCntSmn(2);
    e.SetCntSut(2);
    e.D.CstSum.Item[TCstSum::kCntTpr] = 3;
    e.D.CstSum.Item[TCstSum::kPollPeriod] = 10;
  };
  smallRings();
  s.engine->LoadTekRepD(qen::kQenTekRepDBin);  // a first start: nothing to load, nothing owed
  s.RunTo(Hour(2026, 1, 30, 5));
  s.engine->SaveRepData(qen::kQenRepDataBin);
  s.engine->SaveTekRepD(qen::kQenTekRepDBin);
  s.Restart();
  smallRings();
  s.engine->LoadRepData(qen::kQenRepDataBin);
  s.engine->LoadTekRepD(qen::kQenTekRepDBin);

  s.RunTo(Hour(2026, 1, 30, 8));
  EXPECT_SAME_SUM(s.V(qen::kRangeSmn, 1), s.Fed(Hour(2026, 1, 30, 0), Hour(2026, 1, 30, 8)));
  s.RunTo(Hour(2026, 2, 1, 0));
  for (int line = 0; line <= 3; ++line) {
    EXPECT_SAME_SUM(s.V(qen::kRangeSmn, 1, line), s.Fed(Hour(2026, 1, 31, 16), Hour(2026, 2, 1, 0), line)) << line;
    EXPECT_SAME_SUM(s.V(qen::kRangeSut, 1, line), s.Fed(Hour(2026, 1, 31, 0), Hour(2026, 2, 1, 0), line)) << line;
    EXPECT_SAME_SUM(s.V(qen::kRangeMes, 1, line), s.Fed(start, Hour(2026, 2, 1, 0), line)) << line;
  }
  s.ExpectPrintRecordsHoldTheirPeriods();
}

// An hour close writes the rings, then what the coarser periods are owed,
// and the open records once the cycle is shown: a program killed between
// these writes starts with open records or owed sums older than the rings.
// The hour closed is then neither counted again nor left out of its shift.
TEST(Reports, AKillBetweenTheWritesOfAnHourCloseCountsTheHourOnce) {
  const TDateTime start = Hour(2026, 1, 29, 0);
  const TDateTime close = Hour(2026, 1, 30, 5);
  for (const bool sumsBefore : {false, true}) {
    SCOPED_TRACE(sumsBefore ? "the sums of the close before" : "the open records of the cycle before");
    Simulated s(start, 10);
    const std::string sums = platform::MapPath("c:\\Fel\\Qen\\QenRepData.sum");
    s.engine->LoadTekRepD(qen::kQenTekRepDBin);
    s.RunTo(close - 10 * kSec);
    s.engine->SaveRepData(qen::kQenRepDataBin);
    s.engine->SaveTekRepD(qen::kQenTekRepDBin);
    std::string before;
    ASSERT_EQ(platform::ReadFileWhole(sums, before), 0);
    s.RunTo(close);
    ASSERT_EQ(s.closes.count(close), 1u);
    s.engine->SaveRepData(qen::kQenRepDataBin);
    if (sumsBefore) {
      s.engine->SaveTekRepD(qen::kQenTekRepDBin);
      platform::WriteFileWhole(sums, before);
    }
    s.Restart();
    s.D().CstSum.Item[TCstSum::kCntTpr] = 3;
    s.D().CstSum.Item[TCstSum::kPollPeriod] = 10;
    s.engine->LoadRepData(qen::kQenRepDataBin);
    s.engine->LoadTekRepD(qen::kQenTekRepDBin);

    s.RunTo(Hour(2026, 1, 30, 8));
    for (int line = 0; line <= 3; ++line) {
      for (int i = 1; i <= 8; ++i) {
        const TDateTime end = Hour(2026, 1, 30, 9 - i);
        EXPECT_SAME_SUM(s.V(qen::kRangeChas, i, line), s.Fed(end - 1 / 24.0, end, line)) << line << " " << Stamp(end);
      }
      EXPECT_SAME_SUM(s.V(qen::kRangeSmn, 1, line), s.Fed(Hour(2026, 1, 30, 0), Hour(2026, 1, 30, 8), line)) << line;
    }
  }
}

// A cycle that comes 2 h 10 min after the one before (the program held up)
// closes each hour it passed at its boundary, and the report cycle and the
// shift that end at 08:00 there; the hours hold what the cycles brought,
// none of it twice or lost.
TEST(Reports, ACycleHeldUpPastSeveralHoursClosesEachAtItsBoundary) {
  const TDateTime start = Hour(2026, 1, 29, 0);
  Simulated s(start, 10);
  s.RunTo(Hour(2026, 1, 30, 7) - 10 * kSec);
  const TDateTime late = Hour(2026, 1, 30, 9) + 600 * kSec;
  s.CycleAt(late, (late - s.now) * 86400);
  EXPECT_EQ(Stamp(s.Slot(qen::kRangeChas, 1).Time), Stamp(late));
  EXPECT_EQ(Stamp(s.Slot(qen::kRangeChas, 2).Time), Stamp(Hour(2026, 1, 30, 8)));
  EXPECT_EQ(Stamp(s.Slot(qen::kRangeChas, 3).Time), Stamp(Hour(2026, 1, 30, 7)));
  EXPECT_EQ(Stamp(s.Slot(qen::kRangeChas, 4).Time), Stamp(Hour(2026, 1, 30, 6)));
  EXPECT_EQ(Stamp(s.Slot(qen::kRangeCh2, 1).Time), Stamp(Hour(2026, 1, 30, 8)));
  EXPECT_EQ(Stamp(s.Slot(qen::kRangeSmn, 1).Time), Stamp(Hour(2026, 1, 30, 8)));
  for (int line = 0; line <= 3; ++line) {
    double shift = 0;
    for (int i = 2; i <= 9; ++i) shift += s.V(qen::kRangeChas, i, line);
    EXPECT_SAME_SUM(s.V(qen::kRangeSmn, 1, line), shift) << line;
    EXPECT_SAME_SUM(s.V(qen::kRangeCh2, 1, line), s.V(qen::kRangeChas, 2, line) + s.V(qen::kRangeChas, 3, line)) << line;
    EXPECT_SAME_SUM(shift + s.V(qen::kRangeChas, 1, line) + s.V(qen::kRangeChas, 0, line), s.Fed(Hour(2026, 1, 30, 0), late, line))
        << line;
  }
}

TEST(Reports, ClockSetBackOneHourWritesTheRepeatedHourBesideTheNextAndMergesThem) {
  const TDateTime start = Hour(2026, 10, 25, 0);
  Simulated s(start);
  auto hourRecord = [&](int i) { return s.D().PrtOtch[static_cast<std::size_t>(qen::kPrtHour + i)]; };
  auto rv = [](const TPrtOtch& r) { return r.Value[TPrtOtch::kV]; };
  s.RunTo(start + 3 / 24.0);
  const TPrtOtch firstTwo = hourRecord(2);
  const double firstPass = s.Fed(start + 2 / 24.0, start + 3 / 24.0);
  EXPECT_SAME_SUM(rv(firstTwo), firstPass);

  // 03:00 becomes 02:00 again.
  TDateTime t = start + 3 / 24.0;
  auto cyclesTo = [&](TDateTime until) {
    double fed = 0;
    while (t - 1.0 / 24 + 5 * kSec <= until + 1e-3 * kSec) {
      t += 5 * kSec;
      const double before = s.cum.back()[0];
      s.CycleAt(t - 1.0 / 24, 5);
      fed += s.cum.back()[0] - before;
    }
    return fed;
  };
  const auto before = s.D().PrtOtch;
  const double stretch = cyclesTo(start + 2 / 24.0 + 5 * kSec);
  EXPECT_EQ(s.D().DstState, 1);
  for (int k = qen::kPrtHour; k < qen::kPrtPrevHour; ++k)
    EXPECT_EQ(s.D().PrtOtch[static_cast<std::size_t>(k)].Value, before[static_cast<std::size_t>(k)].Value) << k;

  const double repeated = cyclesTo(start + 3 / 24.0);
  EXPECT_EQ(s.D().DstState, 2);
  EXPECT_EQ(hourRecord(2).Value, firstTwo.Value);  // the first 02..03 keeps its place
  EXPECT_SAME_SUM(rv(hourRecord(3)), repeated);  // the repeated one goes one place further
  EXPECT_EQ(Stamp(hourRecord(3).Value[TPrtOtch::kEnd]), "25.10.2026 03:00:00");

  const double next = cyclesTo(start + 4 / 24.0);
  EXPECT_EQ(s.D().DstState, 0);
  EXPECT_SAME_SUM(rv(hourRecord(3)), repeated + next);  // merged with the hour after it
  EXPECT_EQ(Stamp(hourRecord(3).Value[TPrtOtch::kStart]), "25.10.2026 03:00:00");
  EXPECT_EQ(Stamp(hourRecord(3).Value[TPrtOtch::kEnd]), "25.10.2026 04:00:00");
  const double after = cyclesTo(start + 5 / 24.0);
  EXPECT_SAME_SUM(rv(hourRecord(4)), after);
  EXPECT_EQ(hourRecord(2).Value, firstTwo.Value);

  // The report cycle of the repeated hour closes at the next cycle boundary
  // with all of it; the first cycle's record keeps its place.
  const auto& prt = s.D().PrtOtch;
  EXPECT_SAME_SUM(rv(prt[0]), s.Fed(start, start + 2 / 24.0));
  EXPECT_SAME_SUM(rv(prt[1]), firstPass + stretch + repeated + next);
  EXPECT_SAME_SUM(rv(prt[qen::kPrtCh2Day + 1]), rv(prt[1]));
}

TEST(Reports, MonthEndKeepsTheShiftAndDayOpenUntilForceClose) {
  struct Case {
    int month;
    bool enabled;
    int closeHour;  // of the last shift, the day and the month
  };
  for (const Case& c : {Case{1, false, 0}, Case{1, true, 6}, Case{7, true, 7}}) {
    SCOPED_TRACE(c.month * 10 + c.enabled);
    const TDateTime last = platform::EncodeDate(2026, c.month, 31);
    Simulated s(last + 20 / 24.0);
    TQenState& d = s.D();
    d.MonthEndEnabled = c.enabled;
    // Closed before this run: the day, the month and the shift before.
    d.Ring(qen::kRangeSut)[1].Time = last;
    d.Ring(qen::kRangeMes)[1].Time = platform::EncodeDate(2026, c.month, 1);
    d.Ring(qen::kRangeSmn)[1].Time = last + 16 / 24.0;
    s.RunTo(last + 23 / 24.0 + 58 * 60 * kSec);
    EXPECT_EQ(d.MonthEndPending, c.enabled);
    EXPECT_EQ(d.MonthEndCountdown, c.enabled ? c.closeHour + 1 : 0);

    s.RunTo(last + 1 + 9 / 24.0);
    const TDateTime close = last + 1 + c.closeHour / 24.0;
    const int at = 2;  // the 08:00 shift follows
    EXPECT_EQ(Stamp(s.Slot(qen::kRangeSmn, at).Time), Stamp(close));
    EXPECT_SAME_SUM(s.V(qen::kRangeSmn, at), s.Fed(s.t0, close));
    EXPECT_EQ(Stamp(s.Slot(qen::kRangeSmn, 1).Time), Stamp(last + 1 + 8 / 24.0));
    EXPECT_SAME_SUM(s.V(qen::kRangeSmn, 1), s.Fed(close, last + 1 + 8 / 24.0));
    EXPECT_EQ(Stamp(s.Slot(qen::kRangeSut, 1).Time), Stamp(close));
    EXPECT_SAME_SUM(s.V(qen::kRangeSut, 1), s.Fed(s.t0, close));
    EXPECT_EQ(Stamp(s.Slot(qen::kRangeMes, 1).Time), Stamp(close));
    EXPECT_SAME_SUM(s.V(qen::kRangeMes, 1), s.V(qen::kRangeSut, 1));
    EXPECT_EQ(d.ForceClose, 0);
    EXPECT_EQ(d.MonthEndPending, 0);
    // Report cycles go on closing every two hours meanwhile.
    EXPECT_EQ(Stamp(s.Slot(qen::kRangeCh2, 1).Time), Stamp(last + 1 + 8 / 24.0));
    EXPECT_EQ(Stamp(s.Slot(qen::kRangeCh2, 2).Time), Stamp(last + 1 + 6 / 24.0));
    // The shift that closed with the day is the last of that day's print records.
    const auto& lastShift = d.PrtOtch[qen::kPrtRowLen * (qen::kPrtPrevRow + 2) + qen::kPrtSmnCol].Value;
    EXPECT_EQ(Stamp(lastShift[TPrtOtch::kEnd]), Stamp(close));
    EXPECT_EQ(Stamp(d.PrtOtch[qen::kPrtPrevSut].Value[TPrtOtch::kEnd]), Stamp(close));
  }
}

TEST(Reports, TheMonthClosesAtTheFirstDayCloseOfTheNewMonth) {
  for (int repHour : {0, 10, 23}) {
    SCOPED_TRACE(repHour);
    Simulated s(Hour(2026, 4, 29, 23), 10);
    TQenState& d = s.D();
    d.CstSum.Item[TCstSum::kRepHour] = repHour;
    d.Ring(qen::kRangeMes)[1].Time = Hour(2026, 4, 1, repHour);
    s.RunTo(Hour(2026, 5, 2, 0));
    std::vector<std::string> months;
    for (const auto& [at, code] : s.closes)
      if (code == qen::kClosedMes) months.push_back(Stamp(at));
    EXPECT_EQ(months, (std::vector<std::string>{Stamp(Hour(2026, 5, 1, repHour))}));
    // The month holds the days closed since its last close.
    EXPECT_SAME_SUM(s.V(qen::kRangeMes, 1), s.Fed(s.t0, Hour(2026, 5, 1, repHour)));
  }
}

TEST(Reports, ReportCyclesOfOtherLengthsTakeTheirOwnHoursAndKeepTheirPlaces) {
  struct Case {
    int ch2, smn;       // as stored (0 as a damaged file may give)
    int cycleLen, shiftLen;
  };
  const Case cases[] = {{1, 8, 1, 8}, {1, 12, 1, 12}, {3, 8, 3, 8}, {4, 12, 4, 12},
                        {5, 8, 5, 8}, {24, 12, 24, 12}, {0, 0, 2, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch2 * 100 + c.smn);
    const TDateTime start = Hour(2026, 1, 15, 0);
    Simulated s(start, 10);
    s.D().CstSum.Item[TCstSum::kCh2Len] = c.ch2;
    s.D().CstSum.Item[TCstSum::kSmnLen] = c.smn;
    s.RunTo(start + 1);

    const int cycles = 24 / c.cycleLen;
    for (int i = 1; i <= cycles; ++i) {
      const TDateTime end = start + c.cycleLen * (cycles + 1 - i) / 24.0;
      EXPECT_EQ(Stamp(s.Slot(qen::kRangeCh2, i).Time), Stamp(end)) << i;
      EXPECT_SAME_SUM(s.V(qen::kRangeCh2, i), s.Fed(s.Slot(qen::kRangeCh2, i + 1).Time, end)) << i;
    }
    EXPECT_EQ(s.Slot(qen::kRangeCh2, cycles + 1).Time, 0);
    const int shifts = 24 / c.shiftLen;
    for (int i = 1; i <= shifts; ++i) {
      const TDateTime end = start + c.shiftLen * (shifts + 1 - i) / 24.0;
      EXPECT_EQ(Stamp(s.Slot(qen::kRangeSmn, i).Time), Stamp(end)) << i;
      EXPECT_SAME_SUM(s.V(qen::kRangeSmn, i), s.Fed(end - c.shiftLen / 24.0, end)) << i;
      // The previous day's shift records are the shifts, never a cycle.
      const auto& row = s.D().PrtOtch[static_cast<std::size_t>(qen::kPrtRowLen * (qen::kPrtPrevRow + shifts - i) + qen::kPrtSmnCol)];
      EXPECT_EQ(Stamp(row.Value[TPrtOtch::kEnd]), Stamp(end)) << i;
      EXPECT_EQ(row.Value, s.D().PrtOtch[static_cast<std::size_t>(qen::kPrtPrevDay + 12 + shifts - i)].Value) << i;
    }
    EXPECT_SAME_SUM(s.V(qen::kRangeSut, 1), s.Fed(start, start + 1));
    EXPECT_EQ(Stamp(s.D().PrtOtch[qen::kPrtPrevSut].Value[TPrtOtch::kEnd]), Stamp(start + 1));
    // Every cycle of the day has a place, and the places hold the whole day.
    double places = 0;
    for (int k = qen::kPrtPrevDay; k < qen::kPrtPrevDay + qen::kPrtCyclesPerDay; ++k)
      places += s.D().PrtOtch[static_cast<std::size_t>(k)].Value[TPrtOtch::kV];
    EXPECT_SAME_SUM(places, s.Fed(start, start + c.cycleLen * cycles / 24.0));
    s.ExpectPrintRecordsHoldTheirPeriods();
  }
}

TEST(Reports, QualityBlockMeanFlowsAreWeightedByWorkingTime) {
  for (int lines : {1, 3}) {
    SCOPED_TRACE(lines);
    const TDateTime start = Hour(2026, 1, 15, 0);
    Simulated s(start);
    auto& bkk = s.D().Mgn.ComBkk.Value;
    s.D().CstSum.Item[TCstSum::kCntTpr] = lines;
    bkk[TMgnComBkk::kQLitres] = 100;
    s.RunTo(start + 1 / 24.0);
    bkk[TMgnComBkk::kQLitres] = 400;
    s.RunTo(start + 2 / 24.0);
    EXPECT_SAME_SUM(bkk[TMgnComBkk::kQCh2Closed], 250);
    EXPECT_EQ(bkk[TMgnComBkk::kQCh2Open], 0);
    EXPECT_SAME_SUM(bkk[TMgnComBkk::kQSmnOpen], 250);
    s.RunTo(start + 8 / 24.0);
    EXPECT_SAME_SUM(bkk[TMgnComBkk::kQSmnClosed], (100 + 7 * 400) / 8.0);
  }
}

// The day's print records move to the previous day's places at the start
// when they were last written before the open report day began (report hour
// 0 here); records of the open day stay, and a day with none moves nothing.
TEST(Reports, PrintRecordsOfADayThatEndedWhileStoppedMoveToThePreviousDay) {
  const struct {
    double hoursSince;  // since the day's records were last written; 0 none written
    bool moved;
  } cases[] = {{5, false}, {10, true}, {72, true}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hoursSince);
    const TDateTime now = EncodeDateTime(2026, 2, 3, 9, 30, 0);
    EngineFixture f(',', now);
    auto& prt = f.engine->D.PrtOtch;
    const TDateTime written = c.hoursSince > 0 ? now - c.hoursSince / 24 : 0;
    // The day ring stopped with the records.
    auto& days = f.engine->D.Ring(qen::kRangeSut);
    days[0].Time = days[1].Time = c.hoursSince > 0 ? written : now - 0.25;
    prt[qen::kPrtHour + 5].Value[TPrtOtch::kV] = 1;
    prt[qen::kPrtHour + 5].Value[TPrtOtch::kEnd] = written;
    prt[qen::kPrtCh2Day + 2].Value[TPrtOtch::kV] = 2;
    prt[qen::kPrtRowLen + qen::kPrtSmnCol].Value[TPrtOtch::kV] = 4;
    prt[qen::kPrtPrevHour + 7].Value[TPrtOtch::kV] = 5;
    f.engine->CatchUpRings();
    EXPECT_EQ(prt[qen::kPrtHour + 5].Value[TPrtOtch::kV], c.moved ? 0 : 1);
    EXPECT_EQ(prt[qen::kPrtPrevHour + 5].Value[TPrtOtch::kV], c.moved ? 1 : 0);
    EXPECT_EQ(prt[qen::kPrtPrevDay + 2].Value[TPrtOtch::kV], c.moved ? 2 : 0);
    EXPECT_EQ(prt[qen::kPrtRowLen * (qen::kPrtPrevRow + 1) + qen::kPrtSmnCol].Value[TPrtOtch::kV], c.moved ? 4 : 0);
    EXPECT_EQ(prt[qen::kPrtRowLen + qen::kPrtSmnCol].Value[TPrtOtch::kV], c.moved ? 0 : 4);
    EXPECT_EQ(prt[qen::kPrtPrevHour + 7].Value[TPrtOtch::kV], c.moved ? 0 : 5);
  }
}

TEST(Reports, AfterARestartTheMonthClosesOnce) {
  struct Case {
    TDateTime stop, restart;
    const char* closedAt;  // the month's close after the restart; empty when the catch-up closed it
  };
  const Case cases[] = {
      // Stopped after the month changed but before the report hour's day close.
      {Hour(2026, 2, 1, 4), Hour(2026, 2, 1, 5), "01.02.2026 10:00:00"},
      // Stopped in the old month: the catch-up closes it at the start.
      {Hour(2026, 1, 31, 20), Hour(2026, 2, 1, 5), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Stamp(c.stop));
    Simulated s(Hour(2026, 1, 30, 9), 10);
    s.D().CstSum.Item[TCstSum::kRepHour] = 10;
    s.RunTo(c.stop);
    Simulated r(c.restart, 10);
    r.D().CstSum.Item[TCstSum::kRepHour] = 10;
    r.D().Rings = s.D().Rings;
    r.engine->CatchUpRings();
    const TDateTime byCatchUp = r.Slot(qen::kRangeMes, 1).Time;
    r.RunTo(Hour(2026, 2, 2, 12));
    std::string months;
    for (const auto& [at, code] : r.closes)
      if (code == qen::kClosedMes) months += Stamp(at);
    EXPECT_EQ(months, c.closedAt);
    EXPECT_EQ(Stamp(byCatchUp), *c.closedAt ? "30.12.1899 00:00:00" : Stamp(c.stop));
  }
}

TEST(Reports, APacketCycleOverAShiftBoundaryClosesTheShiftAndChangesTheSamplerBatch) {
  EngineFixture f(',', EncodeDateTime(2026, 1, 15, 7, 59, 57));
  TQenState& d = f.engine->D;
  d.CstPrb.Next = 3000;
  f.Advance(5);
  f.Cycle("");
  EXPECT_EQ(Stamp(d.Ring(qen::kRangeSmn)[1].Time), "15.01.2026 08:00:02");
  EXPECT_EQ(d.CstPrb.Cur, 3000);
  ASSERT_FALSE(f.sent.empty());
  EXPECT_EQ(f.sent[0], "FINAL=1\r\n");  // the status lines of the cycle follow
}
