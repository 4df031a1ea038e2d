#pragma once
// TQenCalcA: the metering engine. One non-visual component on the station
// window that owns every station datum, computes one metering cycle for each
// packet of named values the module line delivers, and tells the window what
// happened through three events. No thread of its own: packets, the
// one-second timer and every call arrive on the GUI thread.
#include <QEvent>
#include <QObject>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/QenState.h"
#include "engine/StoredFiles.h"
#include "engine/TextLimits.h"
#include "platform/DateTime.h"
#include "platform/FileIo.h"

class QTimer;

// The values a setter of the constants takes: Min to Max, above Min where
// MinOpen, only Min and Max where EndsOnly.
struct TAccepted {
  double Min = 0;
  double Max = 0;
  bool MinOpen = false;
  bool EndsOnly = false;
};

// Sender and an integer code.
using TImpulsEvent = std::function<void(QObject* Sender, int v)>;
// Sender and a text.
using TStrokaEvent = std::function<void(QObject* Sender, const std::string& s)>;

class TQenCalcA : public QObject {
  Q_OBJECT

 public:
  // Posted to itself to run a cycle outside the module line's notification.
  static constexpr QEvent::Type WM_CALC_DATA = static_cast<QEvent::Type>(QEvent::User + 110);
  static constexpr int kCalcDataParam = 101;

  // `clock` is "now" from construction on (tests pass a clock they advance).
  explicit TQenCalcA(QObject* Owner = nullptr, std::function<TDateTime()> clock = platform::Now);
  ~TQenCalcA() override;

  // ---- Events -------------------------------------------------------------------
  // OnRefreshData codes: 1 new data, 2/3 sampler pulse off/on, 4/5 final
  // output off/on, 6 alarm line, 7 change-log line, 22/23 calibration fit short of points.
  TImpulsEvent OnRefreshData;
  // OnCnstChange codes: 22 leading densitometer switched, 23 leading viscometer switched.
  TImpulsEvent OnCnstChange;
  // Named values for the module line ("NAME=value" lines, each ended by CR LF).
  TStrokaEvent OnSendStrData;
  // A command refused because a path it names leaves the station's folders:
  // the line for the exchange log ("SaveConst: отказ, ...").
  TStrokaEvent OnCommandRefused;

  // ---- Clock ----------------------------------------------------------------------
  // "Now" of every cycle and every list line; tests install a clock they advance.
  void SetClock(std::function<TDateTime()> clock) { Clock = std::move(clock); }
  TDateTime Now() const { return Clock(); }

  // ---- Ring sizes (1..101; another value, or the stored one, changes nothing) ----------
  // A new size resizes its ring, keeping the newest slots, so that the slot
  // count and the ring always agree.
  int CntTek() const { return D.CntTek; }
  int CntMin() const { return D.CntMin; }
  int CntCh2() const { return D.CntCh2; }
  int CntChas() const { return D.CntChas; }
  int CntSmn() const { return D.CntSmn; }
  int CntSut() const { return D.CntSut; }
  int CntMes() const { return D.CntMes; }
  void SetCntTek(int v) { SetRingSize(qen::kRangeTek, D.CntTek, v); }
  void SetCntMin(int v) { SetRingSize(qen::kRangeMin, D.CntMin, v); }
  void SetCntCh2(int v) { SetRingSize(qen::kRangeCh2, D.CntCh2, v); }
  void SetCntChas(int v) { SetRingSize(qen::kRangeChas, D.CntChas, v); }
  void SetCntSmn(int v) { SetRingSize(qen::kRangeSmn, D.CntSmn, v); }
  void SetCntSut(int v) { SetRingSize(qen::kRangeSut, D.CntSut, v); }
  void SetCntMes(int v) { SetRingSize(qen::kRangeMes, D.CntMes, v); }

  // Ring size by range code: 0 current, 1 minutes, 2 report cycles, 3 shifts,
  // 4 days, 5 months, 6 hours; 0 for any other code.
  int GetCntRepData(int Range) const;
  int GetCntTpr() const { return D.CntTprNow(); }
  void SetCntTpr(int Count);

  // ---- Intake and output ------------------------------------------------------------
  // Hands a packet of named values to the engine; its cycle runs from the event loop.
  void SetStrOutData(const std::string& Text);
  // Fires OnSendStrData when Text is not empty.
  void SendStrData(const std::string& Text);
  // Marks the line under proving (-1 none, 0..12; another value does nothing):
  // sends "FE<k>_FR=0" for every line and "FE<Line+1>_FR=1".
  void SetNumPovTpr(int Line);
  // Sends the mean K-factor of a line (0..12) as "FE<Line+1>_KF=<%1.3f>".
  void UstKdTpr(int Line);
  // The eight status lines of the station alarm flags, each ended by CR LF.
  std::string StatusText() const;

  // ---- Alarm list and change log ---------------------------------------------------------
  // Text, two blanks, date and time; at most 100 lines, the oldest dropped.
  void AddAlarmLine(const std::string& Text);
  void AddIzmenLine(const std::string& Text);
  // The same, firing refresh code 6 (alarm) or 7 (change log).
  void NotifyAlarmLine(const std::string& Text);
  void NotifyIzmenLine(const std::string& Text);
  // The lists as they stand, for the window to show; the protocol aliases too.
  const platform::TStringList& ListAlarm() const { return D.ListAlarm; }
  const platform::TStringList& ListIzmen() const { return D.ListIzmen; }
  const platform::TStringList& ListAliasPrt() const { return D.ListAliasPrt; }
  // The window edits the protocol aliases; the engine saves them at shutdown.
  platform::TStringList& ListAliasPrt() { return D.ListAliasPrt; }
  // Send "LC=1" (fires 3) or "LC=0" (fires 2), "FINAL=1" (5) or "FINAL=0" (4);
  // a value above 0 counts as 1.
  void SendLC(int v);
  void SendFINAL(int v);

  // ---- Metering: instruments, lines, station sums, sampler ---------------------------------
  // The sampler's part of a shift close, called by the period rollover: the
  // next batch becomes the current one, the pulse count starts again, and the
  // final output follows the sampler control type.
  void PrbShiftChange();

  // ---- Measured data, manual keys and report rings -----------------------------------------
  // Getters answer 0 for an index out of range; setters ignore it. Lines are
  // 0 .. number of lines - 1, densitometers and viscometers 0 and 1.
  // Line items: 0 pulse count, 1 measuring time, 2 temperature, 3 pressure,
  // 4 frequency, 5 F/nu, 6 K-factor, 7 density, 8 Qv, 9 Qm, 10 V, 11 V20,
  // 12 M, 13 cycle interval, 14 viscosity used.
  double GetMgnDataTpr(int Line, int Item) const;
  void SetMgnDataTpr(int Line, int Item, double Value);
  // Items: 0 period (us; the setter takes a frequency in Hz), 1 temperature,
  // 2 density, 3 density at 20 C.
  double GetMgnDataDns(int Dns, int Item) const;
  void SetMgnDataDns(int Dns, int Item, double Value);
  // Items: 0 VT, 1 VD, 2 dynamic viscosity, 3 kinematic viscosity, 4 VQ.
  double GetMgnDataVsk(int Vsk, int Item) const;
  void SetMgnDataVsk(int Vsk, int Item, double Value);
  // Items: 0 t, 1 P, 2 viscosity, 3 density, 4 density at 20 C, 5 Qv, 6 Qm,
  // 7 V, 8 V20, 9 M, 10 back pressure, 11 inlet P, 12 outlet P,
  // 13 inlet P - station P, 14 mean cycle interval.
  double GetMgnDataSum(int Item) const;
  void SetMgnDataSum(int Item, double Value);
  // Items: 0 t, 1 P, 2 flow l/min, 3 flow %, 4 QFT13, 5..8 mean flows of the
  // closed cycle, closed shift, open cycle, open shift, 9 FT13.
  double GetMgnComBkk(int Item) const;
  void SetMgnComBkk(int Item, double Value);
  // Inputs BS13, QT13_h, QT13_l, TT13_l, LSH, HEAT, ROTATE, DOOR.
  int GetMgnKontBkk(int Item) const;
  void SetMgnKontBkk(int Item, int Value);
  // Station states; 0..2 are hold counters, 6/7 may switch the leading instrument.
  int GetMgnKontQen(int Item) const;
  void SetMgnKontQen(int Item, int Value);
  TDateTime GetMgnDataDT() const { return D.Mgn.Time; }
  // 0 batch share per sample, 1 pulses made in the current batch.
  double GetMgnDataPrb(int Item) const;
  // 0 next batch, 1 current batch (0..200000).
  double GetCstPrb(int Item) const;
  void SetCstPrb(int Item, double Value);

  // Manual keys (1 = manual) and manual values. Getters clamp their indexes;
  // setters ignore an index out of range and write a change-log line.
  int GetKeySum(int Item) const;
  void SetKeySum(int Item, int Value);
  int GetKeyBkk(int Item) const;
  void SetKeyBkk(int Item, int Value);
  int GetKeyTpr(int Line, int Item) const;
  void SetKeyTpr(int Line, int Item, int Value);
  int GetKeyDns(int Dns, int Item) const;
  void SetKeyDns(int Dns, int Item, int Value);
  int GetKeyVsk(int Vsk, int Item) const;
  void SetKeyVsk(int Vsk, int Item, int Value);
  double GetValueKeySum(int Item) const;
  void SetValueKeySum(int Item, double Value);
  double GetValueKeyBkk(int Item) const;
  void SetValueKeyBkk(int Item, double Value);
  double GetValueKeyTpr(int Line, int Item) const;
  void SetValueKeyTpr(int Line, int Item, double Value);
  double GetValueKeyDns(int Dns, int Item) const;
  void SetValueKeyDns(int Dns, int Item, double Value);
  double GetValueKeyVsk(int Vsk, int Item) const;
  void SetValueKeyVsk(int Vsk, int Item, double Value);

  // Report rings. Line 0 the station, 1..N the lines; range 0 current,
  // 1 minutes, 2 report cycles, 3 shifts, 4 days, 5 months, 6 the running
  // accumulation (one slot), 7 hours; channels 0..10 of TRepData. Indexes are
  // clamped; the working time (channel 10) reads in hours for ranges 2..7.
  double GetRepData(int Line, int Range, int Slot, int Channel) const;
  TDateTime GetRepDT(int Range, int Slot) const;
  // A slot carries a time stamp once a period was written into it.
  bool RepSlotWritten(int Range, int Slot) const { return GetRepDT(Range, Slot) > 0; }
  // Channel 0..10 of one record; 0 for any other channel.
  static double GetRepChannel(const TRepData& Rep, int Channel) {
    return Channel >= 0 && Channel <= TRepData::kWorkTime ? Rep.Value[static_cast<std::size_t>(Channel)] : 0;
  }
  // The same as GetRepData reads it from a record of range `Range` (0..7).
  static double GetRepValue(const TRepData& Rep, int Range, int Channel) {
    const double v = GetRepChannel(Rep, Channel);
    // Working time is kept in seconds; the periods from report cycles up show it in hours.
    return Channel == TRepData::kWorkTime && Range >= qen::kRangeCh2 ? v / 3600 : v;
  }
  // Print-report tables: 0 shifts (pages 0..6 x lines 0..6), 1 report cycles
  // of the day (pages 0..1 x 0..15), 2 hours (pages 0..1 x 0..23); values
  // 0..9 (t, P, viscosity, density, density at 20 C, V, V20, M, V and M of
  // the day), stamps 0 period end, 1 period start; 0 out of range.
  double GetPrtOtch(int Table, int Page, int Line, int Value) const;
  TDateTime GetPrtOtchDT(int Table, int Page, int Line, int Stamp) const;

  // ---- Report periods -------------------------------------------------------------------------
  // The period rollover of the cycle whose time CalcTpr decoded into D: the
  // current values, the open record of every period, the closes of minute,
  // hour, report cycle, shift, day and month with their print-report records
  // and the period-closed code. Runs once in every cycle.
  void RollPeriods();
  // Start-up, once the print-report records, the rings and their open
  // records are loaded: the rings catch up over the time the program was not
  // running, and the print records with them.
  void CatchUpRings();

  // ---- Constants and settings --------------------------------------------------------------
  // Lines are 0..N-1 (N = GetCntTpr()), densitometers and viscometers 0..1.
  // Getters answer 0 for an index out of range unless they say they clamp.
  // Setters refuse an index or value out of range and change nothing; an
  // accepted value first writes its change-log line (old value, new value,
  // KodParol; refresh code 7) unless the setter says otherwise. Nothing is saved.

  // Line items: 0 meter number, 1 diameter (both 0 and up), 2 meter kind,
  // 3 own temperature sensor, 4 own pressure sensor (each 0 or 1).
  int GetCstTpr(int Line, int Item) const;
  void SetCstTpr(int Line, int Item, int Value);
  // System items 0..24, then 25 sampler control type and 26 active sampler.
  int GetCstSum(int Item) const;
  void SetCstSum(int Item, int Value);
  // Line limits: 0 maximum flow, 1 sharp-change limit of the flow (0..10000).
  double GetAlarmTpr(int Line, int Item) const;
  void SetAlarmTpr(int Line, int Item, double Value);
  // Line alarm states: 0 flow above the maximum, 1 F/nu outside the table.
  int GetFlagAlarmTpr(int Line, int Item) const;
  // Station limits 0..21 (0..16 and 17 of the station, 18..21 of the quality block).
  double GetAlarmCom(int Item) const;
  void SetAlarmCom(int Item, double Value);
  // Station alarm states 0..18, numbered as the station limits they belong to.
  int GetFlagAlarmCom(int Item) const;
  // ABC table of a line: range 0..3, coefficient 0..5 (F/nu borders, A, B, C,
  // error). The getter clamps all three indexes.
  double GetKoefTpr(int Line, int Range, int Coef) const;
  void SetKoefTpr(int Line, int Range, int Coef, double Value);
  // Calibration point 0..40 of a line: kind 0 F/nu, kind 1 K-factor.
  double GetPointTpr(int Line, int Kind, int Point) const;
  void SetPointTpr(int Line, int Kind, int Point, double Value);
  // Puts Value into the first point not in use (F/nu x K below 1); no log line.
  void AddPointTpr(int Line, int Kind, double Value);
  // Mean K-factor of the points 0..39 in use.
  double GetKdTpr(int Line) const;
  // Working copy of an ABC table and the manual range borders of the fit:
  // getters clamp, setters write no log line.
  double GetCopyAbc(int Range, int Coef) const;
  void SetCopyAbc(int Range, int Coef, double Value);
  void ClearCopyAbc();
  double GetRuchAbc(int Index) const;
  void SetRuchAbc(int Index, double Value);
  // Densitometer coefficients 0..8 (k0, k1, k2, k18, k19, k20a, k20b, k21a,
  // k21b) and viscometer coefficients 0..2 (V0, V1, V2); any value.
  double GetKoefDns(int Dns, int Coef) const;
  void SetKoefDns(int Dns, int Coef, double Value);
  double GetKoefVsk(int Vsk, int Coef) const;
  void SetKoefVsk(int Vsk, int Coef, double Value);
  // What the setters above take, so that a refusal can say it (the leading
  // instruments take also only an instrument that is there).
  TAccepted CstTprAccepted(int Item) const;
  TAccepted CstSumAccepted(int Item) const;
  TAccepted AlarmTprAccepted() const;
  TAccepted AlarmComAccepted(int Item) const;
  TAccepted CstPrbAccepted() const;

  // ---- Sections and text commands -----------------------------------------------------------
  // A section text: "Name:", its value lines (reals "%1.12g" with the engine's
  // separator, integers "%d") or nested blocks "Name<i>:" .. "EndName<i>", and
  // "EndName", every line ended by CR LF. A value out of range is written "0",
  // so every section keeps its number of lines.
  enum class TSection {
    CstSum, AlarmCom, KdTpr, RuchAbc, CopyAbc, CntRepData,
    KeySum, KeyBkk, ValKeySum, ValKeyBkk, CstPrb, MgnDataPrb, MgnDataSum, MgnComBkk, MgnKontBkk, MgnKontQen,
    FlagAlarmTpr, AlarmTpr, CstTpr, KoefTpr, KoefDns, KoefVsk, PointTpr,
    KeyTpr, KeyDns, KeyVsk, ValKeyTpr, ValKeyDns, ValKeyVsk, MgnDataTpr, MgnDataDns, MgnDataVsk,
    ListRecieve, ListSend, PathFile, AliasPrt, ListAlarm, ListIzmen,
    AllCstData, AllMgnData, AllData,
  };
  // The whole section; one block (line, densitometer or viscometer Index; an
  // index out of range keeps header and end line, all values "0"); one value
  // without line end, its indexes in the order of the section's nesting.
  std::string StrSection(TSection Section) const;
  std::string StrSectionBlock(TSection Section, int Index) const;
  std::string StrSectionValue(TSection Section, int A, int B = -1, int C = -1) const;
  // The whole section appended to `out`: composite sections are built in one text.
  void AppendSection(TSection Section, std::string& out) const;
  std::string StrCstSum() const { return StrSection(TSection::CstSum); }
  std::string StrAlarmCom() const { return StrSection(TSection::AlarmCom); }
  std::string StrKdTpr() const { return StrSection(TSection::KdTpr); }
  std::string StrRuchAbc() const { return StrSection(TSection::RuchAbc); }
  std::string StrCopyAbc() const { return StrSection(TSection::CopyAbc); }
  std::string StrCntRepData() const { return StrSection(TSection::CntRepData); }
  std::string StrKeySum() const { return StrSection(TSection::KeySum); }
  std::string StrKeyBkk() const { return StrSection(TSection::KeyBkk); }
  std::string StrValKeySum() const { return StrSection(TSection::ValKeySum); }
  std::string StrValKeyBkk() const { return StrSection(TSection::ValKeyBkk); }
  std::string StrCstPrb() const { return StrSection(TSection::CstPrb); }
  std::string StrMgnDataPrb() const { return StrSection(TSection::MgnDataPrb); }
  std::string StrMgnDataSum() const { return StrSection(TSection::MgnDataSum); }
  std::string StrMgnComBkk() const { return StrSection(TSection::MgnComBkk); }
  std::string StrMgnKontBkk() const { return StrSection(TSection::MgnKontBkk); }
  std::string StrMgnKontQen() const { return StrSection(TSection::MgnKontQen); }
  std::string StrFlagAlarmTpr() const { return StrSection(TSection::FlagAlarmTpr); }
  std::string StrAlarmTpr() const { return StrSection(TSection::AlarmTpr); }
  std::string StrCstTpr() const { return StrSection(TSection::CstTpr); }
  std::string StrKoefTpr() const { return StrSection(TSection::KoefTpr); }
  std::string StrKoefTprLine(int Line) const { return StrSectionBlock(TSection::KoefTpr, Line); }
  std::string StrKoefDns() const { return StrSection(TSection::KoefDns); }
  std::string StrKoefVsk() const { return StrSection(TSection::KoefVsk); }
  std::string StrPointTpr() const { return StrSection(TSection::PointTpr); }
  std::string StrPointTprLine(int Line) const { return StrSectionBlock(TSection::PointTpr, Line); }
  std::string StrKeyTpr() const { return StrSection(TSection::KeyTpr); }
  std::string StrKeyDns() const { return StrSection(TSection::KeyDns); }
  std::string StrKeyVsk() const { return StrSection(TSection::KeyVsk); }
  std::string StrValKeyTpr() const { return StrSection(TSection::ValKeyTpr); }
  std::string StrValKeyDns() const { return StrSection(TSection::ValKeyDns); }
  std::string StrValKeyVsk() const { return StrSection(TSection::ValKeyVsk); }
  std::string StrMgnDataTpr() const { return StrSection(TSection::MgnDataTpr); }
  std::string StrMgnDataDns() const { return StrSection(TSection::MgnDataDns); }
  std::string StrMgnDataVsk() const { return StrSection(TSection::MgnDataVsk); }
  std::string StrListRecieve() const { return StrSection(TSection::ListRecieve); }
  std::string StrListSend() const { return StrSection(TSection::ListSend); }
  std::string StrPathFile() const { return StrSection(TSection::PathFile); }
  std::string StrAliasPrt() const { return StrSection(TSection::AliasPrt); }
  std::string StrListAlarm() const { return StrSection(TSection::ListAlarm); }
  std::string StrListIzmen() const { return StrSection(TSection::ListIzmen); }
  // System items, limits, sampler batches, instrument coefficients, line items
  // and limits, ring counts.
  std::string StrAllCstData() const { return StrSection(TSection::AllCstData); }
  // The month-end flag and the viscometer coefficients with 15 digits.
  std::string StrAllVskConst() const;
  void AppendAllVskConst(std::string& out) const;
  // The text lists, measured data, keys, manual values, station states, line
  // alarm states and the station's latest periods.
  std::string StrAllMgnData() const { return StrSection(TSection::AllMgnData); }
  // All constants, the summary report, the latest periods, every report ring,
  // all measured data and the viscometer constants.
  std::string StrAllData() const { return StrSection(TSection::AllData); }

  // Report sections. Report line 0 the station, 1..N the lines; ranges and
  // channels as GetRepData. A slot's time stamp before 01.01.2000 00:00:00 is
  // written as that moment. A block of an index out of range is empty (no
  // lines at all); a single value out of range is "0".
  // "RepData:" with the blocks of lines 0..N, each with ranges 0..6, each with
  // all its slots; the hour ring (7) only by slot and by value.
  std::string StrRepData() const;
  void AppendRepData(std::string& out) const;
  // No "RepData:" text is longer: the texts that hold it are reserved once.
  std::size_t RepDataSizeBound() const;
  std::string StrRepDataLine(int Line) const;
  std::string StrRepDataRange(int Line, int Range) const;
  // The block of one slot: date, time and the 11 channels.
  std::string StrRepDataPage(int Line, int Range, int Slot) const;
  std::string StrRepDataValue(int Line, int Range, int Slot, int Channel) const;
  // "RepDT:" with the time stamps of ranges 0..6; the block of one range is
  // written for any number, without slot lines outside 0..6; the date and
  // time lines of one slot (ranges 0..7), empty out of range.
  std::string StrRepDT() const;
  std::string StrRepDTRange(int Range) const;
  std::string StrRepDTSlot(int Range, int Slot) const;
  // One channel of every slot of a range (0..6), newest first.
  std::string StrTrendRepData(int Line, int Range, int Channel) const;
  // The station's last two report cycles, shifts and days.
  std::string StrRepDataTekOtch() const;
  void AppendRepDataTekOtch(std::string& out) const;
  // Print-report tables: 0 shifts (pages 0..6, page 3 left out of the table
  // block), 1 report cycles of the day and 2 hours (pages 0..1). A line
  // holds its start and end ("dd.mm.yy", "hh:nn") and values 0..9.
  std::string StrPrtOtch() const;
  std::string StrPrtOtchTable(int Table) const;
  std::string StrPrtOtchPage(int Table, int Page) const;
  std::string StrPrtOtchLine(int Table, int Page, int Line) const;
  std::string StrPrtOtchValue(int Table, int Page, int Line, int Value) const;
  // The summary report: the last closed report cycle, shift and day of every
  // line and the station, the print-report tables and the open month.
  std::string StrOtchet() const;
  void AppendOtchet(std::string& out) const;
  // The column labels of the summary report in place of its values, and the
  // print-report tables of shifts and report cycles.
  std::string StrPrmNames() const;
  // The report archive of a day: the previous day's shifts and cycles and
  // the hours of table 2 page Page (0 today's, 1 the previous day's).
  std::string StrArhPrtOtch(int Page) const;
  // Date and time now, the line's ABC table and calibration points.
  std::string StrKoefTprTable(int Line) const;
  // The mimic diagram's named values, one "KEY=value" line each.
  std::string GetNewStrMgnDataQen() const;
  // The comparison blocks for working line W (0-based): station number,
  // number of lines and maximum flow of W; the station's viscosity and density
  // at 20 C, then the control line's and W's temperature, pressure,
  // frequency, Qv and K-factor.
  std::string StrCstForSlich(int W) const;
  std::string StrDataForSlich(int W) const;

  // Read commands: the reply to one command line; empty for an unknown command.
  std::string GetStrData(const std::string& Command);
  // Change commands: the reply to one command line, the value read back after
  // the change (so a refused value shows the value still stored), "1", "0"
  // or empty. An unknown command, a missing or bad index, or a value that is
  // not a number answers empty and changes nothing. "LoadPathFile" with a
  // file that exists but cannot be read throws std::system_error, which the
  // automation object turns into the call's failure.
  //
  // A path a command names ("LoadPathFile", "SaveConst", "SetStrPathFile")
  // stays below the station's folders as written (platform::StaysBelowRoot):
  // another is refused with "0" and OnCommandRefused. A line longer than
  // qen::kMaxTextLine, or one more line than qen::kMaxTextLines, for the
  // folder or alias list is refused with "0" and an alarm line that says why.
  std::string SetStrData(const std::string& Command);
  // Puts a calibration point, F/nu and K together, into the first point of
  // the line not in use (F/nu x K below 1); nothing when all 41 are in use.
  // No change-log line.
  void AddPairPointTpr(int Line, double Fnu, double K);

  // ---- Files ----------------------------------------------------------------------------------
  // Always, or only when the bytes differ from those the file was last
  // written with or read as (or the file is missing): the shutdown save.
  enum class TSave { Always, IfChanged };
  // The binary files of the station's state, by Windows file name (standard
  // names in engine/FileNames.h). A file is written whole; a save that cannot
  // write it adds "Ошибка записи в файл: " and the name to the alarm list and
  // leaves the file as it was. A load of a missing file keeps the values in
  // memory. A file that exists but cannot be read, or whose contents fail
  // their checks (its size, values that are no number or date, values its
  // setter would refuse), is never written over: it is renamed aside under a
  // dated name ("QenConst.bin.20260115_100000"), or, where it cannot be
  // moved, left where it is while the saves go to a new file beside it
  // ("QenConst.bin.20260115_100000.new"); one alarm line names it.

  // Constants: configuration, limits, passwords, coefficients (12203 bytes;
  // an older file of 12154 bytes lacks the month-end flag and the viscometer
  // coefficients, which keep their values). A file of another size or with
  // any value out of its setter's range is not used at all. A missing file
  // imports the older layout of "c:\Feln\". Slot 0 of the password table is
  // the master password after every load. A new file is readable by its
  // owner alone.
  void LoadConst(const std::string& FileName);
  // True when written (or, with IfChanged, when it holds what it would get).
  bool SaveConst(const std::string& FileName, TSave When = TSave::Always);
  // Print-report records (129; an older file of 7776 bytes holds 81). A
  // record whose period or values are no dates or numbers is loaded empty.
  void LoadOtchet(const std::string& FileName);
  void SaveOtchet(const std::string& FileName, TSave When = TSave::Always);
  // Report rings. A file whose size does not fit the ring sizes and number of
  // lines in force is not read: it is kept aside under a new name and the
  // alarm list says so. A slot whose time stamp or values are no date or
  // number is loaded empty.
  void LoadRepData(const std::string& FileName);
  void SaveRepData(const std::string& FileName, TSave When = TSave::Always);
  // Open records of the minute, hour, cycle, shift, day and month rings; the
  // load creates a missing file and catches the rings up to now.
  void LoadTekRepD(const std::string& FileName);
  void SaveTekRepD(const std::string& FileName);
  // The sampler's pulses of the current batch, with the shift they belong to
  // (its place among the shifts of its report day and that day's date); a
  // load in another shift, or of a damaged file, starts from 0. The save
  // writes only a count that changed.
  void LoadMadeImpPrb(const std::string& FileName);
  void SaveMadeImpPrb(const std::string& FileName);
  // Sampler control type (0..2) and active sampler (0..1); a load with a type
  // above 0 sends "FINAL=" with the active sampler.
  void LoadExtCnst(const std::string& FileName);
  void SaveExtCnst(const std::string& FileName, TSave When = TSave::Always);
  // The change log or the alarm list ("QenIzmen.bin", "QenAlarm.bin"). A list
  // file that cannot be read or written adds one alarm line and nothing else
  // stops; the load is true when it took the file's list.
  bool LoadListFile(platform::TStringList& List, const std::string& FileName);
  void SaveListFile(const platform::TStringList& List, const std::string& FileName, TSave When = TSave::Always);

  // Password table: slot 0 the master password, slots 1..9 the access levels.
  // The first 20 characters of a password count; an empty one matches nothing.
  void CodeParol(const std::string& Password, std::array<uint8_t, TParolTable::kSlotSize>& Out) const;
  // The first slot 0..9 that holds the password, -1 when none does.
  int GetCheckParol(const std::string& Password) const;
  // KodParol := the slot found; true for the master slot and for the slot of Level.
  bool GetCheckTrueParol(int Level, const std::string& Password);
  // Stores the password in slot 0..9; false for any other slot.
  bool SetChangeParol(int Slot, const std::string& Password);
  // An alarm line when the station has no master password setting, or one
  // refused (a file that others may read or write), which standard error
  // names too (the start-up load adds it after the alarm list was read).
  void ReportMasterParol();

  // Text files: Windows-1251 with CR LF, written whole (appended for the
  // day's trend and database files); folders come from ListPathFile (line 1
  // minute trends, 2 database lines, 3 summary archive, 4 all-data file) and
  // are made level by level. A file that cannot be written adds one alarm
  // line "Ошибка <code> записи в <file kind>: <file>", the code being the
  // Windows I/O code of the failure, and the rest goes on.
  //
  // Every file's failure is named once: while its writes go on failing (a
  // full disk, a file written every cycle) no further line is added, and
  // the first write that succeeds again adds "Запись в файл восстановлена: "
  // and its name.

  // The folder list: line 0 the module configuration folder, then the
  // folders above. The window adds and changes its lines.
  platform::TStringList& ListPathFile() { return D.ListPathFile; }

  // Start-up: constants, folder and alias lists, print records, change log
  // and alarm list (an old text list, then deleted, then the list file; the
  // lines added before stay, after those read), the rings and their open
  // records with the catch-up, the restart alarm line (and, at the first
  // load, one saying that the previous run ended without its shutdown save,
  // when it did), the sampler's count and control. From then on the engine
  // saves on change (SaveChanges).
  void LoadAllCst();
  // Shutdown: the summary archive (unless this cycle closed an hour, which
  // wrote it), constants, folder and alias lists, print records, change log,
  // alarm list, rings, sampler control; each only when it differs from what
  // its file was last written with or read as (or the file is missing), so
  // that a file read and never changed is never rewritten.
  void SaveAllCst();
  // Once a second from the end of LoadAllCst: the constants, the sampler
  // control, the change log, the alarm list and the folder and alias lists,
  // each written whole when it differs from what was last written or read
  // (so each at most once a second). A list that has not changed since the
  // last check costs nothing; a file whose write failed is tried again at
  // the next second.
  void SaveChanges();
  // Writes the file of every bit set in D.SaveBits (qen::TSaveBit; the
  // summary archive in its hour-close form, the calibration table of
  // D.LastKoefFileLine), then clears the bits.
  void SaveFlaggedFiles();
  // "QenPrmNames.nme": the column labels of the summary report.
  void SavePrmNames();

  // ---- Calibration table fit ------------------------------------------------------------------
  // Orders the line's valid calibration points (F/nu x K at least 1) by F/nu
  // in the table itself and fits K = A*x^2 + B*x + C, x = log10(F/nu), by
  // least squares into the working copy: one range below 5 valid points, up to
  // four from 9, split at the 3rd, 5th and 7th smallest F/nu or, with system
  // item 24 on, at the manual borders; ranges overlap by 5 % at each border.
  // Every range is written, or none: fewer than 3 valid points in the table
  // fire refresh code 22, in a range 23, and a singular system or arithmetic
  // that gives no number leaves the working copy as it was too.
  void UpdateAbc(int Line);
  void RecalcAbc(int Line, bool Run) {
    if (Run) UpdateAbc(Line);
  }

  // The metering of one cycle on the values as they stand: densitometers,
  // viscometers, lines, station sums, sampler and minute averages (the
  // cycle's step between reading the packet and rolling the periods).
  void Meter();

  // The station's data. The window and automation clients go through the typed
  // accessors and text commands; tests may set up and inspect it directly.
  TQenState D;

 protected:
  void customEvent(QEvent* event) override;

 private:
  void DoRefreshData(int code);
  void DoCnstChange(int code);
  void DoSendStrData(const std::string& text);
  void SetRingSize(int range, int32_t& size, int v);
  void BuildRings();
  void SetDefaults();

  // One cycle on the packet of a WM_CALC_DATA event, and the one-second step.
  void RunCycle(const std::string& packet);
  void TimerStep();

  // ---- Steps of one cycle, in their order --------------------------------------------------
  void ReadNamedValues();
  void CalcDns();
  void CalcVsk();
  void CalcTpr();
  void CalcSum();
  void CalcPrb();
  void CalcMinData();
  void CheckAlarms();
  void WriteReportFiles();

  // ---- Start-up catch-up of the report periods ---------------------------------------------
  // Month end that came while the program was not running, or whose count
  // a restart lost, is pending again: from 23:58 of the last day of the
  // month of the last day close, counted down by the hours since, its
  // forced close at the next hour boundary at the latest. Answers when it
  // came, 0 when it is not pending.
  TDateTime ResumeMonthEnd(TDateTime LastDayClose, TDateTime Now);
  // The day's print records move to the previous day's places when they
  // were last written before the open report day began; true when moved.
  bool CatchUpPrtOtch(TDateTime DayStart);
  void SaveOtchetFile();
  void SendOutFlags();

  std::function<TDateTime()> Clock;
  QTimer* Timer1 = nullptr;

  // ---- Constants and settings --------------------------------------------------------------
  // A configured line; the stored count is held to the 13 lines the records have.
  bool IsLine(int Line) const { return Line >= 0 && Line < LineCount(); }
  // "label:  old.   new.   Код: KodParol" into the change log (refresh code 7).
  void LogChange(const std::string& Label, const std::string& Old, const std::string& New);
  bool CstSumAccepts(int Item, int Value) const;

  // ---- Measured data and manual keys ---------------------------------------------------------
  // "label:  old.   new.", a change-log line without the code.
  static std::string ChangeText(const std::string& label, const std::string& oldValue, const std::string& newValue);
  std::string Fixed3(double v) const;
  int LineCount() const;
  // Slot of a report ring, range and slot clamped into the ring as built.
  const TRepSlot& RepSlot(int Range, int Slot) const;
  // Index of a print-report record, -1 out of range.
  static int PrtOtchIndex(int Table, int Page, int Line);

  // ---- Named-value intake and output flags ---------------------------------------------------
  // The LC or FINAL watch: counts the cycles in which the packet reports
  // Name=1 and gives the line "Name=0" once they exceed the limit.
  std::string WatchLine(const char* Name, int32_t& Counter, int Limit) const;
  // The raw quality-block flow input and the flows derived from it.
  void StoreBkkFlow(double raw);

  // ---- Metering ----------------------------------------------------------------------------
  // One line of the line step with the cycle interval, the viscosity for F/nu
  // and the station's density at 20 °C.
  void CalcLine(int Line, double Dt, double Nu, double Ro20);
  void CalcDnsOne(int Dns);
  void CalcVskOne(int Vsk, double RoLead);

  // ---- Binary files and passwords -------------------------------------------------------------
  // Slot 0 := the master password of the station's setting (empty without
  // one, or with one refused); what was wrong with the setting, for the
  // start-up's alarm line.
  void FillMasterSlot();
  std::string MasterProblem;
  bool MasterRefused = false;
  // Writes a stored file whole (making its folder), or the file beside it
  // that stands in for a file left alone; 0 or the errno of the failure.
  int WriteStoredFile(const std::string& FileName, const std::string& Bytes,
                      mode_t NewMode = platform::kNewFileShared, TSave When = TSave::Always);
  // A write's outcome in the alarm list: FailureLine at the first failure
  // of a file, "Запись в файл восстановлена: " at the first success after
  // failures. True when written.
  bool NoteWrite(const std::string& FileName, int Err, const std::string& FailureLine);
  // WriteStoredFile with its outcome noted ("Ошибка записи в файл: ").
  bool WriteBinFile(const std::string& FileName, const std::string& Bytes, mode_t NewMode = platform::kNewFileShared,
                    TSave When = TSave::Always);
  enum class TRead { Missing, Failed, Read };
  // Reads a stored file whole; one that exists but cannot be read (a folder,
  // a FIFO or a device in its place, a link that leads nowhere among the
  // causes) or is larger than MaxBytes is kept aside.
  TRead ReadStoredFile(const std::string& FileName, std::string& Bytes,
                       std::size_t MaxBytes = qen::kMaxStoredFileBytes);
  // What a save of a stored file writes now.
  std::string ConstFileBytes() const;
  std::string ExtCnstBytes() const;
  std::string OtchetBytes() const;
  static std::string ListFileBytes(const platform::TStringList& List);
  // The older-layout constants of "c:\Feln\".
  void ImportOldConst();
  // Keeps the system items that serve as counts, indexes or divisors within their ranges.
  void ClampCstSum();
  // Renames a stored file that cannot be read or fails its checks aside under
  // a dated name, or, when it cannot be moved, leaves it and sends its saves
  // to a new file beside it; one alarm line says which, after Reason.
  void KeepAside(const std::string& Reason, const std::string& FileName);
  qen::TStoredFiles Files;

  // ---- Saving on change and the run flag ---------------------------------------------------------
  void StartSavingOnChange();
  // The temporary files of whole writes that a killed run left behind, in
  // the folders the engine writes whole files in.
  void RemoveLeftoverTemporaries() const;
  // The run flag: the first load finds one left behind (an alarm line) and
  // sets it; the engine of a run that made its shutdown save clears it.
  void MarkRunning();
  void ClearRunMark();
  QTimer* SaveTimer = nullptr;
  // The change counts of the lists when SaveChanges last found their files
  // holding them (platform::TStringList::Changes).
  std::array<uint64_t, 4> ListsChecked{};
  bool RunMarked = false;
  bool SavedAll = false;
  // Lines added to the change log and the alarm list so far, and whether the
  // lists were ever loaded: a load keeps the lines added before it.
  uint64_t IzmenLinesAdded = 0;
  uint64_t AlarmLinesAdded = 0;
  bool ListsLoaded = false;

  // ---- Text files, reports, trends and archives -----------------------------------------------
  // Writes a text whole, or appends it, under a Windows file name (making its
  // folder); a failure adds the alarm line of Kind ("файл минут. трендов",
  // ...) with the I/O code. True when written.
  bool WriteTextFile(const std::string& FileName, const std::string& Text, const char* Kind,
                     TSave When = TSave::Always);
  bool AppendTextFile(const std::string& FileName, const std::string& Text, const char* Kind);
  // Line n of the folder list, empty when the list is shorter.
  std::string PathLine(int n) const;
  // The day that names the trend and database files of a moment: yesterday
  // before the report hour and in the report hour's first minute, else today.
  TDateTime ReportDay(TDateTime At) const;
  // Whether the trend or database file Name is to be written afresh (and
  // clears the rewrite flag when it is); Name becomes the file written last.
  bool StartsAfresh(uint8_t& Rewrite, std::string& LastFile, const std::string& Name);
  void WriteTrendLine();
  // A database line of a closed report cycle or shift, into the file of the
  // report day of the hour boundary that closed it.
  void WriteDbLine(const TDbLineDue& Due);
  // The summary archive; in the hour-close form, the previous day's after a day close.
  void WriteArchive(bool HourClose, TSave When = TSave::Always);
  void WriteOtchetText();
  void WriteKoefTprTable(int Line);
  // A text list file, if it exists; a file that cannot be read, or holds more
  // or longer lines than the folder and alias lists take, is kept aside.
  bool LoadTextList(platform::TStringList& List, const std::string& FileName);
  static std::string TextListBytes(const platform::TStringList& List);
  void SaveTextList(const platform::TStringList& List, const std::string& FileName, TSave When = TSave::Always);
  // The start-up load of the change log or the alarm list: an old text list
  // (then deleted), then the list file. The lines added to the list since
  // its count `Added` stood at `Mark` stay, after those read: those of this
  // load (a file kept aside) among them.
  void LoadList(platform::TStringList& List, const char* OldText, const char* File, const uint64_t& Added,
                uint64_t Mark);
};
