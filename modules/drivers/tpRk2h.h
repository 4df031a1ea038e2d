#pragma once
// Rk2h: two-channel frequency module (the turbine meters' pulse inputs), and
// its unit tpRk2h. Its answer line carries both memory blocks after the
// counters, where the station keeps a counter baseline.
#include <string>
#include <vector>

#include "modules/drivers/tpRkunit.h"

class TtpRk2h : public TtpRkhh {
 public:
  TtpRk2h();
};

struct TRk2hUnit : TDividerUnitBase {
  using Model = TtpRk2h;
  static constexpr const char* kCode = "Rk2h";
  static constexpr unsigned kRoutines = kHasWriteDat | kHasLogLines | kHasReInit;
  static const std::vector<std::string> kDefaultCfg;
  static void FormatLine(Model& m, TLineHalves& line);
  // The FormatLine line followed by the texts of block 1 and block 2 (words
  // 19 and 20); any failed read gives status 5 and the failure head alone.
  static void ReportLines(TModelUnit<TRk2hUnit>& unit, TAnswerSink& sink);
  // A "get" request for block "mem1" or "mem2" of the module at Position.
  static void GetMem(int32_t Position, const std::string& Name, TAnswerSink& sink);
};

extern template class TModelUnit<TRk2hUnit>;
extern TModelUnit<TRk2hUnit> tpRk2h;
