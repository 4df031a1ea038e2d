/*
 * Keeps a table of module models, each with its driver unit, the rule that selects its modules,
 * whether it is checked at opening, and a string of step letters, and drives every pass over that
 * table. OpenAll opens the links, loads each model's configuration and, only when all loaded,
 * checks module placement. PollCycle visits the models in table order: for each selected module it
 * sets the channel and address on that module's link, then runs the model's steps once for the
 * whole unit. CloseAll writes the generator models' data, frees every unit and then frees the
 * links.
 */
#include "exchange/prbr32.h"

#include "exchange/BoardLines.h"
#include "exchange/UnitRequests.h"
#include "exchange/cPrbr.h"
#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRk2a.h"
#include "modules/drivers/tpRk2f.h"
#include "modules/drivers/tpRk2h.h"
#include "modules/drivers/tpRk2j.h"
#include "modules/drivers/tpRk2m.h"
#include "modules/drivers/tpRp2a.h"
#include "modules/drivers/tpRp2c.h"
#include "modules/drivers/tpRp2h.h"
#include "modules/drivers/tpRp2j.h"
#include "modules/drivers/tpRp2u.h"
#include "modules/drivers/tpRp3a.h"
#include "modules/drivers/tpRp3h.h"
#include "modules/drivers/tpRp6a.h"
#include "modules/drivers/tpRp6h.h"
#include "modules/drivers/tpRp8a.h"
#include "modules/drivers/tpRp8h.h"
#include "modules/drivers/tpRp8j.h"
#include "modules/drivers/tpRs2a.h"
#include "modules/drivers/tpRw4a.h"
#include "modules/drivers/tpRw4j.h"
#include "modules/drivers/tpRw9a.h"
#include "modules/drivers/tpRw9h.h"
#include "modules/drivers/tpRw9m.h"
#include "modules/drivers/tpRw9n.h"
#include "modules/drivers/tpRz2c.h"
#include "modules/link/tp9171.h"
#include "modules/link/tpUtils.h"
#include "platform/Codec.h"

#include <vector>

namespace prbr32 {

std::atomic<uint8_t> PriborOpen{0};
std::atomic<uint8_t> PriborPauze{1};
std::atomic<uint8_t> CycleTick{0};
std::atomic<uint8_t> CycleBusy{0};

namespace {

// A module whose link number equals this value is one that SweepModelRequests runs a set request
// for.
constexpr int32_t kApplicationLink = 23;

using S = TSelection;

// A null unit: the model's driver is not built yet.
const std::array<TModelEntry, kModelCount> kModels = {{
    {"Rp2a", &tpRp2a, S::Enabled, true, "DLSRQP"},
    {"Rp2c", &tpRp2c, S::Enabled, true, "DLSRQP"},
    {"Rp2h", &tpRp2h, S::Enabled, true, "RP"},
    {"Rp2u", &tpRp2u, S::Enabled, true, "RP"},
    {"Rp2j", &tpRp2j, S::Enabled, true, "RP"},
    {"Rk2a", &tpRk2a, S::Enabled, true, "DLSRQP"},
    {"Rk2f", &tpRk2f, S::Enabled, true, "DLSRQP"},
    {"Rk2h", &tpRk2h, S::Enabled, true, "DLSRQP"},
    {"Rk2j", &tpRk2j, S::Enabled, true, "DLSRQP"},
    {"Rk2m", &tpRk2m, S::Enabled, true, "DSP"},
    {"Rp3a", &tpRp3a, S::Enabled, true, "DLSRQP"},
    {"Rp3h", &tpRp3h, S::Enabled, true, "RP"},
    {"Rp6a", &tpRp6a, S::Online, true, "DLSRQP"},
    {"Rp6h", &tpRp6h, S::Enabled, true, "RP"},
    {"Rp8a", &tpRp8a, S::Online, true, "DLSRQP"},
    {"Rp8j", &tpRp8j, S::Online, true, "RP"},
    {"Rp8h", &tpRp8h, S::Online, true, "DLSRQP"},
    {"Rs2a", &tpRs2a, S::Online, true, "DLSRQP"},
    {"Rz2c", &tpRz2c, S::Online, true, "RP"},
    {"Rw4a", &tpRw4a, S::Online, true, "QP"},
    {"Rw4j", &tpRw4j, S::Online, true, "QP"},
    {"Rw9a", &tpRw9a, S::Online, false, "QP"},
    {"Rw9h", &tpRw9h, S::Online, false, "QP"},
    {"Rw9m", &tpRw9m, S::Online, false, "QP"},
    {"Rw9n", &tpRw9n, S::Online, false, "P"},
}};

// The generator models whose data files are written when the line closes,
// then every other model in the closing order.
const char* const kCloseWithData[] = {"Rw9a", "Rw9h", "Rw9m"};
// CloseAll frees these after the models in kCloseWithData; the two lists together name each model
// of the table once.
const char* const kCloseOrder[] = {"Rw9n", "Rw4a", "Rw4j", "Rs2a", "Rz2c", "Rp8a", "Rp8j", "Rp8h", "Rp6a", "Rp3a", "Rp3h",
                                   "Rp6h", "Rk2a", "Rk2f", "Rk2h", "Rk2j", "Rk2m", "Rp2a", "Rp2h", "Rp2u", "Rp2j", "Rp2c"};

// The answer sink of the units: the active component.
struct TActiveSink final : TAnswerSink {
  void ReportLine(const std::string& text) override { cPrbr::ReportLine(text); }
};

// Built once, by ExecRequest's static request table, in table order and without the models whose
// unit is null.
std::vector<TDriverUnit*> UnitsOfTable() {
  std::vector<TDriverUnit*> units;
  for (const TModelEntry& model : kModels)
    if (model.Unit != nullptr) units.push_back(model.Unit);
  return units;
}

// Null both for an unknown code and for a model whose driver is not built; CloseAll skips either.
TDriverUnit* UnitOf(const char* code) {
  const TModelEntry* model = FindModel(code);
  return model != nullptr ? model->Unit : nullptr;
}

// An Enabled model polls its enabled modules; every other model polls its online ones.
bool Selected(const TModelEntry& model, const TtpRxxx& m) {
  return model.Selection == TSelection::Enabled ? m.GetEnabled() : m.GetOnLine();
}

// Board and channel 1..4 and, in the cycle, address 1..14; a failure is a
// configuration fault. The drivers' setters keep these ranges, so only a
// broken driver fails here.
bool PlacementValid(const TModelEntry& model, const TtpRxxx& m, bool withAddress) {
  struct {
    const char* what;
    int32_t value, high;
  } const checks[] = {{"board", m.GetBoard(), 4}, {"channel", m.GetChannel(), 4}, {"address", m.GetAddress(), 14}};
  // Address is checked only in the cycle; at opening only board and channel are. The first value
  // out of range is reported and stops the check, e.g. channel 5 gives "Rp2a module 3: channel 5
  // outside 1..4".
  const size_t count = withAddress ? 3 : 2;
  for (size_t k = 0; k < count; ++k) {
    const auto& c = checks[k];
    if (c.value >= 1 && c.value <= c.high) continue;
    ConfigFault(std::string(model.Code) + " module " + std::to_string(m.GetNumber()) + ": " + c.what + " " +
                std::to_string(c.value) + " outside 1.." + std::to_string(c.high));
    return false;
  }
  return true;
}

// One step letter of a model's string; a letter not listed here does nothing. 'R' builds a new
// sink for each report.
void RunStep(char step, TDriverUnit& unit) {
  switch (step) {
    case 'D':
      unit.WriteDat();
      break;
    case 'L':
      unit.LogLines();
      break;
    case 'R': {
      TActiveSink sink;
      unit.ReportLines(sink);
      break;
    }
    case 'S':
      SendStatusLines(unit);
      break;
    case 'Q':
      ReadLineRequests(unit);
      break;
    case 'P':
      SweepModelRequests(unit);
      break;
    default:
      break;
  }
}

}  // namespace

const std::array<TModelEntry, kModelCount>& ModelTable() { return kModels; }

const TModelEntry* FindModel(std::string_view code) {
  const size_t first = code.find_first_not_of(' ');
  if (first == std::string_view::npos) return nullptr;
  // Trims spaces at both ends before comparing, e.g. "  Rp3a " has first 2 and last 5, so the
  // length is 4 and the code compared is "Rp3a".
  code = code.substr(first, code.find_last_not_of(' ') - first + 1);
  for (const TModelEntry& model : kModels)
    if (platform::SameText(model.Code, code)) return &model;
  return nullptr;
}

void OpenAll() {
  OpenLinks();
  // The models are loaded even when OpenLinks returns false; only the placement test depends on
  // every model loading.
  if (LoadModels()) TestAtOpening();
}

bool OpenLinks() {
  // Links that an opening without a worker left behind would shift the
  // positions of this opening's links.
  if (tp9171::LinkCount != 0) tp9171::FreeAll();
  // Cleared so that the result is what this opening's loads below leave in LinksLoaded.
  LinksLoaded = false;
  LoadLineSettings();
  tp9171::LoadCfg();
  tp9171::LoadComCfg();
  tp9171::LoadCfg8363();
  return LinksLoaded;
}

bool LoadModels(const std::function<bool()>& goOn) {
  for (const TModelEntry& model : kModels) {
    // Asked before each model. A false answer or a failing loader stops the load there and leaves
    // the later models unloaded.
    if (goOn && !goOn()) return false;
    // A loader that fails has reported its configuration fault already.
    if (model.Unit != nullptr && model.Unit->LoadCfg() != 0) return false;
  }
  return true;
}

bool TestAtOpening() {
  for (const TModelEntry& model : kModels) {
    if (!model.TestedAtOpening || model.Unit == nullptr) continue;
    TDriverUnit& unit = *model.Unit;
    for (int32_t i = 1; i <= unit.GetCount(); ++i) {
      const TtpRxxx& m = unit.Module(i);
      if (!m.GetOnLine()) continue;
      if (!PlacementValid(model, m, false)) return false;
      // Only the first online module of each tested model is checked.
      break;
    }
  }
  return true;
}

bool PollModel(const TModelEntry& model) {
  // A model with no driver counts as polled, so the cycle goes on to the next model.
  if (model.Unit == nullptr) return true;
  TDriverUnit& unit = *model.Unit;
  for (int32_t i = 1; i <= unit.GetCount(); ++i) {
    const TtpRxxx& m = unit.Module(i);
    if (!Selected(model, m)) continue;
    if (!PlacementValid(model, m, true)) return false;
    // A module without a link (no link at its board, or a COM line that no
    // link serves) leaves every link alone; its exchanges report it.
    if (Ttp9171* link = m.LinkObject()) {
      link->SetChannel(m.GetChannel());
      link->SetAddress(m.GetAddress());
    }
  }
  for (const char* step = model.Steps; *step != '\0'; ++step) RunStep(*step, unit);
  return true;
}

bool PollCycle(const std::function<bool()>& betweenModels) {
  for (const TModelEntry& model : kModels) {
    // Cold junctions are applied before each model, not once per cycle.
    cPrbr::ApplyColdJunctions();
    // A placement fault ends the cycle at once and returns false without EndCycle.
    if (!PollModel(model)) return false;
    // Stopping between models still ends the cycle and returns true.
    if (betweenModels && !betweenModels()) break;
  }
  cPrbr::EndCycle();
  return true;
}

void SweepRequests() {
  for (const TModelEntry& model : kModels)
    if (model.Unit != nullptr) SweepModelRequests(*model.Unit);
}

void SweepModelRequests(TDriverUnit& unit) {
  for (int32_t i = 1; i <= unit.GetCount(); ++i)
    if (unit.Module(i).GetLink() == kApplicationLink) cPrbr::RunSetRequest();
}

void CloseAll() {
  for (const char* code : kCloseWithData) {
    if (TDriverUnit* unit = UnitOf(code)) {
      unit->WriteDat();
      unit->FreeAll();
    }
  }
  for (const char* code : kCloseOrder)
    if (TDriverUnit* unit = UnitOf(code)) unit->FreeAll();
  // The links are freed only after every unit that uses them.
  tp9171::FreeAll();
}

int32_t FindLinkByBoard(int32_t board) {
  // Starts at 1 because 0 is the "no link" result returned below.
  for (int32_t i = 1; i < static_cast<int32_t>(tp9171::Links.size()); ++i) {
    const auto& link = tp9171::Links[static_cast<size_t>(i)];
    if (link && link->GetBoardNumber() == board) return i;
  }
  return 0;
}

void ExecRequest(const std::string& Text) {
  static TActiveSink sink;
  // Both objects are built on the first call, so the units are taken from the table once.
  static TUnitRequests ops(UnitsOfTable(), sink);
  ExecRequest(Text, ops);
}

void SetColdJunction(std::string_view code, int32_t number, double T) {
  const TModelEntry* model = FindModel(code);
  if (model == nullptr) return;
  const auto apply = [&](auto& unit, bool fixed) {
    for (int32_t i = 1; i <= unit.Count; ++i) {
      TtpRpx7& m = *unit.Modules[static_cast<size_t>(i)];
      if (m.GetNumber() != number) continue;
      // Only Rp3a modules are switched off taking the cold junction from the module; Rp3h modules
      // only get the temperature.
      if (fixed) m.SetColdJunctionFromModule(false);
      m.SetColdJunctionT(T);
      // Only the first module with that number is set.
      return;
    }
  };
  if (model->Unit == &tpRp3a) apply(tpRp3a, true);
  else if (model->Unit == &tpRp3h) apply(tpRp3h, false);
}

int32_t ReInitModule(std::string_view code, int32_t number) {
  const TModelEntry* model = FindModel(code);
  // -1 for an unknown code or an unbuilt driver; otherwise the unit's own result.
  if (model == nullptr || model->Unit == nullptr) return -1;
  return model->Unit->ReInit(number);
}

}  // namespace prbr32
