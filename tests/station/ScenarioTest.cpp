// The scenario of an emulated station and the emulator that runs it for the
// station program by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/ChildProcess.h"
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
    "garbage Rp2h 1 15:00 16:00\n";

}  // namespace

TEST(Scenario, ValuesBatchesAndFaultsOverTheDay) {
  const Scenario s = Scenario::Parse(kScenario, "/station");
  EXPECT_EQ(s.StartSecond, 7 * 3600);
  EXPECT_EQ(s.Rate, 900);
  EXPECT_EQ(s.ConfigFolder, "/station/cfg");
  EXPECT_DOUBLE_EQ(s.SecondsOf(s.Start + 0.5), 19 * 3600);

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
