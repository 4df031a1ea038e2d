/*
 * Configures, reads and reports the Rp3a model. The model gets the RTD channel and channel 3 from
 * one exchange (MeasureTx) and channels 4..6 from another (ReadRaw3), then turns the counts into
 * temperatures with ConvertChannel. Read runs both exchanges and all conversions, while ReadData
 * runs only the first exchange and channel 3. The configuration gives the reference resistor, the
 * table code, four ranges, four offsets, the cold-junction temperature and the НСХ text.
 * ApplyColumns runs ReapplyColumns and then also sets the fixed cold-junction temperature.
 */
#include "modules/drivers/tpRp3a.h"

#include "modules/drivers/ModelUnitImpl.h"

namespace {
// Channel columns start at 3: ReadChannelColumns fills Range[2..5] and then Offset[2..5], and
// Range[0..1] and Offset[0..1] stay zero.
constexpr int32_t kFirstChannel = 3;
// A cold-junction temperature below this selects the module's own.
constexpr double kFromModuleBelow = -300;
}  // namespace

TtpRp3a::TtpRp3a() : TtpRp3x("Модуль измерения температуры термопары (ЛАМ-Rp3a)", 0) {}

double TtpRp3a::GetT4() {
  // One ReadRaw3 delivers the counts of all three channels, so all three are converted here. Only
  // T[4] is returned; T[5] and T[6] are read through GetT.
  for (int32_t k = 4; k <= 6; ++k) ConvertChannel(k, GetRawCount(k));
  return GetT(4);
}

const std::vector<std::string> TRp3aUnit::kDefaultCfg = {
    ";Настройка модулей ЛАМ-Rp3a  1-П(W=1.3910); 2-М(W=1.4280); 3-П(Евро)",
    ";Измерение температуры\t 4-П(W=1.3850); 5-М(W=1.4260);\t6-М(R0=53 Ом)",
    ";термопары (4 канала)            |\t        (мВ)            (мкВ)     T хол.сп. (меньше -300  - брать "
    "температуру из модуля)",
    ";Модуль Номер COM Адрес Rэтал. ГОСТ  U3   U4   U5   U6  dU3 dU4 dU5 dU6   |     НСХ "
    "(R,S,B,J,T,E,K,N,A-1,A-2,A-3,L,M)",
    "  Rp3a    1    6    1   100.0   1   80.0 80.0 80.0 80.0 0.0 0.0 0.0 0.0  0.00                  S",
};

const TFileLines TRp3aUnit::kDataLines = {";Модуль Номер    Tx       Rx       Ret100     U3     T3", "  Err 5",
                                          "  Err 4"};
const TFileLines TRp3aUnit::kLogLines = {";Модуль Номер    Tx       Rx    Ret100     U3     T3", "  Err 5",
                                         "   Err 4"};

TRp3aUnit::Columns TRp3aUnit::ReadColumns(TCfgFile& f) {
  Columns c{};
  c.Rref = f.ReadReal();
  c.Gost = f.ReadInt();
  ReadChannelColumns(f, kFirstChannel, c.Range, c.Offset);
  c.Junction = ReadColdJunctionColumns(f);
  return c;
}

void TRp3aUnit::ReapplyColumns(Model& m, const Columns& c) {
  m.SetRref(c.Rref);
  m.SetGost(c.Gost);
  ApplyChannelColumns(m, kFirstChannel, c.Range, c.Offset);
  m.SetThermocoupleType(c.Junction.Type);
  // Example: a column of -400 is below -300 and selects the module's own channel. The default 0.00
  // selects the fixed temperature 0.
  m.SetColdJunctionFromModule(c.Junction.ColdJunctionT < kFromModuleBelow);
}

void TRp3aUnit::ApplyColumns(Model& m, const Columns& c) {
  ReapplyColumns(m, c);
  // The fixed temperature is stored even when the module's own channel is selected.
  m.SetColdJunctionT(c.Junction.ColdJunctionT);
}

void TRp3aUnit::Read(Model& m) {
  m.ReadBoth(&TtpRpx7::MeasureTx, &TtpRpx7::ReadRaw3);
  // The conversions run after both exchanges, so each one uses the counts of the current read.
  m.GetT3();
  m.GetT4();
}

void TRp3aUnit::ReadData(Model& m) {
  m.MeasureTx();
  m.GetT3();
}

std::string TRp3aUnit::AnswerLine(const Model& m) {
  std::string line = LineStart(kCode, " ", m.GetNumber());
  // Order: Tx Rx Ret100, then a U and T pair for each channel 3..6.
  for (double v : {m.GetTx(), m.GetRx(), m.GetRet100()}) AddReal(line, " ", v);
  for (int32_t k = 3; k <= 6; ++k) {
    AddReal(line, " ", m.GetU(k));
    AddReal(line, " ", m.GetT(k));
  }
  return line;
}

std::string TRp3aUnit::DataLine(const Model& m) {
  std::string line = DataPrefix(kCode, m.GetNumber());
  AddReal(line, "  ", m.GetTx());
  AddReal(line, " ", m.GetRx());
  // DataLine and LogLine carry the same five values and differ only in spacing, which matches the
  // headers in kDataLines and kLogLines.
  AddReal(line, "    ", m.GetRet100());
  AddReal(line, "  ", m.GetU(3));
  AddReal(line, "  ", m.GetT(3));
  return line;
}

std::string TRp3aUnit::LogLine(const Model& m) {
  std::string line = DataPrefix(kCode, m.GetNumber());
  AddReal(line, "   ", m.GetTx());
  for (double v : {m.GetRx(), m.GetRet100(), m.GetU(3), m.GetT(3)}) AddReal(line, " ", v);
  return line;
}

template class TModelUnit<TRp3aUnit>;
TModelUnit<TRp3aUnit> tpRp3a;
