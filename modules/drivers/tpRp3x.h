#pragma once
// What the thermocouple models Rp3a and Rp3h share: EMF channels converted to
// temperatures over a copy of the family's EMF table (the conversion table
// and its inverse slopes), compensating the cold junction, and the two
// columns that end their configuration lines (T хол.сп. and the НСХ text).
#include <array>
#include <cstdint>
#include <string>

#include "modules/drivers/EmfChannels.h"
#include "modules/drivers/Thermocouples.h"
#include "modules/drivers/tpRpx7.h"

class TCfgFile;

class TtpRp3x : public TtpRpx7, public TEmfChannels {
 public:
  // The temperature of channel k (1..6) from its last conversion.
  double GetT(int32_t k) const { return T[static_cast<size_t>(k)]; }
  const TEmfConversion& Conversion() const { return Conv; }

  // The type of a НСХ text: EmfTable built, copied into the conversion
  // table and its slopes computed.
  void SetThermocoupleType(const std::string& text);
  // EmfToT over the conversion table; HighLimit + 1 above it.
  double EmfToT(double e, double coldJunction) const;

 protected:
  // The description, the limits 1820 and -270 (refused: status 8 until a
  // loader sets the status) and RTD table 1.
  TtpRp3x(const char* description, double range);

  // U[k] from the channel's code and T[k] := EmfToT(U[k], cold junction).
  double ConvertChannel(int32_t k, double code);

 private:
  TEmfConversion Conv;
  std::array<double, 7> T{};  // [1..6], °C
};

// The description, limits and RTD table of the thermocouple and voltage models.
void SetupThermocoupleModel(TtpRpx7& m, const char* description);

// The last two columns of a thermocouple line: the cold-junction temperature
// and the rest of the line, the НСХ text.
struct TColdJunctionColumns {
  double ColdJunctionT = 0;
  std::string Type;
};
TColdJunctionColumns ReadColdJunctionColumns(TCfgFile& f);

// The channel full scales and offsets of channels first..6 (dU in µV).
void ReadChannelColumns(TCfgFile& f, int32_t first, double (&range)[6], double (&offset)[6]);
void ApplyChannelColumns(TEmfChannels& m, int32_t first, const double (&range)[6], const double (&offset)[6]);
