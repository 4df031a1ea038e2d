#include "modules/drivers/tpRp2j.h"

#include "modules/drivers/ModelUnitImpl.h"

namespace {
constexpr double kUref = 2500.0;
}  // namespace

TtpRp2j::TtpRp2j() {
  SetDescription("Модуль измерения температуры и тока (ЛАМ-Rp2j)");
  SetHighLimit(60);
  SetLowLimit(-60);
  SetGost(1);
}

const std::vector<std::string> TRp2jUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rp2j (2 x RTD + 2 x ImA)        мА     мА",
    ";Модуль Номер COM Адрес R1этал.  R2этал.  R1шунта  R2шунта  Bias1  Bias2 ГОСТ",
    "  Rp2j    1    2   11   99.968   100.0     100.0    100.0  0.001   0.0    2",
};

TRp2jUnit::Columns TRp2jUnit::ReadColumns(TCfgFile& f) {
  Columns c{};
  c.Rref1 = f.ReadReal();
  c.Rref2 = f.ReadReal();
  c.Shunt1 = f.ReadReal();
  c.Shunt2 = f.ReadReal();
  c.Bias1 = f.ReadReal();
  c.Bias2 = f.ReadReal();
  c.Gost = f.ReadInt();
  return c;
}

void TRp2jUnit::ApplyColumns(Model& m, const Columns& c) {
  m.SetRrefGroup1(c.Rref1);
  m.SetRrefGroup2(c.Rref2);
  m.SetDivisor(1, c.Shunt1);
  m.SetOffset(1, c.Bias1);
  m.SetDivisor(2, c.Shunt2);
  m.SetOffset(2, c.Bias2);
  m.SetGost(c.Gost);
  m.SetUref(kUref);
}

std::string TRp2jUnit::AnswerLine(Model& m) {
  std::string line = LineStart(kCode, " ", m.GetNumber());
  for (double v : {m.GetGroupTx(1), m.GetGroupTx(2), m.GetRx1(), m.GetRx2(), m.GetRet1(), m.GetRet2()})
    AddReal(line, " ", v);
  // The currents keep U / 10 of their inputs, which follow them.
  AddReal(line, " ", m.GetCurrent1());
  AddReal(line, " ", m.GetCurrent2());
  AddReal(line, " ", m.GetU1Div10());
  AddReal(line, " ", m.GetU2Div10());
  return line;
}

template class TModelUnit<TRp2jUnit>;
TModelUnit<TRp2jUnit> tpRp2j;
