// The module line's outside inputs: its configuration files, the bytes its
// serial lines bring, and the request language, on the line rig (LineRig.h).
#include <string>
#include <vector>

#include "exchange/prbr32.h"
#include "platform/Codec.h"
#include "platform/StringList.h"
#include "tests/fuzz/LineRig.h"
#include "tests/fuzz/Targets.h"

namespace fuzz {

// The link files, then tp<model>.cfg of the 25 models in the table's order,
// then the line's bytes: the order stays whatever models get their drivers.
int LinkCfg(const uint8_t* data, std::size_t size) {
  TLineRig& rig = LineRig();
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
  TLineRig& rig = LineRig();
  rig.Reset(std::string(reinterpret_cast<const char*>(data), size));
  WriteStandardLine();
  rig.Run(2, [] {});
  return 0;
}

int Requests(const uint8_t* data, std::size_t size) {
  TLineRig& rig = LineRig();
  const std::vector<std::string> parts = Parts(data, size, 2);
  rig.Reset(parts[1]);
  WriteStandardLine();
  rig.Run(1, [&] {
    platform::TStringList requests;
    requests.SetText(platform::FromCp1251(parts[0]));
    for (int i = 0; i < requests.Count() && i < 32; ++i) prbr32::ExecRequest(requests[i]);
  });
  return 0;
}

}  // namespace fuzz
