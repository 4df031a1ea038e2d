// The counter modules in TFelLam: Rk2h sections to named values, the
// baselines in Priem.bin and in the module memory, and the dividers written
// back into tpRk2h.cfg. Real files in the configuration folder; data cycles
// run by the probe.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>

#include "exchange/CounterValues.h"
#include "exchange/FelLam.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "tests/exchange/FelLamProbe.h"
#include "tests/support/TestEnv.h"

namespace {

using Lines = std::vector<std::string>;

constexpr double kSecond = 1.0 / 86400;
const TDateTime kStart = 46000.5;

class CounterMapping : public testing::Test {
 protected:
  void TearDown() override {
    lam.reset();
    platform::SetSystemDecimalSeparator('.');
  }

  void WriteCfg(const std::string& name, const Lines& lines, const char* end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    env.write("cfg/" + name, platform::ToCp1251(text));
  }

  // A component on cfg\ with this tpSistem.cfg (Priem.bin is loaded too).
  void Load(const Lines& cfg) {
    platform::SetSystemDecimalSeparator(',');
    WriteCfg("tpSistem.cfg", cfg);
    lam = std::make_unique<TFelLam>();
    ASSERT_EQ(lam->ExecSet("SetPathCfg cfg"), "cfg\\");
  }

  // The named values of a data cycle `seconds` after the start.
  Lines Cycle(double seconds, const Lines& answers) {
    platform::TStringList lines;
    lines.SetText(TFelLamProbe::Cycle(*lam, kStart + seconds * kSecond, answers));
    EXPECT_FALSE(lines.Empty());
    return lines.Empty() ? Lines() : Lines(lines.Lines().begin() + 1, lines.Lines().end());
  }

  // The requests queued by one batch of system text (the line is closed).
  Lines Requests(const std::string& text) {
    lam->CmdQueue.Clear();
    EXPECT_EQ(lam->ExecSet("CmdDataToSistem " + text), "1");
    QCoreApplication::sendPostedEvents(lam.get());
    return lam->CmdQueue.Lines();
  }

  std::string Priem() { return env.read("cfg/Priem.bin"); }

  testsupport::TestEnv env;
  std::unique_ptr<TFelLam> lam;
};

// An answer line of module n: counts and edges of both channels.
std::string Answer(int n, uint32_t count1, uint32_t edge1, uint32_t count2 = 10, uint32_t edge2 = 20) {
  char text[256];
  std::snprintf(text, sizeof text,
                "Rk2h %d $%08X $%08X    0.50000  $%08X $%08X 1 0   250.0000  7374.12345       1    0     1 0    "
                "0.0000  $00000007  $00000008 ???????????????? ????????????????",
                n, count1, edge1, count2, edge2);
  return text;
}

}  // namespace

// Every kind of a section; the first cycle only takes the baseline, so its
// pulses, interval and frequency wait for the second.
TEST_F(CounterMapping, SectionKinds) {
  Load({"FLAGRK2A=1", "[", "Rk2h 1", "FE1_N=1 N 2", "FE1_T=1 T", "FE1_F=1 F 300 400 0 100", "FE2_N=2 N @",
        "FE2_F=2 F", "H1=1 HN", "E2=2 HT", "Q=1 QT", "K2=2 KF", "QF=2 QF", "FR1=1 FR", "RL2=2 RL", "EMC2=2 EMC",
        "X=1 Ix", "Y=3 N", "]"});
  const Lines plain = {"Q=0,50000", "K2=0", "QF=7374,12345", "FR1=1", "RL2=0", "EMC2=$00000008"};
  Lines first = {"H1=$00000064", "E2=$00000014"};
  first.insert(first.end(), plain.begin(), plain.end());
  EXPECT_EQ(Cycle(1, {Answer(1, 100, 1000)}), first);

  // 500 pulses in 2 000 000 ticks of 0.5 µs; channel 2: 10 in 2 s.
  Lines second = {"FE1_N=250", "FE1_T=1", "FE1_F=0", "FE2_N=10", "FE2_F=0", "H1=$00000258", "E2=$003D0914"};
  second.insert(second.end(), plain.begin(), plain.end());
  EXPECT_EQ(Cycle(2, {Answer(1, 600, 0x1E8868, 20, 0x3D0914)}), second);
  EXPECT_EQ(TFelLamProbe::Record(*lam, 1).Ch[0].CycleFreq, 300) << "clamped to X1";

  EXPECT_EQ(Cycle(3, {"Rk2h 1 Err 5"}),
            (Lines{"FE1_N=Err 5", "FE1_T=Err 5", "FE1_F=Err 5", "FE2_N=Err 5", "FE2_F=Err 5", "H1=Err 5", "E2=Err 5",
                   "Q=Err 5", "K2=Err 5", "QF=Err 5", "FR1=Err 5", "RL2=Err 5", "EMC2=Err 5", "X=Err 5", "Y=Err 5"}));
  EXPECT_TRUE(Cycle(4, {Answer(2, 1, 1)}).empty()) << "no answer of module 1";
}

TEST_F(CounterMapping, PulseFactor) {
  Load({"FLAGRK2A=0", "[", "Rk2h 1", "A=1 N 4", "B=1 N 0", "C=1 N x", "D=1 N 0,5", "]"});
  EXPECT_EQ(Cycle(1, {Answer(1, 100, 1000)}), (Lines{"A=25", "B=100", "C=100", "D=200"}))
      << "no baseline kept: counted from zero";
}

// Two records, modules 1 and 3: two blocks in number order, 64 bytes. The
// file is overwritten from its start; blocks past the records stay.
TEST_F(CounterMapping, PriemBinLayout) {
  const Lines cfg = {"FLAGRK2A=1", "[", "Rk2h 3", "N3=1 N", "]", "[", "Rk2h 1", "N=1 N", "]"};
  Load(cfg);
  Cycle(1, {Answer(1, 0x01020304, 0x0A0B0C0D, 5, 6), Answer(3, 7, 8, 9, 10)});
  TFelLamProbe::SavePriem(*lam);
  std::string expected(64, '\0');
  TRk2h one, three;
  one.Ch[0].BaseCount = 0x01020304, one.Ch[0].BaseEdge = 0x0A0B0C0D, one.Ch[1].BaseCount = 5, one.Ch[1].BaseEdge = 6;
  three.Ch[0].BaseCount = 7, three.Ch[0].BaseEdge = 8, three.Ch[1].BaseCount = 9, three.Ch[1].BaseEdge = 10;
  for (TRk2h* r : {&one, &three}) r->Ch[0].BaseTime = r->Ch[1].BaseTime = kStart + kSecond;
  PutPriemBlock(one, expected, 0);
  PutPriemBlock(three, expected, 32);
  EXPECT_EQ(Priem(), expected);
  EXPECT_EQ(Priem().substr(0, 4), "\x04\x03\x02\x01");

  env.write("cfg/Priem.bin", std::string(128, 'x'));
  Load(cfg);
  Cycle(1, {Answer(3, 7, 8, 9, 10)});
  TFelLamProbe::SavePriem(*lam);
  EXPECT_EQ(Priem(), std::string(32, 'x') + expected.substr(32) + std::string(64, 'x'));
}

// The baselines come back at the start, and a session that maps nothing
// saves them as it loaded them.
TEST_F(CounterMapping, PriemBinRestart) {
  TRk2h saved;
  saved.Ch[0].BaseCount = 1000, saved.Ch[0].BaseEdge = 2000;
  saved.Ch[0].BaseTime = saved.Ch[1].BaseTime = kStart;
  std::string file(32 + 40, '\0');  // module 1 without a baseline, then module 2's block and a short one
  PutPriemBlock(saved, file, 32);
  env.write("cfg/Priem.bin", file);
  Load({"FLAGRK2A=1", "Rk2h 1", "Rk2h 3", "[", "Rk2h 2", "N=1 N", "T=1 T", "]"});
  EXPECT_TRUE(TFelLamProbe::Record(*lam, 1).Restore) << "its block holds no baseline";
  EXPECT_FALSE(TFelLamProbe::Record(*lam, 2).Restore);
  EXPECT_TRUE(TFelLamProbe::Record(*lam, 3).Restore) << "its block is short";
  TFelLamProbe::SavePriem(*lam);
  EXPECT_EQ(Priem(), file) << "nothing mapped, nothing changed";

  // 600 pulses since the saved cycle, which was 3 s ago: the edge time
  // would claim 10 s.
  const Lines values = Cycle(3, {Answer(2, 1600, 2000 + 20000000)});
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0], "N=600");
  EXPECT_NEAR(platform::ParseReal(values[1].substr(2), ',').value_or(0), 3, 1e-5);

  // Mode 0 keeps no file.
  std::filesystem::remove(env.path("cfg/Priem.bin"));
  Load({"FLAGRK2A=0", "[", "Rk2h 2", "N=1 N", "]"});
  Cycle(1, {Answer(2, 1, 1)});
  TFelLamProbe::SavePriem(*lam);
  EXPECT_FALSE(std::filesystem::exists(env.path("cfg/Priem.bin")));
}

// Mode 2: the baseline of each record goes to its module's memory blocks.
TEST_F(CounterMapping, MemoryRequestsInMode2) {
  Load({"FLAGRK2A=2", "Rk2h 4", "[", "Rk2h 2", "N=1 N", "]"});
  Cycle(1, {Answer(2, 0xABC, 1, 0x12, 2)});
  lam->CmdQueue.Clear();
  TFelLamProbe::SavePriem(*lam);
  EXPECT_EQ(lam->CmdQueue.Lines(),
            (Lines{"Set Rk2h 2 mem1 00000ABC00000012", "Set Rk2h 2 mem2 " + MemTimeText(kStart + kSecond)}))
      << "module 4 has no baseline yet: its memory keeps what it holds";
}

// A K-factor for one channel goes into that channel's divider column of the
// module's line; the request sends the other channel's divider as the line
// keeps it. Every other byte of the file stays.
TEST_F(CounterMapping, DividerIntoTpRk2hCfg) {
  const Lines cfg = {";Настройка модулей типа ЛАМ-Rk2h",
                     ";Rk2h 2 5 22 2 7374.7253 1 1 1 1 9 9",
                     " Rk2h    2    5   22    2   7374.7253     1    1     1     1  2.0000 65535.9999   ",
                     "Rk2h 3 5 22 3 7374.7253 1 1 1 1 2 2"};
  WriteCfg("tpRk2h.cfg", cfg);
  const std::string before = env.read("cfg/tpRk2h.cfg");
  Load({"[", "Rk2h 2", "KF2=2 KF", "KF1=1 KF", "]", "[", "Rk2h 4", "KF4=1 KF", "]"});
  EXPECT_EQ(Requests("KF2=1234,5"), Lines{"Set Rk2h 2 0 0 2.0000 1234.5 1"});
  EXPECT_EQ(lam->DividerPending, 2);
  std::string expected = before;
  const std::string old = "2.0000 65535.9999   ";
  expected.replace(expected.find(old), old.size(), "2.0000 1234.5   ");
  EXPECT_EQ(env.read("cfg/tpRk2h.cfg"), expected) << "the comment line with a 2 is not the module's";
  EXPECT_EQ(lam->NewRk2hLines.Lines(),
            Lines{" Rk2h    2    5   22    2   7374.7253     1    1     1     1  2.0000 1234.5   "});
  EXPECT_EQ(lam->OldRk2hLines.Lines(), Lines{cfg[2]});

  EXPECT_EQ(Requests("KF1=3"), Lines{"Set Rk2h 2 0 0 3 1234.5 1"});
  EXPECT_TRUE(Requests("KF1=abc").empty()) << "not a number: the line keeps its columns";
  EXPECT_TRUE(Requests("KF4=5").empty()) << "no line of module 4";
  EXPECT_EQ(env.read("cfg/tpRk2h.cfg").find("abc"), std::string::npos);

  // The last line has no line end and keeps none.
  WriteCfg("tpRk2h.cfg", {"Rk2h 2 5 22 3 7374.7253 1 1 1 1 2 2"}, "");
  Requests("KF1=7");
  EXPECT_EQ(env.read("cfg/tpRk2h.cfg"), "Rk2h 2 5 22 3 7374.7253 1 1 1 1 7 2");

  std::filesystem::remove(env.path("cfg/tpRk2h.cfg"));
  lam->DividerPending = 0;
  EXPECT_TRUE(Requests("KF1=7").empty());
  EXPECT_EQ(lam->DividerPending, 0) << "without the file nothing happens";
}
