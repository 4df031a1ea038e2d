#pragma once
// Rp6a: three-channel voltage module up to 100 mV, and its unit tpRp6a.
#include <array>
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRpxx.h"

class TtpRp6a : public TtpRpxx {
 public:
  TtpRp6a();

  // Readout of the three counts; U_k = count · Uref / 2^28 (mV). Returns U1;
  // 0 without an exchange when the module is not online.
  double Measure();

  double GetU1() const { return U[1]; }
  double GetU2() const { return U[2]; }
  double GetU3() const { return U[3]; }
  double GetUref() const { return Uref; }
  // Kept only when 0 < x < 5000.
  void SetUref(double x);

 private:
  std::array<double, 4> U{};  // [1..3]
  double Uref = 2500;
};

struct TRp6aUnit {
  using Model = TtpRp6a;
  static constexpr const char* kCode = "Rp6a";
  static constexpr unsigned kRoutines = kHasWriteDat | kHasLogLines | kHasReInit;
  static constexpr TDataFileRule kDataFile = TDataFileRule::OnlineModule;
  static const std::vector<std::string> kDefaultCfg;
  struct Columns {
    double Uref;
  };
  static Columns ReadColumns(TCfgFile& f);
  static void ApplyColumns(Model& m, const Columns& c) { m.SetUref(c.Uref); }
  static void Read(Model& m) { m.Measure(); }
  static std::string AnswerLine(const Model& m);
  static const TFileLines kDataLines;
  static std::string DataLine(const Model& m);
};

extern template class TModelUnit<TRp6aUnit>;
extern TModelUnit<TRp6aUnit> tpRp6a;
