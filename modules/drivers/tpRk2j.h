#pragma once
// Rk2j: Q-factor measurement on two channels, and its unit tpRk2j. Each
// memory block of the module holds "\", two bytes and five 24-bit time-base
// counts of an oscillation's decay; the answer line carries the periods,
// decay times and Q-factors computed from a block whose contents are new,
// with the system's decimal separator.
#include <string>
#include <vector>

#include "modules/drivers/tpRkunit.h"

class TtpRk2j : public TtpRkjj {
 public:
  TtpRk2j();

  // The block texts (with their leading blank) evaluated at the last pass.
  std::string LastMem1;
  std::string LastMem2;
};

// What one memory block gives: the two periods, the two decay times and
// the Q-factor.
struct TQBlock {
  double TA = 0;
  double TB = 0;
  double TauA = 0;
  double TauB = 0;
  double Q = 0;
};

struct TRk2jUnit : TDividerUnitBase {
  using Model = TtpRk2j;
  static constexpr const char* kCode = "Rk2j";
  static constexpr unsigned kRoutines = kHasWriteDat | kHasLogLines | kHasReInit;
  static const std::vector<std::string> kDefaultCfg;
  static void FormatLine(Model& m, TLineHalves& line);
  // Per module the Q values of blocks whose contents changed since the last
  // pass, and QZ from a period near 1 s; "  Err 6" when there is nothing
  // new. Any failed read gives status 5 and the failure head.
  static void ReportLines(TModelUnit<TRk2jUnit>& unit, TAnswerSink& sink);
  // The values of block "mem1" or "mem2" of the module at Position, whatever
  // the last pass saw; another Name reads block 1 and answers nothing.
  static void GetMem(int32_t Position, const std::string& Name, TAnswerSink& sink);

  // A block text (leading characters of code 32 and below removed: 18
  // bytes beginning with "\") with the tick in µs; all zeros otherwise.
  static TQBlock ParseQBlock(const std::string& Text, double Tick);
  // 1 / (√(x/y) − √(y/x)); 0 for a zero argument or equal roots.
  static double QFactor(double X, double Y);
};

extern template class TModelUnit<TRk2jUnit>;
extern TModelUnit<TRk2jUnit> tpRk2j;
