#pragma once
// Rk2a: frequency, pulse count and time between two events on one input,
// and its unit tpRk2a. Its line comes from the line builder FormatLine; the
// data file and the message lines have no header.
#include <string>
#include <vector>

#include "modules/drivers/tpRkunit.h"
#include "modules/drivers/tpRkxx.h"

class TtpRk2a : public TtpRkxx {
 public:
  TtpRk2a();
};

struct TRk2aUnit : TOutputUnitBase {
  using Model = TtpRk2a;
  static constexpr const char* kCode = "Rk2a";
  static constexpr unsigned kRoutines = kHasWriteDat | kHasLogLines | kHasReInit;
  static const std::vector<std::string> kDefaultCfg;
  // The outputs and relays as configured, and a new event measurement.
  static void AfterOpen(Model& m);
  // Reads the module (inputs, frequency, events) and builds its 17-word
  // line; any failed read gives status 5 and the "Err 5" head alone.
  static void FormatLine(Model& m, TLineHalves& line);
};

extern template class TModelUnit<TRk2aUnit>;
extern TModelUnit<TRk2aUnit> tpRk2a;
