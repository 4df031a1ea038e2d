/*
 * Configures, reads and reports the Rp3h model: six thermocouple channels with an 80 mV full
 * scale. Read fetches channels 1..3 through ReadRaw2 and channels 4..6 through ReadRaw3, then
 * converts each group of three. The configuration gives six ranges, six offsets, the cold-junction
 * temperature and the НСХ text.
 */
#include "modules/drivers/tpRp3h.h"

#include "modules/drivers/ModelUnitImpl.h"

namespace {
constexpr double kFullScale = 80.0;  // mV
}  // namespace

TtpRp3h::TtpRp3h() : TtpRp3x("Модуль измерения температуры термопары (ЛАМ-Rp3h)", kFullScale) {}

double TtpRp3h::ConvertChannels(int32_t first) {
  // first is 1 or 4, and k runs from first to first + 2; for example, 4 converts channels 4, 5 and
  // 6. Only T[first] is returned.
  for (int32_t k = first; k < first + 3; ++k) ConvertChannel(k, GetRawCount(k));
  return GetT(first);
}

const std::vector<std::string> TRp3hUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rp3h  (6 каналов)",
    ";Измерение температуры термопары         (мВ)               (мкВ)                T хол.сп.            НСХ",
    ";Модуль Номер COM Адрес U1   U2   U3   U4   U5   U6  dU1  dU2  dU3  dU4  dU5  dU6    |    "
    "(R,S,B,J,T,E,K,N,A-1,A-2,A-3,L,M)",
    "  Rp3h    1    6    1  80.0 80.0 80.0 80.0 80.0 80.0 0.0  0.0  0.0  0.0  0.0  0.0  0.00                R",
};

TRp3hUnit::Columns TRp3hUnit::ReadColumns(TCfgFile& f) {
  Columns c{};
  ReadChannelColumns(f, 1, c.Range, c.Offset);
  c.Junction = ReadColdJunctionColumns(f);
  return c;
}

void TRp3hUnit::ReapplyColumns(Model& m, const Columns& c) {
  ApplyChannelColumns(m, 1, c.Range, c.Offset);
  m.SetThermocoupleType(c.Junction.Type);
  // This model reads no RTD channel here, so the cold junction is set to the fixed temperature on
  // every apply.
  m.SetColdJunctionFromModule(false);
}

void TRp3hUnit::ApplyColumns(Model& m, const Columns& c) {
  ReapplyColumns(m, c);
  // Only the full apply sets the temperature; ReapplyColumns leaves the earlier value in place.
  m.SetColdJunctionT(c.Junction.ColdJunctionT);
}

void TRp3hUnit::Read(Model& m) {
  m.ReadBoth(&TtpRpx7::ReadRaw2, &TtpRpx7::ReadRaw3);
  m.GetT1();
  m.GetT4();
}

std::string TRp3hUnit::AnswerLine(const Model& m) {
  std::string line = LineStart(kCode, " ", m.GetNumber());
  for (int32_t k = 1; k <= 6; ++k) {
    AddReal(line, " ", m.GetU(k));
    AddReal(line, " ", m.GetT(k));
  }
  return line;
}

template class TModelUnit<TRp3hUnit>;
TModelUnit<TRp3hUnit> tpRp3h;
