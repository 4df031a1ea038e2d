// What the model drivers take from outside besides their frames: the
// temperature models' site files and thermocouple types with the EMF
// conversion, and the discrete and output models' configuration lines,
// readouts and display digits.
#include <bit>
#include <filesystem>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "modules/drivers/Rp2cSiteFiles.h"
#include "modules/drivers/Thermocouples.h"
#include "modules/drivers/tpRs2a.h"
#include "modules/drivers/tpRsxx.h"
#include "modules/drivers/tpRw9a.h"
#include "modules/drivers/tpRw9h.h"
#include "modules/drivers/tpRw9m.h"
#include "modules/drivers/tpRz2c.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "tests/fuzz/LineRig.h"
#include "tests/fuzz/Targets.h"

namespace fuzz {
namespace {

// The doubles in the bytes of a text, eight bytes each.
std::vector<double> Doubles(const std::string& bytes) {
  std::vector<double> values;
  for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    uint64_t bits = 0;
    std::memcpy(&bits, bytes.data() + at, sizeof bits);
    values.push_back(std::bit_cast<double>(bits));
  }
  return values;
}

void WriteSiteFile(const char* name, const std::string& text) {
  const std::string path = platform::MapPath(name);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  platform::WriteFileWhole(path, text);
}

// g1.cfg, corr1.cfg, the line's bytes: the texts read for every module
// number, and the group module opened on them and polled.
void SiteFiles(const std::vector<std::string>& parts) {
  for (int32_t number = 0; number <= 9; ++number) {
    if (const auto sensors = SensorNumbersOf(parts[0], number)) Check((*sensors)[0] == 0, "a sensor number of channel 0");
  }
  for (const auto& [sensor, correction] : SensorCorrections(parts[1]))
    Check(sensor >= 1 && sensor <= 99, "a correction of a sensor outside 1..99");
  TLineRig& rig = LineRig();
  rig.Reset(parts[2]);
  WriteSiteFile(kSensorNumbersFile, parts[0]);
  WriteSiteFile(kSensorCorrectionsFile, parts[1]);
  TLineRig::WriteCfg("tpCom.cfg", "1 4800\r\n");
  TLineRig::WriteCfg("tpRp2c.cfg", "Rp2c 1 1 21 1 100 100 200 100 4\r\nRp2c 2 1 21 2 100 100 200 100 1\r\n");
  rig.Run(1, [] {});
}

// A thermocouple type, then the EMF, cold junction and upper reading of
// conversions as doubles.
void Thermocouple(const std::vector<std::string>& parts) {
  const TTcType type = ParseTcType(parts[0]);
  TEmfConversion conversion;
  conversion.Build(BuildEmfTable(type.Letter, type.Subtype));
  const std::vector<double> values = Doubles(parts[1]);
  for (std::size_t i = 0; i + 2 < values.size() && i < 48; i += 3) {
    const double e = values[i], cj = values[i + 1], above = values[i + 2];
    const double t = conversion.EmfToT(e, cj, above);
    // A measured EMF and a cold junction of any finite value read a finite
    // temperature (or the upper reading given).
    if (std::isfinite(e) && std::isfinite(cj) && std::isfinite(above) && std::fabs(cj) < 1e6)
      Check(std::isfinite(t), "a finite EMF reads a temperature that is not finite");
    const int32_t segment = conversion.FindSegment(e);
    Check(segment >= 1 && segment < static_cast<int32_t>(kEmfTableSize), "a segment outside the table");
    conversion.TableEmf(cj);
    ReferenceEmf(type.Letter, type.Subtype, e);
  }
}

// Display digits of doubles, then the discrete and output models configured
// by the input (tpRs2a.cfg, tpRz2c.cfg, tpRw9a.cfg) on the fake line, each
// module read and written.
void Discrete(const std::vector<std::string>& parts) {
  for (const double x : Doubles(parts[0])) {
    const std::array<uint8_t, 2> digits = BcdDigits(x);
    if (!(std::fabs(x) < 99.9)) continue;
    // "-" gives $D, digits their own value: nothing else.
    for (const uint8_t b : digits)
      for (const int nibble : {b >> 4, b & 15}) Check(nibble <= 9 || nibble == 0xD, "a display digit that is no digit");
  }
  TLineRig& rig = LineRig();
  rig.Reset(parts[4]);
  TLineRig::WriteCfg("tpCom.cfg", "1 4800\r\n");
  TLineRig::WriteCfg("tpRs2a.cfg", parts[1]);
  TLineRig::WriteCfg("tpRz2c.cfg", parts[2]);
  TLineRig::WriteCfg("tpRw9a.cfg", parts[3]);
  rig.Run(1, [] {
    for (int32_t i = 1; i <= tpRs2a.Count; ++i) {
      TtpRsxx& m = *tpRs2a.Modules[static_cast<std::size_t>(i)];
      m.ReadPorts();
      m.WritePorts();
    }
    for (int32_t i = 1; i <= tpRz2c.Count; ++i) {
      TtpRsxx& m = *tpRz2c.Modules[static_cast<std::size_t>(i)];
      m.ReadPorts();
      m.WriteDisplay(1, {0, 1.5, -99.9, 999.9, 1000, -100, 12.25, 0.05});
    }
    for (int32_t i = 1; i <= tpRw9a.Count; ++i) tpRw9a.Modules[static_cast<std::size_t>(i)]->ReadCount();
  });
}

}  // namespace

int Models(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<std::string> parts = Parts(data + 1, size - 1, 5);
  switch (data[0] % 3) {
    case 0: SiteFiles(parts); break;
    case 1: Thermocouple(parts); break;
    default: Discrete(parts); break;
  }
  return 0;
}

}  // namespace fuzz
