/*
 * Configures and reports the Rp2u model: two resistance thermometers with temperature-corrected
 * reference resistors, a current input and the module temperature. ReadColumns takes the line's
 * remaining columns in file order. ApplyColumns pushes them into the model, which uses them in the
 * MeasureDualTks readout. AnswerLine then lists the model's results and derives, for each
 * reference resistor, the coefficient that would explain its present value at the current module
 * temperature.
 */
#include "modules/drivers/tpRp2u.h"

#include "modules/drivers/ModelUnitImpl.h"

namespace {
// The line has no Uref column, so ApplyColumns sets this fixed value each time and replaces any
// earlier reference voltage.
constexpr double kUref = 2500.0;
}  // namespace

TtpRp2u::TtpRp2u() {
  SetDescription("Модуль измерения температуры и тока (ЛАМ-Rp2u)");
  SetHighLimit(60);
  SetLowLimit(-60);
  SetGost(1);
}

const std::vector<std::string> TRp2uUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rp2u (2 x RTD + ImA  + Temp)",
    ";Модуль Номер COM Адрес Rшунта.  R1этал.  R2этал.  ТКС1  ТКС2  TempKor   ГОСТ (1-платина, 2-медь, 3-ЕВРО "
    "платина )",
    "; Rp2u    1    6   11   100.0    100.0   100.0     55.7  55.7  121.439   2",
};

TRp2uUnit::Columns TRp2uUnit::ReadColumns(TCfgFile& f) {
  Columns c{};
  c.Shunt = f.ReadReal();
  c.Rref1 = f.ReadReal();
  c.Rref2 = f.ReadReal();
  c.Tks1 = f.ReadReal();
  c.Tks2 = f.ReadReal();
  c.TempKor = f.ReadReal();
  c.Gost = f.ReadInt();
  return c;
}

// The single shunt column goes to the model's second shunt. Uref comes from kUref because no
// column carries it.
void TRp2uUnit::ApplyColumns(Model& m, const Columns& c) {
  m.SetShunt2(c.Shunt);
  m.SetRrefGroup1(c.Rref1);
  m.SetRrefGroup2(c.Rref2);
  m.SetTks1(c.Tks1);
  m.SetTks2(c.Tks2);
  m.SetTempKor(c.TempKor);
  m.SetGost(c.Gost);
  m.SetUref(kUref);
}

double TRp2uUnit::TksEstimate(double rref, double ret, double tempKor, double tm) {
  const double divisor = (tm - tempKor) * rref;
  // Example: rref 100, ret 100.5, tempKor 20, tm 30 gives divisor 1000 and (0.5 · 1e6) / 1000 =
  // 500. A zero rref also gives a zero divisor and the result 0.
  return divisor != 0 ? (ret - rref) * 1e6 / divisor : 0;
}

std::string TRp2uUnit::AnswerLine(Model& m) {
  std::string line = LineStart(kCode, " ", m.GetNumber());
  for (double v : {m.GetGroupTx(1), m.GetGroupTx(2), m.GetRx1(), m.GetRx2(), m.GetRet1(), m.GetRet2()})
    AddReal(line, " ", v);
  AddReal(line, " ", m.GetCurrentShunt2());
  AddReal(line, " ", m.GetU2Div10());
  // The module temperature is read once, so the Tm column and both estimates use the same value.
  const double tm = m.GetModuleT();
  AddReal(line, " ", tm);
  AddReal(line, " ", TksEstimate(m.GetRrefGroup1(), m.GetRet1(), m.GetTempKor(), tm));
  AddReal(line, " ", TksEstimate(m.GetRrefGroup2(), m.GetRet2(), m.GetTempKor(), tm));
  return line;
}

template class TModelUnit<TRp2uUnit>;
TModelUnit<TRp2uUnit> tpRp2u;
