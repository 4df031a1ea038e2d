#include "modules/drivers/tpRz2c.h"

#include "modules/drivers/ModelUnitImpl.h"

namespace {
constexpr uint8_t kLeads = 8;
}  // namespace

TtpRz2c::TtpRz2c() { SetDescription("Модуль Индикации (ЛАМ-Rz2c)"); }

void TtpRz2c::ShowTx3() {
  std::array<double, 8> values;
  values.fill(Tx3);
  for (uint8_t lead = 1; lead <= kLeads; ++lead) WriteDisplay(lead, values);
}

const std::vector<std::string> TRz2cUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rz2c",
    ";Пульт для \"Кальной ГЭС",
    ";Модуль  Номер  COM  Link  Адрес    Tx3",
    "; Rz2c     1     5    23     5     99.9",
};

TRz2cUnit::Columns TRz2cUnit::ReadColumns(TCfgFile& f) { return {f.ReadReal()}; }

template class TModelUnit<TRz2cUnit>;
TModelUnit<TRz2cUnit> tpRz2c;
