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
//                                   values, OnEventDB, OnAllDataFromLam, 201/0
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
// it meanwhile, so those handlers must not wait for the worker themselves
// (opening or closing the line, re-initialising a module, "Adapter_Stop"):
// such work belongs in a message the handler posts.
#include <QEvent>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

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

 protected:
  virtual void DoCycleEnd();
  virtual void DoRefreshData(int32_t V);
  virtual void DoShowSrvLam(int32_t V);

  bool event(QEvent* Event) override;
  void customEvent(QEvent* Event) override;

 private:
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

  // The command tables (FelLamCommands.cpp).
  std::string SetCommand(const std::string& Word, const std::string& Cmd);
  std::string GetCommand(const std::string& Word, const std::string& Cmd);

  // ---- Mapping through tpSistem.cfg and the Priem memory image ---------------
  void LoadSistemCfg();
  void SaveSistemCfg();
  void LoadPriem();
  void SavePriem();
  // LastCycleLines to the named values of SendToClient.
  void MapAnswers();
  // SistemLines to queued requests.
  void MapOutputs();
  // Changed counter dividers to the module FLASH.
  void WriteDividers();

  bool FInFlight = false;
  TDateTime FCycleTime = 0;
  bool FNewData = false;
  std::string SistemBuffer;  // GUI thread only
};
