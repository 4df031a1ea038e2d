#pragma once
// Rp3h: six thermocouple channels with a fixed cold junction, and its unit
// tpRp3h (lines without a Link column).
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRp3x.h"

class TtpRp3h : public TtpRp3x {
 public:
  TtpRp3h();

  // Channels 1..3 from the counts of the last ReadRaw2: T[1].
  double GetT1() { return ConvertChannels(1); }
  // Channels 4..6 from the counts of the last ReadRaw3: T[4].
  double GetT4() { return ConvertChannels(4); }

 private:
  double ConvertChannels(int32_t first);
};

struct TRp3hUnit {
  using Model = TtpRp3h;
  static constexpr const char* kCode = "Rp3h";
  static constexpr unsigned kRoutines = kHasReInit;
  static constexpr bool kLinkColumn = false;
  static const std::vector<std::string> kDefaultCfg;
  struct Columns {
    double Range[6];   // U1..U6
    double Offset[6];  // dU1..dU6 (µV)
    TColdJunctionColumns Junction;
  };
  static Columns ReadColumns(TCfgFile& f);
  // The thermocouple of the НСХ text, the fixed cold junction given.
  static void ApplyColumns(Model& m, const Columns& c);
  // The same, but the fixed cold-junction temperature stays as it was set.
  static void ReapplyColumns(Model& m, const Columns& c);
  // Both exchanges (channels 1..3, then 4..6) and the conversions; either
  // failing gives status 5.
  static void Read(Model& m);
  // "Rp3h 1 U1 T1 U2 T2 ... U6 T6".
  static std::string AnswerLine(const Model& m);
};

extern template class TModelUnit<TRp3hUnit>;
extern TModelUnit<TRp3hUnit> tpRp3h;
