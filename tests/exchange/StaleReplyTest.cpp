// Replies that come when no request waits for them: a module that answers
// one request twice, one that answers just after the link's time-out, noise
// after a reply. A reply carries no address, so what waits on the line
// before a request must not be taken for its reply: after such a fault every
// module reads as its own again from the next poll cycle on, on a serial
// port and on a link board reached over the emulated boards' socket alike.
// The poll cycle of the module line's component, two temperature modules on
// the emulator.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "platform/PortIo.h"
#include "tests/exchange/LineFixture.h"
#include "tests/support/BoardPortServer.h"
#include "tests/support/BoardSimulator.h"
#include "tests/support/TemperatureModule.h"

using testsupport::BoardGeneration;
using testsupport::ModuleEmulator;
using testsupport::TemperatureModule;
using TFault = ModuleEmulator::TReplyFault;

namespace {

enum class TMedium { Com, NewerBoard, OlderBoard };

struct TCase {
  const char* name;
  TMedium medium;
  TFault fault;
};

void PrintTo(const TCase& c, std::ostream* os) { *os << c.name; }

class StaleReply : public LineFixture, public testing::WithParamInterface<TCase> {
 protected:
  void SetUp() override {
    LineFixture::SetUp();
    const TCase& c = GetParam();
    if (c.medium == TMedium::Com) {
      line = &emu;
      return;
    }
    // The boards of another process, as the station reaches an emulated one.
    std::remove(env.path("cfg/tpCom.cfg").c_str());
    WriteCfg("tp9171.cfg", {"$300 1 10994000 9600"});
    sim = std::make_shared<testsupport::BoardSimulator>();
    testsupport::SimulatedBoard& board =
        sim->AddBoard(0x300, c.medium == TMedium::NewerBoard ? BoardGeneration::Newer : BoardGeneration::Older);
    server = std::make_unique<testsupport::BoardPortServer>(env.path("boards.sock"), sim);
    std::string refused;
    tp9171::SetPortAccess(platform::RemoteBoardPorts(server->Path(), refused));
    ASSERT_EQ(refused, "");
    boardEmu = std::make_unique<ModuleEmulator>(board.Channel(0).DeviceEnd());
    line = boardEmu.get();
  }

  void TearDown() override {
    LineFixture::TearDown();
    tp9171::SetPortAccess(nullptr);
    boardEmu.reset();
    server.reset();
  }

  // Rp2a 1 at address 1 reads 100 °C, Rp2a 2 at address 2 about 50 °C.
  void TwoModules() {
    const std::string com = GetParam().medium == TMedium::Com ? "1" : "5";
    for (int a : {1, 2}) {
      auto m = TemperatureModule::Make("Rp2a");
      m->SetResistance(1, 100.0, a == 1 ? 138.51 : 119.40);
      line->Attach(a, m);
    }
    WriteCfg("tpRp2a.cfg", {"Rp2a 1 " + com + " 23 1 100 4", "Rp2a 2 " + com + " 23 2 100 4"});
  }

  std::vector<std::string> LinesOf(size_t cycle) {
    std::lock_guard<std::mutex> lock(mutex);
    return cycles.at(cycle).lines;
  }

  // The first cycle that ended after `at`: the one the fault came in.
  size_t CycleAfter(Clock::time_point at) {
    std::lock_guard<std::mutex> lock(mutex);
    size_t k = 0;
    while (k < cycles.size() && cycles[k].end < at) ++k;
    return k;
  }

  ModuleEmulator* line = nullptr;
  std::shared_ptr<testsupport::BoardSimulator> sim;
  std::unique_ptr<testsupport::BoardPortServer> server;
  std::unique_ptr<ModuleEmulator> boardEmu;
};

}  // namespace

TEST_P(StaleReply, EveryModuleReadsItsOwnFromTheNextCycleOn) {
  constexpr size_t kWatched = 8;
  TwoModules();
  Open(400);
  prbr->SetPauze(false);
  ASSERT_TRUE(AwaitCycles(2));
  const std::vector<std::string> own = LinesOf(1);
  ASSERT_EQ(own.size(), 2u);
  for (const std::string& l : own) ASSERT_EQ(l.find("Err"), std::string::npos) << l;
  ASSERT_NE(own[0].substr(7), own[1].substr(7)) << "the modules read alike";

  line->MisbehaveOnce(1, GetParam().fault);
  ASSERT_TRUE(wait.Until([&] { return !line->Misbehaviours().empty(); }));
  const size_t faulty = CycleAfter(line->Misbehaviours().front());
  ASSERT_TRUE(wait.Until([&] { return CycleCount() > faulty + kWatched; }, std::chrono::seconds(30)));
  for (size_t k = faulty + 1; k <= faulty + kWatched; ++k) EXPECT_EQ(LinesOf(k), own) << "cycle " << k - faulty << " after the fault";
  if (sim) {
    EXPECT_EQ(boardEmu->BadFrames(), 0);
  } else {
    EXPECT_EQ(emu.BadFrames(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StaleReply,
    testing::Values(TCase{"TwiceOnASerialPort", TMedium::Com, TFault::Twice},
                    TCase{"LateOnASerialPort", TMedium::Com, TFault::Late},
                    TCase{"StrayBytesOnASerialPort", TMedium::Com, TFault::Stray},
                    TCase{"TwiceOnANewerBoard", TMedium::NewerBoard, TFault::Twice},
                    TCase{"LateOnANewerBoard", TMedium::NewerBoard, TFault::Late},
                    TCase{"StrayBytesOnANewerBoard", TMedium::NewerBoard, TFault::Stray},
                    TCase{"TwiceOnAnOlderBoard", TMedium::OlderBoard, TFault::Twice},
                    TCase{"LateOnAnOlderBoard", TMedium::OlderBoard, TFault::Late}),
    [](const testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });
