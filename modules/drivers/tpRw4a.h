#pragma once
// Rw4a: setter of current or voltage, and its unit tpRw4a. The configured value is
// written once the module is online; requests write new ones (SetOutput).
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRw4x.h"

class TtpRw4a : public TtpRwx4 {
 public:
  TtpRw4a();
};

struct TRw4aUnit : TRw4Unit<TRw4aUnit, TtpRw4a> {
  static constexpr const char* kCode = "Rw4a";
  static const std::vector<std::string> kDefaultCfg;
};

extern template class TModelUnit<TRw4aUnit>;
extern TModelUnit<TRw4aUnit> tpRw4a;
