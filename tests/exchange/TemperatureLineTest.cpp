// The temperature models in the module line: an opening of the sample
// folder, and TFelLam polling real modules on the emulator, where the answer
// of a resistance thermometer becomes the cold junction of a thermocouple
// module, the characteristic request and re-initialisation run on the worker.
#include <algorithm>

#include "exchange/FelLam.h"
#include "modules/drivers/tpRp2a.h"
#include "modules/drivers/tpRp3h.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "tests/exchange/LineFixture.h"
#include "tests/support/TemperatureModule.h"

using testsupport::TemperatureModule;

namespace {

class TemperatureLine : public LineFixture {};

class TemperatureMapping : public ModuleLineTest {
 protected:
  void SetUp() override {
    platform::SetSystemDecimalSeparator(',');
    ModuleLineTest::SetUp();
    lam = std::make_unique<TFelLam>();
    lam->OnAllDataFromLam = [this](QObject*) {
      packets.push_back(lam->ExecGet("GetStrOutData"));
      lines.push_back(lam->ExecGet("GetStrFromLam"));
      wait.Poke();
    };
  }

  void TearDown() override {
    lam.reset();
    ModuleLineTest::TearDown();
  }

  std::shared_ptr<TemperatureModule> Module(const std::string& model, int address) {
    auto module = TemperatureModule::Make(model);
    emu.Attach(address, module);
    return module;
  }

  // Waits for a data cycle whose text (named values or answer lines) holds
  // `text`.
  bool AwaitText(const std::vector<std::string>& texts, const std::string& text) {
    return wait.Until([&] {
      return std::any_of(texts.begin(), texts.end(),
                         [&](const std::string& t) { return t.find(text) != std::string::npos; });
    });
  }

  std::unique_ptr<TFelLam> lam;
  std::vector<std::string> packets;
  std::vector<std::string> lines;
};

}  // namespace

// The sample folder gets its default files; four of them configure a
// module, which no link serves. The line opens and every cycle reports them
// offline in the model order.
TEST_F(TemperatureLine, SampleFolderPollsInModelOrder) {
  prbr->SetPathCfg(".\\smplcfg");
  Open(171);
  prbr->SetPauze(false);
  ASSERT_TRUE(AwaitCycles(2));
  const std::vector<std::string> offline = {"Rp2j 1 Err 4", "Rp3a 1 Err 4", "Rp3h 1 Err 4", "Rp6h 1 Err 4"};
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(cycles[1].lines, offline);
  for (const char* name :
       {"tpRp2a.cfg", "tpRp2c.cfg", "tpRp2h.cfg", "tpRp2u.cfg", "tpRp2j.cfg", "tpRp3a.cfg", "tpRp3h.cfg", "tpRp6h.cfg"})
    EXPECT_FALSE(env.read(std::string("smplcfg/") + name).empty()) << name;
}

// The Rp2h module's temperature is the source of the Rp3h module's cold
// junction: once the worker applied it, a type K channel whose EMF and the
// cold junction's make E(1000 °C) reads 1000. A characteristic request and a
// re-initialisation reach the modules through the worker; the fixed cold
// junction survives the re-initialisation.
TEST_F(TemperatureMapping, ColdJunctionCharacteristicAndReInit) {
  auto rtd = Module("Rp2h", 1);
  rtd->SetResistance(1, 100.0, 107.92);  // 20 °C on the platinum table 1.3910
  auto tc = Module("Rp3h", 2);
  tc->SetVoltage(1, 40.478, 80);  // + E(20) = 0.798 is E(1000) of type K
  auto pt = Module("Rp2a", 3);
  pt->SetResistance(1, 100.0, 138.51);
  WriteCfg("tpRp2h.cfg", {"Rp2h 1 1 23 1 100 100 1 2500"});
  WriteCfg("tpRp3h.cfg", {"Rp3h 1 1 2 80 80 80 80 80 80 0 0 0 0 0 0 0.00 K"});
  WriteCfg("tpRp2a.cfg", {"Rp2a 1 1 23 3 100 4"});
  WriteCfg("tpSistem.cfg", {"[", "Rp2h 1", "TCJ=1 Tx", "]", "[", "Rp3h 1", "T0=7 T0 TCJ 0", "TT=1 Tx", "UT=1 Ux", "]"});
  ASSERT_EQ(lam->ExecSet("SetPathCfg cfg"), "cfg\\");
  ASSERT_EQ(lam->ExecSet("SetMinTime 171"), "171");
  ASSERT_EQ(lam->ExecSet("CmdOpenPribor 1"), "1");
  lam->ExecSet("CmdPauze 0");

  ASSERT_TRUE(AwaitText(packets, "TT=1000,000")) << (packets.empty() ? "" : packets.back());
  platform::TStringList packet;
  packet.SetText(packets.back());
  EXPECT_EQ(std::vector<std::string>(packet.Lines().begin() + 1, packet.Lines().end()),
            (std::vector<std::string>{"TCJ=20,000", "T0=20,000", "TT=1000,000", "UT=40,478"}));
  EXPECT_EQ(tpRp3h.Modules[1]->GetColdJunctionT(), 20);

  // Table 2 (the short platinum table) ends at 123.24 ohm.
  ASSERT_TRUE(AwaitText(lines, "Rp2a 1 100.000 138.510"));
  EXPECT_EQ(lam->ExecSet("CmdDataToLam set Rp2a 1 3"), "1");
  ASSERT_TRUE(AwaitText(lines, "Rp2a 1 3000.000 138.510"));
  EXPECT_EQ(tpRp2a.Modules[1]->GetTableType(), 2);

  // The re-read line gives another fixed temperature and type R: the type
  // changes, the cold junction stays the one the mapping set.
  WriteCfg("tpRp3h.cfg", {"Rp3h 1 1 2 80 80 80 80 80 80 0 0 0 0 0 0 50.0 R"});
  ASSERT_EQ(lam->ExecSet("CmdReInit Rp3h 1"), "1");
  // It runs once the worker has parked after its model.
  EXPECT_TRUE(RunEventsUntil([&] { return lam->ReInit() == "Ok"; }));
  EXPECT_EQ(tpRp3h.Modules[1]->GetTcLetter(), 'R');
  EXPECT_EQ(tpRp3h.Modules[1]->GetColdJunctionT(), 20);
  ASSERT_EQ(lam->ExecSet("CmdReInit Rp2c 1"), "1");
  EXPECT_TRUE(RunEventsUntil([&] { return lam->ReInit() == "Err"; })) << "the group modules have no re-initialisation";
  lam->ExecSet("CmdOpenPribor 0");
}
