/*
 * Provides the parts shared by the thermocouple models. The constructor sets the description,
 * limits and RTD table through SetupThermocoupleModel, which Rp6h also uses. SetThermocoupleType
 * parses the НСХ text and rebuilds Conv. ConvertChannel reads Conv through EmfToT, so conversions
 * use the table from the last type that was set. The free functions read and apply the channel and
 * cold-junction columns of a configuration line.
 */
#include "modules/drivers/tpRp3x.h"

#include "modules/link/CfgFile.h"

namespace {
constexpr double kHighLimit = 1820;
constexpr double kLowLimit = -270;
constexpr int32_t kCopperTable = 2;  // ГОСТ code of RTD table 1
}  // namespace

void SetupThermocoupleModel(TtpRpx7& m, const char* description) {
  m.SetDescription(description);
  m.SetHighLimit(kHighLimit);
  m.SetLowLimit(kLowLimit);
  m.SetGost(kCopperTable);
}

TtpRp3x::TtpRp3x(const char* description, double range) : TEmfChannels(range) {
  SetupThermocoupleModel(*this, description);
}

void TtpRp3x::SetThermocoupleType(const std::string& text) {
  const TTcType type = ParseTcType(text);
  SetThermocouple(type.Letter, type.Subtype);
  // Conv is rebuilt after the type changes, so later conversions use the new type's table.
  Conv.Build(EmfTableOf());
}

double TtpRp3x::EmfToT(double e, double coldJunction) const {
  // With the limit 1820 the value passed is 1821, one above the accepted range.
  return Conv.EmfToT(e, coldJunction, GetHighLimit() + 1);
}

double TtpRp3x::ConvertChannel(int32_t k, double code) {
  return T[static_cast<size_t>(k)] = EmfToT(ComputeChannelU(k, code), ColdJunction());
}

TColdJunctionColumns ReadColdJunctionColumns(TCfgFile& f) {
  TColdJunctionColumns c;
  c.ColdJunctionT = f.ReadReal();
  // Everything up to the end of the line becomes Type, including spaces; for example, the sample
  // line leaves the text S after 0.00.
  while (!f.Eoln()) {
    c.Type += f.Peek();
    f.Next();
  }
  return c;
}

void ReadChannelColumns(TCfgFile& f, int32_t first, double (&range)[6], double (&offset)[6]) {
  // The index is k - 1: with first = 3 the arrays are filled at [2..5], all ranges first and then
  // all offsets.
  for (int32_t k = first; k <= 6; ++k) range[k - 1] = f.ReadReal();
  for (int32_t k = first; k <= 6; ++k) offset[k - 1] = f.ReadReal();
}

void ApplyChannelColumns(TEmfChannels& m, int32_t first, const double (&range)[6], const double (&offset)[6]) {
  // Example: 50 µV becomes 0.05 mV.
  constexpr double kMicro = 1000;  // dU is given in µV
  for (int32_t k = first; k <= 6; ++k) {
    m.SetURange(k, range[k - 1]);
    m.SetUOffset(k, offset[k - 1] / kMicro);
  }
}
