#include "modules/drivers/tpRw9n.h"

#include "modules/drivers/ModelUnitImpl.h"

TtpRw9n::TtpRw9n() { SetDescription("Модуль задатчика частоты и интервала (ЛАМ-Rw9n)"); }

// The column header names the six values its lines hold.
const std::vector<std::string> TRw9nUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rw9n ",
    ";Задатчик частоты и интервала ",
    ";Модуль Номер COM Адрес Кварц,кГц Частота,Гц Выход(1-4)",
    "; Rw9n    1    5    8    7374.6110   100.0       1",
};

TRw9nUnit::Columns TRw9nUnit::ReadColumns(TCfgFile& f) {
  Columns c{};
  c.Quartz = f.ReadReal();
  c.Freq = f.ReadReal();
  c.OutChannel = f.ReadInt();
  return c;
}

void TRw9nUnit::ApplyColumns(Model& m, const Columns& c) {
  m.ProgramRefused = !HasPeriod(c.Freq);
  if (m.ProgramRefused) return;
  m.SetQuartz(c.Quartz);
  SetFrequency(m, c.Freq);
  m.SetOutChannel(c.OutChannel);
}

template class TModelUnit<TRw9nUnit>;
TModelUnit<TRw9nUnit> tpRw9n;
