#include "modules/drivers/tpRp2c.h"

#include "modules/drivers/ModelUnitImpl.h"
#include "modules/drivers/Rp2cSiteFiles.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"

namespace {

// The bytes of a site file; nothing when it is missing or cannot be read.
std::optional<std::string> SiteFile(const char* name) {
  std::string bytes;
  if (platform::ReadFileWhole(platform::MapPath(name), bytes) != 0) return std::nullopt;
  return bytes;
}

}  // namespace

TtpRp2c::TtpRp2c() {
  SetDescription("Модуль измерения температуры по RTD (ЛАМ-Rp2c) (4*8 каналов)");
  SetHighLimit(120);
  SetLowLimit(-10);
}

const std::vector<std::string> TRp2cUnit::kDefaultCfg = {
    ";                                   1-Платина(W=1,3910) 2-Mедь(W=1,4280)",
    ";Настройка модулей типа ЛАМ-Rp2c    3-Платина(ЕВРО)",
    ";Изм. темп. по RTD (4*8 каналов)    4-Платина(W=1,3850) 5-Mедь(W=1,4260)",
    ";Модуль Номер COM Link Адрес R1этал. R2этал. R3этал. R4этал. ГОСТ ",
    "; Rp2c    1    5    8   12   99.998  99.998  99.998  99.998   1",
};

const TFileLines TRp2cUnit::kDataLines = {
    ";Модуль Номер Группа  Tx1   Tx2   Tx3   Tx4    Tx5  Tx6    Tx7   Tx8  Rx1   Rx2    Rx3    Rx4    Rx5    Rx6  "
    "Rx7    Rx8   Ret100",
    "  Err 5", "  Err 4"};
const TFileLines TRp2cUnit::kLogLines = {";Модуль Номер    Tx     Rx       Ret100", "   Err 5", "   Err 4"};

TRp2cUnit::Columns TRp2cUnit::ReadColumns(TCfgFile& f) {
  Columns c{};
  for (double& r : c.Rref) r = f.ReadReal();
  c.Gost = f.ReadInt();
  return c;
}

void TRp2cUnit::ApplyColumns(Model& m, const Columns& c) {
  m.SetRrefGroup1(c.Rref[0]);
  m.SetRrefGroup2(c.Rref[1]);
  m.SetRrefGroup3(c.Rref[2]);
  m.SetRrefGroup4(c.Rref[3]);
  m.SetGost(c.Gost);
}

void TRp2cUnit::AfterOpen(Model& m) {
  ApplySiteFiles(m);
  // A value of the site files that the module refuses marks nothing: the
  // module has opened.
  m.SetStatus(stOk);
}

void TRp2cUnit::ApplySiteFiles(Model& m) {
  const std::optional<std::string> numbers = SiteFile(kSensorNumbersFile);
  if (!numbers) return;
  const std::optional<std::array<int32_t, 33>> sensors = SensorNumbersOf(*numbers, m.GetNumber());
  if (!sensors) return;
  for (int32_t c = 1; c <= 32; ++c) m.SetSensorNo(c, (*sensors)[static_cast<size_t>(c)]);
  const std::optional<std::string> corrections = SiteFile(kSensorCorrectionsFile);
  if (!corrections) return;
  const std::map<int32_t, float> bySensor = SensorCorrections(*corrections);
  for (int32_t c = 1; c <= 32; ++c) {
    const auto found = bySensor.find(m.GetSensorNo(c));
    if (found != bySensor.end()) m.SetCorr(c, found->second);
  }
}

std::string TRp2cUnit::AnswerLine(const Model& m) {
  std::string line = LineStart(kCode, " ", m.GetNumber());
  line += " " + std::to_string(m.GetGroup());
  for (int32_t i = 1; i <= 8; ++i) AddReal(line, " ", m.GetGroupTx(i));
  for (int32_t i = 1; i <= 8; ++i) AddReal(line, " ", m.GetGroupRx(i));
  AddReal(line, " ", m.GetRet100());
  return line;
}

template class TModelUnit<TRp2cUnit>;
TModelUnit<TRp2cUnit> tpRp2c;
