#pragma once
// Rz2c: the indicator panel, and its unit tpRz2c. At opening the panel shows
// the configured value Tx3 in all its places; afterwards it is written on
// request. Its answer line makes no exchange.
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRsxx.h"

class TtpRz2c : public TtpRsxx {
 public:
  TtpRz2c();

  // Writes Tx3 into all eight values, once for each leading byte 1..8.
  void ShowTx3();

  double Tx3 = 0;
};

struct TRz2cUnit {
  using Model = TtpRz2c;
  static constexpr const char* kCode = "Rz2c";
  static constexpr unsigned kRoutines = 0;
  static const std::vector<std::string> kDefaultCfg;
  struct Columns {
    double Tx3;
  };
  static Columns ReadColumns(TCfgFile& f);
  static void ApplyColumns(Model& m, const Columns& c) { m.Tx3 = c.Tx3; }
  static void AfterOpen(Model& m) { m.ShowTx3(); }
  static void Read(Model&) {}
  static std::string AnswerLine(const Model& m) { return LineStart(kCode, " ", m.GetNumber()) + " "; }
};

extern template class TModelUnit<TRz2cUnit>;
extern TModelUnit<TRz2cUnit> tpRz2c;
