// The module line's service paths: the requests that devices on the board
// lines send back (tpLineSet.cfg deciding which lines may "set"), and the
// module FLASH service: the site's tpFlash.cfg, the cell replies of a module
// and the designation texts decoded by the site's table.
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "exchange/FlashSettings.h"
#include "modules/link/tpUtils.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/StringList.h"
#include "tests/fuzz/LineRig.h"
#include "tests/fuzz/Targets.h"

namespace fuzz {
namespace {

// Modules that report to lines 5..8 through the serial port's link (board
// number 1), so that the poll reads their lines' requests.
const char* const kBoardLineModules[][2] = {
    {"tpCom.cfg", "1 4800"},
    {"tpRp6a.cfg", "Rp6a 1 1 5 1 2500"},
    {"tpRs2a.cfg", "Rs2a 1 1 6 6"},
    {"tpRk2h.cfg", "Rk2h 1 1 7 3 7374.7253 1 2 1 0 2.0000 131072"},
    {"tpRw4a.cfg", "Rw4a 1 1 8 10 0 5"},
};

}  // namespace

// tpFlash.cfg, designation texts (one a line), tpLineSet.cfg, then the
// line's bytes (NUL-separated): a poll cycle that reads the board lines'
// requests, then the FLASH values read and written on COM1.
int Service(const uint8_t* data, std::size_t size) {
  TLineRig& rig = LineRig();
  const std::vector<std::string> parts = Parts(data, size, 4);
  rig.Reset(parts[3]);
  const std::string settings = platform::MapPath(CfgPath + flash::kSettingsFile);
  platform::WriteFileWhole(settings, parts[0]);
  // The codes in it are the site's: readable by the station's user only.
  ::chmod(settings.c_str(), 0600);
  TLineRig::WriteCfg("tpLineSet.cfg", parts[2]);
  for (const auto& [file, line] : kBoardLineModules) TLineRig::WriteCfg(file, std::string(line) + "\r\n");
  rig.Run(1, [&] {
    TcPrbr& prbr = rig.Prbr;
    if (prbr.OpenCnl(0x300, 10994000, 4800, 1, 1)) {
      prbr.ServiceName();
      const int32_t address = prbr.GetFlashAddress();
      Check(address == -1 || (address >= 0 && address <= 255), "a module address outside a cell");
      prbr.GetFlashBaud();
      for (int32_t k = 1; k <= 7; ++k) CheckNoInfNan(std::to_string(prbr.GetPassport(k)), "a passport value");
      prbr.GetSerial();
      for (int32_t d = 1; d <= 2; ++d) Check(std::isfinite(prbr.GetDivider(d)), "a divider that is not finite");
      prbr.SetFlashAddress(3);
      prbr.SetFlashBaud(9600);
      prbr.SetDivider(1, 2.5);
      prbr.CloseCnl();
    }
    platform::TStringList designations;
    designations.SetText(platform::FromCp1251(parts[1]));
    for (int i = 0; i < designations.Count() && i < 16; ++i) {
      const std::string& text = designations[i];
      const int32_t type = prbr.GetTyp(text);
      if (type != -1) TcPrbr::GetRem(type);
      prbr.Designation(text);
      prbr.Version(text);
      TcPrbr::GostCode(text);
      TcPrbr::GostName(text);
    }
  });
  return 0;
}

}  // namespace fuzz
