#pragma once
// Rp2h: one resistance thermometer and a current input read from the third
// count of the same reply, and its unit tpRp2h.
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRpx7.h"

class TtpRp2h : public TtpRpx7 {
 public:
  TtpRp2h();

  // The current (mA) of the current input from the third count of the last
  // MeasureTx: U / CurShunt, with U = Code3B / 256 · CurUref / 65536 (mV);
  // between 9 and 11 mA (exclusive) Rsnt10 := U / 10, else 0. 0 when not
  // online, and while no shunt is configured.
  double GetCurrent();
  double GetShuntR() const { return Rsnt10; }
  double GetShunt() const { return CurShunt; }
  // Kept only when 10 < x < 5000.
  void SetShunt(double x);
  // The reference of the current input, not the family's: kept only when
  // 0 < x < 5000.
  double GetUref() const { return CurUref; }
  void SetUref(double x);

 private:
  double CurUref = 2500.0;
  double CurShunt = 0;
  double Rsnt10 = 0;
};

struct TRp2hUnit {
  using Model = TtpRp2h;
  static constexpr const char* kCode = "Rp2h";
  static constexpr unsigned kRoutines = kHasReInit;
  static const std::vector<std::string> kDefaultCfg;
  struct Columns {
    double Shunt;
    double Rref;
    int32_t Gost;
    double Uref;
  };
  static Columns ReadColumns(TCfgFile& f);
  static void ApplyColumns(Model& m, const Columns& c);
  static void Read(Model& m) { m.MeasureTx(); }
  // "Rp2h 1 Tx Rx Ret100 I Rsnt10".
  static std::string AnswerLine(Model& m);
};

extern template class TModelUnit<TRp2hUnit>;
extern TModelUnit<TRp2hUnit> tpRp2h;
