#pragma once
// Rs2a: dry-contact input/output module with four 8-bit ports, and its unit
// tpRs2a. The poll reads the ports; port values on a module's configuration
// line are written once the module is online.
#include <array>
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRsxx.h"

class TtpRs2a : public TtpRsx7 {
 public:
  TtpRs2a();

  // The configuration line carried port values, to be written once the
  // module is online.
  bool PortsConfigured = false;
};

struct TRs2aUnit {
  using Model = TtpRs2a;
  static constexpr const char* kCode = "Rs2a";
  static constexpr unsigned kRoutines = kHasWriteDat | kHasLogLines | kHasReInit;
  static constexpr TDataFileRule kDataFile = TDataFileRule::OnlineModule;
  static const std::vector<std::string> kDefaultCfg;
  // Up to four "$" port values, from the module's own line only.
  struct Columns {
    int Count;
    std::array<uint8_t, 4> Ports;
  };
  static Columns ReadColumns(TCfgFile& f);
  static void ApplyColumns(Model& m, const Columns& c);
  static void AfterOpen(Model& m);
  static void Read(Model& m) { m.ReadPorts(); }
  static std::string AnswerLine(const Model& m);
  static const TFileLines kDataLines;
  static std::string DataLine(const Model& m);
};

extern template class TModelUnit<TRs2aUnit>;
extern TModelUnit<TRs2aUnit> tpRs2a;
