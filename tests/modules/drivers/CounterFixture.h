#pragma once
// Counter modules under test: the driver fixture with COM1 open on the
// emulator, emulated counter modules, and the five counter units freed
// after each test.
#include <initializer_list>
#include <memory>
#include <string>

#include "modules/drivers/tpRk2a.h"
#include "modules/drivers/tpRk2f.h"
#include "modules/drivers/tpRk2h.h"
#include "modules/drivers/tpRk2j.h"
#include "modules/drivers/tpRk2m.h"
#include "tests/modules/drivers/DriverFixture.h"
#include "tests/support/CounterModule.h"

class CounterFixture : public DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    OpenCom1();
  }
  void TearDown() override {
    for (TDriverUnit* unit : std::initializer_list<TDriverUnit*>{&tpRk2a, &tpRk2f, &tpRk2h, &tpRk2j, &tpRk2m})
      unit->FreeAll();
    DriverFixture::TearDown();
  }

  // A counter module of `model` at `address` on COM1.
  std::shared_ptr<testsupport::CounterModule> AttachCounter(const std::string& model, int address) {
    auto module = testsupport::CounterModule::Make(model);
    emu.Attach(address, module);
    return module;
  }

  // Writes tp<model>.cfg with the line and loads the unit; its first module.
  template <class Unit>
  typename Unit::Model& Load(TModelUnit<Unit>& unit, const std::string& line) {
    WriteCfg(std::string("tp") + Unit::kCode + ".cfg", {line});
    EXPECT_EQ(unit.LoadCfg(), 0);
    EXPECT_EQ(unit.Count, 1);
    return *unit.Modules[1];
  }
};

// Bytes from their values.
inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}
