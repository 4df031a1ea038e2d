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
    lam->WaitOpened();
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

  // Runs the event loop until `done` (at most `limit`) and gives the
  // longest time it was held up meanwhile, as a timer of 10 ms sees it.
  template <class Condition>
  std::chrono::milliseconds LongestHold(Condition done, std::chrono::milliseconds limit = 10s) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
      longest = std::max(longest, clock.elapsed() - last);
      last = clock.elapsed();
    });
    beat.start(10);
    while (!done() && clock.elapsed() < limit.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(done());
    return std::chrono::milliseconds(std::max(longest, clock.elapsed() - last));
  }

  // A new front end on cfg\, the line closed.
  void MakeFrontEnd() {
    lam = std::make_unique<TFelLam>();
    ASSERT_EQ(lam->ExecSet("SetPathCfg cfg"), "cfg\\");
  }

  std::unique_ptr<TFelLam> lam;
};

using Clock = std::chrono::steady_clock;

}  // namespace

// Fourteen modules that never answer their identification hold an opening
// for seconds. The worker waits them out: "CmdOpenPribor 1" answers and the
// event loop runs on as with one answering module, and the modules' states
// are known once the worker has identified them all.
TEST_F(SilentLine, AnOpeningBehindSilentModulesHoldsUpNeitherTheCallerNorTheWindow) {
  emu.Attach(1, TemperatureModule::Make("Rp2a"));
  MakeFrontEnd();
  // The floor: the opening of the answering module alone, on this machine now.
  WriteCfg("tpRp2a.cfg", {"Rp2a 1 1 23 1 100.0 4"});
  const auto floorStart = Clock::now();
  ASSERT_EQ(lam->ExecSet("CmdOpenPribor 1"), "1");
  lam->WaitOpened();
  const auto floor = Clock::now() - floorStart;
  ASSERT_EQ(lam->ExecSet("CmdOpenPribor 0"), "0");

  std::vector<std::string> lines;
  for (int k = 0; k < 14; ++k)
    lines.push_back("Rp2a " + std::to_string(2 + k) + " 1 23 " + std::to_string(2 + k % 13) + " 100.0 4");
  lines.push_back("Rp2a 1 1 23 1 100.0 4");
  WriteCfg("tpRp2a.cfg", lines);
  const auto start = Clock::now();
  EXPECT_EQ(lam->ExecSet("CmdOpenPribor 1"), "1");
  const auto answered = Clock::now() - start;
  EXPECT_TRUE(lam->Opening());
  const auto held = LongestHold([&] { return !lam->Opening(); }, 60s);
  const auto opening = Clock::now() - start;
  EXPECT_LT(answered, floor + 500ms);
  EXPECT_LT(held, floor + 500ms);
  EXPECT_GT(opening, 14 * 250ms) << "each silent module was waited for";
  EXPECT_TRUE(lam->OpenPribor());
  ASSERT_EQ(tpRp2a.Count, 15);
  EXPECT_FALSE(tpRp2a.Modules[1]->GetOnLine());
  EXPECT_TRUE(tpRp2a.Modules[15]->GetOnLine());
}

// Generators on two lines at closing: 2 and 3 do not answer their read-back,
// 5 answers the application (Link 23), 6 answers its read-back. Each
// read-back has a bound of its own: 6 gets its line whatever 2 and 3 cost,
// and the closing costs them their time-outs once each.
TEST_F(SilentLine, EveryAnsweringGeneratorGetsItsReadBackAtClosing) {
  testsupport::ModuleEmulator com2;
  ::setenv("QEN_COM2", com2.Device().c_str(), 1);
  WriteCfg("tpCom.cfg", {"1 4800", "2 4800"});
  for (int address : {2, 3}) {
    auto generator = testsupport::OutputModule::Make("Rw9a");
    generator->Silence(3);
    com2.Attach(address, generator);
  }
  for (int address : {5, 6}) emu.Attach(address, testsupport::OutputModule::Make("Rw9a"));
  WriteCfg("tpRw9a.cfg", {"Rw9a 2 2 21 2 7374.6110 50 20 1", "Rw9a 3 2 21 3 7374.6110 50 20 1",
                          "Rw9a 5 1 23 5 7374.6110 50 20 1", "Rw9a 6 1 21 6 7374.6110 50 20 1"});
  MakeFrontEnd();
  ASSERT_EQ(lam->ExecSet("CmdOpenPribor 1"), "1");
  lam->WaitOpened();
  const auto start = Clock::now();
  EXPECT_EQ(lam->ExecSet("CmdOpenPribor 0"), "0");
  // Three bounds of 0.3 s at most; the rest is room for a loaded machine.
  EXPECT_LT(Clock::now() - start, 3s);
  EXPECT_EQ(platform::FromCp1251(env.read("tpRw9a.dat")),
            "\r\n;Модуль номер Кол-во импульс. Интервал,сек. Частота,Гц\r\n"
            " Rw9a     2       0            0         0  \r\n"
            " Rw9a     3       0            0         0  \r\n"
            " Rw9a     6      1000.502        20.000      50.02508\r\n");
}

// Ten generators that took no program at the opening are not waited for
// again when the line closes: their read-backs fail at once, and the closing
// takes about what it takes without them.
TEST_F(SilentLine, GeneratorsFoundSilentAreNotWaitedForAtClosing) {
  const auto closing = [&] {
    MakeFrontEnd();
    EXPECT_EQ(lam->ExecSet("CmdOpenPribor 1"), "1");
    lam->WaitOpened();
    const auto start = Clock::now();
    EXPECT_EQ(lam->ExecSet("CmdOpenPribor 0"), "0");
    return Clock::now() - start;
  };
  // The floor: one generator that answers.
  emu.Attach(1, testsupport::OutputModule::Make("Rw9h"));
  WriteCfg("tpRw9h.cfg", {"Rw9h 1 1 21 1 7374.6110 50 20 1"});
  const auto floor = closing();

  std::vector<std::string> lines = {"Rw9h 1 1 21 1 7374.6110 50 20 1"};
  std::string expected = "\r\n;Модуль номер Кол-во импульс. Интервал,сек. Частота,Гц\r\n"
                         " Rw9h     1      1000.502        20.000      50.02508\r\n";
  for (int address = 2; address <= 11; ++address) {
    auto generator = testsupport::OutputModule::Make("Rw9h");
    for (int cmd : {2, 3}) generator->Silence(cmd);
    emu.Attach(address, generator);
    lines.push_back("Rw9h " + std::to_string(address) + " 1 21 " + std::to_string(address) + " 7374.6110 50 20 1");
    expected += " Rw9h     " + std::to_string(address) + "       0            0         0  \r\n";
  }
  WriteCfg("tpRw9h.cfg", lines);
  EXPECT_LT(closing(), floor + 1500ms) << "ten time-outs of 0.3 s would take 3 s";
  EXPECT_EQ(platform::FromCp1251(env.read("tpRw9h.dat")), expected);
}

// "CmdReInit" answers before the re-initialisation runs (the worker is in
// the pass of six silent modules): until it has run, ReInit reads "Err",
// never the outcome of the one before.
TEST_F(SilentLine, ReInitReadsErrUntilTheAskedOneHasRun) {
  OpenWithSilentModules(6);
  EXPECT_EQ(lam->ExecSet("CmdReInit Rp2a 1"), "1");
  EXPECT_EQ(lam->ReInit(), "Err");
  ASSERT_TRUE(RunEventsUntil([&] { return lam->ReInit() == "Ok"; }));
  // No module numbered 99: it fails when it runs.
  EXPECT_EQ(lam->ExecSet("CmdReInit Rp2a 99"), "1");
  EXPECT_EQ(lam->ReInit(), "Err") << "not the \"Ok\" of module 1";
  EXPECT_EQ(lam->ExecSet("CmdReInit Rp2a 1"), "1");
  EXPECT_EQ(lam->ReInit(), "Err");
  EXPECT_TRUE(RunEventsUntil([&] { return lam->ReInit() == "Ok"; }));
}

// A service opening on a line no channel can have is refused at once, with
// its reason, and holds nothing: it does not wait for the worker to finish
// the pass of six silent modules (about two seconds).
TEST_F(SilentLine, AServiceOpeningOnALineNoChannelCanHaveWaitsForNoPass) {
  OpenWithSilentModules(6);
  const auto start = Clock::now();
  EXPECT_EQ(lam->ExecSet("Adapter_OpenCnl 768 10994000 4800 37 1"), "0");
  // The pass left takes about 1.8 s, longer on a loaded machine; the bound is
  // the room a late wake-up needs.
  EXPECT_LT(Clock::now() - start, testsupport::kLateWake);
  EXPECT_EQ(lam->ExecGet("FLASH_GetError"), "Канал сервиса не открыт: линия 37 вне 1..36");
  EXPECT_FALSE(lam->Pauze());
  EXPECT_FALSE(lam->WorkerParked());
}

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
