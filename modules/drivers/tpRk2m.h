#pragma once
// Rk2m: the module used for work with its FLASH memory, and its unit tpRk2m.
// The poll cycle only writes its data file; its answer lines come on a "get"
// request alone. Counters show without the "$" mark.
#include <string>
#include <vector>

#include "modules/drivers/tpRkunit.h"

class TtpRk2m : public TtpRkmm {
 public:
  TtpRk2m();
};

struct TRk2mUnit : TDividerUnitBase {
  using Model = TtpRk2m;
  static constexpr const char* kCode = "Rk2m";
  static constexpr unsigned kRoutines = kHasWriteDat;
  static const std::vector<std::string> kDefaultCfg;
  static void FormatLine(Model& m, TLineHalves& line);
  static void GetMem(int32_t Position, const std::string& Name, TAnswerSink& sink);
  // The flash read of the module at Position, which never reaches the
  // module: an online module answers with its failure head (status 5).
  static void GetFlash(int32_t Position, const std::string& Text, TAnswerSink& sink);
};

extern template class TModelUnit<TRk2mUnit>;
extern TModelUnit<TRk2mUnit> tpRk2m;
