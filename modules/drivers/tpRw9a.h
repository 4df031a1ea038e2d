#pragma once
// Rw9a: generator of a frequency for an interval, and its unit tpRw9a. The
// configured program is written at opening and re-initialisation; the data
// file is written when the line closes.
#include <string>
#include <vector>

#include "modules/drivers/tpRw9Unit.h"

class TtpRw9a : public TtpRwx9 {
 public:
  TtpRw9a();
};

struct TRw9aUnit : TRw9TrainUnit<TRw9aUnit, TtpRw9a> {
  static constexpr const char* kCode = "Rw9a";
  static const std::vector<std::string> kDefaultCfg;
};

extern template class TModelUnit<TRw9aUnit>;
extern TModelUnit<TRw9aUnit> tpRw9a;
