// The engine's outside inputs: automation commands, packets of named values
// from the module line, and its stored files. One engine serves every input
// and is reset to its state after construction before each.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/FileNames.h"
#include "engine/QenCalcA.h"
#include "platform/FileIo.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "tests/fuzz/Targets.h"

namespace fuzz {
namespace {

const TDateTime kStart = platform::EncodeDateTime(2026, 1, 15, 10, 0, 0);

class TEngineRig {
 public:
  TEngineRig() : Engine(nullptr, [this] { return Now; }), Pristine(Engine.D) {
    Engine.OnSendStrData = [this](QObject*, const std::string& s) { Sent += s; };
  }

  // The engine as constructed, on the start time, with the decimal mark of
  // the input and an empty sandbox.
  TQenCalcA& Reset(char separator) {
    ClearSandbox();
    platform::SetSystemDecimalSeparator(separator);
    Engine.D = Pristine;
    Engine.D.DecSep = separator;
    Now = kStart;
    Sent.clear();
    return Engine;
  }

  // What the engine writes of its numbers, and what it sent the module
  // line, holds no "INF" or "NAN" (the sections that also carry texts of
  // the input, as the packet received, are left out).
  void CheckNumbers() {
    const TQenCalcA& e = Engine;
    CheckNoInfNan(e.StrAllCstData() + e.StrMgnDataTpr() + e.StrMgnDataDns() + e.StrMgnDataVsk() + e.StrMgnDataSum() +
                      e.StrMgnComBkk() + e.StrMgnDataPrb() + e.StrKoefTpr() + e.StrKdTpr() + e.StrCopyAbc() +
                      e.StrRepDataTekOtch(),
                  "a section of numbers");
    CheckNoInfNan(Sent, "the text for the module line");
  }

  TDateTime Now = kStart;
  TQenCalcA Engine;
  const TQenState Pristine;
  std::string Sent;
};

TEngineRig& Rig() {
  Sandbox();
  EnsureApplication();
  static TEngineRig rig;
  return rig;
}

// How far the clock moves before a packet: its first byte, the count in its
// low six bits and the unit in its top two (minutes, hours, days, 30 days),
// so that a few packets reach the closes of months and years.
double ClockStep(uint8_t step) {
  static constexpr double kUnits[] = {1.0 / 1440, 1.0 / 24, 1, 30};
  return (step & 0x3F) * kUnits[step >> 6];
}

// The stored files of the start-up load, in the order the first byte picks them.
const char* const kStoredFiles[] = {
    qen::kQenConstBin, qen::kQenOtchetBin,    qen::kQenRepDataBin,   qen::kQenTekRepDBin, qen::kMadeImpPrbBin,
    qen::kExtCnstBin,  qen::kQenIzmenBin,     qen::kQenAlarmBin,     qen::kQenPathFileTxt, qen::kQenAliasPrtTxt,
    qen::kQenIzmenTxt, qen::kQenAlarmTxt,     "c:\\Fel\\Qen\\QenMaster.cfg", qen::kQenRunFlg,
    "c:\\Fel\\Qen\\QenRepData.sum",
};

// Files kept aside so far: their names carry the date of the start.
int KeptAside() {
  int count = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Sandbox() + "/root/c/Fel/Qen", ec))
    count += entry.path().filename().string().find(".2026") != std::string::npos ? 1 : 0;
  return count;
}

}  // namespace

int Commands(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TEngineRig& rig = Rig();
  TQenCalcA& e = rig.Reset((data[0] & 1) != 0 ? '.' : ',');
  // Whole commands, blocks of several lines included.
  for (const std::string& command : Parts(data + 1, size - 1, 64)) {
    // The automation object turns an exception into the call's failure.
    try {
      e.GetStrData(command);
      e.SetStrData(command);
    } catch (const std::exception&) {
    }
  }
  DrainEvents();
  rig.CheckNumbers();
  return 0;
}

int Packets(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TEngineRig& rig = Rig();
  TQenCalcA& e = rig.Reset((data[0] & 1) != 0 ? '.' : ',');
  for (const std::string& packet : Parts(data + 1, size - 1, 32)) {
    if (packet.empty()) continue;
    rig.Now += ClockStep(static_cast<uint8_t>(packet[0]));
    e.SetStrOutData(packet.substr(1));
    DrainEvents();
  }
  rig.CheckNumbers();
  return 0;
}

int BinFiles(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TEngineRig& rig = Rig();
  TQenCalcA& e = rig.Reset(',');
  const std::string name = kStoredFiles[data[0] % std::size(kStoredFiles)];
  const std::string path = platform::MapPath(name);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // For the station's user alone, as a master password setting must be.
  platform::WriteFileWhole(path, std::string(reinterpret_cast<const char*>(data) + 1, size - 1),
                           platform::kNewFileOwnerOnly);
  e.LoadAllCst();
  rig.Now += 90.0 / 86400;
  e.SetStrOutData("");
  DrainEvents();
  e.SaveAllCst();
  e.SaveTekRepD(qen::kQenTekRepDBin);
  e.SaveMadeImpPrb(qen::kMadeImpPrbBin);
  rig.CheckNumbers();
  // What the engine saved, it loads again without keeping anything aside.
  const int aside = KeptAside();
  e.D = rig.Pristine;
  e.LoadAllCst();
  Check(KeptAside() == aside, "a file the engine saved is kept aside at the next load");
  return 0;
}

}  // namespace fuzz
