#pragma once
// Rp8j: six-channel current module, channels scaled by the configured
// divisors and offsets, and its unit tpRp8j (answer lines only).
#include <array>
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRpxx.h"

class TtpRp8j : public TtpRpxx {
 public:
  TtpRp8j();

  // Readouts of counts 1..3 and 4..6; per channel U = count · Uref / 2^24
  // (mV), I = U / divisor + offset (mA) and the shunt estimate. Returns I1;
  // 0 when the module is not online or either readout fails (status 5, the
  // values kept).
  double Measure();

  double GetCurrent(int32_t k) const { return k >= 1 && k <= 6 ? I[static_cast<size_t>(k)] : 0; }
  double GetShuntR(int32_t k) const { return k >= 1 && k <= 6 ? R[static_cast<size_t>(k)] : 0; }

 private:
  double Uref = 2500;
  std::array<double, 7> I{};  // [1..6], mA
  std::array<double, 7> R{};  // [1..6] estimates
};

struct TRp8jUnit {
  using Model = TtpRp8j;
  static constexpr const char* kCode = "Rp8j";
  static constexpr unsigned kRoutines = kHasReInit;
  static const std::vector<std::string> kDefaultCfg;
  struct Columns {
    double Divisor[6];
    double Offset[6];
  };
  static Columns ReadColumns(TCfgFile& f);
  static void ApplyColumns(Model& m, const Columns& c);
  static void Read(Model& m) { m.Measure(); }
  static std::string AnswerLine(const Model& m);
};

extern template class TModelUnit<TRp8jUnit>;
extern TModelUnit<TRp8jUnit> tpRp8j;
