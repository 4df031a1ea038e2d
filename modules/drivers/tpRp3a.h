#pragma once
// Rp3a: a resistance-thermometer channel, whose temperature can serve as the
// cold junction, and four thermocouple channels 3..6; and its unit tpRp3a
// (lines without a Link column).
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRp3x.h"

class TtpRp3a : public TtpRp3x {
 public:
  TtpRp3a();

  // Channel 3 from the third count of the last MeasureTx: T[3].
  double GetT3() { return ConvertChannel(3, GetCode3B()); }
  // Channels 4..6 from the counts of the last ReadRaw3: T[4].
  double GetT4();
  double GetT5() const { return GetT(5); }
  double GetT6() const { return GetT(6); }
};

struct TRp3aUnit {
  using Model = TtpRp3a;
  static constexpr const char* kCode = "Rp3a";
  static constexpr unsigned kRoutines = kHasWriteDat | kHasLogLines | kHasReInit;
  static constexpr TDataFileRule kDataFile = TDataFileRule::AnyModule;
  static constexpr bool kLinkColumn = false;
  static const std::vector<std::string> kDefaultCfg;
  struct Columns {
    double Rref;
    int32_t Gost;
    double Range[6];   // [2..5]: U3..U6
    double Offset[6];  // [2..5]: dU3..dU6 (µV)
    TColdJunctionColumns Junction;
  };
  static Columns ReadColumns(TCfgFile& f);
  // The thermocouple of the НСХ text; below -300 the cold junction is the
  // module's own RTD channel, else the fixed temperature given.
  static void ApplyColumns(Model& m, const Columns& c);
  // The same, but a fixed cold-junction temperature stays as it was set.
  static void ReapplyColumns(Model& m, const Columns& c);
  // Both exchanges (command 2: RTD and channel 3; command 3: channels 4..6)
  // and the conversions; either failing gives status 5.
  static void Read(Model& m);
  // Data and message lines report the RTD and channel 3 only.
  static void ReadData(Model& m);
  // "Rp3a 1 Tx Rx Ret100 U3 T3 U4 T4 U5 T5 U6 T6".
  static std::string AnswerLine(const Model& m);
  static const TFileLines kDataLines;
  static std::string DataLine(const Model& m);
  static const TFileLines kLogLines;
  static std::string LogLine(const Model& m);
};

extern template class TModelUnit<TRp3aUnit>;
extern TModelUnit<TRp3aUnit> tpRp3a;
