/*
 * Configures, reads and reports the Rp6h model: six voltage channels with an 80 mV full scale. The
 * model takes its setup from the thermocouple models but has no temperature conversion. Read runs
 * both exchanges, and ComputeU then turns the counts into voltages with each channel's range and
 * offset, which come from the only columns of the line.
 */
#include "modules/drivers/tpRp6h.h"

#include "modules/drivers/ModelUnitImpl.h"
#include "modules/drivers/tpRp3x.h"

namespace {
constexpr double kFullScale = 80.0;  // mV
}  // namespace

TtpRp6h::TtpRp6h() : TEmfChannels(kFullScale) {
  // The shared setup gives this model the thermocouple limits and RTD table, even though it
  // reports voltages only.
  SetupThermocoupleModel(*this, "Модуль измерения температуры термопары (ЛАМ-Rp6h)");
}

void TtpRp6h::ComputeU() {
  // When the module is offline, U keeps the values of the last computation.
  if (!GetOnLine()) return;
  for (int32_t k = 1; k <= 6; ++k) ComputeChannelU(k, GetRawCount(k));
}

const std::vector<std::string> TRp6hUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rp6h",
    ";Измерение напряжения по 6 каналам      (мВ)                            (мкВ)",
    ";Модуль Номер COM Адрес    U1   U2   U3   U4   U5   U6      dU1  dU2  dU3  dU4  dU5  dU6",
    "  Rp6h    1    6    1     80.0 80.0 80.0 80.0 80.0 80.0     0.0  0.0  0.0  0.0  0.0  0.0",
};

TRp6hUnit::Columns TRp6hUnit::ReadColumns(TCfgFile& f) {
  Columns c{};
  ReadChannelColumns(f, 1, c.Range, c.Offset);
  return c;
}

void TRp6hUnit::ApplyColumns(Model& m, const Columns& c) { ApplyChannelColumns(m, 1, c.Range, c.Offset); }

void TRp6hUnit::Read(Model& m) {
  m.ReadBoth(&TtpRpx7::ReadRaw2, &TtpRpx7::ReadRaw3);
  m.ComputeU();
}

std::string TRp6hUnit::AnswerLine(const Model& m) {
  std::string line = LineStart(kCode, " ", m.GetNumber());
  for (int32_t k = 1; k <= 6; ++k) AddReal(line, " ", m.GetU(k));
  return line;
}

template class TModelUnit<TRp6hUnit>;
TModelUnit<TRp6hUnit> tpRp6h;
