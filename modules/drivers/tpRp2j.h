#pragma once
// Rp2j: two resistance thermometers and two current inputs, and its unit
// tpRp2j (lines without a Link column).
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRpx7.h"

class TtpRp2j : public TtpRpx7 {
 public:
  TtpRp2j();
};

struct TRp2jUnit {
  using Model = TtpRp2j;
  static constexpr const char* kCode = "Rp2j";
  static constexpr unsigned kRoutines = kHasReInit;
  static constexpr bool kLinkColumn = false;
  static const std::vector<std::string> kDefaultCfg;
  struct Columns {
    double Rref1, Rref2;
    double Shunt1, Shunt2;
    double Bias1, Bias2;
    int32_t Gost;
  };
  static Columns ReadColumns(TCfgFile& f);
  static void ApplyColumns(Model& m, const Columns& c);
  static void Read(Model& m) { m.MeasureDual(); }
  // "Rp2j 1 Tx1 Tx2 Rx1 Rx2 Ret1 Ret2 I1 I2 U1/10 U2/10".
  static std::string AnswerLine(Model& m);
};

extern template class TModelUnit<TRp2jUnit>;
extern TModelUnit<TRp2jUnit> tpRp2j;
