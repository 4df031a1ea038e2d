#pragma once
// TFelLam: the module line as two text-command entry points, ExecSet and
// ExecGet, in the style of the engine's commands (one command word compared
// without regard to case, blank-separated arguments, a text reply), and the
// bridge between the worker thread and the GUI thread.
//
// The worker hands answer lines, executed requests and cycle ends to the
// component through the events of TcPrbr; the handlers (PrbrGet, PrbrSet,
// PrbrEndCycl) only touch the lists under the lock and post WM_LAM_NOTIFY to
// the component, whose handler runs on the GUI thread:
//    101 a poll cycle ended      -> DoCycleEnd: answers mapped to named
//                                   values, the baselines saved, OnEventDB,
//                                   OnAllDataFromLam, 201/0
//    111 a request was queued    -> PassNextCmd
//    151 system text was added   -> TakeSistemText: lines mapped to requests
//    171 "CmdShowSrvLam"         -> DoShowSrvLam: OnShowSrvLam
//    201 refresh (0 after a data cycle, 1 after an executed request)
//                                -> DoRefreshData: OnRefreshData
// At most one request is in flight: it waits in CmdQueue, PassNextCmd hands
// the first one to the worker (sSet), and the worker's OnSet (PrbrSet)
// removes it and hands over the next one at once.
//
// The lock is re-entrant: the GUI thread holds it for the whole of
// DoCycleEnd and TakeSistemText and while OnRefreshData fires, and handlers
// of those events call back into ExecGet and ExecSet. The worker waits for
// it meanwhile, so nothing those handlers call may wait for the worker:
// "CmdReInit", "Adapter_Stop" and "Adapter_Pusk" run at the next turn of the
// event loop, in the order asked, and none of them waits for the worker
// either: the re-initialisation runs once the worker has parked, "Adapter_Stop"
// only asks it to park. Closing the line (also before it opens again), and
// opening the service channel ("Adapter_OpenCnl", whose reply is whether it
// opened), wait for the worker at once: they are not for those handlers. An
// opening does not wait for its modules: the worker identifies them first.
#include <QEvent>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/TextLimits.h"
#include "exchange/SistemCfg.h"
#include "exchange/cPrbr.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"

// Sender and an integer.
using TShowEvent = std::function<void(QObject* Sender, int32_t v)>;

class TFelLam : public TcPrbr {
  Q_OBJECT

 public:
  // The bridge message and its codes.
  static constexpr QEvent::Type WM_LAM_NOTIFY = static_cast<QEvent::Type>(QEvent::User + 130);
  enum TLamCode : int32_t {
    lnCycleEnd = 101,
    lnQueued = 111,
    lnSistemText = 151,
    lnShowSrvLam = 171,
    lnRefresh = 201,
  };
  // Requests waiting for the worker beyond this many are dropped, the oldest
  // first, each with a line in SendToLam: with no module that carries
  // requests (Link 23) none is ever confirmed.
  static constexpr int32_t kMaxQueued = 1000;
  // SendToLam keeps the last 10 entries, PriemFromClient the last 24 lines.
  static constexpr int32_t kSendToLamLines = 10;
  static constexpr int32_t kPriemFromClientLines = 24;
  // A text file of the module line (tpSistem.cfg and what the window loads
  // into its memo) is read up to the size of the station's lists.
  static constexpr std::size_t kMaxTextFileBytes = qen::kMaxListFileBytes;

  explicit TFelLam(QObject* Owner = nullptr);
  // Stops the worker-side handlers, pauses and closes the line.
  ~TFelLam() override;

  // The command entry points (GUI thread).
  std::string ExecSet(const std::string& Cmd);
  std::string ExecGet(const std::string& Cmd);

  // ---- Events (GUI thread) --------------------------------------------------
  TNotifyEvent OnAllDataFromLam;  // after each data cycle, under the lock
  TShowEvent OnRefreshData;       // 0 after a data cycle, 1 after a request
  TShowEvent OnShowSrvLam;        // 0 or 1, from "CmdShowSrvLam"
  TNotifyEvent OnEventDB;         // just before OnAllDataFromLam
  // A fault of the line for the station's alarm list (a re-initialisation
  // refused); the exchange log has it too.
  TStrokaEvent OnAlarmLine;

  // ---- Lists ----------------------------------------------------------------
  // Guards the lists below but ShowList (the window's own), the request
  // hand-over and the mapping state; both threads take it.
  std::recursive_mutex Lock;
  platform::TStringList ShowList;         // the window's copy of one traffic list
  platform::TStringList CmdQueue;         // requests waiting, oldest first
  platform::TStringList CycleLines;       // answer lines of the running cycle
  platform::TStringList SendToLam;        // last requests handed over, with their time
  platform::TStringList PriemFromLam;     // answer lines with their time of arrival
  platform::TStringList LastCycleLines;   // answer lines of the last cycle
  platform::TStringList CfgSistem;        // the lines of tpSistem.cfg
  platform::TStringList SistemLines;      // system lines not yet mapped to requests
  platform::TStringList PriemFromClient;  // the last system text, batches stamped
  platform::TStringList SendToClient;     // named values of the last data cycle

  // ---- Mapping state (tpSistem.cfg), under the lock ---------------------------
  // The file CfgSistem was read from or last written to (mapped), with the
  // lines it then held; empty while it holds none of them.
  std::string SistemStoredPath;
  std::vector<std::string> SistemStoredLines;
  // Records of the declared modules.
  TByNumber<TRk2h> Rk2h;
  TByNumber<TRs2a> Rs2a;
  TByNumber<TRw9> Rw9h;
  TByNumber<TRw4> Rw4a;
  std::vector<TRz2c> Rz2c;
  std::vector<TRw9n> Rw9n;
  std::vector<TRw4j> Rw4j;
  int32_t Rk2hCount = 0;
  int32_t Rs2aCount = 0;
  // Key "FLASHRK2H": 1 = changed counter dividers also go to the module FLASH.
  int32_t FlashRk2hMode = 0;
  // Key "FLAGRW9H": kept; nothing depends on it.
  int32_t FlagRw9h = 0;
  // 2 while changed counter dividers wait for the FLASH write.
  int32_t DividerPending = 0;
  // Changed and previous lines of tpRk2h.cfg awaiting the divider write.
  platform::TStringList NewRk2hLines;
  platform::TStringList OldRk2hLines;
  // The module FLASH service as the divider write-back uses it: opening the
  // service channel to one module (port, resonator in Hz, baud, line 1..36,
  // address), writing divider 1 or 2 there and closing the channel again.
  // The component's own service unless a test puts stand-ins here; without
  // OpenCnl or SetDivider changed dividers reach the modules and tpRk2h.cfg,
  // but not the modules' FLASH.
  struct TDividerService {
    std::function<bool(int32_t Port, int32_t Resonator, int32_t Baud, int32_t Line, int32_t Address)> OpenCnl;
    std::function<void(int32_t Divider, double Value)> SetDivider;
    std::function<void()> CloseCnl;
  };
  TDividerService DividerService;
  // The last 10 answer lines of Rw4a and of Rw9h modules.
  platform::TStringList LastRw4aLines;
  platform::TStringList LastRw9hLines;
  // Named values of Rw9h sections, rebuilt with every data cycle.
  platform::TStringList Rw9hOutData;
  // Cold-junction sources: "name=temperature".
  platform::TStringList ColdJunctions;

  // ---- State ----------------------------------------------------------------
  // Set while the component is being destroyed: the worker side does nothing.
  std::atomic<bool> ShuttingDown{false};
  // 0 off, 1 Priem.bin, 2 module memory.
  int32_t PriemMode = 1;
  int32_t DataCycles = 0;
  int32_t PriemEvery = 1;
  // MinTime / 1000 + 1, in seconds.
  double MaxGap = 0;
  // The system's decimal separator, taken at construction.
  char DecSep = '.';
  // The time each poll cycle's values are stamped with, on the worker
  // thread: the station's clock (a test may give its own before the line
  // opens).
  std::function<TDateTime()> Clock = platform::Now;

  // A request has been handed to the worker and not yet confirmed.
  bool InFlight();
  // The end of the last poll cycle.
  TDateTime CycleTime();
  // Set after each data cycle, cleared when "GetStrOutData" is read.
  bool NewData();

  // ---- Operations -----------------------------------------------------------
  // Configuration folder files: tpSistem.cfg and Priem.bin.
  void LoadCfg();
  void SaveCfg();
  // Appends a request to CmdQueue and posts 111; 1.
  int32_t QueueCmd(const std::string& Request);
  // Appends the text and CR LF to the system buffer and posts 151; 1.
  int32_t AddSistemText(const std::string& Text);

  // Hands the first queued request to the worker when none is in flight and
  // the line is open (GUI thread).
  void PassNextCmd();
  // A line of the exchange log (SendToLam, with the time) from either
  // thread, also for the window's other parts (a refused engine command);
  // the window shows it with the next refresh, which it posts.
  void LogExchange(const std::string& Text);

  // ---- tpSistem.cfg ------------------------------------------------------------
  // Empties Lines and reads the file into them, left-trimmed, without empty
  // lines; a file that is missing, cannot be read or is larger than
  // kMaxTextFileBytes leaves Lines as they were. 0 when the file was read,
  // else the errno (EFBIG for a file too large).
  static int ReadTextFile(const std::string& FileName, platform::TStringList& Lines);
  static bool LoadTextFile(const std::string& FileName, platform::TStringList& Lines) {
    return ReadTextFile(FileName, Lines) == 0;
  }
  // Left-trims every line of Lines in place and writes the non-empty ones to
  // the file, replacing it whole; 0 or the errno of the failure.
  static int SaveTextFile(const std::string& FileName, platform::TStringList& Lines);
  // PathCfg + "tpSistem.cfg" into CfgSistem, then ParseSistemCfg. A file too
  // large is not read: the exchange log says so.
  void LoadSistemCfg();
  // CfgSistem to PathCfg + "tpSistem.cfg", unless the file holds these lines
  // as it was read or last written: an unchanged file keeps its own line
  // ends, blanks and empty lines. 0 or the errno of the failure.
  int SaveSistemCfg();
  // The keys and the records of the declared modules from CfgSistem.
  void ParseSistemCfg();

 protected:
  virtual void DoCycleEnd();
  virtual void DoRefreshData(int32_t V);
  virtual void DoShowSrvLam(int32_t V);

  bool event(QEvent* Event) override;
  void customEvent(QEvent* Event) override;

 private:
  // Lets tests run one mapping pass without a running line.
  friend struct TFelLamProbe;
  class TLamNotify;
  void Post(int32_t Code, int32_t Value = 0);

  // Worker side.
  void PrbrGet();
  void PrbrSet();
  void PrbrEndCycl();

  // GUI side.
  void TakeSistemText();
  // Under the lock: sSet := the first queued request, logged in SendToLam.
  void HandOverFirst();
  void LogSendToLam(const std::string& Line);

  // The command tables (FelLamCommands.cpp), and their module FLASH and
  // adapter service words (FelLamFlash.cpp): nothing for another word.
  std::string SetCommand(const std::string& Word, const std::string& Cmd);
  std::string GetCommand(const std::string& Word, const std::string& Cmd);
  std::optional<std::string> FlashSetCommand(const std::string& Word, const std::string& Cmd);
  std::optional<std::string> FlashGetCommand(const std::string& Word, const std::string& Cmd);

  // Appends a request to CmdQueue (under the lock), keeping its bound.
  void AppendCmd(const std::string& Request);

  // ---- Mapping through tpSistem.cfg and the Priem memory image ---------------
  // The lines of one section: its head, then its mapping lines.
  using TSection = std::vector<std::string_view>;
  struct TModelTable;

  // Priem.bin (mode 1) or the module memory requests (mode 2): the counter
  // baselines (CounterMapping.cpp).
  void LoadPriem();
  void SavePriem();
  // The record of Rk2h module Number from its answer line; false when the
  // module yields no values this cycle.
  bool UpdateRk2h(int32_t Number, std::string_view Answer);
  // LastCycleLines to the named values of SendToClient.
  void MapAnswers();
  // SistemLines to queued requests.
  void MapOutputs();
  // Changed counter dividers to the module FLASH.
  void WriteDividers();

  // Answer mapping (MapAnswers.cpp): one routine per model, each appending
  // the named values of one section to Out.
  void MapSection(const TSection& Lines);
  void MapRp8a(const TSection& Lines, platform::TStringList& Out);
  void MapRp8j(const TSection& Lines, platform::TStringList& Out);
  void MapRp8h(const TSection& Lines, platform::TStringList& Out);
  void MapRp6a(const TSection& Lines, platform::TStringList& Out);
  void MapRp6h(const TSection& Lines, platform::TStringList& Out);
  void MapRp3a(const TSection& Lines, platform::TStringList& Out);
  void MapRp3h(const TSection& Lines, platform::TStringList& Out);
  void MapRp2h(const TSection& Lines, platform::TStringList& Out);
  void MapRp2u(const TSection& Lines, platform::TStringList& Out);
  void MapRp2j(const TSection& Lines, platform::TStringList& Out);
  void MapRp2q(const TSection& Lines, platform::TStringList& Out);
  void MapRs2a(const TSection& Lines, platform::TStringList& Out);
  void MapRk2a(const TSection& Lines, platform::TStringList& Out);
  void MapRk2h(const TSection& Lines, platform::TStringList& Out);
  void MapRk2j(const TSection& Lines, platform::TStringList& Out);
  void MapRw4a(const TSection& Lines, platform::TStringList& Out);
  void MapRw9h(const TSection& Lines, platform::TStringList& Out);
  // A section through its model's answer-word table.
  void MapByTable(const TSection& Lines, platform::TStringList& Out, const TModelTable& Table);
  // The answer line of the section's module with its points turned into the
  // separator; nullopt when the module gave none this cycle, or gave an
  // error line, whose words every mapping line then took.
  std::optional<std::string> SectionAnswer(const TSection& Lines, platform::TStringList& Out);
  // The value fields of mapping line I: those of the first line of its name
  // in the section, points turned into the separator.
  std::string SectionFields(const TSection& Lines, size_t I) const;
  // The display requests of the indicator panels.
  void MapRz2c();
  // The answer lines of the last cycle by model and number (lower case).
  std::unordered_map<std::string, int> AnswerIndex;

  // The names of CfgSistem, built again once the lines have changed.
  const sistem::TNameIndex& CfgSistemNames();
  sistem::TNameIndex CfgNames;
  std::optional<uint64_t> CfgNamesChanges;  // CfgSistem.Changes() when built

  // Output mapping (MapOutputs.cpp): one routine per model, given the named
  // value, the mapping value and the section head.
  void OutRs2a(const std::string& Value, std::string_view Map, std::string_view Head);
  void OutRk2a(const std::string& Value, std::string_view Map, std::string_view Head);
  void OutRk2h(const std::string& Value, std::string_view Map, std::string_view Head);
  void OutRw4a(const std::string& Value, std::string_view Map, std::string_view Head);
  void OutRw9h(const std::string& Value, std::string_view Map, std::string_view Head);
  void OutRw9n(const std::string& Value, std::string_view Map, std::string_view Head);
  void OutRw4j(const std::string& Value, std::string_view Map, std::string_view Head);
  // The requests of changed records.
  void SendRs2a(int32_t Number, TRs2a& R);
  void SendRw9h(int32_t Number, TRw9& R);
  void SendRw9n(TRw9n& R);
  void SendRw4a(int32_t Number, TRw4& R);
  void SendRw4j(TRw4j& R);
  void SendRz2c(const TRz2c& R, const std::array<std::string, 64>& Values);

  // A changed divider into the module's line of tpRk2h.cfg (word 11 for
  // channel 1, 12 for channel 2), the other lines kept byte for byte; the
  // other channel's divider of that line, nullopt when the file or the line
  // is missing (DividerWriteBack.cpp).
  std::optional<std::string> EditRk2hCfg(int32_t Number, int32_t Channel, const std::string& Value);
  // The FLASH write of the changed dividers, posted by WriteDividers: it
  // waits for the worker, so it runs outside the lock.
  void WriteDividersToFlash(const platform::TStringList& NewLines, const platform::TStringList& OldLines);

  bool FInFlight = false;
  TDateTime FCycleTime = 0;
  TDateTime FCycleFrom = 0;  // the end of the cycle before FCycleTime's
  bool FNewData = false;
  std::string SistemBuffer;  // GUI thread only
};
