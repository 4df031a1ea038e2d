#pragma once
// Rp2u: two resistance thermometers whose reference resistors are corrected
// by the module temperature, a current input and the module temperature, and
// its unit tpRp2u (lines without a Link column).
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRpx7.h"

class TtpRp2u : public TtpRpx7 {
 public:
  TtpRp2u();
};

struct TRp2uUnit {
  using Model = TtpRp2u;
  static constexpr const char* kCode = "Rp2u";
  static constexpr unsigned kRoutines = kHasReInit;
  static constexpr bool kLinkColumn = false;
  static const std::vector<std::string> kDefaultCfg;
  struct Columns {
    double Shunt;
    double Rref1, Rref2;
    double Tks1, Tks2;
    double TempKor;
    int32_t Gost;
  };
  static Columns ReadColumns(TCfgFile& f);
  static void ApplyColumns(Model& m, const Columns& c);
  static void Read(Model& m) { m.MeasureDualTks(); }
  // "Rp2u 1 Tx1 Tx2 Rx1 Rx2 Ret1 Ret2 I U2/10 Tm K1 K2".
  static std::string AnswerLine(Model& m);
  // The temperature coefficient (1e-6 per unit of module temperature) that
  // would explain the present deviation of a reference resistor:
  // (Ret - Rref) · 1e6 / ((Tm - TempKor) · Rref); 0 at Tm = TempKor.
  static double TksEstimate(double rref, double ret, double tempKor, double tm);
};

extern template class TModelUnit<TRp2uUnit>;
extern TModelUnit<TRp2uUnit> tpRp2u;
