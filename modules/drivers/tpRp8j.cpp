#include "modules/drivers/tpRp8j.h"

#include "modules/drivers/ModelUnitImpl.h"

namespace {
constexpr double kScale = 16777216.0;  // 2^24
}  // namespace

TtpRp8j::TtpRp8j() {
  SetDescription("Модуль измерения тока 0..20 мА. (ЛАМ-Rp8j)");
  SetLowLimit(0);
  SetHighLimit(22);
}

double TtpRp8j::Measure() {
  int32_t result = 0;
  if (!Readout(&TtpRpxx::ReadCodesA, result) || result != 0) return 0;
  if (!Readout(&TtpRpxx::ReadCodesB, result) || result != 0) return 0;
  for (int32_t k = 1; k <= 6; ++k) {
    const size_t i = static_cast<size_t>(k);
    const double u = GetCode(k) * Uref / kScale;
    I[i] = u / GetDivisor(k) + GetOffset(k);
    R[i] = ShuntEstimate(u, I[i]);
  }
  return I[1];
}

const std::vector<std::string> TRp8jUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rp8j",
    ";Измерение тока по 6 каналам 0..24 мА.",
    ";Модуль  Номер  COM  Link  Адрес  U ref    R1 ш.   R2 ш.   R3 ш.",
    "; Rp8j     1     5     8    11    2500.0  99.854  99.854  99.854",
};

TRp8jUnit::Columns TRp8jUnit::ReadColumns(TCfgFile& f) {
  Columns c{};
  for (double& x : c.Divisor) x = f.ReadReal();
  for (double& x : c.Offset) x = f.ReadReal();
  return c;
}

void TRp8jUnit::ApplyColumns(Model& m, const Columns& c) {
  for (int32_t k = 1; k <= 6; ++k) m.SetDivisor(k, c.Divisor[k - 1]);
  for (int32_t k = 1; k <= 6; ++k) m.SetOffset(k, c.Offset[k - 1]);
}

std::string TRp8jUnit::AnswerLine(const Model& m) {
  std::string line = LineStart(kCode, "    ", m.GetNumber());
  AddReal(line, "   ", m.GetCurrent(1));
  for (int32_t k = 2; k <= 6; ++k) AddReal(line, " ", m.GetCurrent(k));
  for (int32_t k = 1; k <= 6; ++k) AddShunt(line, m.GetShuntR(k), " ", " 0 ");
  return line;
}

template class TModelUnit<TRp8jUnit>;
TModelUnit<TRp8jUnit> tpRp8j;
