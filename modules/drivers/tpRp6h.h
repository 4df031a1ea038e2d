#pragma once
// Rp6h: six voltage channels without conversion, and its unit tpRp6h (lines
// without a Link column).
#include <string>
#include <vector>

#include "modules/drivers/EmfChannels.h"
#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRpx7.h"

class TtpRp6h : public TtpRpx7, public TEmfChannels {
 public:
  TtpRp6h();

  // U[1..6] from the counts of the last ReadRaw2 and ReadRaw3; nothing when
  // not online.
  void ComputeU();
};

struct TRp6hUnit {
  using Model = TtpRp6h;
  static constexpr const char* kCode = "Rp6h";
  static constexpr unsigned kRoutines = kHasReInit;
  static constexpr bool kLinkColumn = false;
  static const std::vector<std::string> kDefaultCfg;
  struct Columns {
    double Range[6];   // U1..U6
    double Offset[6];  // dU1..dU6 (µV)
  };
  static Columns ReadColumns(TCfgFile& f);
  static void ApplyColumns(Model& m, const Columns& c);
  // Both exchanges and the voltages; either failing gives status 5.
  static void Read(Model& m);
  // "Rp6h 1 U1 U2 U3 U4 U5 U6".
  static std::string AnswerLine(const Model& m);
};

extern template class TModelUnit<TRp6hUnit>;
extern TModelUnit<TRp6hUnit> tpRp6h;
