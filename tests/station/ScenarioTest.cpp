// The scenario of an emulated station and the emulator that runs it for the
// station program by hand.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/ChildProcess.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestEnv.h"

using namespace testsupport;

namespace {

const char kScenario[] =
    "clock 14.03.2024 07:00:00 900 ; the day\n"
    "config cfg\n"
    "t Rp2h 1 1 07:00 15 12:00 15 12:00 24 13:00 20\n"
    "p Rs2a 1 0 07:00 $03 10:25 $E6\n"
    "count Rk2h 1 2 $FFF00000\n"
    "pulses Rk2h 1 2 10:30 1800 100 400 , 3600 400\n"
    "pulses Rk2h 1 2 33:00 10 5\n"
    "silent COM2 12:00 14:00\n"
    "garbage Rp2h 1 15:00 16:00\n"
    "end 34:05\n";

}  // namespace

TEST(Scenario, ValuesBatchesAndFaultsOverTheDay) {
  const Scenario s = Scenario::Parse(kScenario, "/station");
  EXPECT_EQ(s.StartSecond, 7 * 3600);
  EXPECT_EQ(s.Rate, 900);
  EXPECT_EQ(s.ConfigFolder, "/station/cfg");
  EXPECT_DOUBLE_EQ(s.SecondsOf(s.Start + 0.5), 19 * 3600);
  EXPECT_EQ(s.End, 34 * 3600 + 5 * 60);
  EXPECT_LT(Scenario::Parse("clock 14.03.2024 07:00:00 1\nconfig c\n", "/station").End, 0) << "no end named";

  // Steps at two points of one time, ramps between, the ends held; a port
  // keeps its byte.
  const TSignalRef t{{"Rp2h", 1}, 1, "t"};
  const struct {
    double at, value;
  } values[] = {{0, 15}, {11 * 3600, 15}, {12 * 3600 - 1, 15}, {12 * 3600, 24}, {12.5 * 3600, 22}, {20 * 3600, 20}};
  for (const auto& v : values) EXPECT_DOUBLE_EQ(s.ValueAt(t, v.at), v.value) << v.at;
  EXPECT_EQ(s.ValueAt({{"Rs2a", 1}, 0, "p"}, 10 * 3600), 3);
  EXPECT_EQ(s.ValueAt({{"Rs2a", 1}, 0, "p"}, 10.5 * 3600), 0xE6);
  EXPECT_EQ(s.ValueAt({{"Rs2a", 1}, 1, "p"}, 10.5 * 3600), 0) << "an undefined signal";

  // Batches: pulses of a ramp, whole ones only, and the moment of each.
  const TSignalRef counter{{"Rk2h", 1}, 2, "pulses"};
  EXPECT_EQ(s.FirstCount.at(counter), 0xFFF00000u);
  const std::vector<TBatch>& batches = s.Batches.at(counter);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].At, 10.5 * 3600);
  EXPECT_EQ(batches[0].Pulses(), 450000u + 1440000u);
  EXPECT_EQ(batches[0].Seconds(), 5400);
  const TPulseRun& ramp = batches[0].Runs[0];
  EXPECT_EQ(ramp.PulsesWithin(10), 1008u) << "100 Hz rising by 1/6 Hz a second";
  EXPECT_EQ(ramp.PulsesWithin(2000), ramp.Pulses());
  EXPECT_EQ(ramp.PulsesWithin(ramp.MomentOf(1008) + 1e-9), 1008u);
  EXPECT_EQ(ramp.PulsesWithin(ramp.MomentOf(1008) - 1e-6), 1007u);
  EXPECT_NEAR(batches[0].Runs[1].MomentOf(400), 1, 1e-12);
  EXPECT_EQ(batches[1].At, 33 * 3600) << "the next day";

  // Faults: the silent line's modules, the garbling module alone.
  EXPECT_TRUE(s.Faulty(TFault::Silent, {"Rk2h", 2}, "COM2", 13 * 3600));
  EXPECT_FALSE(s.Faulty(TFault::Silent, {"Rk2h", 2}, "COM2", 14 * 3600));
  EXPECT_FALSE(s.Faulty(TFault::Silent, {"Rk2h", 1}, "COM1", 13 * 3600));
  EXPECT_TRUE(s.Faulty(TFault::Garbage, {"Rp2h", 1}, "COM1", 15.5 * 3600));
  EXPECT_FALSE(s.Faulty(TFault::Garbage, {"Rp2h", 2}, "COM1", 15.5 * 3600));
}

TEST(Scenario, ABadStatementNamesItsLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"clock 14.03.2024 07:00:00 900\nconfig c\nt Rp2h 1 1 7:00 x\n", "day, line 3: not a number: \"x\""},
      {"clock 31.02.2024 07:00:00 900\n", "day, line 1: not a date: \"31.02.2024\""},
      {"clock 14.03.2024 07:00:00 0\n", "day, line 1: the rate must be above 0"},
      {"config c\nclock 14.03.2024 07:00:00 1\npulses Rk2h 1 1 10:00 10 0.25\n",
       "day, line 3: a part must make a whole number of pulses"},
      {"config c\nt Rp2h 1 1 10:00 1 09:00 2\n", "day, line 2: the times of the points must not go back"},
      {"config c\nsilent COM2 12:00\n", "day, line 2: a word is missing after \"12:00\""},
      {"config c\nwobble\n", "day, line 2: unknown statement \"wobble\""},
      {"config c\n", "day: no clock statement"},
  };
  for (const auto& c : cases) {
    try {
      Scenario::Parse(c.text, "/station", "day");
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

// The emulator puts the station's configuration where the station program
// looks for it and starts the program with the settings that reach the
// emulated station; the program's end is the emulator's.
TEST(ModuleEmulatorTool, RunsTheStationProgramAgainstTheEmulatedStation) {
  TestEnv env;
  ChildProcess tool({QEN_MODULE_EMULATOR_PATH, "--scenario", QEN_STATION_DAY_DIR "/day.scn", "--root",
                     env.path("station"), "--", "/bin/sh", "-c",
                     "echo \"program $QEN_ROOT $QEN_BOARD_PORTS\"; test -c \"$QEN_COM1\" -a -c \"$QEN_COM2\" && exit 3"});
  std::vector<std::string> lines;
  while (auto line = tool.ReadLine()) lines.push_back(*line);
  EXPECT_EQ(tool.Wait(), 3);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_TRUE(lines[0].starts_with("QEN_COM1=/dev/pts/")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("QEN_COM2=/dev/pts/")) << lines[1];
  EXPECT_EQ(lines[2], "QEN_BOARD_PORTS=" + env.path("station") + "/boards.sock");
  EXPECT_TRUE(lines[3].starts_with("QEN_CLOCK=14.03.2024 05:00:00 900 ")) << lines[3];
  EXPECT_EQ(lines[4], "QEN_ROOT=" + env.path("station"));
  EXPECT_EQ(lines[5], "program " + env.path("station") + " " + env.path("station") + "/boards.sock");
  EXPECT_TRUE(std::filesystem::exists(env.path("station/c/Fel/Lam/CfgQen/tpSistem.cfg")));
}

// The program registers itself with the session bus at every plain start:
// run by the emulator it does so in a data folder of the emulator's own, and
// the user's activation file still starts the program it named.
TEST(ModuleEmulatorTool, TheUsersActivationFileIsLeftAlone) {
  TestEnv env;
  const std::string service = "data/dbus-1/services/Qen.AutoQen.service";
  const std::string users = "[D-BUS Service]\nName=Qen.AutoQen\nExec=/opt/qen/Qen AUTOMATION\n";
  env.write(service, users);
  ChildProcess tool({QEN_MODULE_EMULATOR_PATH, "--scenario", QEN_STATION_DAY_DIR "/day.scn", "--root",
                     env.path("station"), "--", QEN_PROGRAM_PATH, "/REGSERVER"});
  while (tool.ReadLine()) {
  }
  EXPECT_EQ(tool.Wait(), 0);
  EXPECT_EQ(env.read(service), users);
}

// Asked how it is used, the emulator says so and ends, rather than serving
// modules nobody named.
TEST(ModuleEmulatorTool, HelpPrintsTheUsage) {
  ChildProcess tool({QEN_MODULE_EMULATOR_PATH, "--help"});
  const std::optional<std::string> line = tool.ReadLine();
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->starts_with("usage: ")) << *line;
  EXPECT_EQ(tool.Wait(), 0);
}

namespace {

// Whether the process has ended (a zombie nobody reaps has ended too).
bool ProcessEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidField, name, state;
  return !(stat >> pidField >> name >> state) || state == "Z";
}

bool AwaitEnded(pid_t pid) {
  return Await([pid] { return ProcessEnded(pid); });
}

// The pid a program run as "sh -c 'echo program $$; exec ...'" printed.
std::optional<pid_t> ProgramPid(ChildProcess& tool) {
  while (const std::optional<std::string> line = tool.ReadLine())
    if (line->starts_with("program ")) return static_cast<pid_t>(std::stol(line->substr(8)));
  return std::nullopt;
}

}  // namespace

// However the emulator ends, even killed, the program it started ends with it.
TEST(ModuleEmulatorTool, TheProgramEndsWithTheEmulatorHoweverItEnds) {
  TestEnv env;
  ChildProcess tool({QEN_MODULE_EMULATOR_PATH, "--scenario", QEN_STATION_DAY_DIR "/day.scn", "--root",
                     env.path("station"), "--", "/bin/sh", "-c", "echo program $$; exec sleep 120"});
  const std::optional<pid_t> program = ProgramPid(tool);
  ASSERT_TRUE(program);
  EXPECT_FALSE(ProcessEnded(*program));
  tool.Kill(SIGKILL);
  EXPECT_EQ(tool.Wait(), 128 + SIGKILL);
  EXPECT_TRUE(AwaitEnded(*program));
}

// A station program whose emulated boards stop answering (the emulator
// stopped, as by kill -STOP) still ends on SIGTERM, and with its saves: its
// reads on the board socket wait no longer than the board's own handshakes.
TEST(ModuleEmulatorTool, TheProgramEndsOnSigtermWhileTheEmulatorIsStopped) {
  TestEnv env;
  PrivateBus bus(env.dir());
  ChildProcess tool({QEN_MODULE_EMULATOR_PATH, "--scenario", QEN_STATION_DAY_DIR "/day.scn", "--root",
                     env.path("station"), "--", "/bin/sh", "-c", "echo program $$; exec \"$0\"", QEN_PROGRAM_PATH});
  const std::optional<pid_t> program = ProgramPid(tool);
  ASSERT_TRUE(program);
  std::optional<std::string> started;
  while ((started = tool.ReadLine()) && !started->starts_with("Qen runs: ")) {
  }
  ASSERT_TRUE(started) << "the program did not start";
  tool.Kill(SIGSTOP);
  // The poll cycles, which run back to back on the station's fast clock,
  // reach the board within this.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ::kill(*program, SIGTERM);
  const bool ended = AwaitEnded(*program);
  if (!ended) ::kill(*program, SIGKILL);
  tool.Kill(SIGCONT);
  ASSERT_TRUE(ended) << "the program still ran a test's wait after SIGTERM";
  EXPECT_EQ(tool.Wait(), 0);
  EXPECT_TRUE(std::filesystem::exists(env.path("station/c/Fel/Qen/QenConst.bin"))) << "the saves of its end";
}

// The constants go over the session bus: without one the emulator says so at
// once and starts nothing, rather than leave a program running that holds
// the single-instance lock.
TEST(ModuleEmulatorTool, WithoutASessionBusTheConstantsFailAtOnce) {
  TestEnv env;
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string saved = address != nullptr ? address : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + env.path("no-bus")).c_str(), 1);
  ChildProcess tool({QEN_MODULE_EMULATOR_PATH, "--scenario", QEN_STATION_DAY_DIR "/day.scn", "--root",
                     env.path("station"), "--constants", QEN_STATION_DAY_DIR "/constants.txt", "--", "/bin/sh", "-c",
                     "echo program $$; exec sleep 120"});
  if (address != nullptr) ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  const std::optional<pid_t> program = ProgramPid(tool);
  EXPECT_EQ(tool.Wait(), 2);
  if (program) {
    EXPECT_TRUE(AwaitEnded(*program));
  }
}

// When the station's clock reaches the scenario's end, the emulator says so.
TEST(ModuleEmulatorTool, SaysWhenTheScenarioIsOver) {
  TestEnv env;
  env.write("short.scn", "clock 14.03.2024 00:00:00 3600\nconfig " QEN_STATION_DAY_DIR "/cfg\nend 00:10\n");
  ChildProcess tool({QEN_MODULE_EMULATOR_PATH, "--scenario", env.path("short.scn"), "--root", env.path("station")});
  std::optional<std::string> over;
  while (const std::optional<std::string> line = tool.ReadLine())
    if (line->starts_with("the scenario is over")) {
      over = line;
      break;
    }
  ASSERT_TRUE(over);
  EXPECT_EQ(*over, "the scenario is over (station time 14.03.2024 00:10:00); Ctrl+C ends the emulator");
  tool.Kill(SIGTERM);
  EXPECT_EQ(tool.Wait(), 0);
}

// Ctrl+C ends the program the way a user ends it, also while the constants
// wait for it to serve: the emulator passes the signal on rather than dying
// of it on another thread.
TEST(ModuleEmulatorTool, CtrlCIsPassedToTheProgram) {
  TestEnv env;
  ChildProcess tool({QEN_MODULE_EMULATOR_PATH, "--scenario", QEN_STATION_DAY_DIR "/day.scn", "--root",
                     env.path("station"), "--constants", QEN_STATION_DAY_DIR "/constants.txt", "--", "/bin/sh", "-c",
                     "trap 'echo interrupted; exit 0' INT; trap 'echo terminated; exit 0' TERM; echo program $$; "
                     "while :; do sleep 0.1; done"});
  ASSERT_TRUE(ProgramPid(tool));
  tool.Kill(SIGINT);
  EXPECT_EQ(tool.ReadLine(), "interrupted");
  EXPECT_EQ(tool.Wait(), 2) << "the constants were not entered";
}
