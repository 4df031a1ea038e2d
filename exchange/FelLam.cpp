#include "exchange/FelLam.h"

#include "platform/Numbers.h"
#include "platform/PostEvent.h"

namespace {

constexpr const char* kGap = "   ";

std::string TimeNow() { return platform::FormatTime(platform::Now()); }

}  // namespace

// WM_LAM_NOTIFY with its code and value.
class TFelLam::TLamNotify final : public QEvent {
 public:
  TLamNotify(int32_t code, int32_t value) : QEvent(WM_LAM_NOTIFY), Code(code), Value(value) {}
  const int32_t Code;
  const int32_t Value;
};

TFelLam::TFelLam(QObject* Owner) : TcPrbr(Owner), DecSep(platform::SystemDecimalSeparator()) {
  SetMinTime(1000);
  OnGet = [this](QObject*) { PrbrGet(); };
  OnSet = [this](QObject*) { PrbrSet(); };
  OnEndCycl = [this](QObject*) { PrbrEndCycl(); };
  OnLineRequest = [this](QObject*, int32_t line, const std::string& text, bool carriedOut) {
    if (ShuttingDown) return;
    LogExchange("Линия " + std::to_string(line) + (carriedOut ? ": " : ": отказ, запрос set с линии не разрешен: ") +
                text);
  };
  OnServiceMessage = [this](QObject*, const std::string& text) { LogExchange(text); };
  OnReInitRefused = [this](QObject*, const std::string& text) {
    LogExchange(text);
    if (OnAlarmLine) OnAlarmLine(this, text);
  };
  DividerService.OpenCnl = [this](int32_t port, int32_t resonator, int32_t baud, int32_t line, int32_t address) {
    return OpenCnl(port, resonator, baud, line, address);
  };
  DividerService.SetDivider = [this](int32_t d, double value) { SetDivider(d, value); };
  DividerService.CloseCnl = [this] { CloseCnl(); };
}

TFelLam::~TFelLam() {
  ShuttingDown = true;
  SetPauze(true);
  // Ends the worker after its running cycle and closes the links; no handler
  // runs after this.
  SetOpenPribor(false);
}

bool TFelLam::InFlight() {
  std::lock_guard<std::recursive_mutex> lock(Lock);
  return FInFlight;
}

TDateTime TFelLam::CycleTime() {
  std::lock_guard<std::recursive_mutex> lock(Lock);
  return FCycleTime;
}

bool TFelLam::NewData() {
  std::lock_guard<std::recursive_mutex> lock(Lock);
  return FNewData;
}

void TFelLam::LoadCfg() {
  MaxGap = MinTime() / 1000.0 + 1;
  PriemEvery = 1;
  LoadSistemCfg();
  LoadPriem();
}

void TFelLam::SaveCfg() {
  SaveSistemCfg();
  SavePriem();
}

// ---- The bridge message ------------------------------------------------------

void TFelLam::Post(int32_t Code, int32_t Value) { platform::PostEvent(this, new TLamNotify(Code, Value)); }

bool TFelLam::event(QEvent* Event) {
  // The stop signal of the system's hidden window.
  if (Event->type() == QEvent::Quit) {
    ShuttingDown = true;
    return true;
  }
  return TcPrbr::event(Event);
}

void TFelLam::customEvent(QEvent* Event) {
  if (Event->type() != WM_LAM_NOTIFY) {
    TcPrbr::customEvent(Event);
    return;
  }
  platform::TakePostedEvent(Event);
  const auto& notify = static_cast<const TLamNotify&>(*Event);
  switch (notify.Code) {
    case lnCycleEnd:
      DoCycleEnd();
      break;
    case lnQueued:
      PassNextCmd();
      break;
    case lnSistemText:
      TakeSistemText();
      break;
    case lnShowSrvLam:
      DoShowSrvLam(notify.Value);
      break;
    case lnRefresh:
      DoRefreshData(notify.Value);
      if (notify.Value == 0) {
        std::lock_guard<std::recursive_mutex> lock(Lock);
        PriemFromLam.Clear();
      }
      break;
    default:
      break;
  }
}

// ---- Worker side -------------------------------------------------------------

void TFelLam::PrbrGet() {
  if (ShuttingDown) return;
  const std::string line = sGet();
  std::lock_guard<std::recursive_mutex> lock(Lock);
  CycleLines.Add(line);
  PriemFromLam.Add(line + kGap + TimeNow());
}

void TFelLam::PrbrEndCycl() {
  if (ShuttingDown) return;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock);
    // This cycle's reads came after the end of the one before.
    FCycleFrom = FCycleTime;
    FCycleTime = Clock();
    LastCycleLines = CycleLines;
    CycleLines.Clear();
  }
  Post(lnCycleEnd);
}

void TFelLam::PrbrSet() {
  if (ShuttingDown) return;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock);
    // The request just carried out is the first one.
    if (!CmdQueue.Empty() && FInFlight) CmdQueue.Delete(0);
    FInFlight = false;
    if (!CmdQueue.Empty()) HandOverFirst();
  }
  Post(lnRefresh, 1);
}

// ---- Requests ------------------------------------------------------------------

int32_t TFelLam::QueueCmd(const std::string& Request) {
  // An empty request would never be carried out, and so never confirmed:
  // the queue would stop behind it.
  if (Request.empty()) return 1;
  AppendCmd(Request);
  Post(lnQueued);
  return 1;
}

void TFelLam::AppendCmd(const std::string& Request) {
  std::lock_guard<std::recursive_mutex> lock(Lock);
  CmdQueue.Add(Request);
  while (CmdQueue.Count() > kMaxQueued) {
    // The oldest waiting request goes; the one in flight stays.
    const int dropped = FInFlight ? 1 : 0;
    LogSendToLam("Очередь переполнена, запрос отброшен: " + CmdQueue[dropped] + kGap + TimeNow());
    CmdQueue.Delete(dropped);
  }
}

void TFelLam::PassNextCmd() {
  if (!OpenPribor() || ShuttingDown) return;
  std::lock_guard<std::recursive_mutex> lock(Lock);
  if (!CmdQueue.Empty() && !FInFlight) HandOverFirst();
}

void TFelLam::HandOverFirst() {
  FInFlight = true;
  // It stays first in the queue until the worker confirms it.
  SetsSet(CmdQueue[0]);
  LogSendToLam(CmdQueue[0] + kGap + TimeNow());
}

void TFelLam::LogExchange(const std::string& Text) {
  {
    std::lock_guard<std::recursive_mutex> lock(Lock);
    LogSendToLam(Text + kGap + TimeNow());
  }
  Post(lnRefresh, 1);
}

void TFelLam::LogSendToLam(const std::string& Line) {
  SendToLam.Add(Line);
  while (SendToLam.Count() > kSendToLamLines) SendToLam.Delete(0);
}

// ---- System text ----------------------------------------------------------------

int32_t TFelLam::AddSistemText(const std::string& Text) {
  SistemBuffer += Text;
  SistemBuffer += "\r\n";
  Post(lnSistemText);
  return 1;
}

void TFelLam::TakeSistemText() {
  // Several posts may find one buffer: the first one takes it all.
  if (SistemBuffer.empty()) return;
  platform::TStringList batch;
  batch.SetText(SistemBuffer);
  SistemBuffer.clear();
  std::lock_guard<std::recursive_mutex> lock(Lock);
  const TDateTime now = platform::Now();
  PriemFromClient.Add(platform::FormatDate(now) + " " + platform::FormatTime(now));
  for (const std::string& line : batch.Lines()) {
    SistemLines.Add(line);
    PriemFromClient.Add(line);
  }
  while (PriemFromClient.Count() > kPriemFromClientLines) PriemFromClient.Delete(0);
  MapOutputs();
}

// ---- GUI-side handlers ----------------------------------------------------------

void TFelLam::DoCycleEnd() {
  if (!OpenPribor() || Pauze()) return;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock);
    MapAnswers();
    WriteDividers();
    // The baselines reach the disk before the engine takes this cycle's
    // pulses: a kill after the engine wrote its records and before this save
    // would count the cycle again at the next start, while a kill before the
    // engine's records costs at most this cycle.
    if (++DataCycles >= PriemEvery) {
      DataCycles = 0;
      SavePriem();
    }
    FNewData = true;
    if (OnEventDB) OnEventDB(this);
    if (OnAllDataFromLam) OnAllDataFromLam(this);
  }
  Post(lnRefresh, 0);
}

void TFelLam::DoRefreshData(int32_t V) {
  std::lock_guard<std::recursive_mutex> lock(Lock);
  if (OnRefreshData) OnRefreshData(this, V);
}

void TFelLam::DoShowSrvLam(int32_t V) {
  if (OnShowSrvLam) OnShowSrvLam(this, V);
}
