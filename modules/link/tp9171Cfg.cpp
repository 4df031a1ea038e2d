// The link table and its three configuration files: tp9171.cfg (PC link
// boards), tpCom.cfg (serial ports) and tp8363.cfg (COM lines of the
// external board), loaded in that order when the module line opens; the
// scans of the module files for the board channels and external-board lines
// in use; closing all links; the line status routines of the service.
#include <algorithm>
#include <vector>

#include "modules/link/CfgFile.h"
#include "modules/link/Srv8363.h"
#include "modules/link/tp9171.h"
#include "modules/link/tpCom.h"
#include "modules/link/tpUtils.h"
#include "platform/Paths.h"
#include "platform/StationFiles.h"

namespace tp9171 {

std::array<std::unique_ptr<Ttp9171>, 5> Links;
int32_t LinkCount = 0;
std::unique_ptr<Ttp9171> AdapterLink;
std::array<bool, 24> ChannelUsed{};

namespace {

constexpr int kMaxLinks = 4;
constexpr int kMaxModuleLines = 224;
constexpr int kCloseWaitMs = 600;
constexpr int kFirstLineEntry = 20;

// The module models in the order their files are scanned.
const char* const kModelCodes[] = {"Rp2c", "Rp2h", "Rp2u", "Rp2j", "Rp2a", "Rp3a", "Rp3h", "Rp6a", "Rp6h",
                                   "Rp8a", "Rp8j", "Rp8h", "Rk2h", "Rk2j", "Rk2a", "Rk2f", "Rs2a", "Rw4a",
                                   "Rw4j", "Rw9a", "Rz2c", "Rk2m", "Rw9h", "Rw9m", "Rw9n"};

constexpr const char* kBoardsFile = platform::StationFile(platform::TFileHome::ModuleLine, "tp9171.cfg");
constexpr const char* kComFile = platform::StationFile(platform::TFileHome::ModuleLine, "tpCom.cfg");
constexpr const char* kLinesFile = platform::StationFile(platform::TFileHome::ModuleLine, "tp8363.cfg");

const std::vector<std::string> kBoardsDefault = {
    ";Настройка плат ЛАМ-9171",
    ";4-х канальные платы связи компьютера с модулями ЛАМ",
    ";Адрес Номер Резонатор Скорость",
    ";$300    1   10994000   4800",
};
const std::vector<std::string> kComDefault = {
    ";Настройка COM-портов",
    ";для связи компьютера с модулями ЛАМ",
    ";COM Скорость",
    "; 1    4800",
};
const std::vector<std::string> kLinesDefault = {
    ";Настройка COM-портов для внешней платы ЛАМ-8363",
    ";COM Скорость",
    "; 1    9600",
};

// A new link at `position`, counted at once so that it is never overwritten
// and always freed, whether it opens or not.
Ttp9171& NewLink(int32_t position) {
  Links[position] = std::make_unique<Ttp9171>();
  LinkCount = position;
  return *Links[position];
}

// Marks what the model files of CfgPath use: board channels (when
// `boards`) and external-board lines. A file is read while each line starts
// with its model code exactly as written.
void MarkUse(bool boards) {
  for (const char* code : kModelCodes) {
    TCfgFile f;
    if (!f.Open(ModelCfgFile(code))) continue;
    for (int i = 0; i < kMaxModuleLines && ReadCfgWord(f) == code; ++i) {
      const int32_t number = f.ReadInt();
      const int32_t com = f.ReadInt();
      if (f.Failed()) return;
      f.Readln();
      if (number <= 0) continue;
      if (boards && com >= 5 && com <= 20) ChannelUsed[com - 1] = true;
      if (com >= 21 && com <= 36) ChannelUsed[kFirstLineEntry + (com - 21) / 4] = true;
    }
  }
}

// The "COM rate" lines of tpCom.cfg and tp8363.cfg from the next free
// position on; appId is given to every new link (0: a plain COM port).
int32_t LoadComLines(TCfgFile& f, int32_t appId) {
  for (int32_t position = LinkCount + 1; position <= kMaxLinks; ++position) {
    const std::string word = ReadCfgWord(f);
    if (word.empty()) break;
    const int32_t com = f.WordToInt(word);
    const int32_t rate = f.ReadInt();
    if (f.Failed()) return -1;
    f.Readln();
    // A bad COM number ends the file before any link is made for it.
    if (com < 1 || com > 4) return -1;
    Ttp9171& link = NewLink(position);
    link.SetLinkKind(static_cast<uint8_t>(com - 1));
    link.SrvAppId = appId;
    link.SetBoardNumber(position);
    link.SetBaud(rate);
    link.Open(true);
    if (!link.IsOpen()) {
      link.ErrorText = "COM " + IntToText(com) + "  занят";
      return position;
    }
    link.ErrorText.clear();
  }
  LinksLoaded = true;
  return 0;
}

}  // namespace

void ScanChannelUse() {
  std::fill(ChannelUsed.begin() + 4, ChannelUsed.begin() + kFirstLineEntry, false);
  MarkUse(true);
}

void ScanLineUse8363() {
  std::fill(ChannelUsed.begin() + kFirstLineEntry, ChannelUsed.end(), false);
  MarkUse(false);
}

int32_t LoadCfg() {
  CheckCfg(kBoardsFile, kBoardsDefault);
  ScanChannelUse();
  TCfgFile f;
  if (f.Open(kBoardsFile)) {
    for (int32_t position = LinkCount + 1; position <= kMaxLinks; ++position) {
      const std::string word = ReadCfgWord(f);
      if (word.empty()) break;
      const int32_t base = HexToInt(word);
      const int32_t number = f.ReadInt();
      const int32_t resonator = f.ReadInt();
      const int32_t rate = f.ReadInt();
      if (f.Failed()) return -1;
      const int line = f.LineNo();
      f.Readln();
      if (number < 1 || number > 4) {
        LogMsg("Не верный номер платы\"");
        ConfigFault(f.Name() + ", строка " + std::to_string(line) + ": Не верный номер платы " + IntToText(number));
        return -1;
      }
      Ttp9171& link = NewLink(position);
      link.SetPortAddr(base);
      link.SetBoardNumber(number);
      link.SetResonator(resonator);
      link.SetBaud(rate);
      link.Open(true);
      if (!link.IsOpen()) {
        link.ErrorText = "Плата с адресом $" + WordToHex(static_cast<uint16_t>(base)) + " не подключена";
        return position;
      }
      link.ErrorText.clear();
    }
  }
  LinksLoaded = true;
  return 0;
}

int32_t LoadComCfg() {
  CheckCfg(kComFile, kComDefault);
  TCfgFile f;
  if (!f.Open(kComFile)) {
    LinksLoaded = true;
    return 0;
  }
  return LoadComLines(f, 0);
}

int32_t LoadCfg8363() {
  CheckCfg(kLinesFile, kLinesDefault);
  ScanLineUse8363();
  const bool lineUsed = std::any_of(ChannelUsed.begin() + kFirstLineEntry, ChannelUsed.end(), [](bool b) { return b; });
  const int32_t appId = lineUsed ? ConnectSrv8363() : 0;
  if (!platform::FileExists(platform::MapPath(CfgPath + kLinesFile))) return -1;
  TCfgFile f;
  if (!f.Open(kLinesFile)) {
    LinksLoaded = true;
    return 0;
  }
  return LoadComLines(f, appId);
}

void FreeAll() {
  for (auto& link : Links) {
    if (!link) continue;
    if (link->IsOpen()) {
      Ttp9171::WaitMs(kCloseWaitMs);
      link->Open(false);
    }
    link.reset();
  }
  LinkCount = 0;
}

int32_t ShowCfgError(const std::string& text, const std::string& detail) {
  LinksLoaded = false;
  ShowMessage(text + " (" + detail + ") ");
  return 121;
}

bool ComCanOpen(int32_t comNo) { return tpCom::ProbeComPort(comNo); }

bool LineHeld(int32_t comNo) {
  return std::any_of(Links.begin(), Links.end(),
                     [&](const auto& l) { return l && l->IsComOpen() && l->GetComNumber() == comNo; });
}

int32_t LinkPosition(TMedium medium, int32_t number) {
  if (number < 1 || number > kMaxLinks) return 0;
  if (medium == TMedium::Board) {
    const auto& link = Links[number];
    return link && link->LinkKind == 4 && link->GetBoardNumber() == number ? number : 0;
  }
  for (int32_t i = 1; i <= kMaxLinks; ++i) {
    const auto& link = Links[i];
    if (link && link->GetComNumber() == number && (link->SrvAppId != 0) == (medium == TMedium::Line)) return i;
  }
  return 0;
}

bool BoardChannelOpen(int32_t port, int32_t n) {
  if (n < 1 || n > 16 || !ChannelUsed[4 + n - 1]) return false;
  return std::any_of(Links.begin(), Links.end(), [&](const auto& l) {
    return l && l->IsBoardOpen() && Ttp9171::CodeToPort(l->PortCode) == port;
  });
}

}  // namespace tp9171
