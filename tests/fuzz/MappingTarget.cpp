// tpSistem.cfg with module answers through the answer mapping, and the
// engine's output text through the output mapping, as the front end does
// them after a data cycle and for "CmdDataToSistem".
#include <filesystem>
#include <string>

#include "exchange/FelLam.h"
#include "modules/link/tpUtils.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "tests/fuzz/FelLamProbe.h"
#include "tests/fuzz/Targets.h"

namespace fuzz {

int Mapping(const uint8_t* data, std::size_t size) {
  Sandbox();
  EnsureApplication();
  ClearSandbox();
  const std::vector<std::string> parts = Parts(data, size, 3);
  std::filesystem::create_directories(Sandbox() + "/cfg");
  platform::WriteFileWhole(Sandbox() + "/cfg/tpSistem.cfg", parts[0]);
  TFelLam lam;
  SetConfigFaultHandler([](const std::string&) {});
  lam.ExecSet("SetPathCfg cfg");
  TFelLamProbe::Map(lam, platform::FromCp1251(parts[1]));
  lam.ExecGet("GetStrOutData");
  lam.ExecSet("CmdDataToSistem " + platform::FromCp1251(parts[2]));
  DrainEvents();
  lam.ExecGet("GetSendToLam");
  return 0;
}

}  // namespace fuzz
