/*
 * Configures, reads and reports the Rp6a model, a three-channel voltage module. Measure gets three
 * counts through Readout with ReadCodes3 and scales them by Uref / 2^28. The only column after the
 * common ones is Uref, which ApplyColumns passes to SetUref.
 */
#include "modules/drivers/tpRp6a.h"

#include "modules/drivers/ModelUnitImpl.h"

namespace {
constexpr double kScale = 268435456.0;  // 2^28
}  // namespace

TtpRp6a::TtpRp6a() {
  SetDescription("Модуль измерения напряжения до 100 мВ. (ЛАМ-Rp6a)");
  SetLowLimit(0);
  SetHighLimit(110);
}

double TtpRp6a::Measure() {
  int32_t result = 0;
  if (!Readout(&TtpRpxx::ReadCodes3, result)) return 0;
  // A closed link leaves the values; a failed readout recomputes the last counts.
  if (result != 1) {
    const int32_t codes[4] = {0, GetCode0(), GetCode1(), GetCode3()};
    // Slot 0 of codes is unused, so k matches the indices of U; the third channel comes from
    // GetCode3. Example: count 16777216 with Uref 2500 gives 16777216 · 2500 / 268435456 = 156.25
    // mV.
    for (size_t k = 1; k <= 3; ++k) U[k] = codes[k] * Uref / kScale;
  }
  return U[1];
}

void TtpRp6a::SetUref(double x) {
  // A rejected value keeps the previous Uref, either 2500 or the last value accepted.
  if (x > 0 && x < 5000) Uref = x;
}

const std::vector<std::string> TRp6aUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rp6a",
    ";Измерение напряжения до 100 мВ.",
    ";Модуль  Номер  COM  Link  Адрес  U ref",
    "; Rp6a     1     5     8     7    2500.0",
};

const TFileLines TRp6aUnit::kDataLines = {";Модуль номер    U1    U2    U3", "  Err 5", "   Err 4"};

TRp6aUnit::Columns TRp6aUnit::ReadColumns(TCfgFile& f) { return {f.ReadReal()}; }

std::string TRp6aUnit::AnswerLine(const Model& m) {
  std::string line = LineStart(kCode, " ", m.GetNumber());
  AddReal(line, " ", m.GetU1());
  AddReal(line, " ", m.GetU2());
  AddReal(line, " ", m.GetU3());
  return line;
}

std::string TRp6aUnit::DataLine(const Model& m) {
  std::string line = DataPrefix(kCode, m.GetNumber());
  AddReal(line, "   ", m.GetU1());
  AddReal(line, "  ", m.GetU2());
  AddReal(line, "  ", m.GetU3());
  return line;
}

template class TModelUnit<TRp6aUnit>;
TModelUnit<TRp6aUnit> tpRp6a;
