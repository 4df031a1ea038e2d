#pragma once
// Operations on the report rings and print-report records, and the index
// functions of the report day. They work on the records alone; the period
// rollover (TQenCalcA::RollPeriods) decides when each is used.
#include <array>
#include <functional>
#include <vector>

#include "engine/Records.h"

namespace qen {

// The report calendar of the system configuration, each value kept within
// its range (a constants file may hold anything): report hour 0..23 (else 0),
// report cycle 1..24 hours (else 2), shift 8 or 12 hours (else 8).
struct TRepCalendar {
  int RepHour = 0;
  int Ch2Len = 2;
  int SmnLen = 8;
};
TRepCalendar RepCalendar(const TCstSum& cst);
// Lines taking part in the rings: 1 .. number of lines, kept within 1..13.
int RepLines(const TCstSum& cst);

// Hour h as the hour of the report day, 1..24 (the report hour itself is 24).
int HourOfRepDay(int h, const TRepCalendar& cal);
// Shift of the time at hour h, as the sampler count file and the database
// line store it.
int ShiftIndex(int h, const TRepCalendar& cal);
// Shift (0..2, or 0..1 with 12-hour shifts) that a boundary at hour h ends or lies in.
int ShiftOfBoundary(int h, const TRepCalendar& cal);
// Place of the report cycle that ends at hour h among the day's cycles.
int CycleOfDay(int h, const TRepCalendar& cal);
// Place of the report cycle that ends at hour h among its shift's cycles.
int CycleOfShift(int h, const TRepCalendar& cal);
// Index of the hour that ends at hour h, and of the hour open at hour h, 0..23.
int HourIndexEnded(int h, const TRepCalendar& cal);
int HourIndexOpen(int h, const TRepCalendar& cal);

// Whether a day close that month end forced at `monthEndClose` (0: none)
// took the report-hour close at `boundary`: the same date, before the
// report hour.
bool TakesReportHour(TDateTime monthEndClose, TDateTime boundary, const TRepCalendar& cal);
// The start of the report day open at `now`: its last report-hour boundary,
// or a later close month end forced (which may have taken that boundary).
TDateTime OpenDayStart(TDateTime now, TDateTime monthEndClose, const TRepCalendar& cal);
// Hour boundaries after `from` up to `now` whose hour `ends` accepts, at most
// `most`; `most` when a day or more lies between them.
int BoundariesPassed(TDateTime from, TDateTime now, int most, const std::function<bool(int hour)>& ends);

// Print-report record indexes.
constexpr int kPrtRowLen = 7;          // rows of cycles with the shift in column 6
constexpr int kPrtSmnCol = 6;
constexpr int kPrtPrevRow = 4;         // rows 4..6 hold the previous day's rows 0..2
constexpr int kPrtCh2Day = 49;         // 49..60 the day's cycles, 61..63 shifts, 64 the day
constexpr int kPrtCyclesPerDay = 12;
constexpr int kPrtSmnDay = 61;
constexpr int kPrtSut = 64;
constexpr int kPrtPrevDay = 65;        // 65..80 the previous day's 49..64
constexpr int kPrtPrevSut = 80;
constexpr int kPrtHour = 81;           // 81..104 the day's hours
constexpr int kPrtPrevHour = 105;      // 105..128 the previous day's hours

// Shifts a ring by one slot (the newest becomes slot 1): time stamp and
// values 0..11 of the station and lines 1..cntTpr.
void ShiftRing(std::vector<TRepSlot>& ring, int cntTpr);
// Opens a new period in a slot: the parts left over at the last boundary
// (values 12..15) become its volume, mass and working time.
void OpenPeriod(TRepSlot& slot, int cntTpr);
// Empties a slot's period (values 0..15), keeping its time stamp.
void ClearPeriod(TRepSlot& slot, int cntTpr);

// How a cycle is added into an open period.
struct TAccumulate {
  int CntTpr = 13;
  int KontrTpr = 0;        // 1-based control line, left out of the station sums; 0 none
  double Period = 0;       // period length in seconds; 0 never cut
  double PollPeriod = 0;   // seconds past the period length that still count as this cycle's overrun
  // The quality block's mean flow of the open period (report cycle or shift)
  // to carry on with Flow (litres per minute), weighted by working time; none when null.
  double* MeanFlow = nullptr;
  double Flow = 0;
};
// Adds src into dst: sums and volume-weighted means per line, the station
// rebuilt from the lines. A line whose working time runs past the period
// length by less than one poll period is cut at the length; the parts
// beyond it wait in values 12..15 for the next period.
void Accumulate(TRepSlot& dst, const TRepSlot& src, const TAccumulate& how);

// Print-report record of a closed slot: period start and end, the station's
// means and sums, and V and M of the open day.
void PrintRecord(TPrtOtch& rec, TDateTime start, const TRepSlot& slot, const TRepSlot& openDay);
// The same, adding the slot to what the record holds (volume-weighted means, sums).
void MergePrintRecord(TPrtOtch& rec, TDateTime start, const TRepSlot& slot, const TRepSlot& openDay);
// The day's records (cycles, shifts, the day, hours) move to the previous
// day's places; the day's places are cleared.
void MoveDayRecords(std::array<TPrtOtch, kCntPrtOtch>& prt);

}  // namespace qen
