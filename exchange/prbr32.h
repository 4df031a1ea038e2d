#pragma once
// The exchange engine of the module line: opening the whole line, one poll
// cycle over every configured module in the fixed model order, the sweep that
// carries out the pending application request through the modules whose
// output goes to the application (Link 23), and closing the line.
//
// Threads: the links are opened (OpenLinks) and everything is closed
// (CloseAll) on the GUI thread while no worker thread runs; the modules are
// loaded and identified (LoadModels, TestAtOpening) by the worker before its
// first pass, and PollCycle and SweepRequests run only on the worker thread
// (TWorkThread, thrdwrk.h). So the driver objects, the links and the model
// lists are touched by one thread at a time. OpenAll does the whole opening
// on the caller's thread. The four flags below are the
// only state both threads touch; TcPrbr (cPrbr.h) writes PriborOpen and
// PriborPauze and sets CycleTick, the worker writes CycleBusy and clears
// CycleTick.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TDriverUnit;
class TtpRxxx;

namespace prbr32 {

// The worker may run anything at all (set after a successful opening).
extern std::atomic<uint8_t> PriborOpen;
// No poll cycle starts while set; the request sweep still runs.
extern std::atomic<uint8_t> PriborPauze;
// A poll cycle is due: set by the pacing timer, cleared after each cycle.
extern std::atomic<uint8_t> CycleTick;
// The worker runs a poll cycle or the request sweep.
extern std::atomic<uint8_t> CycleBusy;

// Which modules of a model the cycle selects, tests and places on its link.
enum class TSelection : uint8_t { Enabled, Online };

// One row of the model table. Steps lists the routines run after the
// selection, in order:
//   D the unit's WriteDat (Link 21)      L the unit's LogLines (Link 22)
//   S the status lines to board lines    R the unit's ReportLines (Link 1..20, 23)
//   Q the requests read from board lines P the model's request sweep (Link 23)
struct TModelEntry {
  const char* Code;
  // The model's unit; null while its driver is not built (the model then
  // loads and polls nothing).
  TDriverUnit* Unit;
  TSelection Selection;
  bool TestedAtOpening;
  const char* Steps;
};

constexpr size_t kModelCount = 25;

// The 25 models in the one order of loading, polling and sweeping.
const std::array<TModelEntry, kModelCount>& ModelTable();
// The row of a model code (blanks around it ignored, letters without regard
// to case); null for an unknown code.
const TModelEntry* FindModel(std::string_view code);

// Loads the links and every model's modules and tests the first online
// module of each model tested at opening. A failed test, a model loader that
// fails or a bad board number is a configuration fault (ConfigFault,
// tpUtils.h): the program ends with exit code 1.
void OpenAll();
// The first step of the opening: the links, as their configuration files
// name them; true when they loaded (LinksLoaded).
bool OpenLinks();
// The steps of the opening after the links: every model's LoadCfg, then the
// tests at opening. False after a configuration fault whose handler
// returned, or when `goOn` (asked before each model) stopped the loading.
bool LoadModels(const std::function<bool()>& goOn = {});
bool TestAtOpening();

// One poll cycle over the 25 models, then EndCycle (OnEndCycl of the
// component). `betweenModels` runs after each model: the worker parks there
// while it is suspended, and false skips the models left (the line closes
// and its modules are not waited for any longer). False when a selected
// module failed its placement test (a configuration fault; the cycle stops
// at once and ends no cycle).
bool PollCycle(const std::function<bool()>& betweenModels = {});
// The selection and the cycle steps of one model (a row of the table or one
// built alike); false as PollCycle.
bool PollModel(const TModelEntry& model);

// The request sweep: every model's sweep in the table's order.
void SweepRequests();
// One model's sweep: RunSetRequest (cPrbr.h) once for every module with
// Link 23, in list order; the first one carries the pending request out.
void SweepModelRequests(TDriverUnit& unit);

// Writes the generator data files, frees every module and closes the links,
// in the closing order.
void CloseAll();

// Position 1..4 in Links of the first link whose board number is `board`,
// 0 when none has it.
int32_t FindLinkByBoard(int32_t board);

// Carries one request out (the request language, Requests.h) over the units
// of the model table, with answer lines to the active component. The worker
// thread runs it for the pending application request.
void ExecRequest(const std::string& Text);

// Gives the first module numbered `number` of the thermocouple model `code`
// its cold-junction temperature: Rp3a is switched to the fixed temperature and given T, Rp3h
// is given T. The worker thread calls it between models (TcPrbr).
void SetColdJunction(std::string_view code, int32_t number, double T);

// Re-reads the configuration line of the module numbered `number` of the
// model `code` (the unit's ReInit): 0 when the module is online afterwards,
// -1 for an unknown model, a model without re-initialisation or without such
// a module, or a module offline. The caller keeps the worker parked.
int32_t ReInitModule(std::string_view code, int32_t number);

}  // namespace prbr32
