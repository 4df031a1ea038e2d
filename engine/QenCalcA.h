#pragma once
// TQenCalcA: the metering engine. One non-visual component on the station
// window that owns every station datum, computes one metering cycle for each
// packet of named values the module line delivers, and tells the window what
// happened through three events. No thread of its own: packets, the
// one-second timer and every call arrive on the GUI thread.
#include <QEvent>
#include <QObject>
#include <functional>
#include <string>

#include "engine/QenState.h"
#include "platform/DateTime.h"

class QTimer;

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

  explicit TQenCalcA(QObject* Owner = nullptr);
  ~TQenCalcA() override;

  // ---- Events -------------------------------------------------------------------
  // OnRefreshData codes: 1 new data, 2/3 sampler pulse off/on, 4/5 final
  // output off/on, 6 alarm line, 7 change-log line, 22/23 calibration fit short of points.
  TImpulsEvent OnRefreshData;
  // OnCnstChange codes: 22 leading densitometer switched, 23 leading viscometer switched.
  TImpulsEvent OnCnstChange;
  // Named values for the module line ("NAME=value" lines, each ended by CR LF).
  TStrokaEvent OnSendStrData;

  // ---- Clock ----------------------------------------------------------------------
  // "Now" of every cycle and every list line; tests install a clock they advance.
  void SetClock(std::function<TDateTime()> clock) { Clock = std::move(clock); }
  TDateTime Now() const { return Clock(); }

  // ---- Ring sizes (1..101; another value, or the stored one, changes nothing) ----------
  int CntTek() const { return D.CntTek; }
  int CntMin() const { return D.CntMin; }
  int CntCh2() const { return D.CntCh2; }
  int CntChas() const { return D.CntChas; }
  int CntSmn() const { return D.CntSmn; }
  int CntSut() const { return D.CntSut; }
  int CntMes() const { return D.CntMes; }
  void SetCntTek(int v) { SetRingSize(D.CntTek, v); }
  void SetCntMin(int v) { SetRingSize(D.CntMin, v); }
  void SetCntCh2(int v) { SetRingSize(D.CntCh2, v); }
  void SetCntChas(int v) { SetRingSize(D.CntChas, v); }
  void SetCntSmn(int v) { SetRingSize(D.CntSmn, v); }
  void SetCntSut(int v) { SetRingSize(D.CntSut, v); }
  void SetCntMes(int v) { SetRingSize(D.CntMes, v); }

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

  // ---- Alarm list and change log ---------------------------------------------------------
  // Text, two blanks, date and time; at most 100 lines, the oldest dropped.
  void AddAlarmLine(const std::string& Text);
  void AddIzmenLine(const std::string& Text);
  // The same, firing refresh code 6 (alarm) or 7 (change log).
  void NotifyAlarmLine(const std::string& Text);
  void NotifyIzmenLine(const std::string& Text);
  // Sends "LC=v" (fires 2 + v) and "FINAL=v" (fires 4 + v).
  void SendLC(int v);
  void SendFINAL(int v);

  // ---- Measured data, manual keys and report rings -----------------------------------------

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

  // ---- Sections and text commands -----------------------------------------------------------

  // ---- Files ----------------------------------------------------------------------------------

  // ---- Calibration table fit ------------------------------------------------------------------

  // The station's data. The window and automation clients go through the typed
  // accessors and text commands; tests may set up and inspect it directly.
  TQenState D;

 protected:
  void customEvent(QEvent* event) override;

 private:
  void DoRefreshData(int code);
  void DoCnstChange(int code);
  void DoSendStrData(const std::string& text);
  static void SetRingSize(int32_t& size, int v);
  void BuildRings();
  void SetDefaults();
  // Days, seconds and fields of `now` into a decoded record.
  static void DecodeInto(TDecodedNow& into, TDateTime now);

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
  void RollPeriods();
  void CheckAlarms();
  void WriteReportFiles();
  void SaveOtchetFile();
  void SendOutFlags();

  std::function<TDateTime()> Clock;
  QTimer* Timer1 = nullptr;

  // ---- Constants and settings --------------------------------------------------------------
  bool IsLine(int Line) const { return Line >= 0 && Line < D.CntTprNow(); }
  // "label:  old.   new.   Код: KodParol" into the change log (refresh code 7).
  void LogChange(const std::string& Label, const std::string& Old, const std::string& New);
  bool CstSumAccepts(int Item, int Value) const;
};
