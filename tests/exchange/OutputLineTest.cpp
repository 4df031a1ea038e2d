// The output and discrete modules on the running module line: opening and
// closing with the generator units, and the engine's outputs reaching the
// modules end to end, wired as the station wires them (the module emulator
// on a pseudo-terminal, a real tpSistem.cfg, TFelLam and a real engine).
#include <QCoreApplication>

#include "engine/QenCalcA.h"
#include "exchange/FelLam.h"
#include "modules/drivers/tpRs2a.h"
#include "modules/drivers/tpRw9a.h"
#include "modules/drivers/tpRw9n.h"
#include "platform/Numbers.h"
#include "tests/exchange/LineFixture.h"
#include "tests/support/OutputModules.h"

using testsupport::DiscreteModule;
using testsupport::GeneratorModule;

namespace {

class OutputLine : public ModuleLineTest {
 protected:
  template <class Module>
  std::shared_ptr<Module> Attach(const std::string& model, int address) {
    auto module = std::static_pointer_cast<Module>(testsupport::OutputModule::Make(model));
    emu.Attach(address, module);
    return module;
  }
};

}  // namespace

// A generator line without a period is refused and the opening goes on with
// the later models; the closing writes the data file with every module on
// Link 21, the refused one with its status.
TEST_F(OutputLine, RefusedGeneratorLineAndTheDataFileAtClosing) {
  Attach<GeneratorModule>("Rw9a", 8);
  Attach<GeneratorModule>("Rw9a", 9);
  auto rw9n = Attach<GeneratorModule>("Rw9n", 10);
  WriteCfg("tpRw9a.cfg", {"Rw9a 1 1 21 8 4000 0 20 1", "Rw9a 2 1 23 9 4000 100 20 1", "Rw9a 3 1 21 9 4000 100 10 2"});
  WriteCfg("tpRw9n.cfg", {"Rw9n 1 1 10 12000 100 1"});
  CfgPath = "cfg\\";
  prbr32::OpenAll();
  ASSERT_TRUE(LinksLoaded);
  ASSERT_EQ(tpRw9a.Count, 3);
  EXPECT_EQ(tpRw9a.Modules[1]->GetStatus(), stOutOfRange);
  EXPECT_EQ(tpRw9a.Modules[2]->GetStatus(), stOk);
  ASSERT_EQ(tpRw9n.Count, 1) << "the models after Rw9a are loaded";
  // Its output at 100 Hz: C = 1e6 / 100 * (12000 / 12000) / 2.
  EXPECT_EQ(rw9n->Frames(), (std::vector<std::pair<int, std::string>>{{1, testsupport::Unhex("00 88 13")}}));

  prbr32::CloseAll();
  EXPECT_EQ(tpRw9a.Count, 0);
  EXPECT_EQ(platform::FromCp1251(env.read("tpRw9a.dat")),
            "\r\n;Модуль номер Кол-во импульс. Интервал,сек. Частота,Гц\r\n"
            " Rw9a     1  Err 9\r\n"
            " Rw9a     3         0.000        10.000       0.00000\r\n");
}

namespace {

class OutputEngineLine : public OutputLine {
 protected:
  void SetUp() override {
    platform::SetSystemDecimalSeparator(',');
    OutputLine::SetUp();
    ports = Attach<DiscreteModule>("Rs2a", 6);
    generator = Attach<GeneratorModule>("Rw9n", 13);
    ports->SetPorts({0x00, 0x01, 0x00, 0x00});
    WriteCfg("tpRs2a.cfg", {"Rs2a 1 1 23 6"});
    WriteCfg("tpRw9n.cfg", {"Rw9n 1 1 13 12000 100 1"});
    WriteCfg("tpSistem.cfg", {"[", "Rs2a 1", "LC=P0 2", "FINAL=P0 3", "BS13=P1 1", "]",  //
                              "[", "Rw9n 1", "FE1_KF=1 Fx", "]"});

    lam = std::make_unique<TFelLam>();
    engine = std::make_unique<TQenCalcA>();
    engine->SetCntTpr(1);
    lam->OnAllDataFromLam = [this](QObject*) {
      packet = lam->ExecGet("GetStrOutData");
      engine->SetStrOutData(packet);
    };
    engine->OnSendStrData = [this](QObject*, const std::string& text) { lam->ExecSet("CmdDataToSistem " + text); };
    engine->OnRefreshData = [this](QObject*, int) { wait.Poke(); };
    ASSERT_EQ(lam->ExecSet("SetPathCfg cfg"), "cfg\\");
    ASSERT_EQ(lam->ExecSet("SetMinTime 171"), "171");
    ASSERT_EQ(lam->ExecSet("CmdOpenPribor 1"), "1");
    lam->ExecSet("CmdPauze 0");
  }

  void TearDown() override {
    lam.reset();
    OutputLine::TearDown();
  }

  // Port 0 of the module as the line left it.
  uint8_t Port0() const { return ports->Ports()[0]; }

  std::shared_ptr<DiscreteModule> ports;
  std::shared_ptr<GeneratorModule> generator;
  std::unique_ptr<TFelLam> lam;
  std::unique_ptr<TQenCalcA> engine;
  std::string packet;
};

}  // namespace

// The sampler and final outputs of the engine switch their port bits on the
// wire; the module's port read comes back as a named value.
TEST_F(OutputEngineLine, SamplerAndFinalOutputsSwitchPortBits) {
  ASSERT_TRUE(wait.Until([&] { return packet.find("BS13=1") != std::string::npos; })) << packet;
  EXPECT_EQ(engine->GetMgnKontBkk(0), 1) << "the quality block's input 0 from port 1, bit 1";

  ports->ClearFrames();
  engine->SendLC(1);
  ASSERT_TRUE(wait.Until([&] { return (Port0() & 0x02) != 0; }));
  engine->SendFINAL(1);
  ASSERT_TRUE(wait.Until([&] { return (Port0() & 0x04) != 0; }));
  engine->SendFINAL(0);
  ASSERT_TRUE(wait.Until([&] { return (Port0() & 0x04) == 0; }));
  // Each switch is the whole port image written with command 1, port 1
  // echoed as read.
  bool lcWritten = false;
  for (const auto& [cmd, payload] : ports->Frames())
    lcWritten = lcWritten || (cmd == 1 && payload.size() == 4 && (payload[0] & 0x02) != 0 && payload[1] == 0x01);
  EXPECT_TRUE(lcWritten);
}

// The line's K-factor becomes the frequency of the generator its name is
// mapped to: 1000 pulses a cubic metre as 1000 Hz, C = 1e6 / 1000 / 2.
TEST_F(OutputEngineLine, KFactorReachesItsModule) {
  for (int p = 0; p < 40; ++p) {
    engine->D.KoefTpr[0].Fnu[p] = 1;
    engine->D.KoefTpr[0].K[p] = 1000;
  }
  ASSERT_TRUE(wait.Until([&] { return !packet.empty(); }));
  generator->ClearFrames();
  engine->UstKdTpr(0);
  ASSERT_TRUE(wait.Until([&] { return generator->Programmed().Divider == 500; }));
  EXPECT_EQ(generator->Frames().back(), std::make_pair(1, testsupport::Unhex("00 F4 01")));
  EXPECT_EQ(tpRw9n.Modules[1]->GetFreq(), 1000);
}
