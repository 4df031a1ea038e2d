/*
 * Configures, reads and reports the Rp8h model, a sixteen-channel current module. Measure gets the
 * channel codes through Readout with ReadChannels, scales each code by Uref / 4096, divides by the
 * channel's shunt and derives a shunt estimate. Uref stays at 2500 because this model has no
 * setter for it. The configuration gives one shunt for channels 1..8 and one for channels 9..16,
 * which ApplyColumns spreads over the channels.
 */
#include "modules/drivers/tpRp8h.h"

#include "modules/drivers/ModelUnitImpl.h"

namespace {
constexpr double kCodeScale = 4096.0;
constexpr double kDefaultShunt = 99.849;
}  // namespace

TtpRp8h::TtpRp8h() {
  // Rsh starts at zero, so every channel gets the default shunt here before any configuration;
  // slot 0 is filled as well but not used.
  Rsh.fill(kDefaultShunt);
  SetDescription("Модуль измерения тока 0..20 мА. по 16-ти каналам");
  SetLowLimit(0);
  SetHighLimit(22);
}

double TtpRp8h::Measure() {
  int32_t result = 0;
  if (!Readout(&TtpRpxx::ReadChannels, result)) return 0;
  // A closed link leaves the values; a failed readout recomputes the last codes.
  if (result != 1) {
    for (int32_t k = 1; k <= 16; ++k) {
      const size_t i = static_cast<size_t>(k);
      // Example: code 2048 with Uref 2500 gives 1250 mV; with the shunt 99.849 that is about 12.52
      // mA.
      const double u = GetChannelCode(k) / kCodeScale * Uref;
      I[i] = u / Rsh[i];
      R[i] = ShuntEstimate(u, I[i]);
    }
  }
  return I[1];
}

void TtpRp8h::SetShunt(int32_t k, double x) {
  SetStatus(stOk);
  // For k outside 1..16 the call does nothing, and the status stays ok.
  if (!InRange(k)) return;
  if (x >= 5 && x <= 5000) Rsh[static_cast<size_t>(k)] = x;
  else SetStatus(stOutOfRange);
}

const std::vector<std::string> TRp8hUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rp8h",
    ";Измерение тока 0..20 мА. по 16-каналам",
    ";Модуль  Номер  COM  Link  Адрес  R1..R8 ш.  R2..R16 ш.",
    "; Rp8h     1     5    23    11     99.854     99.854",
};

const TFileLines TRp8hUnit::kDataLines = {
    ";Модуль номер    I1       I2       I3      R1 ш.    R2 ш.    R3 ш.", "   Err 5", "   Err 4"};

TRp8hUnit::Columns TRp8hUnit::ReadColumns(TCfgFile& f) {
  Columns c{};
  c.ShuntLow = f.ReadReal();
  c.ShuntHigh = f.ReadReal();
  return c;
}

void TRp8hUnit::ApplyColumns(Model& m, const Columns& c) {
  // Every SetShunt resets the status, so after these sixteen calls the status reflects channel 16
  // only.
  for (int32_t k = 1; k <= 8; ++k) m.SetShunt(k, c.ShuntLow);
  for (int32_t k = 9; k <= 16; ++k) m.SetShunt(k, c.ShuntHigh);
}

// Of the sixteen estimates the lines show those of channels 8 and 9.
std::string TRp8hUnit::AnswerLine(const Model& m) {
  std::string line = LineStart(kCode, "     ", m.GetNumber());
  AddReal(line, "   ", m.GetCurrent(1));
  // Currents 2..16 follow current 1 with a narrower separator.
  for (int32_t k = 2; k <= 16; ++k) AddReal(line, " ", m.GetCurrent(k));
  for (int32_t k : {8, 9}) AddShunt(line, m.GetShuntR(k), "   ", " 0.000");
  return line;
}

std::string TRp8hUnit::DataLine(const Model& m) {
  std::string line = DataPrefix(kCode, m.GetNumber());
  AddReal(line, "   ", m.GetCurrent(1));
  for (int32_t k = 2; k <= 16; ++k) AddReal(line, "  ", m.GetCurrent(k));
  for (int32_t k : {8, 9}) AddShunt(line, m.GetShuntR(k), "  ", "    0    ");
  return line;
}

template class TModelUnit<TRp8hUnit>;
TModelUnit<TRp8hUnit> tpRp8h;
