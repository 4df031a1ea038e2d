#include "modules/drivers/tpRk2a.h"

#include "modules/drivers/ModelUnitImpl.h"
#include "modules/drivers/tpRkunits.h"

TtpRk2a::TtpRk2a() {
  SetDescription("Модуль измерение частоты,числа импульсов и времени между двумя событиями (ЛАМ-Rk2a)");
  SetHighLimit(35000);
  SetLowLimit(1);
}

const std::vector<std::string> TRk2aUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rk2a",
    ";Измерение частоты,числа импульсов и времени между двумя событиями",
    ";Модуль Номер COM Link Адрес  Кварц,кГц  OUT1 OUT2 Rele1 Rele2 (1-Вкл. 0-Выкл.)",
    "; Rk2a    1    5    8    2   7374.29780   1    1     1     1 ",
};

void TRk2aUnit::AfterOpen(Model& m) {
  m.WriteOutputs();
  m.Restart();
}

void TRk2aUnit::FormatLine(Model& m, TLineHalves& line) {
  if (!m.GetOnLine()) return;
  const bool read = m.ReadInputs() >= 0 && m.ReadFrequency() >= 0 && m.ReadEventStatus() >= 0 &&
                    m.ReadCaptures() >= 0 && m.ReadPulseCount() >= 0 && m.ReadEventTimes() >= 0;
  if (!read) {
    m.SetStatus(stFailed);
    line.LineHead = CounterFailureHead(kCode, m.GetNumber());
    line.LineTail.clear();
    return;
  }
  m.SetStatus(stOk);
  line.LineHead = " " + LineStart(kCode, "    ", m.GetNumber()) + "   " + Hex8(m.GetPulses()) + "  " +
                  Hex8(m.GetTimeCount()) + " " + FixedText(m.GetTickPeriod(), 10, 5) + "     " +
                  FlagDigit(m.GetD1()) + " " + FlagDigit(m.GetD2()) + " " + FixedText(m.GetPulsesBetween(), 10, 3) +
                  " " + FixedText(m.GetIntervalSeconds(), 12, 6);
  line.LineTail = "      " + FlagDigit(m.GetK1()) + " " + FlagDigit(m.GetK2()) + " " +
                  FixedText(m.GetFrequency(), 9, 4) + "    " + FixedText(m.GetQuartzEstimate(), 10, 5) + "       " +
                  FlagDigit(m.GetOut1()) + "    " + FlagDigit(m.GetOut2()) + "     " + FlagDigit(m.GetRele1()) +
                  "     " + FlagDigit(m.GetRele2());
}

template class TModelUnit<TRk2aUnit>;
TModelUnit<TRk2aUnit> tpRk2a;
