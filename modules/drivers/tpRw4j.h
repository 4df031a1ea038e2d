#pragma once
// Rw4j: four-channel 4..20 mA setter, and its unit tpRw4j. The configured value is
// written once the module is online; requests write new ones (SetOutput).
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRw4x.h"

class TtpRw4j : public TtpRwj4 {
 public:
  TtpRw4j();
};

struct TRw4jUnit : TRw4Unit<TRw4jUnit, TtpRw4j> {
  static constexpr const char* kCode = "Rw4j";
  static const std::vector<std::string> kDefaultCfg;
};

extern template class TModelUnit<TRw4jUnit>;
extern TModelUnit<TRw4jUnit> tpRw4j;
