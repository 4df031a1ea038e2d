#pragma once
// Rw9n: generator of one set frequency on a selected output, and its unit
// tpRw9n. Its lines have no Link column. The configured frequency gives the
// periods the read-back uses; the output itself keeps 100 Hz until a request
// sets it. No data file.
#include <string>
#include <vector>

#include "modules/drivers/tpRw9Unit.h"

class TtpRw9n : public TtpRwn9 {
 public:
  TtpRw9n();
};

struct TRw9nUnit : TRw9Unit<TRw9nUnit, TtpRw9n> {
  static constexpr const char* kCode = "Rw9n";
  static constexpr unsigned kRoutines = kHasReInit;
  static constexpr bool kLinkColumn = false;
  static const std::vector<std::string> kDefaultCfg;
  struct Columns {
    double Quartz, Freq;
    int32_t OutChannel;
  };
  static Columns ReadColumns(TCfgFile& f);
  // A line whose frequency has no period is refused whole.
  static void ApplyColumns(Model& m, const Columns& c);
};

extern template class TModelUnit<TRw9nUnit>;
extern TModelUnit<TRw9nUnit> tpRw9n;
