#pragma once
// Rw9h: generator of a frequency for an interval, and its unit tpRw9h. The
// configured program is written at opening and re-initialisation; the data
// file is written when the line closes.
#include <string>
#include <vector>

#include "modules/drivers/tpRw9Unit.h"

class TtpRw9h : public TtpRwh9 {
 public:
  TtpRw9h();
};

struct TRw9hUnit : TRw9TrainUnit<TRw9hUnit, TtpRw9h> {
  static constexpr const char* kCode = "Rw9h";
  static const std::vector<std::string> kDefaultCfg;
};

extern template class TModelUnit<TRw9hUnit>;
extern TModelUnit<TRw9hUnit> tpRw9h;
