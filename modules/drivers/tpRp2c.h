#pragma once
// Rp2c: four groups of eight resistance thermometers, each group reported in
// its own exchange, with per-channel corrections from the site files; and its
// unit tpRp2c (no re-initialisation: the site files are read only when the
// module line opens).
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRpx7.h"

class TtpRp2c : public TtpRpx7 {
 public:
  TtpRp2c();
};

struct TRp2cUnit {
  using Model = TtpRp2c;
  static constexpr const char* kCode = "Rp2c";
  static constexpr unsigned kRoutines = kHasWriteDat | kHasLogLines;
  static constexpr TDataFileRule kDataFile = TDataFileRule::OnlineModule;
  static const std::vector<std::string> kDefaultCfg;
  struct Columns {
    double Rref[4];
    int32_t Gost;
  };
  static Columns ReadColumns(TCfgFile& f);
  static void ApplyColumns(Model& m, const Columns& c);
  static void AfterOpen(Model& m);
  // The sensor numbers of g1.cfg and the corrections of corr1.cfg for the
  // module: a module that g1.cfg does not name keeps no sensors, and a
  // channel without a sensor or a sensor without a correction none.
  static void ApplySiteFiles(Model& m);
  static void Read(Model& m) { m.MeasureGroup(); }
  // "Rp2c 1 group Tx1..Tx8 Rx1..Rx8 Ret100": the group of this exchange.
  static std::string AnswerLine(const Model& m);
  static const TFileLines kDataLines;
  static std::string DataLine(const Model& m) { return AnswerLine(m); }
  static const TFileLines kLogLines;
  static std::string LogLine(const Model& m) { return AnswerLine(m); }
};

extern template class TModelUnit<TRp2cUnit>;
extern TModelUnit<TRp2cUnit> tpRp2c;
