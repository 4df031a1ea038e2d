#include "modules/drivers/tpRp2a.h"

#include "modules/drivers/ModelUnitImpl.h"

TtpRp2a::TtpRp2a() {
  SetDescription("Модуль измерения температуры по RTD (ЛАМ-Rp2a)");
  SetHighLimit(60);
  SetLowLimit(-60);
}

const std::vector<std::string> TRp2aUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rp2a",
    ";Измерение температуры по RTD",
    ";Модуль Номер COM Link Адрес Rэтал.  ГОСТ (1-платина, 2-медь, 3-ЕВРО платина )",
    "; Rp2a    1    5    8   12   99.998   1",
};

const TFileLines TRp2aUnit::kDataLines = {";Модуль Номер    Tx      Rx     Ret100", "  Err 5", "  Err 4"};
const TFileLines TRp2aUnit::kLogLines = {";Модуль Номер    Tx     Rx       Ret100", "   Err 5", "   Err 4"};

TRp2aUnit::Columns TRp2aUnit::ReadColumns(TCfgFile& f) {
  Columns c{};
  c.Rref = f.ReadReal();
  c.Gost = f.ReadInt();
  return c;
}

void TRp2aUnit::ApplyColumns(Model& m, const Columns& c) {
  m.SetRref(c.Rref);
  m.SetGost(c.Gost);
}

std::string TRp2aUnit::AnswerLine(const Model& m) {
  std::string line = LineStart(kCode, " ", m.GetNumber());
  for (double v : {m.GetTx(), m.GetRx(), m.GetRet100()}) AddReal(line, " ", v);
  return line;
}

std::string TRp2aUnit::DataLine(const Model& m) {
  std::string line = DataPrefix(kCode, m.GetNumber());
  AddReal(line, "  ", m.GetTx());
  AddReal(line, "  ", m.GetRx());
  AddReal(line, "   ", m.GetRet100());
  return line;
}

std::string TRp2aUnit::LogLine(const Model& m) {
  std::string line = DataPrefix(kCode, m.GetNumber());
  AddReal(line, "   ", m.GetTx());
  AddReal(line, " ", m.GetRx());
  AddReal(line, "   ", m.GetRet100());
  return line;
}

template class TModelUnit<TRp2aUnit>;
TModelUnit<TRp2aUnit> tpRp2a;
