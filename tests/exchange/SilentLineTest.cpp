// A line whose modules fell silent after the opening: every poll of one
// waits out its time-out, so a pass over their model lasts seconds. The
// window's commands do not wait for such a pass, and the closing still
// reads the generators back. TFelLam as the station holds it, the modules
// on the emulator.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "exchange/FelLam.h"
#include "modules/drivers/tpRp2a.h"
#include "platform/Codec.h"
#include "tests/exchange/LineFixture.h"
#include "tests/support/LoadedMachine.h"
#include "tests/support/OutputModules.h"
#include "tests/support/TemperatureModule.h"

using namespace std::chrono_literals;
using testsupport::TemperatureModule;

namespace {

class SilentLine : public ModuleLineTest {
 protected:
  void TearDown() override {
    lam.reset();
    ModuleLineTest::TearDown();
  }

  // Rp2a 1 answers at address 1; Rp2a 2.. at the next `silent` addresses
  // answer the opening and then fall silent. The line is open and polls,
  // and the worker is in the Rp2a model, past module 1.
  void OpenWithSilentModules(int silent) {
    auto good = TemperatureModule::Make("Rp2a");
    emu.Attach(1, good);
    std::vector<std::string> lines = {"Rp2a 1 1 23 1 100.0 4"};
    std::vector<std::shared_ptr<TemperatureModule>> quiet;
    for (int k = 0; k < silent; ++k) {
      quiet.push_back(TemperatureModule::Make("Rp2a"));
      emu.Attach(2 + k, quiet.back());
      lines.push_back("Rp2a " + std::to_string(2 + k) + " 1 23 " + std::to_string(2 + k) + " 100.0 4");
    }
    WriteCfg("tpRp2a.cfg", lines);
    lam = std::make_unique<TFelLam>();
    lam->ExecSet("SetPathCfg cfg");
    ASSERT_EQ(lam->ExecSet("CmdOpenPribor 1"), "1");
    ASSERT_EQ(tpRp2a.Count, silent + 1);
    for (auto& m : quiet)
      for (int cmd : {2, 3}) m->Silence(cmd);
    lam->ExecSet("CmdPauze 0");
    lam->TimerTick();
    for (auto until = std::chrono::steady_clock::now() + testsupport::kWait; good->Reads() == 0;) {
      ASSERT_LT(std::chrono::steady_clock::now(), until);
      std::this_thread::sleep_for(1ms);
    }
  }

  // Runs the event loop until `done` (at most ten seconds) and gives the
  // longest time it was held up meanwhile, as a timer of 10 ms sees it.
  template <class Condition>
  std::chrono::milliseconds LongestHold(Condition done) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
      longest = std::max(longest, clock.elapsed() - last);
      last = clock.elapsed();
    });
    beat.start(10);
    while (!done() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(done());
    return std::chrono::milliseconds(std::max(longest, clock.elapsed() - last));
  }

  std::unique_ptr<TFelLam> lam;
};

}  // namespace

// Six silent modules make a pass of the model about two seconds long; the
// re-initialisation waits for the worker to park, the window does not.
TEST_F(SilentLine, ReInitAndAdapterStopLeaveTheWindowFree) {
  OpenWithSilentModules(6);
  EXPECT_EQ(lam->ExecSet("CmdReInit Rp2a 1"), "1");
  EXPECT_EQ(lam->ExecSet("Adapter_Stop"), "1");
  const auto held = LongestHold([&] { return lam->ReInit() == "Ok" && lam->WorkerParked(); });
  // No longer than one exchange, with the room a loaded machine needs; a
  // window that waited for the worker would be held for a pass.
  EXPECT_LT(held, 300ms + testsupport::kLateWake) << "no longer than one exchange";
  EXPECT_EQ(lam->ExecSet("Adapter_Pusk"), "1");
  EXPECT_LT(LongestHold([&] { return !lam->WorkerParked(); }), 300ms + testsupport::kLateWake);
}

// An answering generator on Link 21 beside seven silent modules: the
// closing, while the worker waits on those, still reads it back for its
// data file (not the zeros of a failed read-back), and ends within a second.
TEST_F(SilentLine, AnAnsweringGeneratorGetsItsReadBackAtClosing) {
  emu.Attach(9, testsupport::OutputModule::Make("Rw9a"));
  WriteCfg("tpRw9a.cfg", {"Rw9a 4 1 21 9 7374.6110 50 20 1"});
  OpenWithSilentModules(7);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(lam->ExecSet("CmdOpenPribor 0"), "0");
  // Two bounds of 0.3 s at most, with the room a loaded machine needs; a
  // closing that waited on the silent modules would take a pass.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 600ms + testsupport::kLateWake);
  EXPECT_EQ(platform::FromCp1251(env.read("tpRw9a.dat")),
            "\r\n;Модуль номер Кол-во импульс. Интервал,сек. Частота,Гц\r\n"
            " Rw9a     4      1000.502        20.000      50.02508\r\n");
}
