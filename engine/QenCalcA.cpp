/*
 * Sets up the metering engine and drives its cycle. The constructor sizes the report rings, loads
 * the default settings and the master slot, stamps the start time and starts a timer that ticks
 * once per station second. SetStrOutData posts each packet as its own event, and customEvent
 * passes it to RunCycle. RunCycle reads the named values, meters, rolls the periods, checks
 * alarms, writes files and sends the output flags, then fires refresh code 1. List lines are
 * stamped with the clock's now and counted, so a later load can keep them.
 */
#include "engine/QenCalcA.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/Numbers.h"
#include "platform/StationClock.h"

namespace {

// A WM_CALC_DATA message. Each packet travels in its own event, so a packet
// that arrives while another waits is neither lost nor counted twice.
class TCalcDataEvent : public QEvent {
 public:
  TCalcDataEvent(int param, std::string packet)
      : QEvent(TQenCalcA::WM_CALC_DATA), Param(param), Packet(std::move(packet)) {}
  int Param;
  std::string Packet;
};

}  // namespace

TQenCalcA::TQenCalcA(QObject* Owner, std::function<TDateTime()> clock)
    : QObject(Owner), Clock(std::move(clock)) {
  D.DecSep = platform::SystemDecimalSeparator();
  D.TrendPath = "c:\\Fel\\Qen\\Trend\\Arhiv\\";
  BuildRings();
  D.ListPathFile.SetText("c:\\Fel\\Lam\\CfgQen\\\r\n"
                         "c:\\Fel\\Qen\\Trend\\Arhiv\\\r\n"
                         "\r\n"
                         "c:\\Fel\\Qen\\Otchet\\Arhiv\\\r\n"
                         "\r\n");
  SetDefaults();
  FillMasterSlot();
  // One reading of the clock feeds the time, the previous time, both decoded fields and ArhDate,
  // so they agree even when a test clock advances between calls.
  const TDateTime now = Now();
  D.Mgn.Time = D.Mgn.PrevTime = now;
  D.DecNow.Fields = D.DecPrev.Fields = platform::DecodeDateTime(now);
  Timer1 = new QTimer(this);
  connect(Timer1, &QTimer::timeout, this, [this] { TimerStep(); });
  // A second of the station's time (platform/StationClock.h).
  Timer1->start(platform::StationClock().RealMs(1000));
  D.ArhDate = now;
}

TQenCalcA::~TQenCalcA() {
  Timer1->stop();
  ClearRunMark();
}

void TQenCalcA::BuildRings() {
  // Each ring takes the count D holds at this point. Range 6 is the running accumulation and
  // always gets exactly one slot.
  const int sizes[qen::kRangeCount] = {D.CntTek, D.CntMin, D.CntCh2, D.CntSmn, D.CntSut, D.CntMes, 1, D.CntChas};
  for (int r = 0; r < qen::kRangeCount; ++r) D.Ring(r).assign(static_cast<std::size_t>(sizes[r]), TRepSlot{});
}

void TQenCalcA::SetDefaults() {
  auto& item = D.CstSum.Item;
  item[TCstSum::kStation] = 1;
  item[TCstSum::kCntTpr] = qen::kMaxTpr;
  item[TCstSum::kKontrTpr] = 1;
  item[TCstSum::kDnsA] = item[TCstSum::kDnsB] = 1;
  item[TCstSum::kVskA] = item[TCstSum::kVskB] = 1;
  item[TCstSum::kCh2Len] = 2;
  item[TCstSum::kSmnLen] = 8;
  item[TCstSum::kSamples] = 720;
  item[TCstSum::kPulseLen] = 4;
  item[TCstSum::kPollPeriod] = 5;
  for (int n = 0; n < qen::kMaxTpr; ++n) {
    D.CstTpr[n] = TCstTpr{};
    D.CstTpr[n].NumTpr = n + 1;
    D.CstTpr[n].Diam = 250;
    D.AlarmTpr[n].QMax = 1900;
    D.AlarmTpr[n].DeltaQ = 1900;
  }
  D.CstPrb.Next = D.CstPrb.Cur = 20000;
  const double com[TAlarmCom::kCount] = {1.0, 1.0, 0.5, 5.0, 5.0, 3.0, 1.0, 100, 10, 900,
                                         800, 40,  10,  30,  0,   2.0, 0.3, 0,   0,  40};
  std::copy(std::begin(com), std::end(com), D.AlarmCom.Value.begin());
  D.AlarmBkk.Value = {40, 10, 10, 0.01};
  D.ExtCnst = TExtCnst{};
}

void TQenCalcA::SetRingSize(int range, int32_t& size, int v) {
  // Values outside 1..qen::kMaxRingSlots, or equal to the stored size, leave everything as it is.
  // Otherwise the count and the ring's length change together.
  if (v < 1 || v > qen::kMaxRingSlots || v == size) return;
  size = v;
  D.Ring(range).resize(static_cast<std::size_t>(v));
}

// These codes are not the ring indexes: code 6 answers the hour count, and the one-slot
// accumulation ring has no code here.
int TQenCalcA::GetCntRepData(int Range) const {
  switch (Range) {
    case 0: return D.CntTek;
    case 1: return D.CntMin;
    case 2: return D.CntCh2;
    case 3: return D.CntSmn;
    case 4: return D.CntSut;
    case 5: return D.CntMes;
    case 6: return D.CntChas;
    default: return 0;
  }
}

void TQenCalcA::SetCntTpr(int Count) {
  // Only a count in 1..qen::kMaxTpr that differs from the one in force is stored. No change-log
  // line is written.
  if (Count >= 1 && Count <= qen::kMaxTpr && Count != D.CntTprNow()) D.CstSum.Item[TCstSum::kCntTpr] = Count;
}

// ---- Events ------------------------------------------------------------------------------

void TQenCalcA::DoRefreshData(int code) {
  if (OnRefreshData) OnRefreshData(this, code);
}

void TQenCalcA::DoCnstChange(int code) {
  if (OnCnstChange) OnCnstChange(this, code);
}

void TQenCalcA::DoSendStrData(const std::string& text) {
  if (OnSendStrData) OnSendStrData(this, text);
}

void TQenCalcA::SendStrData(const std::string& Text) {
  if (!Text.empty()) DoSendStrData(Text);
}

// ---- Lists -------------------------------------------------------------------------------

namespace {

// A list loaded from an older file may hold more than the bound: it comes
// back to the bound at once.
void AddStamped(platform::TStringList& list, const std::string& text, TDateTime now) {
  // For example, "Alarm" becomes "Alarm", two blanks, the date, a blank and the time.
  qen::AddBoundedLine(list, text + "  " + platform::FormatDate(now) + " " + platform::FormatTime(now));
}

}  // namespace

void TQenCalcA::AddAlarmLine(const std::string& Text) {
  AddStamped(D.ListAlarm, Text, Now());
  ++AlarmLinesAdded;
}

void TQenCalcA::AddIzmenLine(const std::string& Text) {
  AddStamped(D.ListIzmen, Text, Now());
  ++IzmenLinesAdded;
}

void TQenCalcA::NotifyAlarmLine(const std::string& Text) {
  AddAlarmLine(Text);
  DoRefreshData(6);
}

void TQenCalcA::NotifyIzmenLine(const std::string& Text) {
  AddIzmenLine(Text);
  DoRefreshData(7);
}

void TQenCalcA::SendLC(int v) {
  // Any v above 0 counts as 1, else 0. The refresh code is 2 plus that flag: v=5 sends "LC=1" and
  // fires 3.
  D.LastLC = v > 0 ? 1 : 0;
  SendStrData("LC=" + std::to_string(D.LastLC) + "\r\n");
  DoRefreshData(2 + D.LastLC);
}

void TQenCalcA::SendFINAL(int v) {
  D.LastFINAL = v > 0 ? 1 : 0;
  SendStrData("FINAL=" + std::to_string(D.LastFINAL) + "\r\n");
  DoRefreshData(4 + D.LastFINAL);
}

// ---- Intake and the cycle -----------------------------------------------------------------

void TQenCalcA::SetStrOutData(const std::string& Text) {
  // The event holds its own copy of Text, so the caller's string may change or go away before the
  // cycle runs.
  QCoreApplication::postEvent(this, new TCalcDataEvent(kCalcDataParam, Text));
}

void TQenCalcA::customEvent(QEvent* event) {
  // The event type is public: anyone may post a plain event of it, which
  // carries no packet.
  if (event->type() != WM_CALC_DATA) return;
  const auto* data = dynamic_cast<const TCalcDataEvent*>(event);
  // Both the event's class and its parameter must match, so a plain QEvent posted with this type
  // runs nothing.
  if (data != nullptr && data->Param == kCalcDataParam) RunCycle(data->Packet);
}

void TQenCalcA::Meter() {
  // The densitometers and viscometers go first, because the line step uses the station's density
  // at 20 °C and its viscosity.
  CalcDns();
  CalcVsk();
  CalcTpr();
  CalcSum();
  CalcPrb();
  CalcMinData();
}

void TQenCalcA::RunCycle(const std::string& packet) {
  D.ListInput.SetText(packet);
  // The packet is kept as the received list that its text section reports.
  D.ListRecieve = D.ListInput;
  ReadNamedValues();
  Meter();
  RollPeriods();
  CheckAlarms();
  // Report files are written only in a cycle that closed a minute or a period. The summary file is
  // saved in every cycle.
  if (D.PeriodClosed > qen::kClosedNone || D.MinuteClosed) WriteReportFiles();
  SaveOtchetFile();
  SendOutFlags();
  DoRefreshData(1);
}
