#pragma once
// TcPrbr: the non-visual component through which the application drives the
// whole module line. It holds the configuration folder, opens and closes the
// line (the exchange engine prbr32.h does the work), paces the poll cycle
// with its timer, starts and ends the worker thread, and is the meeting point
// of the worker and the application:
//   - every answer line of the drivers goes to the unit routine ReportLine,
//     which puts it into sGet and fires OnGet;
//   - the application puts one request into sSet; the worker carries it out
//     with the request language between cycles and fires OnSet;
//   - the end of every poll cycle fires OnEndCycl.
// The three events fire on the worker thread: their handlers must not touch
// the user interface (the front end hands them over to the GUI thread).
// Everything else runs on the GUI thread, the component's own.
//
// A configuration fault (a bad board number, a configuration field that is
// not a number, a model loader that fails, a module whose board, channel or
// address fails its test) ends the program with exit code 1: the component
// stops the line, fires OnConfigFault (the owner saves what it saves at
// shutdown) on the GUI thread, then ends the process. A fault found on the
// worker thread stops the worker at once and is handed to the GUI thread.
// A re-initialisation is not an opening: a faulty line it meets refuses it
// (OnReInitRefused), and the line goes on as it was.
#include <QEvent>
#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "exchange/AccessThrottle.h"
#include "exchange/FlashSettings.h"
#include "exchange/SelParam.h"
#include "exchange/thrdwrk.h"

class QTimer;
class Ttp9171;

// Sender only.
using TNotifyEvent = std::function<void(QObject* Sender)>;
// Carries out one request text on the worker thread.
using TRequestExecutor = std::function<void(const std::string& Text)>;
// Gives a thermocouple module its cold-junction temperature (worker thread,
// between models, or the GUI thread while no worker exists).
using TColdJunctionApplier = std::function<void(const std::string& Model, int32_t Number, double T)>;
// Sender and a message line.
using TStrokaEvent = std::function<void(QObject* Sender, const std::string& Text)>;
// A request read from board line `Line` (5..20): carried out, or refused
// because the line may not send "set" requests.
using TLineRequestEvent =
    std::function<void(QObject* Sender, int32_t Line, const std::string& Text, bool CarriedOut)>;

class TcPrbr : public QObject {
  Q_OBJECT

 public:
  // Posted to itself when the worker thread met a configuration fault.
  static constexpr QEvent::Type WM_PRBR_FAULT = static_cast<QEvent::Type>(QEvent::User + 120);
  // Posted to itself when the worker parked for work waiting on it.
  static constexpr QEvent::Type WM_PRBR_PARKED = static_cast<QEvent::Type>(QEvent::User + 121);
  // The pacing timer never runs faster than this, whatever MinTime holds.
  static constexpr int32_t kMinPollMs = 170;
  static constexpr std::chrono::milliseconds kCloseGrace{300};

  // Closed, paused, no timer, no worker; becomes the active component that
  // ReportLine, RunSetRequest and EndCycle address and the handler of
  // configuration faults.
  explicit TcPrbr(QObject* Owner = nullptr);
  // Stops the timer and closes the line when it is open.
  ~TcPrbr() override;

  // ---- Published fields -------------------------------------------------------
  QTimer* Timer = nullptr;  // the pacing timer; exists only while the line is open
  QObject* Ownr = nullptr;

  // ---- Properties ---------------------------------------------------------------
  // The configuration folder; a text that does not end in "\" gets one. Also
  // CfgPath, which every loader of the module line uses.
  const std::string& PathCfg() const { return FPathCfg; }
  void SetPathCfg(const std::string& Value);

  // True opens the line (closing it first when it is open): the timer, the
  // pause, every link and module, then the worker; it returns once the
  // modules are identified. False closes it: the timer stops, the running
  // cycle or sweep is waited for, the worker ends, the modules are freed and
  // the links closed. Modules are waited for no longer than kCloseGrace
  // while the running pass ends: past it every exchange fails at once and
  // the models of the cycle left are not polled. Each exchange of the
  // generators' data files then gets kCloseGrace of its own, none for a
  // generator whose last exchange got no answer.
  bool OpenPribor() const { return FOpenPribor; }
  void SetOpenPribor(bool Value);
  // The opening without waiting for the modules: the links as SetOpenPribor
  // takes them, on the caller's thread (OpenPribor tells whether they
  // loaded); the worker then identifies the modules before its first pass,
  // Opening() meanwhile. A module that does not answer costs its time-out
  // there, not the caller's: the window and automation go on.
  void BeginOpening();
  bool Opening() const { return FOpening; }
  // Returns once the worker has identified the modules of the opening (at
  // once without one); the caller must not hold a lock that the event
  // handlers on the worker take.
  void WaitOpened();

  // Poll cycles are suspended (requests still run).
  bool Pauze() const { return FPauze; }
  void SetPauze(bool Value);

  // Priority of the worker thread when it is next created.
  TThreadPriority Priority() const { return FPriority; }
  void SetPriority(TThreadPriority Value) { FPriority = Value; }

  // The poll period in ms; a running timer takes it at its next tick.
  int32_t MinTime() const { return FMinTime; }
  void SetMinTime(int32_t Value);

  // Re-initialises one module: "<model> <number>" or "<model>,<number>"; reads
  // back "Ok" when the module is online afterwards, else "Err". The worker
  // is parked meanwhile. A faulty line in the file (a field that is not a
  // number, an address outside 1..14) refuses it: "Err", the module keeps
  // its settings and OnReInitRefused says why.
  const std::string& ReInit() const { return FReInit; }
  void SetReInit(const std::string& Text);
  // A re-initialisation is asked for and runs later: "Err" until it has run.
  void ReInitAsked() { FReInit = "Err"; }

  // The word picker (SelParam.h).
  TESelParam SelParam() const { return FSelParam; }
  void SetSelParam(TESelParam Value);
  int32_t nParam() const { return FnParam; }
  void SetnParam(int32_t Value);
  const std::string& sParam() const { return FsParam; }
  void SetsParam(const std::string& Value);

  // The last answer line handed over by ReportLine.
  std::string sGet() const;
  // The one pending request (empty: none). Writing it wakes the worker.
  std::string sSet() const;
  void SetsSet(const std::string& Value);

  // ---- Events (assigned while the line is closed) -------------------------------
  TNotifyEvent OnGet;
  TNotifyEvent OnSet;
  TNotifyEvent OnEndCycl;
  // The owner's saves before the program ends with exit code 1 (GUI thread,
  // the line already stopped).
  TNotifyEvent OnConfigFault;
  // Every request read from a board line, on the worker thread.
  TLineRequestEvent OnLineRequest;
  // The FLASH service's message lines (GUI thread): a write refused and
  // why, a failed access check (never the code tried).
  TStrokaEvent OnServiceMessage;
  // A re-initialisation refused for a faulty configuration line, and why
  // (GUI thread).
  TStrokaEvent OnReInitRefused;

  // What carries sSet out: prbr32::ExecRequest unless another is set (tests
  // put a recording stand-in here); without one a request stays pending. Set
  // while the line is closed.
  void SetRequestExecutor(TRequestExecutor Executor) { Executor_ = std::move(Executor); }

  // ---- Cold junctions ------------------------------------------------------------
  // The cold-junction temperature T (°C) of module Number of Model (blanks
  // around the code ignored, letters without regard to case): an Rp3a module
  // is switched to the fixed temperature and given T, an Rp3h module is given
  // T; other models nothing. The worker uses those modules in its cycles, so
  // it applies the value itself before its next model: the caller never waits
  // for it (the front end calls this under the lock that the worker's event
  // handlers take). While no worker exists the value is applied at once. Of
  // several values for one module before the worker takes them, the last
  // counts.
  void SetColdJunction(const std::string& Model, int32_t Number, double T);
  // What applies a value: prbr32::SetColdJunction unless another is set
  // (tests put a recording stand-in here). Set while the line is closed.
  void SetColdJunctionApplier(TColdJunctionApplier Applier) { JunctionApplier_ = std::move(Applier); }
  // Worker side: applies the values handed over since the last call.
  void ApplyColdJunctions();

  // ---- Worker control -------------------------------------------------------------
  // Parks the worker between passes or models and returns once it is parked;
  // nests, each ResumeWorker lifts one. Nothing without a worker. The caller
  // must not hold a lock that the event handlers on the worker take.
  void SuspendWorker();
  void ResumeWorker();
  // Asks the worker to park and returns at once; ResumeWorker lifts it as
  // it lifts a SuspendWorker.
  void AskSuspendWorker();
  // Runs `Work` on the GUI thread once the worker is parked, and lets the
  // worker go on after it; at once when there is no worker or it is held
  // already. The caller never waits for the worker, which may be in the
  // time-outs of a whole model's silent modules; work still waiting when the
  // line closes is dropped.
  void WhenWorkerParked(std::function<void()> Work);
  // The worker is parked at its gate.
  bool WorkerParked() const { return Worker && Gate.Parked(); }

  // The timer's tick: a poll cycle is due; a changed MinTime takes effect.
  void TimerTick();

  // ---- Worker side (cPrbr routines) -------------------------------------------------
  void PutGet(const std::string& Text);
  // Takes the pending request and empties sSet at once, so a request written
  // while it runs stays pending.
  std::string TakesSet();
  bool HasExecutor() const { return static_cast<bool>(Executor_); }
  void ExecuteRequest(const std::string& Text) { Executor_(Text); }
  void DoGet();
  void DoSet();
  void DoEndCycl();
  void DoLineRequest(int32_t Line, const std::string& Text, bool CarriedOut);

  // A configuration fault, on any thread: see the head of this file.
  void ConfigFaultStop(const std::string& Message);

  // ---- Module FLASH and adapter service (cPrbrFlash.cpp) -------------------
  // A service channel to one module on one line: 1..4 COM1..COM4, 5..20 the
  // board channels from the I/O base (board (line - 5) div 4 + 1, channel
  // line - 4), 21..36 the external-board lines (group (line - 21) div 4 + 1).
  // A line the polling holds is served through its polling link, which the
  // caller keeps to itself meanwhile (the worker suspended, the line paused);
  // any other through the stand-alone link tp9171::AdapterLink. GUI thread.
  //
  // Line status: 3 the open service channel, 0 free, 1 held by the polling,
  // 2 neither free nor held, 4 no link board answers at that port, -1 not
  // applicable.
  int32_t StatusCnl(int32_t Port, int32_t Line);
  bool OpenCnl(int32_t Port, int32_t Resonator, int32_t Baud, int32_t Line, int32_t Address);
  // A line a service channel can have (1..36).
  static bool IsServiceLine(int32_t Line);
  // A polling link gets back its channel, address, route and rate.
  void CloseCnl();
  // The service keeps the worker off the links with one hold, however often
  // its channel is opened: HoldForService pauses the line and suspends the
  // worker unless the hold is taken already; ReleaseServiceHold resumes the
  // worker, true when there was a hold. PauzeBeforeService is the line's
  // pause before the hold was taken. A new opening of the line starts free.
  void HoldForService();
  bool ReleaseServiceHold();
  bool PauzeBeforeService() const { return Service.PauzeBefore; }
  bool ServiceOpen() const { return Service.Open; }
  // Reset and identification of the module on the channel; nothing (empty)
  // without one. ServiceError: why the last service step refused (a value
  // the cells cannot hold, no channel, no settings, a locked write, a wrong
  // code, an opening refused), else the link's last error text, also after
  // a failed opening; so every write that answers "0" leaves its own reason.
  void ResetService();
  std::string ServiceName();
  std::string ServiceError() const;
  static std::string BoardName(int32_t Port);

  // FLASH values. A write is false when nothing was sent: a value the cells
  // cannot hold, no channel open (or its polling link not kept to the
  // service), no settings file, or the write not unlocked; each refusal
  // gives a message line and is what ServiceError tells. It is false too
  // when the module does not take a cell: the write stops there, and
  // ServiceError says which. Reads
  // give -1 (the divider -0.5) when a cell read fails, the copies differ or
  // the settings are missing.
  bool SetFlashAddress(int32_t N);  // 1..14
  int32_t GetFlashAddress();
  bool SetFlashBaud(int32_t Rate);  // 1200, 2400, 4800, 9600, 19200
  int32_t GetFlashBaud();
  bool SetPassport(int32_t K, double Value);  // K 1..7, unlocked by its code
  double GetPassport(int32_t K);
  bool SetSerial(int32_t N);  // unlocked by its code
  int32_t GetSerial();
  bool SetDivider(int32_t D, double Value);  // D 1, 2
  double GetDivider(int32_t D);

  // The access codes: each check unlocks its kind of write and locks the
  // other; a wrong code locks both. Failed checks slow the next ones down
  // (AccessThrottle.h) and each gives a message line.
  bool CheckPassportCode(const std::string& Code);
  bool CheckSerialCode(const std::string& Code);
  bool PassportUnlocked() const { return Service.PassportUnlocked; }
  bool SerialUnlocked() const { return Service.SerialUnlocked; }
  void LockFlashWrites();
  // The clock of the throttle (tests set their own).
  void SetServiceClock(std::function<TAccessThrottle::Clock::time_point()> Now) { Service.Throttle.SetClock(Now); }

  // A module's designation text decoded by the site's table; without the
  // settings every text is of an unknown type.
  int32_t GetTyp(const std::string& Text);
  static std::string GetRem(int32_t Code);
  std::string Designation(const std::string& Text);
  std::string Version(const std::string& Text);
  static std::string GostName(const std::string& Code);
  static std::string GostCode(const std::string& Name);

 protected:
  void customEvent(QEvent* Event) override;

 private:
  void StartTimer();
  void StopTimer();
  // FLASH service helpers (cPrbrFlash.cpp).
  Ttp9171* ServiceLinkObject() const;
  bool ServiceUsable() const;
  // The link of the channel when it may exchange frames now; the start of
  // every step on the channel, so an earlier refusal is forgotten. Without
  // a usable link the step is refused, with a message line for a write.
  Ttp9171* UsableLink(bool write);
  // The site's settings; nothing (a refusal) without them.
  std::optional<flash::TSettings> SiteSettings();
  void ServiceMessage(const std::string& Text);
  // The step under way gives nothing, for the reason `Text`: kept for
  // ServiceError and, with `log`, given as a message line. Always false.
  bool Refuse(const std::string& Text, bool log = true);
  // Ends a service on a polling link whose links are about to go.
  void DropPollingService();
  // One cell; false, the link's error text saying why, when the module did
  // not answer.
  bool WriteCell(Ttp9171& link, uint16_t Cell, uint8_t Value);
  std::optional<uint8_t> ReadCell(Ttp9171& link, uint16_t Cell);
  // The three copies of a value: its bytes into the copies that begin at
  // `Cells`, each masked with its copy's mask (none: plain), up to the first
  // cell the module does not take (false, with a message line); and back,
  // only when all three copies agree.
  bool WriteCopies(Ttp9171& link, const flash::TCopyCells& Cells, const std::string& Bytes, const flash::TMasks* Masks);
  std::optional<std::string> ReadCopies(const flash::TCopyCells& Cells, size_t Length, const flash::TMasks* Masks);
  bool CheckCode(bool Passport, const std::string& Code);
  int32_t TimerInterval() const;
  bool OpenModules(const TWorkThread& worker);
  void CloseLine();
  void BoundClosing();
  void CloseModules();
  void RunParkedWork();
  void EndWorker();
  [[noreturn]] void FaultExit();

  std::string FPathCfg = ".\\";
  bool FOpenPribor = false;
  // The worker identifies the modules of an opening.
  std::atomic<bool> FOpening{false};
  // An opening ran and no closing since: links and modules may be held.
  bool LineTaken = false;
  bool FPauze = true;
  TThreadPriority FPriority = tpNormal;
  int32_t FMinTime = kMinPollMs;
  bool MinTimeChanged = false;
  std::string FReInit;
  TESelParam FSelParam = noDefine;
  int32_t FnParam = 0;
  std::string FsParam;
  TWordPicker Picker;

  mutable std::mutex LineLock;  // sGet and sSet
  std::string FsGet;
  std::string FsSet;

  TRequestExecutor Executor_;

  struct TColdJunction {
    std::string Model;
    int32_t Number;
    double T;
  };
  TColdJunctionApplier JunctionApplier_;
  std::mutex JunctionLock;  // PendingJunctions
  std::vector<TColdJunction> PendingJunctions;
  std::thread::id GuiThread;
  TWorkGate Gate;  // outlives every worker it serves
  std::unique_ptr<TWorkThread> Worker;
  std::atomic<bool> FaultPending{false};
  bool FaultExiting = false;
  // A re-initialisation runs: a configuration fault refuses it.
  bool ReInitRunning = false;
  std::string ReInitFault;
  // Work waiting for the worker to park (GUI thread), and whether the worker
  // should tell when it parks.
  std::vector<std::function<void()>> ParkedWork;
  std::atomic<bool> ParkedWanted{false};

  // The service channel.
  struct TService {
    bool Open = false;
    int32_t Link = 0;  // 0 AdapterLink, 1..4 the position of a polling link
    int32_t Port = 0, Resonator = 0, Baud = 0, Line = 0, Address = 0;
    // What the service changed on a polling link, given back at closing.
    int32_t SavedChannel = 1, SavedLink = 0;
    uint32_t SavedAddress = 1;
    bool RateChanged = false;
    bool Hold = false;
    bool PauzeBefore = false;
    bool PassportUnlocked = false;
    bool SerialUnlocked = false;
    TAccessThrottle Throttle;
    // Why the last step refused; empty once a step goes on to the link.
    std::string Refusal;
  } Service;
};

// The unit routines of the component, addressed to the active component.
namespace cPrbr {

// The component created last (null once it is destroyed).
extern std::atomic<TcPrbr*> ActivePrbr;

// The answer sink of every driver unit: sGet := Text, then OnGet. An answer
// line while no component exists is dropped.
void ReportLine(const std::string& Text);
// Called by the request sweep: a pending request is carried out and emptied,
// then OnSet fires; nothing when none is pending.
void RunSetRequest();
// Called after the last model of a poll cycle: OnEndCycl.
void EndCycle();
// Called by the poll cycle before each model: the cold junctions handed over.
void ApplyColdJunctions();
// Called for every request read from a board line: OnLineRequest.
void LineRequest(int32_t Line, const std::string& Text, bool CarriedOut);

}  // namespace cPrbr
