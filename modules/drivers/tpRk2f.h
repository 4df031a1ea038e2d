#pragma once
// Rk2f: the module of the ultrasonic flow meter, and its unit tpRk2f. Its
// answer is a period report built over passes of the poll cycle: a pulse on
// relay 1 starts a measurement, the counters are taken, a pass waits, and
// the next pass reports the period of channel 1 (T1), its change (dT1) and
// the quartz estimate (QZ) from the two readings.
#include <string>
#include <string_view>
#include <vector>

#include "modules/drivers/tpRkunit.h"

class TtpRk2f : public TtpRkff {
 public:
  TtpRk2f();

  // The line taken at step 1 of the report.
  std::string Snapshot;
  // Step 0..3 of the report; -1 before the first pass that reaches it.
  int32_t Step = -1;
  // T1 (µs) and the signed dT1 (ns) of the previous report.
  double PrevT1 = 0;
  double PrevDT1 = 0;
};

struct TRk2fUnit : TCounterUnitBase {
  using Model = TtpRk2f;
  static constexpr const char* kCode = "Rk2f";
  static constexpr unsigned kRoutines = kHasWriteDat | kHasLogLines | kHasReInit;
  static const std::vector<std::string> kDefaultCfg;
  struct Columns {
    double Quartz;
  };
  static Columns ReadColumns(TCfgFile& f);
  static void ApplyColumns(Model& m, const Columns& c) { m.SetQuartz(c.Quartz); }
  // The outputs (always off) and the relays as they stand, dividers off.
  static void AfterOpen(Model& m);
  static void FormatLine(Model& m, TLineHalves& line);
  // One pass of the period report over the list (see the head of the file):
  // a pass ends at the first module that took step 0, 1 or 2, or whose
  // read failed at step 3.
  static void ReportLines(TModelUnit<TRk2fUnit>& unit, TAnswerSink& sink);
  static void GetMem(int32_t Position, const std::string& Name, TAnswerSink& sink);

  // "Rk2f 1 T1=66.292111  dT1=33146.055556  QZ=7374.72530" from the step-1
  // line Old and the step-3 halves H and T of module m; empty when a check
  // fails (no snapshot, another model, a missing or unreadable word, a tick
  // outside 0.5..0.6 µs).
  static std::string FlowReport(Model& m, const std::string& Old, const std::string& H, const std::string& T);
  // Word N (N <= 1 the first) of S split at runs of blanks, after removing
  // leading and trailing characters of code 32 and below; empty past the
  // last word.
  static std::string GetWord(std::string_view S, int32_t N);
  static std::string DotToComma(std::string S);
  static std::string CommaToDot(std::string S);
};

extern template class TModelUnit<TRk2fUnit>;
extern TModelUnit<TRk2fUnit> tpRk2f;
