/*
 * Configures, reads and reports the Rp8a model, a three-channel current module. Measure gets three
 * counts through Readout with ReadCodes3, turns each count into a voltage with Uref / 2^24,
 * divides by the channel's shunt and derives a shunt estimate. The configuration gives Uref and
 * three shunts, which ApplyColumns passes to setters that reject values out of range.
 */
#include "modules/drivers/tpRp8a.h"

#include "modules/drivers/ModelUnitImpl.h"

namespace {
constexpr double kScale = 16777216.0;  // 2^24
}  // namespace

TtpRp8a::TtpRp8a() {
  SetDescription("Модуль измерения тока 0..20 мА. (ЛАМ-Rp8a)");
  SetLowLimit(0);
  SetHighLimit(22);
}

double TtpRp8a::Measure() {
  int32_t result = 0;
  if (!Readout(&TtpRpxx::ReadCodes3, result)) return 0;
  // A closed link leaves the values; a failed readout recomputes the last counts.
  if (result != 1) {
    // Slot 0 is unused, so k matches the indices of I, R and Rsh; the third channel comes from
    // GetCode3.
    const int32_t codes[4] = {0, GetCode0(), GetCode1(), GetCode3()};
    for (size_t k = 1; k <= 3; ++k) {
      // Example: count 1677722 with Uref 2500 gives about 250 mV; with the shunt 99.854 that is
      // about 2.504 mA.
      const double u = codes[k] * Uref / kScale;
      I[k] = u / Rsh[k];
      R[k] = ShuntEstimate(u, I[k]);
    }
  }
  return I[1];
}

void TtpRp8a::SetUref(double x) {
  if (x > 0 && x < 5000) Uref = x;
}

void TtpRp8a::SetShunt(size_t k, double x) {
  // The status is reset before the check, so a valid shunt clears an earlier out-of-range status.
  // After ApplyColumns the status reflects only the third shunt.
  SetStatus(stOk);
  // Both bounds are accepted. A rejected value keeps the previous shunt, such as the default
  // 99.849 of channel 1.
  if (x >= 5 && x <= 5000) Rsh[k] = x;
  else SetStatus(stOutOfRange);
}

const std::vector<std::string> TRp8aUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rp8a",
    ";Измерение тока 0..20 мА.",
    ";Модуль  Номер  COM  Link  Адрес  U ref    R1 ш.   R2 ш.   R3 ш.",
    "; Rp8a     1     5     8    11    2500.0  99.854  99.854  99.854",
};

const TFileLines TRp8aUnit::kDataLines = {
    ";Модуль номер    I1       I2       I3      R1 ш.    R2 ш.    R3 ш.", "   Err 5", "   Err 4"};

TRp8aUnit::Columns TRp8aUnit::ReadColumns(TCfgFile& f) {
  Columns c{};
  c.Uref = f.ReadReal();
  // The three shunt columns follow Uref in channel order.
  for (double& shunt : c.Shunt) shunt = f.ReadReal();
  return c;
}

void TRp8aUnit::ApplyColumns(Model& m, const Columns& c) {
  m.SetUref(c.Uref);
  m.SetShunt1(c.Shunt[0]);
  m.SetShunt2(c.Shunt[1]);
  m.SetShunt3(c.Shunt[2]);
}

std::string TRp8aUnit::AnswerLine(const Model& m) {
  std::string line = LineStart(kCode, "     ", m.GetNumber());
  AddReal(line, "   ", m.GetCurrent1());
  AddReal(line, " ", m.GetCurrent2());
  AddReal(line, " ", m.GetCurrent3());
  // Each estimate is added through AddShunt, which receives both a separator and a second text.
  for (double r : {m.GetShuntR1(), m.GetShuntR2(), m.GetShuntR3()}) AddShunt(line, r, " ", " 0 ");
  return line;
}

std::string TRp8aUnit::DataLine(const Model& m) {
  std::string line = DataPrefix(kCode, m.GetNumber());
  AddReal(line, "   ", m.GetCurrent1());
  AddReal(line, "  ", m.GetCurrent2());
  AddReal(line, "  ", m.GetCurrent3());
  for (double r : {m.GetShuntR1(), m.GetShuntR2(), m.GetShuntR3()}) AddShunt(line, r, "  ", "    0    ");
  return line;
}

template class TModelUnit<TRp8aUnit>;
TModelUnit<TRp8aUnit> tpRp8a;
