// The counter modules' inputs: the front end's counter records from their
// answer lines across data cycles, Priem.bin and the divider edits of
// tpRk2h.cfg; and on the module side the Q-factor blocks, the period report
// of Rk2f built over poll passes, and the memory blocks read back.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/FelLam.h"
#include "exchange/prbr32.h"
#include "modules/drivers/tpRk2f.h"
#include "modules/drivers/tpRk2j.h"
#include "modules/link/tpUtils.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/FileIo.h"
#include "platform/Numbers.h"
#include "tests/fuzz/FelLamProbe.h"
#include "tests/fuzz/LineRig.h"
#include "tests/fuzz/Targets.h"

namespace fuzz {
namespace {

const TDateTime kStart = platform::EncodeDateTime(2026, 1, 15, 10, 0, 0);

// tpSistem.cfg, Priem.bin, tpRk2h.cfg, three cycles of answer lines and the
// engine's output text: the cycles a couple of seconds apart, the outputs
// (dividers among them) after them, then the baselines saved and loaded.
void FrontEnd(const std::vector<std::string>& parts, uint8_t setup) {
  Sandbox();
  EnsureApplication();
  ClearSandbox();
  SetConfigFaultHandler([](const std::string&) {});
  const std::string cfg = Sandbox() + "/cfg/";
  std::filesystem::create_directories(cfg);
  platform::WriteFileWhole(cfg + "tpSistem.cfg", parts[0]);
  if (!parts[1].empty()) platform::WriteFileWhole(cfg + "Priem.bin", parts[1]);
  if (!parts[2].empty()) platform::WriteFileWhole(cfg + "tpRk2h.cfg", parts[2]);
  platform::SetSystemDecimalSeparator((setup & 2) != 0 ? '.' : ',');
  TFelLam lam;
  lam.ExecSet("SetPathCfg cfg");
  for (int cycle = 0; cycle < 3; ++cycle) {
    const double seconds = 1 + cycle * ((setup >> 2) & 7);
    TFelLamProbe::Map(lam, platform::FromCp1251(parts[3 + cycle]), kStart + seconds / 86400);
    lam.ExecGet("GetStrOutData");
  }
  lam.ExecSet("CmdDataToSistem " + platform::FromCp1251(parts[6]));
  DrainEvents();
  TFelLamProbe::SavePriem(lam);
  TFelLamProbe::LoadPriem(lam);
}

// Two-channel counters, the Q-factor and the flow meter's period report, on
// the fake line.
const char* const kCounterLine[][2] = {
    {"tpCom.cfg", "1 4800"},
    {"tpRk2a.cfg", "Rk2a 1 1 21 2 7374.2978 1 1 0 0"},
    {"tpRk2f.cfg", "Rk2f 1 1 23 4 7374.7253"},
    {"tpRk2h.cfg", "Rk2h 1 1 23 3 7374.7253 1 2 1 0 2.0000 131072"},
    {"tpRk2j.cfg", "Rk2j 1 1 23 5 8000 1 1 0 0 0 0"},
    {"tpRk2m.cfg", "Rk2m 1 1 23 4 7374.7253 1 1 0 0 2 2"},
};

struct TLines final : TAnswerSink {
  void ReportLine(const std::string& text) override { Text += text + "\n"; }
  std::string Text;
};

// A block text, a step-1 line and the two halves of a step-3 line, then the
// line's bytes:
// the module side's parsers on the texts, then five poll passes (enough
// for a whole period report) and the memory blocks read.
void Modules(const std::vector<std::string>& parts, uint8_t setup) {
  const double tick = (static_cast<int>(setup >> 2) - 8) * 0.0625;
  const TQBlock q = TRk2jUnit::ParseQBlock(parts[0], tick);
  if (tick > 0) Check(std::isfinite(q.Q) && std::isfinite(q.TauA) && std::isfinite(q.TauB), "a Q-factor block reads a value that is not finite");
  TtpRk2f meter;
  const std::string report = TRk2fUnit::FlowReport(meter, parts[1], parts[2], parts[3]);
  CheckNoInfNan(report, "a period report");
  for (int32_t n = 0; n < 4; ++n) TRk2fUnit::GetWord(parts[2], n);

  TLineRig& rig = LineRig();
  rig.Reset(parts[4]);
  for (const auto& [file, line] : kCounterLine) TLineRig::WriteCfg(file, std::string(line) + "\r\n");
  rig.Run(5, [] {
    TLines lines;
    for (const char* name : {"mem1", "mem2"}) {
      TRk2jUnit::GetMem(1, name, lines);
      TRk2fUnit::GetMem(1, name, lines);
    }
    CheckNoInfNan(lines.Text, "a memory block read");
  });
}

}  // namespace

// The first byte: bit 0 picks the front end or the module side, bit 1 the
// decimal mark, the rest the cycle spacing or the tick of the blocks.
int Counters(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<std::string> parts = Parts(data + 1, size - 1, 7);
  if ((data[0] & 1) == 0) FrontEnd(parts, data[0]);
  else Modules(parts, data[0]);
  return 0;
}

}  // namespace fuzz
