// The module line's outside inputs: its configuration files, the bytes its
// serial lines bring, and the request language. The line runs on the fake
// serial line and clock, on this thread (no worker), with a configuration
// fault reported rather than ending the process.
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/cPrbr.h"
#include "exchange/prbr32.h"
#include "modules/link/tpUtils.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/StringList.h"
#include "tests/fuzz/Targets.h"

namespace fuzz {
namespace {

class TLineRig {
 public:
  TLineRig() {
    Prbr.OnGet = [this](QObject* sender) { Answers += static_cast<TcPrbr*>(sender)->sGet() + "\n"; };
    Prbr.SetPathCfg("cfg");
    // A configuration fault ends the program; here the loading just stops.
    SetConfigFaultHandler([](const std::string&) {});
  }

  void Reset(const std::string& lineBytes) {
    ClearSandbox();
    std::filesystem::create_directories(Sandbox() + "/cfg");
    Line.Play(lineBytes);
    Answers.clear();
  }

  static void WriteCfg(const std::string& name, const std::string& text) {
    platform::WriteFileWhole(platform::MapPath(CfgPath + name), text);
  }

  // The line opened, polled `cycles` times, then `between`, then closed.
  template <class Between>
  void Run(int cycles, Between between) {
    prbr32::OpenAll();
    for (int i = 0; i < cycles; ++i) prbr32::PollCycle();
    between();
    prbr32::CloseAll();
    CheckNoInfNan(Answers, "an answer line of a driver");
  }

  TFakeLine Line;
  TcPrbr Prbr;
  std::string Answers;
};

TLineRig& Rig() {
  Sandbox();
  EnsureApplication();
  static TLineRig rig;
  return rig;
}

// One module of every model whose driver is built, answering the
// application on COM1 (the fake line).
void StandardLine() {
  TLineRig::WriteCfg("tpCom.cfg", "1 4800\r\n");
  TLineRig::WriteCfg("tpRp6a.cfg", "Rp6a 1 1 23 1 2500\r\n");
  TLineRig::WriteCfg("tpRp8a.cfg", "Rp8a 1 1 23 2 2500 62.5 62.5 62.5\r\nRp8a 2 1 23 3 2500 62.5 62.5 62.5\r\n");
  TLineRig::WriteCfg("tpRp8j.cfg", "Rp8j 1 1 23 4 62.5 62.5 62.5 62.5 62.5 62.5 0 0 0 0 0 0\r\n");
  TLineRig::WriteCfg("tpRp8h.cfg", "Rp8h 1 1 23 5 99.854 99.854\r\n");
}

}  // namespace

// The link files, then tp<model>.cfg of the 25 models in the table's order,
// then the line's bytes: the order stays whatever models get their drivers.
int LinkCfg(const uint8_t* data, std::size_t size) {
  TLineRig& rig = Rig();
  std::vector<std::string> files = {"tpCom.cfg", "tp9171.cfg", "tp8363.cfg"};
  for (const prbr32::TModelEntry& model : prbr32::ModelTable()) files.push_back(std::string("tp") + model.Code + ".cfg");
  const std::vector<std::string> parts = Parts(data, size, files.size() + 1);
  rig.Reset(parts.back());
  for (std::size_t i = 0; i < files.size(); ++i)
    if (!parts[i].empty()) TLineRig::WriteCfg(files[i], parts[i]);
  rig.Run(1, [] {});
  return 0;
}

int SerialBytes(const uint8_t* data, std::size_t size) {
  TLineRig& rig = Rig();
  rig.Reset(std::string(reinterpret_cast<const char*>(data), size));
  StandardLine();
  rig.Run(2, [] {});
  return 0;
}

int Requests(const uint8_t* data, std::size_t size) {
  TLineRig& rig = Rig();
  const std::vector<std::string> parts = Parts(data, size, 2);
  rig.Reset(parts[1]);
  StandardLine();
  rig.Run(1, [&] {
    platform::TStringList requests;
    requests.SetText(platform::FromCp1251(parts[0]));
    for (int i = 0; i < requests.Count() && i < 32; ++i) prbr32::ExecRequest(requests[i]);
  });
  return 0;
}

}  // namespace fuzz
