#pragma once
// Rp8a: three-channel current module 0..20 mA, and its unit tpRp8a.
#include <array>
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRpxx.h"

class TtpRp8a : public TtpRpxx {
 public:
  TtpRp8a();

  // Readout of the three counts; per channel U = count · Uref / 2^24 (mV),
  // I = U / shunt (mA) and the shunt estimate. Returns I1; 0 without an
  // exchange when the module is not online.
  double Measure();

  double GetCurrent1() const { return I[1]; }
  double GetCurrent2() const { return I[2]; }
  double GetCurrent3() const { return I[3]; }
  double GetShuntR1() const { return R[1]; }
  double GetShuntR2() const { return R[2]; }
  double GetShuntR3() const { return R[3]; }
  double GetShunt1() const { return Rsh[1]; }
  double GetShunt2() const { return Rsh[2]; }
  double GetShunt3() const { return Rsh[3]; }
  double GetUref() const { return Uref; }
  // Kept only when 0 < x < 5000.
  void SetUref(double x);
  // Status 0, and x kept when 5 <= x <= 5000, else status 9.
  void SetShunt1(double x) { SetShunt(1, x); }
  void SetShunt2(double x) { SetShunt(2, x); }
  void SetShunt3(double x) { SetShunt(3, x); }

 private:
  void SetShunt(size_t k, double x);

  std::array<double, 4> Rsh{0, 99.849, 99.859, 99.855};  // [1..3], ohm
  std::array<double, 4> R{};                              // [1..3] estimates
  double Uref = 2500;
  std::array<double, 4> I{};                              // [1..3], mA
};

struct TRp8aUnit {
  using Model = TtpRp8a;
  static constexpr const char* kCode = "Rp8a";
  static constexpr unsigned kRoutines = kHasWriteDat | kHasLogLines | kHasReInit;
  static constexpr TDataFileRule kDataFile = TDataFileRule::AnyModule;
  static const std::vector<std::string> kDefaultCfg;
  struct Columns {
    double Uref;
    double Shunt[3];
  };
  static Columns ReadColumns(TCfgFile& f);
  static void ApplyColumns(Model& m, const Columns& c);
  static void Read(Model& m) { m.Measure(); }
  static std::string AnswerLine(const Model& m);
  static const TFileLines kDataLines;
  static std::string DataLine(const Model& m);
};

extern template class TModelUnit<TRp8aUnit>;
extern TModelUnit<TRp8aUnit> tpRp8a;
