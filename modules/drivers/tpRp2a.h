#pragma once
// Rp2a: one resistance thermometer, and its unit tpRp2a.
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRpx7.h"

class TtpRp2a : public TtpRpx7 {
 public:
  TtpRp2a();
};

struct TRp2aUnit {
  using Model = TtpRp2a;
  static constexpr const char* kCode = "Rp2a";
  static constexpr unsigned kRoutines = kHasWriteDat | kHasLogLines | kHasReInit;
  static constexpr TDataFileRule kDataFile = TDataFileRule::OnlineModule;
  static const std::vector<std::string> kDefaultCfg;
  struct Columns {
    double Rref;
    int32_t Gost;
  };
  static Columns ReadColumns(TCfgFile& f);
  static void ApplyColumns(Model& m, const Columns& c);
  static void Read(Model& m) { m.MeasureTx(); }
  // "Rp2a 1 Tx Rx Ret100".
  static std::string AnswerLine(const Model& m);
  static const TFileLines kDataLines;
  static std::string DataLine(const Model& m);
  static const TFileLines kLogLines;
  static std::string LogLine(const Model& m);
};

extern template class TModelUnit<TRp2aUnit>;
extern TModelUnit<TRp2aUnit> tpRp2a;
