#pragma once
// Rw9m: generator of four set times on a selected output (a viscometer
// sensor imitator), and its unit tpRw9m. Its lines have no Link column. At
// opening the module is written with no times, which stops its output; the
// data file is written when the line closes.
#include <string>
#include <vector>

#include "modules/drivers/tpRw9Unit.h"

class TtpRw9m : public TtpRwm9 {
 public:
  TtpRw9m();
};

struct TRw9mUnit : TRw9Unit<TRw9mUnit, TtpRw9m> {
  static constexpr const char* kCode = "Rw9m";
  static constexpr unsigned kRoutines = kHasWriteDat | kHasReInit;
  static constexpr bool kLinkColumn = false;
  static const std::vector<std::string> kDefaultCfg;
  struct Columns {
    double Quartz;
  };
  static Columns ReadColumns(TCfgFile& f) { return {f.ReadReal()}; }
  static void ApplyColumns(Model& m, const Columns& c) { m.SetQuartz(c.Quartz); }
};

extern template class TModelUnit<TRw9mUnit>;
extern TModelUnit<TRw9mUnit> tpRw9m;
