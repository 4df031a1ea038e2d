#pragma once
// Drivers under test: a hermetic folder with the configuration folder cfg\,
// the module emulator on the terminal of COM1 (Links[1] once OpenCom1 ran),
// and an answer sink that records the lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "modules/link/tp9171.h"
#include "modules/link/tpUtils.h"
#include "platform/Codec.h"
#include "tests/support/AnalogModule.h"
#include "tests/support/CfgFile.h"
#include "tests/support/ModuleEmulator.h"
#include "tests/support/TestEnv.h"

struct RecordingSink final : TAnswerSink {
  void ReportLine(const std::string& text) override { Lines.push_back(text); }
  std::vector<std::string> Lines;
};

class DriverFixture : public testing::Test {
 protected:
  void SetUp() override {
    CfgPath = "cfg\\";
    ::setenv("QEN_COM1", emu.Device().c_str(), 1);
  }
  void TearDown() override { tp9171::FreeAll(); }

  // tpCom.cfg with COM1 as the only link: Links[1] on the emulator.
  void OpenCom1() {
    WriteCfg("tpCom.cfg", {"1 4800"});
    ASSERT_EQ(tp9171::LoadComCfg(), 0);
    ASSERT_TRUE(tp9171::Links[1]->IsOpen());
  }

  void WriteCfg(const std::string& name, const std::vector<std::string>& lines) {
    testsupport::WriteCfg(env, name, lines);
  }

  // An analog module of `model` at `address` on COM1 with its counts.
  std::shared_ptr<testsupport::AnalogModule> Attach(const std::string& model, int address,
                                                    std::vector<uint32_t> counts = {}) {
    auto module = testsupport::AnalogModule::Make(model);
    module->SetCounts(std::move(counts));
    emu.Attach(address, module);
    return module;
  }

  // The data file in the working folder, as UTF-8.
  std::string DataFile(const std::string& name) { return platform::FromCp1251(env.read(name)); }

  testsupport::TestEnv env;
  testsupport::ModuleEmulator emu;
  RecordingSink sink;
};
