// Status lines to the board lines and requests read from them, over a
// simulated link board: the modules answer on channel 1 through the hub
// (Link 6), a device on channel 2 (line 6) receives their status lines and
// sends requests; modules whose line is a COM line report on the serial
// port's emulator. Requests need an older board: a newer one passes no byte
// of a text message to the PC.
#include "exchange/BoardLines.h"
#include "exchange/FelLam.h"
#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRp3a.h"
#include "modules/drivers/tpRw9m.h"
#include "tests/exchange/LineFixture.h"
#include "tests/support/BoardSimulator.h"
#include "tests/support/CounterModule.h"
#include "tests/support/OutputModules.h"
#include "tests/support/TemperatureModule.h"

using testsupport::AnalogModule;
using testsupport::CounterModule;
using testsupport::OutputModule;
using testsupport::TemperatureModule;

namespace {

// A module behind the hub that answers every command with a byte at least:
// the hub passes on no empty reply, so a write answered with nothing would
// hold the link for the whole routed reply time.
class Acked final : public testsupport::EmulatedModule {
 public:
  explicit Acked(std::shared_ptr<testsupport::EmulatedModule> module) : module_(std::move(module)) {}
  uint8_t Status() const override { return module_->Status(); }
  std::optional<std::string> Answer(int cmd, const std::string& payload) override {
    std::optional<std::string> reply = module_->Answer(cmd, payload);
    if (reply && reply->empty()) reply = std::string(1, '\0');
    return reply;
  }

 private:
  std::shared_ptr<testsupport::EmulatedModule> module_;
};

class BoardLines : public LineFixture {
 protected:
  void SetUp() override {
    LineFixture::SetUp();
    MakeComponent(false);
    prbr->OnLineRequest = [this](QObject*, int32_t line, const std::string& text, bool carriedOut) {
      std::lock_guard<std::mutex> lock(mutex);
      lineRequests.push_back(std::to_string(line) + (carriedOut ? " done: " : " refused: ") + text);
      wait.Poke();
    };
    sim = std::make_shared<testsupport::BoardSimulator>();
    tp9171::SetPortAccess(sim);
    board = &sim->AddBoard(0x300, Generation());
    modules = std::make_unique<testsupport::ModuleEmulator>(board->Channel(0).DeviceEnd());
    line6 = std::make_unique<testsupport::ModuleEmulator>(board->Channel(1).DeviceEnd());
    line7 = std::make_unique<testsupport::ModuleEmulator>(board->Channel(2).DeviceEnd());
    WriteCfg("tp9171.cfg", {"$300 1 10994000 4800"});
  }

  virtual testsupport::BoardGeneration Generation() const { return testsupport::BoardGeneration::Older; }

  void TearDown() override {
    lam.reset();
    LineFixture::TearDown();
    modules.reset();
    line6.reset();
    line7.reset();
    tp9171::SetPortAccess(nullptr);
  }

  // A module answering on channel 1 behind the hub's Link 6.
  template <class M>
  std::shared_ptr<M> OnLine6(int address, std::shared_ptr<M> module) {
    modules->AttachRouted(6, address, std::make_shared<Acked>(module));
    return module;
  }
  // A module answering on the serial port behind the hub's Link 1.
  template <class M>
  std::shared_ptr<M> OnCom1(int address, std::shared_ptr<M> module) {
    emu.AttachRouted(1, address, std::make_shared<Acked>(module));
    return module;
  }
  // A module of a model without a Link column (its Link 23, or 1..4 on an
  // external-board line, whose bytes no emulator plays): it opens on channel
  // 1 at `address` and answers there behind the hub's `link` too, the Link
  // that Relink gives its driver object.
  template <class M>
  std::shared_ptr<M> Relinkable(int address, int link, std::shared_ptr<M> module) {
    auto acked = std::make_shared<Acked>(module);
    modules->Attach(address, acked);
    modules->AttachRouted(link, address, acked);
    return module;
  }
  void Relink(TtpRxxx& m, int32_t link) {
    prbr->SuspendWorker();
    m.SetLink(link);
    prbr->ResumeWorker();
  }

  // The text messages that reached an emulator, as text.
  static std::vector<std::string> Texts(const testsupport::ModuleEmulator& e) {
    std::vector<std::string> texts;
    for (const std::string& t : e.TextMessages()) texts.push_back(platform::FromCp1251(t));
    return texts;
  }

  void RunCycle() {
    const size_t before = CycleCount();
    prbr->TimerTick();
    ASSERT_TRUE(AwaitCycles(before + 1));
  }

  std::vector<std::string> LineRequests() {
    std::lock_guard<std::mutex> lock(mutex);
    return lineRequests;
  }

  std::shared_ptr<testsupport::BoardSimulator> sim;
  testsupport::SimulatedBoard* board = nullptr;
  std::unique_ptr<testsupport::ModuleEmulator> modules;
  std::unique_ptr<testsupport::ModuleEmulator> line6;
  std::unique_ptr<testsupport::ModuleEmulator> line7;
  std::vector<std::string> lineRequests;
  std::unique_ptr<TFelLam> lam;
};

class StatusLines : public BoardLines {
 protected:
  testsupport::BoardGeneration Generation() const override { return testsupport::BoardGeneration::Newer; }
};

}  // namespace

// One poll cycle sends the status lines of the models whose cycle sends
// them, one line per module in the model order: the measured values in their
// fields, "Err 5" for a module whose reading failed, "Err 4" for one offline
// (here on COM 9, a board without a link); a module reporting to the line
// log gets none.
TEST_F(StatusLines, OfThePollCycleInEveryLayout) {
  OnLine6(1, TemperatureModule::Make("Rp2a"))->SetResistance(1, 100.0, 107.92);
  OnLine6(2, TemperatureModule::Make("Rp2c"))
      ->SetGroups({{3, 100.0, {100, 107.92, 110, 120, 130, 138.51, 100.5, 101}}});
  OnLine6(4, CounterModule::Make("Rk2h"))->SetCounts(1, 0x100, 0x200);
  OnLine6(5, AnalogModule::Make("Rp6a"))->SetCounts({0x400000, 0x200000, 0x100000});
  OnLine6(7, AnalogModule::Make("Rp6a"))->Silence(2);
  OnLine6(8, AnalogModule::Make("Rp8a"))->SetCounts({0x400000, 0x200000, 0x100000});
  OnLine6(9, AnalogModule::Make("Rp8h"))
      ->SetCounts({200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 2000, 2200, 2400, 2600, 2800, 3000, 3200});
  modules->Attach(10, AnalogModule::Make("Rp8h"));  // Link 22: the line log
  auto rs2a = std::make_shared<testsupport::DiscreteModule>();
  rs2a->SetPorts({0x12, 0x34, 0xAB, 0xCD});
  OnLine6(11, rs2a);
  Relinkable(3, 6, TemperatureModule::Make("Rp3a"))->SetResistance(1, 100.0, 107.92);

  WriteCfg("tpRp2a.cfg", {"Rp2a 1 5 6 1 100 1"});
  WriteCfg("tpRp2c.cfg", {"Rp2c 4 5 6 2 100 100 100 100 1"});
  WriteCfg("tpRk2h.cfg", {"Rk2h 2 5 6 4 7374.7253 1 1 0 0 2.0000 4.0000", "Rk2h 3 13 6 4 7374.7253 1 1 0 0 2 4"});
  WriteCfg("tpRp6a.cfg", {"Rp6a 1 5 6 5 2500", "Rp6a 2 5 6 7 2500"});
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 5 6 8 2500 62.5 62.5 62.5"});
  WriteCfg("tpRp8h.cfg", {"Rp8h 1 5 6 9 99.854 99.854", "Rp8h 2 13 6 9 99.854 99.854", "Rp8h 3 5 22 10 99.854 99.854"});
  WriteCfg("tpRs2a.cfg", {"Rs2a 5 5 6 11"});
  WriteCfg("tpRp3a.cfg", {"Rp3a 1 5 3 100.0 1 80.0 80.0 80.0 80.0 0.0 0.0 0.0 0.0 0.00 K"});

  Open(60000);
  Relink(*tpRp3a.Modules[1], 6);
  prbr->SetPauze(false);
  RunCycle();
  const std::vector<std::string> expected = {
      " Rp2a     1   20.000 107.920    92.661",
      "Rp2c 4 3   0.000  20.000  25.279  50.767  76.443  98.446   1.263   2.525 100.000 107.920 110.000 120.000 "
      "130.000 138.510 100.500 101.000 100.000",
      // The counters' first read has none before it to give a frequency.
      "Rk2h 2 $00000100 $00000200    0.54239  $00000000 $00000000 0 0    -1.0000     0.00000       1    1     0 0  "
      " -1.0000  $00000000  $00000000",
      " Rk2h    3   Err 4",
      " Rp3a     1   20.000 107.920    92.661    0.000   0.000",
      " Rp6a     1   39.063",
      " Rp6a     2  Err 5",
      " Rp8a     1    10.000   5.000   2.500  62.500     0          0     ",
      " Rp8h     1    1.222   2.445   3.667   4.890   6.112   7.335   8.557   9.780  11.002  12.225  13.447  14.670  "
      "15.892  17.115  18.337  19.560",
      " Rp8h     2   Err 4",
      " Rs2a     5   $12  $34  $AB  $CD",
  };
  // The cycle ends when the last line is handed to the board; the line's far
  // end may read it a little later.
  ASSERT_TRUE(line6->WaitTextMessages(expected.size(), 10000));
  EXPECT_EQ(Texts(*line6), expected);
  EXPECT_TRUE(emu.TextMessages().empty());
  EXPECT_EQ(modules->BadFrames(), 0);
}

// The models whose status lines only a "get" request sends: the request
// (carried out through a module of the application, Link 23) sends them,
// whatever module number it names. A failed read-back shows "0" in place of
// a generator's values. A COM line (Link 1..4) is the link of that COM
// number; one that no link has is board 1, on the channel of the line
// before it (1 for the first).
TEST_F(StatusLines, OfGetRequests) {
  modules->Attach(14, std::make_shared<testsupport::DiscreteModule>());
  OnLine6(1, TemperatureModule::Make("Rp2h"))->SetResistance(1, 100.0, 107.92);
  OnLine6(2, OutputModule::Make("Rz2c"));
  OnLine6(3, OutputModule::Make("Rw4a"));
  modules->AttachRouted(3, 10, std::make_shared<Acked>(OutputModule::Make("Rw4a")));
  OnLine6(4, OutputModule::Make("Rw4j"));
  OnLine6(5, OutputModule::Make("Rw9a"));
  OnLine6(6, OutputModule::Make("Rw9a"))->Silence(1);
  OnLine6(7, OutputModule::Make("Rw9h"));
  OnLine6(9, OutputModule::Make("Rw9h"))->Silence(3);
  Relinkable(8, 1, OutputModule::Make("Rw9m"));
  WriteCfg("tpRs2a.cfg", {"Rs2a 9 5 23 14"});
  WriteCfg("tpRp2h.cfg", {"Rp2h 1 5 6 1 100 100 1 2500"});
  WriteCfg("tpRz2c.cfg", {"Rz2c 1 5 6 2 12.5"});
  WriteCfg("tpRw4a.cfg", {"Rw4a 2 5 3 10 5.0 4", "Rw4a 1 5 6 3 10.0 4"});
  WriteCfg("tpRw4j.cfg", {"Rw4j 1 5 6 4 12.0 1", "Rw4j 2 13 6 4 12.0 1"});
  WriteCfg("tpRw9a.cfg", {"Rw9a 1 5 6 5 4000 100 20 1", "Rw9a 2 5 6 6 4000 100 20 1"});
  WriteCfg("tpRw9h.cfg", {"Rw9h 1 5 6 7 4000 100 5 2", "Rw9h 2 5 6 9 4000 100 5 0"});
  WriteCfg("tpRw9m.cfg", {"Rw9m 1 5 8 4000"});

  Open(60000);
  Relink(*tpRw9m.Modules[1], 1);
  size_t sent = 0;
  for (const auto& [request, lines] : std::vector<std::pair<const char*, size_t>>{
           {"get Rp2h 1", 1}, {"get Rz2c 1", 1}, {"get Rw4a 1", 1}, {"get Rw4j 1", 2}, {"get Rw9a 7", 2},
           {"get Rw9h 1", 2}}) {
    prbr->SetsSet(request);
    sent += lines;
    ASSERT_TRUE(line6->WaitTextMessages(sent, static_cast<int>(testsupport::kWait.count()))) << request;
  }
  prbr->SetsSet("GET RW9M 1");
  ASSERT_TRUE(emu.WaitTextMessages(1, static_cast<int>(testsupport::kWait.count())));
  EXPECT_EQ(Texts(*line6), (std::vector<std::string>{
                               " Rp2h     1   20.000 107.920    92.661    0.000    0.000",
                               " Rz2c     1    Err 5",
                               " Rw4a     1    10.00000   4",
                               " Rw4j     1    12.00000   1",
                               " Rw4j     2   Err 4",
                               " Rw9a     1      2000.500        20.000     100.02500",
                               " Rw9a     2  Err 5",
                               " Rw9h     1         0.000         5.000       0.00000",
                               " Rw9h     2       0           0           0    ",
                           }));
  EXPECT_EQ(Texts(*modules), std::vector<std::string>{" Rw4a     2     5.00000   4"});
  EXPECT_EQ(Texts(emu), std::vector<std::string>{" Rw9m     1         3.000        20.000       0.15000"});
}

// Requests from the lines: "get" from any board line, "set" only from a line
// that tpLineSet.cfg names; each one in the exchange log with its line. A
// COM line is never read.
TEST_F(BoardLines, SetRequestsOnlyFromLinesThatMaySendThem) {
  auto rs2a = std::make_shared<testsupport::DiscreteModule>();
  rs2a->SetPorts({0x12, 0x34, 0xAB, 0xCD});
  OnLine6(11, rs2a);
  modules->AttachRouted(7, 12, std::make_shared<Acked>(std::make_shared<testsupport::DiscreteModule>()));
  OnCom1(13, std::make_shared<testsupport::DiscreteModule>());
  WriteCfg("tpRs2a.cfg", {"Rs2a 5 5 6 11", "Rs2a 6 5 7 12", "Rs2a 7 1 1 13"});
  WriteCfg(prbr32::kLineSetFile, {";Линии, с которых принимаются запросы set", "6"});
  prbr.reset();
  lam = std::make_unique<TFelLam>();
  lam->OnRefreshData = [this](QObject*, int32_t) { wait.Poke(); };
  const auto logged = [&](const std::string& text) {
    std::lock_guard<std::recursive_mutex> lock(lam->Lock);
    for (const std::string& line : lam->SendToLam.Lines())
      if (line.starts_with(text)) return true;
    return false;
  };
  ASSERT_EQ(lam->ExecSet("SetPathCfg cfg"), "cfg\\");
  ASSERT_EQ(lam->ExecSet("SetMinTime 171"), "171");
  ASSERT_EQ(lam->ExecSet("CmdOpenPribor 1"), "1");
  lam->ExecSet("CmdPauze 0");

  emu.SendText("set Rs2a 5 $05 $05 $05 $05");
  line7->SendText("set Rs2a 5 $01 $02 $03 $04");
  ASSERT_TRUE(wait.Until([&] { return logged("Линия 7: отказ, запрос set с линии не разрешен: set Rs2a 5 $01"); }));
  line7->SendText("get Rs2a 1");
  ASSERT_TRUE(wait.Until([&] { return logged("Линия 7: get Rs2a 1   "); }));
  EXPECT_EQ(rs2a->Ports(), (std::array<uint8_t, 4>{0x12, 0x34, 0xAB, 0xCD}));

  line6->SendText("SET rs2a 5 $0A $0B $0C $0D");
  ASSERT_TRUE(wait.Until([&] { return logged("Линия 6: SET rs2a 5 $0A $0B $0C $0D   "); }));
  EXPECT_EQ(rs2a->Ports(), (std::array<uint8_t, 4>{0x0A, 0x0B, 0x0C, 0x0D}));
  // The cycles' status lines show the new ports (the pacing timer runs on
  // this thread: wait in its event loop).
  ASSERT_TRUE(wait.Until([&] { return Texts(*line6).back() == " Rs2a     5   $0A  $0B  $0C  $0D"; }));
  EXPECT_FALSE(logged("Линия 1")) << "a COM line is not read";
}

// tpLineSet.cfg: board lines 5..20; without it no line may send "set".
TEST_F(BoardLines, LineSettings) {
  CfgPath = "cfg\\";
  prbr32::LoadLineSettings();
  for (int32_t line : {4, 5, 6, 20, 21}) EXPECT_FALSE(prbr32::LineAcceptsSet(line)) << line;
  WriteCfg(prbr32::kLineSetFile, {"; lines", "6 20", "4", "x", "7;"});
  prbr32::LoadLineSettings();
  for (int32_t line : {4, 5, 7, 21}) EXPECT_FALSE(prbr32::LineAcceptsSet(line)) << line;
  for (int32_t line : {6, 20}) EXPECT_TRUE(prbr32::LineAcceptsSet(line)) << line;
}
