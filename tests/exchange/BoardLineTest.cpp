// The module line over a PC link board: the poll cycle runs over a simulated
// board of each generation, with the module emulator on the board's line,
// and answers as it does over a serial port.
#include "modules/drivers/ModelUnit.h"
#include "tests/exchange/LineFixture.h"
#include "tests/support/BoardSimulator.h"

using testsupport::BoardGeneration;

namespace {

class BoardLine : public LineFixture {
 protected:
  void TearDown() override {
    LineFixture::TearDown();
    tp9171::SetPortAccess(nullptr);
  }

  static std::shared_ptr<testsupport::AnalogModule> Rp8a() {
    auto module = testsupport::AnalogModule::Make("Rp8a");
    module->SetCounts({0x400000, 0x200000, 0x100000});
    return module;
  }

  // Opens the line, runs one cycle and closes the line again: the cycle's
  // answer lines, and whether Links[1] was a board link.
  std::vector<std::string> OneCycle(bool& onBoard) {
    const size_t before = CycleCount();
    Open(60000);
    onBoard = tp9171::Links[1] && tp9171::Links[1]->IsBoardOpen();
    prbr->SetPauze(false);
    prbr->TimerTick();
    EXPECT_TRUE(AwaitCycles(before + 1));
    prbr->SetOpenPribor(false);
    std::lock_guard<std::mutex> lock(mutex);
    return cycles.size() > before ? cycles[before].lines : std::vector<std::string>{};
  }
};

}  // namespace

TEST_F(BoardLine, PollCycleOverBothGenerationsAnswersAsOverASerialPort) {
  emu.Attach(2, Rp8a());
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 2 2500 62.5 62.5 62.5"});
  bool onBoard = true;
  const std::vector<std::string> serial = OneCycle(onBoard);
  EXPECT_FALSE(onBoard);
  ASSERT_EQ(serial.size(), 1u);
  ASSERT_EQ(serial[0].find("Err"), std::string::npos) << serial[0];

  // The same module on board 1, channel 2 (COM column 6).
  std::remove(env.path("cfg/tpCom.cfg").c_str());
  WriteCfg("tp9171.cfg", {"$300 1 10994000 4800"});
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 6 23 2 2500 62.5 62.5 62.5"});
  for (BoardGeneration generation : {BoardGeneration::Older, BoardGeneration::Newer}) {
    const char* name = generation == BoardGeneration::Older ? "older" : "newer";
    auto sim = std::make_shared<testsupport::BoardSimulator>();
    tp9171::SetPortAccess(sim);
    testsupport::SimulatedBoard& board = sim->AddBoard(0x300, generation);
    testsupport::ModuleEmulator boardEmu(board.Channel(1).DeviceEnd());
    boardEmu.Attach(2, Rp8a());
    EXPECT_EQ(OneCycle(onBoard), serial) << name;
    EXPECT_TRUE(onBoard) << name;
    EXPECT_EQ(boardEmu.BadFrames(), 0) << name;
  }
}
