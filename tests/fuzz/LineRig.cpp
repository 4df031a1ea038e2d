/*
 * Runs the module line for the fuzz targets on one rig per process. LineRig makes the sandbox and
 * the application, then the rig. The rig's constructor sends every driver answer into Answers,
 * points the configuration at "cfg" and swaps the fault handler for one that returns. For each
 * input, Reset clears the sandbox and replays the line bytes, WriteCfg or WriteStandardLine writes
 * the files, and Open and Close follow, with Close checking every answer for INF or NAN.
 */
#include "tests/fuzz/LineRig.h"

#include <filesystem>
#include <utility>

#include "exchange/prbr32.h"
#include "modules/link/tpUtils.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"

namespace fuzz {
namespace {

// One configuration file per entry; the Rp8a entry holds two modules joined by CRLF, and
// WriteStandardLine adds a final CRLF to each.
const std::pair<const char*, const char*> kStandardLine[] = {
    {"tpCom.cfg", "1 4800"},
    {"tpRp2a.cfg", "Rp2a 1 1 23 1 100.0 4"},
    {"tpRp2c.cfg", "Rp2c 1 1 21 1 100 100 200 100 4"},
    {"tpRp2h.cfg", "Rp2h 1 1 23 1 16 100 4 4096"},
    {"tpRp2u.cfg", "Rp2u 1 1 1 100 100 100 50 70 0.000000 4"},
    {"tpRp2j.cfg", "Rp2j 1 1 1 100 100 62.5 0 0.5 0 4"},
    {"tpRk2a.cfg", "Rk2a 1 1 21 2 7374.2978 1 1 0 0"},
    {"tpRk2f.cfg", "Rk2f 1 1 23 4 7374.7253"},
    {"tpRk2h.cfg", "Rk2h 1 1 23 3 7374.7253 1 2 1 0 2.0000 131072"},
    {"tpRk2j.cfg", "Rk2j 1 1 23 5 8000 1 1 0 0 0 0"},
    {"tpRk2m.cfg", "Rk2m 1 1 23 4 7374.7253 1 1 0 0 2 2"},
    {"tpRp3a.cfg", "Rp3a 1 1 1 100.0 1 80.0 80.0 80.0 80.0 0.0 0.0 0.0 0.0 25.0 K"},
    {"tpRp3h.cfg", "Rp3h 1 1 1 80 80 80 80 80 80 0 0 0 0 50 0 25.0   k "},
    {"tpRp6a.cfg", "Rp6a 1 1 23 1 2500"},
    {"tpRp6h.cfg", "Rp6h 1 1 1 80 80 80 80 80 40 0 0 0 0 0 -1000"},
    {"tpRp8a.cfg", "Rp8a 1 1 23 2 2500 62.5 62.5 62.5\r\nRp8a 2 1 23 3 2500 62.5 62.5 62.5"},
    {"tpRp8j.cfg", "Rp8j 1 1 23 4 62.5 62.5 62.5 62.5 62.5 62.5 0 0 0 0 0 0"},
    {"tpRp8h.cfg", "Rp8h 1 1 23 5 99.854 99.854"},
    {"tpRs2a.cfg", "Rs2a 1 1 23 6"},
    {"tpRz2c.cfg", "Rz2c 1 1 23 5 99.9"},
    {"tpRw4a.cfg", "Rw4a 1 1 23 10 0 5"},
    {"tpRw4j.cfg", "Rw4j 1 1 23 9 0 5"},
    {"tpRw9a.cfg", "Rw9a 1 1 23 8 7374.611 100 20 0"},
    {"tpRw9h.cfg", "Rw9h 1 1 23 8 4000 100 5 2"},
    {"tpRw9m.cfg", "Rw9m 1 1 12 4000"},
    {"tpRw9n.cfg", "Rw9n 1 1 8 12000 50 2"},
};

}  // namespace

TLineRig::TLineRig() {
  // Answers keeps growing from Open to Close and is emptied only by Reset.
  Prbr.OnGet = [this](QObject* sender) { Answers += static_cast<TcPrbr*>(sender)->sGet() + "\n"; };
  Prbr.SetPathCfg("cfg");
  // A configuration fault ends the program; here the loading just stops.
  SetConfigFaultHandler([](const std::string&) {});
}

void TLineRig::Reset(const std::string& lineBytes) {
  ClearSandbox();
  // The configuration folder is made again after clearing, before any WriteCfg writes into it.
  std::filesystem::create_directories(Sandbox() + "/cfg");
  Line.Play(lineBytes);
  Answers.clear();
}

void TLineRig::WriteCfg(const std::string& name, const std::string& text) {
  platform::WriteFileWhole(platform::MapPath(CfgPath + name), text);
}

void TLineRig::Open(int cycles) {
  prbr32::OpenAll();
  for (int i = 0; i < cycles; ++i) prbr32::PollCycle();
}

void TLineRig::Close() {
  prbr32::CloseAll();
  // Checked after the line is closed, over every answer of this input.
  CheckNoInfNan(Answers, "an answer line of a driver");
}

TLineRig& LineRig() {
  Sandbox();
  EnsureApplication();
  // Built once, after the sandbox and application exist; later calls return the same rig.
  static TLineRig rig;
  return rig;
}

void WriteStandardLine() {
  for (const auto& [file, lines] : kStandardLine) TLineRig::WriteCfg(file, std::string(lines) + "\r\n");
}

}  // namespace fuzz
