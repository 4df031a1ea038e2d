#pragma once
// Rp8h: sixteen-channel current module 0..20 mA with 12-bit channel codes,
// and its unit tpRp8h.
#include <array>
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRpxx.h"

class TtpRp8h : public TtpRpxx {
 public:
  TtpRp8h();

  // Readout of the sixteen channel codes; per channel U = code / 4096 · Uref
  // (mV), I = U / shunt (mA) and the shunt estimate. Returns I1; 0 without
  // an exchange when the module is not online.
  double Measure();

  double GetCurrent(int32_t k) const { return InRange(k) ? I[static_cast<size_t>(k)] : 0; }
  double GetShuntR(int32_t k) const { return InRange(k) ? R[static_cast<size_t>(k)] : 0; }
  double GetShunt(int32_t k) const { return InRange(k) ? Rsh[static_cast<size_t>(k)] : 0; }
  // Status 0, and x kept when 5 <= x <= 5000, else status 9 (k 1..16).
  void SetShunt(int32_t k, double x);

 private:
  static bool InRange(int32_t k) { return k >= 1 && k <= 16; }

  std::array<double, 17> Rsh{};  // [1..16], ohm
  double Uref = 2500;
  std::array<double, 17> I{};    // [1..16], mA
  std::array<double, 17> R{};    // [1..16] estimates
};

struct TRp8hUnit {
  using Model = TtpRp8h;
  static constexpr const char* kCode = "Rp8h";
  static constexpr unsigned kRoutines = kHasWriteDat | kHasLogLines | kHasReInit;
  static constexpr TDataFileRule kDataFile = TDataFileRule::AnyModule;
  static constexpr bool kReopenOnReInit = true;
  static const std::vector<std::string> kDefaultCfg;
  struct Columns {
    double ShuntLow;   // channels 1..8
    double ShuntHigh;  // channels 9..16
  };
  static Columns ReadColumns(TCfgFile& f);
  static void ApplyColumns(Model& m, const Columns& c);
  static void Read(Model& m) { m.Measure(); }
  static std::string AnswerLine(const Model& m);
  static const TFileLines kDataLines;
  static std::string DataLine(const Model& m);
};

extern template class TModelUnit<TRp8hUnit>;
extern TModelUnit<TRp8hUnit> tpRp8h;
