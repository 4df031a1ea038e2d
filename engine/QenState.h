#pragma once
// Everything the metering engine keeps: configuration, limits, coefficient
// tables, passwords, measured values, report rings, print-report records and
// the lists of alarms and changes. One instance lives in TQenCalcA; the
// window and the automation clients reach it through the engine's typed
// accessors and text commands.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Records.h"
#include "platform/StringList.h"

namespace qen {

// Report ranges as the accessors number them.
enum RepRange {
  kRangeTek = 0,   // current values, one slot per cycle
  kRangeMin = 1,   // minutes
  kRangeCh2 = 2,   // report cycles
  kRangeSmn = 3,   // shifts
  kRangeSut = 4,   // days
  kRangeMes = 5,   // months
  kRangeAcc = 6,   // the running accumulation (one slot, never closed)
  kRangeChas = 7,  // hours
  kRangeCount = 8
};

// Period-closed codes, the highest closed in a cycle.
enum PeriodClosed { kClosedNone = 0, kClosedMin = 1, kClosedHour = 2, kClosedSmn = 3, kClosedSut = 4, kClosedMes = 5 };

// Save-flag bits: the files written at once by the "SaveStr" commands.
enum TSaveBit {
  kSaveConstText = 0x04,    // "QenConst.txt"
  kSaveArchive = 0x08,      // the summary archive
  kSaveTekRepData = 0x10,   // "QenTekRepData.txt"
  kSaveRepData = 0x20,      // "QenRepData.txt"
  kSaveAllData = 0x40,      // "QenAllData.txt"
  kSaveKoefTpr = 0x80,      // "KoefTpr<n>.tbl"
};

constexpr int kMaxListLines = 100;

// Adds a line to the alarm list or the change log, the oldest lines going
// once it holds more than kMaxListLines.
inline void AddBoundedLine(platform::TStringList& list, std::string line) {
  list.Add(std::move(line));
  while (list.Count() > kMaxListLines) list.Delete(0);
}

}  // namespace qen

// The closed records of a finer ring summed towards a coarser period, and
// the time stamp of that period's last close (where the next one starts).
// Count -1: not known (after a start-up without them); the next close sums
// what the finer ring still holds, by the time stamps.
struct TCloseSum {
  TRepSlot Sum{};
  int32_t Count = -1;
  TDateTime Since = 0;
};

// A database line due: the record of a report cycle or shift as it stood
// at an hour close, and the hour boundary, which names the line's file.
struct TDbLineDue {
  int32_t Range = 0;
  TRepSlot Slot{};
  TDateTime At = 0;
};

struct TQenState {
  // 1. Last saved sampler pulse count (-1 so that the first save writes).
  double LastSavedPulses = -1.0;
  // 2. Clock-back state of the hour reports, 0..3.
  int32_t DstState = 0;
  // 3..5. This cycle, tomorrow (month-end test) and the previous cycle, decoded.
  TDecodedNow DecNow{};
  TDecodedNow DecTomorrow{};
  TDecodedNow DecPrev{};
  // 6. Decimal separator of every real the engine writes or reads.
  char DecSep = ',';
  // 7. Flags of the cycle.
  uint8_t MonthChanged = 0;
  uint8_t DayMarker = 0;
  uint8_t RewriteTrend = 0;
  uint8_t RewriteDbLine = 0;
  uint8_t NewTrendFile = 0;
  uint8_t HourClosed = 0;
  // 8. Ring sizes (the rings are built with the sizes in force at construction).
  int32_t CntTek = 73, CntMin = 61, CntCh2 = 37, CntChas = 73, CntSmn = 31, CntSut = 32, CntMes = 13;
  // 9. Trend and database-line folders, and the trend and database files written last.
  std::string TrendPath, TrendFile, DbPath, DbFile;
  // 10. Names that arrived as "err" in the last packet (at most 255 characters).
  std::string MissingNames;
  // 11. Hold counters and pulse state of the output flags.
  int32_t LinkHold = 3;
  uint8_t CycleRequest = 0;
  uint8_t FinalActive = 0;
  uint8_t PrbActive = 0;
  int32_t PrbSeconds = 0;
  int32_t FinalSeconds = 0;
  int32_t LcWatch = 0;
  int32_t FinalWatch = 0;
  int32_t LastLC = 0;
  int32_t LastFINAL = 0;
  int32_t StartHold = 3;
  int32_t NumPovTpr = -1;  // line under proving, -1 none
  int32_t LastKoefFileLine = 0;
  // 12. Working copy of an ABC table and the manual range borders of the fit.
  TAbcTable CopyAbc{};
  std::array<double, 3> RuchAbc{};
  // 15. Time of the last day close (the date in the summary archive's name).
  TDateTime ArhDate = 0;
  // 16. Quality values handed on from the module line.
  double WaterA = 0, WaterB = 0, SeraA = 0, SeraB = 0;
  // 17.
  uint8_t ArhPrevDay = 0;
  uint8_t LshMissing = 0;
  // 18. Passwords.
  TParolTable Parol{};
  // 19. Configuration, limits, coefficients, measured data, manual input, reports.
  std::array<TCstTpr, qen::kMaxTpr> CstTpr{};
  TCstPrb CstPrb{};
  TCstSum CstSum{};
  TExtCnst ExtCnst{};
  std::array<TAlarmTpr, qen::kMaxTpr> AlarmTpr{};
  std::array<TFlagAlarmTpr, qen::kMaxTpr> FlagAlarmTpr{};
  TAlarmCom AlarmCom{};
  TFlagAlarmCom FlagAlarmCom{};
  TAlarmBkk AlarmBkk{};
  std::array<TKoefTpr, qen::kMaxTpr> KoefTpr{};
  std::array<TKoefDns, 2> KoefDns{};
  std::array<TKoefVsk, 2> KoefVsk{};
  TMgnData Mgn{};
  TKeyData Key{};
  // Rings by report range (kRangeAcc holds the one running-accumulation slot); slot 0 the newest.
  std::array<std::vector<TRepSlot>, qen::kRangeCount> Rings{};
  std::array<TPrtOtch, qen::kCntPrtOtch> PrtOtch{};
  std::array<TMinData, 2> MinData{};  // 0 being averaged, 1 the last closed minute
  int32_t PeriodClosed = qen::kClosedNone;
  int32_t SaveBits = 0;
  int32_t MinCount = 12;  // cycles per minute: 60 / poll period, rounded
  // 20. Set when a minute record closes, cleared by the trend writer.
  uint8_t MinuteClosed = 0;
  // 21. String lists.
  platform::TStringList ListAliasPrt;  // printer aliases
  platform::TStringList ListPathFile;  // folders: module configuration, trends, database lines, archive, all-data file
  platform::TStringList ListRecieve;   // the last packet as received
  platform::TStringList ListSend;
  platform::TStringList ListInput;     // the packet the running cycle reads
  platform::TStringList ListIzmen;     // change log, at most 100 lines
  platform::TStringList ListAlarm;     // alarm list, at most 100 lines
  // 22. Slot of the last checked password, -1 none.
  int32_t KodParol = -1;
  // 23. Month end and sampler overflow.
  uint8_t MonthEndPending = 0;
  uint8_t MonthEndEnabled = 0;
  int32_t MonthEndCountdown = 0;
  uint8_t ForceClose = 0;
  uint8_t PerepolPrb = 0;

  // Each line's last cycle that counted pulses (not saved: the start-up hold
  // takes the first cycles after a start whole).
  std::array<TDateTime, qen::kMaxTpr> LineCountedAt{};

  // Alarm checks: each line's Qv at the previous check, kept while the line
  // runs; its sharp change of flow is measured against it.
  std::array<std::optional<double>, qen::kMaxTpr> AlarmPrevQv{};

  // The station thermometer and manometer as last read (or keyed in), by
  // TKeyData::kSumT and kSumP; none before the first reading. The station
  // sums put the mean of the lines' own sensors in their place, so their
  // changes are measured against these.
  std::array<std::optional<double>, 2> SumReading{};

  // Report periods: the records a finer ring closed since the coarser period
  // they belong to last closed, summed as they close (hours into the report
  // cycle and into the shift, shifts into the day, days into the month), so
  // that a close takes all of them whatever the sizes of the rings. Saved
  // beside the rings.
  TCloseSum HoursToCh2, HoursToSmn, SmnToSut, SutToMes;
  // The month has changed since the last day close; the next day close closes it.
  uint8_t MonthCloseDue = 0;
  // The hour boundary of the last day close when month end forced it, 0 when
  // another close came last: a forced close before the report hour takes
  // that date's report-hour close. Saved with the sums, so that a restart
  // tells it from a close the start-up made.
  TDateTime MonthEndClose = 0;
  // The database lines of the hour closes of this cycle (a cycle held up
  // closes several), for the report writer.
  std::vector<TDbLineDue> DbLinesDue;

  std::vector<TRepSlot>& Ring(int range) { return Rings[static_cast<std::size_t>(range)]; }
  const std::vector<TRepSlot>& Ring(int range) const { return Rings[static_cast<std::size_t>(range)]; }
  int CntTprNow() const { return CstSum.Item[TCstSum::kCntTpr]; }
};
