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
};
