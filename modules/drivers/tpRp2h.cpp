#include "modules/drivers/tpRp2h.h"

#include "modules/drivers/ModelUnitImpl.h"

TtpRp2h::TtpRp2h() {
  SetDescription("Модуль измерения температуры и тока (ЛАМ-Rp2h)");
  SetHighLimit(60);
  SetLowLimit(-60);
  SetGost(1);
}

double TtpRp2h::GetCurrent() {
  if (!GetOnLine()) return 0;
  const double u = GetCode3B() / 256 * CurUref / 65536;
  const double i = CurShunt != 0 ? u / CurShunt : 0;
  Rsnt10 = i > 9 && i < 11 ? u / 10 : 0;
  return i;
}

void TtpRp2h::SetShunt(double x) {
  if (x > 10 && x < 5000) CurShunt = x;
}

void TtpRp2h::SetUref(double x) {
  if (x > 0 && x < 5000) CurUref = x;
}

const std::vector<std::string> TRp2hUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rp2h",
    ";Измерение температуры и тока    (1-платина, 2-медь, 3-ЕВРО платина ) ",
    ";Модуль  Номер  COM  Link  Адрес  Rшунта.    Rэтал.   ГОСТ   U ref )",
    "; Rp2h     1     5     8     5   91.85776   91.85776    2    2500.0",
};

TRp2hUnit::Columns TRp2hUnit::ReadColumns(TCfgFile& f) {
  Columns c{};
  c.Shunt = f.ReadReal();
  c.Rref = f.ReadReal();
  c.Gost = f.ReadInt();
  c.Uref = f.ReadReal();
  return c;
}

void TRp2hUnit::ApplyColumns(Model& m, const Columns& c) {
  m.SetShunt(c.Shunt);
  m.SetRref(c.Rref);
  m.SetGost(c.Gost);
  m.SetUref(c.Uref);
}

std::string TRp2hUnit::AnswerLine(Model& m) {
  std::string line = LineStart(kCode, " ", m.GetNumber());
  for (double v : {m.GetTx(), m.GetRx(), m.GetRet100()}) AddReal(line, " ", v);
  AddReal(line, " ", m.GetCurrent());
  AddReal(line, " ", m.GetShuntR());
  return line;
}

template class TModelUnit<TRp2hUnit>;
TModelUnit<TRp2hUnit> tpRp2h;
