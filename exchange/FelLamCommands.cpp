// The command tables of TFelLam: the first word is the command, compared
// without regard to case; arguments are the following words; "rest" is words
// 2 to 11 with the blanks between them. A text beginning with ";" and a word
// not listed get an empty reply. The module FLASH and adapter service words
// are in FelLamFlash.cpp.
#include <QMetaObject>
#include <functional>
#include <optional>

#include "engine/KeptFiles.h"
#include "exchange/FelLam.h"
#include "exchange/FelLamArgs.h"
#include "modules/link/tp9171.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

using namespace fellam;

namespace {

// Work that waits for the worker runs at the next turn of the event loop:
// the caller may be a handler of the component's events, holding the lock
// that the worker in turn waits for. Deferred work keeps its order.
void Later(QObject* owner, std::function<void()> work) {
  QMetaObject::invokeMethod(owner, std::move(work), Qt::QueuedConnection);
}

}  // namespace

std::string TFelLam::ExecSet(const std::string& Cmd) {
  const std::string word = ExtractFields(Cmd, 1, 1);
  return word.empty() ? std::string() : SetCommand(word, Cmd);
}

std::string TFelLam::ExecGet(const std::string& Cmd) {
  const std::string word = ExtractFields(Cmd, 1, 1);
  return word.empty() ? std::string() : GetCommand(word, Cmd);
}

std::string TFelLam::SetCommand(const std::string& Word, const std::string& Cmd) {
  const auto is = [&](const char* name) { return platform::SameText(Word, name); };

  if (is("SetPathCfg")) {
    const std::string folder = Rest(Cmd);
    // The module line writes its files back into its folder: one outside
    // the station's folders is refused.
    if (!platform::StaysBelowRoot(folder)) {
      LogExchange(platform::PathRefusal(Word, folder));
      return "0";
    }
    // Nor is a folder made where a file of the station belongs.
    if (qen::TakesKeptFilesPlace(folder, {})) {
      LogExchange(qen::KeptFileRefusal(Word, folder));
      return "0";
    }
    if (!folder.empty()) {
      SetPathCfg(folder);
      LoadCfg();
    }
    return PathCfg();
  }
  if (is("SetMinTime")) {
    // The pacing timer is never set faster than its floor.
    const int32_t n = IntArg(Cmd, -1);
    if (n > kMinPollMs) {
      SetMinTime(n);
      MaxGap = MinTime() / 1000.0 + 1;
    }
    return std::to_string(MinTime());
  }
  if (is("SetPriority")) {
    const std::optional<int32_t> n = IntArg(Cmd);
    if (InRange(n, tpLowest, tpTimeCritical)) SetPriority(static_cast<TThreadPriority>(*n));
    return std::to_string(Priority());
  }
  if (is("SetFlagPriem")) {
    // Only 1 and 2 have an effect.
    PriemMode = IntArg(Cmd, 0);
    return std::to_string(PriemMode);
  }
  if (is("CmdOpenPribor")) {
    // The modules are identified by the worker: the caller (the window, an
    // automation client) is not held for those that do not answer.
    if (IntArg(Cmd, -1) == 1) BeginOpening();
    else SetOpenPribor(false);
    return Flag(OpenPribor());
  }
  if (is("CmdPauze")) {
    SetPauze(IntArg(Cmd, -1) == 1);
    return Flag(Pauze());
  }
  if (is("CmdReInit")) {
    // The outcome is read from ReInit once it has run, when the worker has
    // parked: the window goes on meanwhile. Until then it reads "Err", not
    // the outcome of an earlier one.
    ReInitAsked();
    Later(this, [this, text = Rest(Cmd)] { WhenWorkerParked([this, text] { SetReInit(text); }); });
    return "1";
  }
  if (is("Adapter_Stop")) {
    // The worker parks after the model it is in; nothing waits for it.
    Later(this, [this] { AskSuspendWorker(); });
    return "1";
  }
  if (is("Adapter_Pusk")) {
    // After a stop asked for before it.
    Later(this, [this] { ResumeWorker(); });
    return "1";
  }
  if (is("FLASH_Set_Rw4")) {
    // No FLASH cells are defined for it: the argument is only checked.
    return InRange(IntArg(Cmd), 0, 63) ? "1" : "-1";
  }
  if (is("CmdShowSrvLam")) {
    const int32_t n = IntArg(Cmd, -1);
    if (n == 0 || n == 1) Post(lnShowSrvLam, n);
    return std::to_string(n);
  }
  if (is("CmdDataToLam")) return std::to_string(QueueCmd(Rest(Cmd)));
  if (is("CmdDataToSistem")) return std::to_string(AddSistemText(Rest(Cmd)));
  if (std::optional<std::string> reply = FlashSetCommand(Word, Cmd)) return *reply;
  return {};
}

std::string TFelLam::GetCommand(const std::string& Word, const std::string& Cmd) {
  const auto is = [&](const char* name) { return platform::SameText(Word, name); };

  if (is("GetStrFromLam")) {
    std::lock_guard<std::recursive_mutex> lock(Lock);
    return LastCycleLines.Text();
  }
  if (is("GetStrOutData")) {
    std::lock_guard<std::recursive_mutex> lock(Lock);
    FNewData = false;
    return SendToClient.Text();
  }
  if (is("GetRw4a")) return std::to_string(QueueCmd("Get Rw4a 1"));
  if (is("GetRw9h")) return std::to_string(QueueCmd("Get Rw9h 1"));
  if (is("Adapter_GetName9171")) {
    const std::optional<int32_t> port = IntArg(Cmd);
    if (!port || (*port & 0xFFFF) == 0) return "-1";
    return tp9171::ReadBoardName(*port & 0xFFFF);
  }
  if (is("FLASH_Get_Rw4")) {
    // No FLASH cells are defined for it: a valid argument reads as unreadable.
    return InRange(IntArg(Cmd), 0, 63) ? "-1" : "";
  }
  if (std::optional<std::string> reply = FlashGetCommand(Word, Cmd)) return *reply;
  return {};
}
