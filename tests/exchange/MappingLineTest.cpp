// The mapping end to end, wired as the station wires it: the module emulator
// on a pseudo-terminal, a real tpSistem.cfg, TFelLam polling the line and a
// real engine. Each cycle's named values go to the engine's intake; every
// text the engine sends comes back as "CmdDataToSistem" and its requests are
// carried out on the worker.
#include <QCoreApplication>
#include <algorithm>
#include <regex>

#include "engine/QenCalcA.h"
#include "exchange/FelLam.h"
#include "exchange/Requests.h"
#include "modules/drivers/ModelUnit.h"
#include "platform/Numbers.h"
#include "tests/exchange/LineFixture.h"

namespace {

class MappingLine : public ModuleLineTest {
 protected:
  struct Executed {
    std::string text;
    std::thread::id thread;
  };

  void SetUp() override {
    platform::SetSystemDecimalSeparator(',');
    ModuleLineTest::SetUp();
    // Module 1 answers with 10, 5 and 0 mA; nothing sits at module 2's address.
    auto module = testsupport::AnalogModule::Make("Rp8a");
    module->SetCounts({0x400000, 0x200000, 0});
    emu.Attach(2, module);
    WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 2 2500 62.5 62.5 62.5", "Rp8a 2 1 23 3 2500 62.5 62.5 62.5"});
    // The counter module keeps its dividers here; no module answers for it.
    WriteCfg("tpRk2h.cfg", {"Rk2h 3 1 22 9 7374.7253 1 1 1 1 2.0000 4.0000"});
    WriteCfg("tpSistem.cfg", {"; station mapping",
                              "MINTIME=400",
                              "[",
                              "Rp8a 1",
                              "TT=1 Ix 4 20 -50 50",
                              "PT=2 Ix 0 20 0 2",
                              "PTIN=3 Ix 4 20 0 1",
                              "PTOUT=1 Ix @",
                              "]",
                              "[",
                              "Rp8a 2",
                              "FE1_N=1 Ix",
                              "FE1_T=2 Ix",
                              "]",
                              "[",
                              "Rs2a 1",
                              "DT_bad=P0 1",
                              "LC=P0 2",
                              "]",
                              "[",
                              "Rk2h 3",
                              "FE1_KF=1 KF",
                              "]"});

    lam = std::make_unique<TFelLam>();
    engine = std::make_unique<TQenCalcA>();
    engine->SetCntTpr(1);
    // The station's wiring: each cycle's named values to the engine, each
    // engine text back to the module line.
    lam->OnAllDataFromLam = [this](QObject*) {
      const std::string text = lam->ExecGet("GetStrOutData");
      packets.push_back(text);
      engine->SetStrOutData(text);
    };
    engine->OnSendStrData = [this](QObject*, const std::string& text) {
      lam->ExecSet("CmdDataToSistem " + text);
    };
    engine->OnRefreshData = [this](QObject*, int code) {
      if (code == 1) ++engineCycles;
      wait.Poke();
    };
    lam->SetRequestExecutor([this](const std::string& text) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        executed.push_back({text, std::this_thread::get_id()});
      }
      prbr32::ExecRequest(text);
      wait.Poke();
    });
  }

  void TearDown() override {
    lam.reset();
    ModuleLineTest::TearDown();
  }

  void Open() {
    ASSERT_EQ(lam->ExecSet("SetPathCfg cfg"), "cfg\\");
    EXPECT_EQ(lam->MinTime(), 400) << "MINTIME of tpSistem.cfg";
    ASSERT_EQ(lam->ExecSet("SetMinTime 171"), "171");
    ASSERT_EQ(lam->ExecSet("CmdOpenPribor 1"), "1");
  }

  bool ExecutedOnWorker(const std::string& request) {
    std::lock_guard<std::mutex> lock(mutex);
    return std::any_of(executed.begin(), executed.end(), [&](const Executed& e) {
      return e.text == request && e.thread != guiThread;
    });
  }

  std::unique_ptr<TFelLam> lam;
  std::unique_ptr<TQenCalcA> engine;
  const std::thread::id guiThread = std::this_thread::get_id();
  std::vector<std::string> packets;
  int engineCycles = 0;
  std::mutex mutex;
  std::vector<Executed> executed;
};

TEST_F(MappingLine, NamedValuesToTheEngineAndOutputsToRequests) {
  Open();
  lam->ExecSet("CmdPauze 0");
  ASSERT_TRUE(wait.Until([&] { return engineCycles >= 2; }));

  // What the module line handed the engine: the time of the mapping, then
  // the values in file order, module 2's error words for each of its names.
  platform::TStringList packet;
  packet.SetText(packets.back());
  ASSERT_EQ(packet.Count(), 7) << packets.back();
  EXPECT_EQ(packet[0].size(), 19u) << packet[0];
  EXPECT_EQ(std::vector<std::string>(packet.Lines().begin() + 1, packet.Lines().end()),
            (std::vector<std::string>{"TT=-12,5", "PT=0,5", "PTIN=0", "PTOUT=10,000", "FE1_N=Err 4", "FE1_T=Err 4"}));

  // What the engine's intake made of it.
  EXPECT_DOUBLE_EQ(engine->GetMgnDataSum(0), -12.5);
  EXPECT_DOUBLE_EQ(engine->GetMgnDataSum(1), 0.5);
  EXPECT_DOUBLE_EQ(engine->GetMgnDataSum(11), 0);
  EXPECT_DOUBLE_EQ(engine->GetMgnDataSum(12), 10);
  EXPECT_EQ(engine->GetMgnDataTpr(0, 0), 0) << "an error word reads as err";
  EXPECT_EQ(engine->D.MissingNames, " FE1_N FE1_T");

  // The engine's status text of every cycle sets port 0 of the discrete
  // module; the sampler and the K-factor follow on request. Each request is
  // carried out on the worker thread through the module that answers the
  // application.
  ASSERT_TRUE(wait.Until([&] { return ExecutedOnWorker("Set Rs2a 1 $00 $00 $00 $00"); }));
  engine->SendLC(1);
  ASSERT_TRUE(wait.Until([&] { return ExecutedOnWorker("Set Rs2a 1 $02 $00 $00 $00"); }));
  engine->UstKdTpr(0);
  const std::string kf = "Set Rk2h 3 0 0 " + platform::FormatFixed(engine->GetKdTpr(0), 3, '.') + " 4.0000 1";
  ASSERT_TRUE(wait.Until([&] { return ExecutedOnWorker(kf); })) << kf;
  EXPECT_TRUE(std::regex_search(lam->PriemFromClient.Text(), std::regex("FE1_KF=\\d+,\\d{3}")))
      << "the engine writes the system separator: " << lam->PriemFromClient.Text();
}

// A cold-junction value reaches the worker, which applies it between models;
// of two values for one module the last counts, and other models are not
// thermocouple models.
TEST_F(MappingLine, ColdJunctionAppliedByTheWorker) {
  std::vector<Executed> applied;
  lam->SetColdJunctionApplier([&](const std::string& model, int32_t n, double t) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      const std::string text = model + " " + std::to_string(n) + " " + platform::FormatG12(t, '.');
      applied.push_back({text, std::this_thread::get_id()});
    }
    wait.Poke();
  });
  Open();
  lam->SuspendWorker();
  lam->SetColdJunction(" rp3a ", 2, 21.5);
  lam->SetColdJunction("Rp3a", 2, 22);
  lam->SetColdJunction("Rp8a", 1, 5);
  lam->SetColdJunction("Rp3h", 4, -10);
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(applied.empty()) << "the caller does not wait for the worker";
  }
  lam->ResumeWorker();
  lam->ExecSet("CmdPauze 0");
  ASSERT_TRUE(wait.Until([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return applied.size() >= 2;
  }));
  lam->ExecSet("CmdOpenPribor 0");
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(applied[0].text, "Rp3a 2 22");
  EXPECT_EQ(applied[1].text, "Rp3h 4 -10");
  EXPECT_NE(applied[0].thread, guiThread);
}

}  // namespace
