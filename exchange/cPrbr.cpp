#include "exchange/cPrbr.h"

#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "exchange/prbr32.h"
#include "modules/drivers/tpRxxx.h"
#include "modules/link/tp9171.h"
#include "modules/link/tpUtils.h"
#include "platform/Numbers.h"
#include "platform/PostEvent.h"
#include "platform/StationClock.h"

namespace cPrbr {

std::atomic<TcPrbr*> ActivePrbr{nullptr};

void ReportLine(const std::string& Text) {
  TcPrbr* prbr = ActivePrbr.load();
  if (prbr == nullptr) return;
  prbr->PutGet(Text);
  prbr->DoGet();
}

void RunSetRequest() {
  TcPrbr* prbr = ActivePrbr.load();
  if (prbr == nullptr || !prbr->HasExecutor()) return;
  const std::string request = prbr->TakesSet();
  if (request.empty()) return;
  prbr->ExecuteRequest(request);
  prbr->DoSet();
}

void EndCycle() {
  if (TcPrbr* prbr = ActivePrbr.load()) prbr->DoEndCycl();
}

void ApplyColdJunctions() {
  if (TcPrbr* prbr = ActivePrbr.load()) prbr->ApplyColdJunctions();
}

void LineRequest(int32_t Line, const std::string& Text, bool CarriedOut) {
  if (TcPrbr* prbr = ActivePrbr.load()) prbr->DoLineRequest(Line, Text, CarriedOut);
}

}  // namespace cPrbr

namespace {

[[noreturn]] void EndProcess() {
  std::fflush(nullptr);
  ::_exit(1);
}

// The link layer's fault handler while a component exists.
void HandleConfigFault(const std::string& message) {
  if (TcPrbr* prbr = cPrbr::ActivePrbr.load()) {
    prbr->ConfigFaultStop(message);
    return;
  }
  std::fprintf(stderr, "%s\n", message.c_str());
  EndProcess();
}

}  // namespace

TcPrbr::TcPrbr(QObject* Owner) : QObject(Owner), Ownr(Owner), GuiThread(std::this_thread::get_id()) {
  CfgPath = FPathCfg;
  prbr32::PriborPauze = 1;
  prbr32::PriborOpen = 0;
  prbr32::CycleBusy = 0;
  prbr32::CycleTick = 0;
  Executor_ = [](const std::string& Text) { prbr32::ExecRequest(Text); };
  JunctionApplier_ = [](const std::string& Model, int32_t Number, double T) {
    prbr32::SetColdJunction(Model, Number, T);
  };
  cPrbr::ActivePrbr = this;
  SetConfigFaultHandler(HandleConfigFault);
  // Worker thread: work waits for this park.
  Gate.SetOnParked([this] {
    if (ParkedWanted.exchange(false)) platform::PostEvent(this, new QEvent(WM_PRBR_PARKED));
  });
}

TcPrbr::~TcPrbr() {
  StopTimer();
  if (LineTaken) CloseLine();
  CloseCnl();
  TcPrbr* self = this;
  if (cPrbr::ActivePrbr.compare_exchange_strong(self, nullptr)) SetConfigFaultHandler(nullptr);
}

// --- Properties ---

void TcPrbr::SetPathCfg(const std::string& Value) {
  FPathCfg = Value;
  if (!FPathCfg.empty() && FPathCfg.back() != '\\') FPathCfg += '\\';
  CfgPath = FPathCfg;
}

void TcPrbr::SetOpenPribor(bool Value) {
  if (!Value) {
    StopTimer();
    if (LineTaken) CloseLine();
    return;
  }
  BeginOpening();
  WaitOpened();
  if (FaultPending) FaultExit();
}

// The worker parks once it has identified the modules, or ends after them.
void TcPrbr::WaitOpened() {
  SuspendWorker();
  ResumeWorker();
}

void TcPrbr::BeginOpening() {
  // At most one worker: an open line is closed first.
  SetOpenPribor(false);
  DropPollingService();
  StartTimer();
  if (Timer != nullptr) SetPauze(true);
  // Whatever the opening gets to take (ports, modules) is given back by the
  // next closing, also when no link loader completes and no worker starts.
  LineTaken = true;
  // Without its links the line does not run, but its modules are loaded as
  // ever: the worker loads them and ends.
  const bool links = prbr32::OpenLinks();
  if (links) prbr32::PriborOpen = 1;
  Gate.Reset();
  Service.Hold = false;
  FOpening = true;
  Worker = std::make_unique<TWorkThread>(
      Gate, FPriority, [this, links](const TWorkThread& worker) { return OpenModules(worker) && links; });
  FOpenPribor = links;
}

// Worker thread, before its first pass: every model's modules, identified
// in the model order, and the tests at opening. A closing meanwhile ends
// the loading: the models left are not loaded. A configuration fault
// reaches the GUI thread as one met in a cycle does.
bool TcPrbr::OpenModules(const TWorkThread& worker) {
  const bool opened =
      prbr32::LoadModels([&worker] { return !worker.Terminated(); }) && prbr32::TestAtOpening();
  FOpening = false;
  return opened;
}

void TcPrbr::SetPauze(bool Value) {
  FPauze = Value;
  prbr32::PriborPauze = Value ? 1 : 0;
  Gate.Wake();
}

void TcPrbr::SetMinTime(int32_t Value) {
  FMinTime = Value;
  MinTimeChanged = true;
}

void TcPrbr::SetReInit(const std::string& Text) {
  FReInit = "Err";
  // The model word is compared without regard to case.
  std::string s = Text;
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  if (s.empty()) return;
  const size_t end = s.find_first_of(" ,");
  const std::string model = s.substr(0, end);
  std::string rest = end == std::string::npos ? std::string() : s.substr(end + 1);
  rest.erase(0, std::min(rest.find_first_not_of(' '), rest.size()));
  const std::optional<int32_t> number = platform::ParseInt(rest);
  if (!number || rest.back() == ' ') return;
  // The worker uses the module between its models; it waits meanwhile.
  SuspendWorker();
  ReInitRunning = true;
  ReInitFault.clear();
  const int32_t result = prbr32::ReInitModule(model, *number);
  ReInitRunning = false;
  ResumeWorker();
  if (!ReInitFault.empty()) {
    // The reader stopped at the faulty line, before it changed the module.
    const prbr32::TModelEntry* entry = prbr32::FindModel(model);
    const std::string name = (entry != nullptr ? entry->Code : model) + (" " + std::to_string(*number));
    if (OnReInitRefused)
      OnReInitRefused(this, "Настройка модуля " + name + " не обновлена: " + std::exchange(ReInitFault, {}));
    return;
  }
  if (result == 0) FReInit = "Ok";
}

void TcPrbr::SetSelParam(TESelParam Value) {
  FSelParam = Value;
  FsParam = Picker.SelectField(Value);
}

void TcPrbr::SetnParam(int32_t Value) {
  FnParam = Value;
  FsParam = Picker.WordAt(Value);
}

void TcPrbr::SetsParam(const std::string& Value) {
  FsParam = Value;
  FnParam = Picker.Split(Value).value_or(0);
}

std::string TcPrbr::sGet() const {
  std::lock_guard<std::mutex> lock(LineLock);
  return FsGet;
}

std::string TcPrbr::sSet() const {
  std::lock_guard<std::mutex> lock(LineLock);
  return FsSet;
}

void TcPrbr::SetsSet(const std::string& Value) {
  {
    std::lock_guard<std::mutex> lock(LineLock);
    FsSet = Value;
  }
  Gate.Wake();
}

// --- Cold junctions ---

void TcPrbr::SetColdJunction(const std::string& Model, int32_t Number, double T) {
  const prbr32::TModelEntry* model = prbr32::FindModel(Model);
  if (model == nullptr) return;
  const std::string code = model->Code;
  if (code != "Rp3a" && code != "Rp3h") return;
  if (!Worker) {
    if (JunctionApplier_) JunctionApplier_(code, Number, T);
    return;
  }
  std::lock_guard<std::mutex> lock(JunctionLock);
  for (TColdJunction& pending : PendingJunctions) {
    if (pending.Model == code && pending.Number == Number) {
      pending.T = T;
      return;
    }
  }
  PendingJunctions.push_back({code, Number, T});
}

void TcPrbr::ApplyColdJunctions() {
  std::vector<TColdJunction> values;
  {
    std::lock_guard<std::mutex> lock(JunctionLock);
    if (PendingJunctions.empty()) return;
    values.swap(PendingJunctions);
  }
  if (!JunctionApplier_) return;
  for (const TColdJunction& v : values) JunctionApplier_(v.Model, v.Number, v.T);
}

// --- Worker control ---

void TcPrbr::SuspendWorker() {
  if (Worker) Gate.Suspend();
}

void TcPrbr::ResumeWorker() {
  if (Worker) Gate.Resume();
}

void TcPrbr::AskSuspendWorker() {
  if (Worker) Gate.AskSuspend();
}

void TcPrbr::WhenWorkerParked(std::function<void()> Work) {
  if (!Worker) {
    Work();
    return;
  }
  ParkedWork.push_back(std::move(Work));
  Gate.AskSuspend();
  RunParkedWork();
}

// Runs the waiting work once the worker is held; until then the worker
// posts WM_PRBR_PARKED when it parks. Each piece of work asked for one
// suspension and lifts it.
void TcPrbr::RunParkedWork() {
  if (ParkedWork.empty()) return;
  ParkedWanted = true;
  if (!Gate.Held()) return;
  ParkedWanted = false;
  const std::vector<std::function<void()>> work = std::exchange(ParkedWork, {});
  for (const auto& w : work) w();
  for (size_t i = 0; i < work.size(); ++i) ResumeWorker();
}

void TcPrbr::TimerTick() {
  prbr32::CycleTick = 1;
  Gate.Wake();
  if (MinTimeChanged && Timer != nullptr) {
    Timer->start(TimerInterval());
    MinTimeChanged = false;
  }
}

// MinTime is a period of the station's time, which may run faster than real
// time (platform/StationClock.h).
int32_t TcPrbr::TimerInterval() const { return platform::StationClock().RealMs(std::max(FMinTime, kMinPollMs)); }

void TcPrbr::StartTimer() {
  StopTimer();
  Timer = new QTimer(this);
  Timer->setTimerType(Qt::PreciseTimer);
  connect(Timer, &QTimer::timeout, this, &TcPrbr::TimerTick);
  Timer->start(TimerInterval());
  MinTimeChanged = false;
}

void TcPrbr::StopTimer() {
  delete Timer;
  Timer = nullptr;
}

void TcPrbr::CloseLine() {
  BoundClosing();
  EndWorker();
  // A service on a polling link ends with the links.
  DropPollingService();
  // Values the worker did not take were for the modules freed now; the
  // mapping gives the next line its own.
  {
    std::lock_guard<std::mutex> lock(JunctionLock);
    PendingJunctions.clear();
  }
  CloseModules();
  tp9171::BoundWaits({});
  LineTaken = false;
  if (FaultPending) FaultExit();
}

// The closing lets the pass under way end as long as the modules answer
// within kCloseGrace; modules that do not are not waited for any longer,
// and the models of the cycle left are not polled. So the program ends
// within a second whatever the lines do.
void TcPrbr::BoundClosing() { tp9171::BoundWaits(platform::TickNow() + kCloseGrace); }

// The generators' data files read every generator back: each exchange gets
// a bound of its own, which neither the silent modules of the pass before
// nor a silent generator before it can have spent.
void TcPrbr::CloseModules() {
  BoundClosing();
  TtpRxxx::BoundEachExchange(kCloseGrace);
  prbr32::CloseAll();
  TtpRxxx::BoundEachExchange({});
}

// Marks the line closed and ends the worker: it finishes the cycle or sweep
// it is in; a parked one is let go.
void TcPrbr::EndWorker() {
  prbr32::PriborOpen = 0;
  FOpenPribor = false;
  ParkedWork.clear();
  ParkedWanted = false;
  if (Worker) {
    Worker->Terminate();
    Worker->WaitFor();
    Worker.reset();
  }
}

// --- Worker side ---

void TcPrbr::PutGet(const std::string& Text) {
  std::lock_guard<std::mutex> lock(LineLock);
  FsGet = Text;
}

std::string TcPrbr::TakesSet() {
  std::lock_guard<std::mutex> lock(LineLock);
  return std::exchange(FsSet, std::string());
}

void TcPrbr::DoGet() {
  if (OnGet) OnGet(this);
}

void TcPrbr::DoSet() {
  if (OnSet) OnSet(this);
}

void TcPrbr::DoEndCycl() {
  if (OnEndCycl) OnEndCycl(this);
}

void TcPrbr::DoLineRequest(int32_t Line, const std::string& Text, bool CarriedOut) {
  if (OnLineRequest) OnLineRequest(this, Line, Text, CarriedOut);
}

// --- Configuration faults ---

void TcPrbr::ConfigFaultStop(const std::string& Message) {
  const bool gui = std::this_thread::get_id() == GuiThread;
  if (gui && ReInitRunning) {
    // The loader stops at the faulty line; SetReInit refuses.
    if (ReInitFault.empty()) ReInitFault = Message;
    return;
  }
  std::fprintf(stderr, "%s\n", Message.c_str());
  if (gui) {
    if (FaultExiting) EndProcess();
    FaultExit();
  }
  // On the worker: its cycle stops at once; the GUI thread ends the program.
  if (!FaultPending.exchange(true)) platform::PostEvent(this, new QEvent(WM_PRBR_FAULT));
}

void TcPrbr::customEvent(QEvent* Event) {
  platform::TakePostedEvent(Event);
  if (Event->type() == WM_PRBR_FAULT) FaultExit();
  else if (Event->type() == WM_PRBR_PARKED) RunParkedWork();
}

void TcPrbr::FaultExit() {
  FaultExiting = true;
  StopTimer();
  BoundClosing();
  EndWorker();
  CloseModules();
  if (OnConfigFault) OnConfigFault(this);
  EndProcess();
}
