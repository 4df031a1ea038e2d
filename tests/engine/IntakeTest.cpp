#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/engine/EngineFixture.h"

using enginetest::EngineFixture;

namespace {

std::string Packet(std::initializer_list<std::string> lines) {
  std::string text = "15.01.2026 10:00:00\r\n";  // the module line's time of the mapping
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

constexpr char kStatusNormal[] =
    "DT_bad=0\r\nVT_hl=0\r\nVT_bad=0\r\ndT_h=0\r\nPT_hl=0\r\nQ_hl=0\r\ndQ_h=0\r\nTPR_bad=0\r\n";

TEST(Intake, EveryNamedValueLandsThroughItsSetter) {
  for (char sep : {',', '.'}) {
    SCOPED_TRACE(testing::Message() << "separator " << sep);
    EngineFixture f(sep);
    TQenCalcA& e = *f.engine;
    e.SetCntTpr(2);
    e.D.CstTpr[1].OwnT = e.D.CstTpr[1].OwnP = 1;
    // Both lines flow: line 2 as the control line keeps its sensors out of the
    // station's temperature and pressure, and without a batch the sampler stays still.
    e.D.CstSum.Item[TCstSum::kKontrTpr] = 2;
    e.D.CstPrb.Cur = 0;
    // Mixed line ends and name case; a unit after the number; the readings of
    // line 1's own sensors, which it has not, are not read.
    e.SetStrOutData(
        "15.01.2026 10:00:00\r\nTT=12.5 C\nPT=0.45\rPTIN=0.6\r\nPTOUT=0.4\r\n"
        "fe1_n=1234\r\nFE1_T=5.002\r\nPT1=9\r\nTT1=99\r\n"
        "FE2_N=100\r\nFE2_T=4.9\r\nPT2=0.51\r\nTT2=13.25\r\n"
        "DT1_F=1000\r\nDTE1=14.5\r\nDT2_F=800.0\r\nDTE2=15\r\n"
        "VT1=1.1\r\nVD1=2.2\r\nVQ1=3.3\r\nVT2=4.4\r\nVD2=5.5\r\nVQ2=6.6\r\n"
        "TT13=16\r\nPT13=0.3\r\nFT13=7\r\nQFT13=10\r\n"
        "BS13=1\r\nQT13_h=0\r\nQT13_l=1\r\nTT13_l=0\r\nLSH=1\r\n"
        "AS_work=1\r\nUPS_bad=1\r\nG_h=1\r\ndP_h=1\r\nDT1_DT2=1\r\nVT1_VT2=1\r\nGOST=1\r\nTRADE=0\r\n"
        "WATER_A=0.5\r\nWATER_B=0.6\r\nSERA_A=1.2\r\nSERA_B=1.3\r\n");
    // Nothing happens inside the call: the cycle runs from the event loop.
    EXPECT_EQ(e.GetMgnDataSum(0), 0);
    EXPECT_TRUE(f.refresh.empty());
    EngineFixture::Drain();
    EXPECT_EQ(std::count(f.refresh.begin(), f.refresh.end(), 1), 1);  // one cycle (after its alarm lines)

    const struct {
      const char* what;
      double got, want;
    } values[] = {
        {"TT", e.GetMgnDataSum(0), 12.5},       {"PT", e.GetMgnDataSum(1), 0.45},
        {"PTIN", e.GetMgnDataSum(11), 0.6},     {"PTOUT", e.GetMgnDataSum(12), 0.4},
        {"FE1_N", e.GetMgnDataTpr(0, 0), 1234}, {"FE1_T", e.GetMgnDataTpr(0, 1), 5.002},
        {"line 1 t", e.GetMgnDataTpr(0, 2), 12.5}, {"line 1 P", e.GetMgnDataTpr(0, 3), 0.45},
        {"FE2_N", e.GetMgnDataTpr(1, 0), 100},  {"FE2_T", e.GetMgnDataTpr(1, 1), 4.9},
        {"PT2", e.GetMgnDataTpr(1, 3), 0.51},   {"TT2", e.GetMgnDataTpr(1, 2), 13.25},
        {"DT1_F", e.GetMgnDataDns(0, 0), 1000}, {"DTE1", e.GetMgnDataDns(0, 1), 14.5},
        {"DT2_F", e.GetMgnDataDns(1, 0), 1250}, {"DTE2", e.GetMgnDataDns(1, 1), 15},
        {"VT1", e.GetMgnDataVsk(0, 0), 1.1},    {"VD1", e.GetMgnDataVsk(0, 1), 2.2},
        {"VQ1", e.GetMgnDataVsk(0, 4), 3.3},    {"VT2", e.GetMgnDataVsk(1, 0), 4.4},
        {"VD2", e.GetMgnDataVsk(1, 1), 5.5},    {"VQ2", e.GetMgnDataVsk(1, 4), 6.6},
        {"TT13", e.GetMgnComBkk(0), 16},        {"PT13", e.GetMgnComBkk(1), 0.3},
        {"FT13", e.GetMgnComBkk(9), 7},         {"QFT13", e.GetMgnComBkk(4), 10},
        // 10 pulses/s at 10 pulses per litre: 60 l/min, 150 % of 40 l/min.
        {"l/min", e.GetMgnComBkk(2), 60},       {"%", e.GetMgnComBkk(3), 150},
        {"WATER_A", e.D.WaterA, 0.5},           {"WATER_B", e.D.WaterB, 0.6},
        {"SERA_A", e.D.SeraA, 1.2},             {"SERA_B", e.D.SeraB, 1.3},
    };
    for (const auto& v : values) EXPECT_DOUBLE_EQ(v.got, v.want) << v.what;
    const int inputs[] = {1, 0, 1, 0, 1, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(e.GetMgnKontBkk(i), inputs[i]) << "input " << i;
    // Hold counters 0 and 2 at 3; state 1 is the line block's (no packet name),
    // on with the flowing lines; state 5 agrees with the inlet pressure 0.15 above the station's.
    const int states[] = {3, 3, 3, 1, 1, 1, 1, 1, 1, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(e.GetMgnKontQen(i), states[i]) << "state " << i;
    EXPECT_EQ(e.D.MissingNames, "");
    EXPECT_EQ(e.D.LshMissing, 0);
    EXPECT_TRUE(f.cnstChange.empty());  // not under cabinet control
    EXPECT_EQ(f.sent.size(), 1u);       // the status text of the cycle
  }
}

TEST(Intake, ManualKeysWinOverReadings) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(1);
  e.D.CstTpr[0].OwnP = 1;
  e.SetKeyTpr(0, 3, 1);
  e.SetValueKeyTpr(0, 3, 0.5);
  e.SetKeySum(0, 1);
  e.SetValueKeySum(0, 20);
  e.SetKeyDns(0, 0, 1);
  e.SetValueKeyDns(0, 0, 1500);
  for (const char* p : {"0.8", "0.9"}) {
    f.Cycle(Packet({"TT=12.5", std::string("PT1=") + p, "DT1_F=1000"}));
    EXPECT_EQ(e.GetMgnDataTpr(0, 3), 0.5);
    EXPECT_EQ(e.GetMgnDataSum(0), 20);
    EXPECT_EQ(e.GetMgnDataTpr(0, 2), 20);  // the line has the station's (manual) temperature
    EXPECT_EQ(e.GetMgnDataDns(0, 0), 1500);
  }
  // From the second packet on the manual value no longer changes.
  EXPECT_EQ(e.D.Mgn.Tpr[0].Value[TMgnDataTpr::kDeltaP], 0);
  EXPECT_EQ(e.D.Mgn.Sum.Value[TMgnDataSum::kDeltaT], 0);
}

// One value of a packet: what a reading does to its target.
TEST(Intake, ReadingsTable) {
  const struct {
    std::string line;
    std::function<double(TQenCalcA&)> target;
    double want;  // the target was 7 before the packet (the period 1000)
    bool linkErr;
  } cases[] = {
      {"TT=12.5 degC", [](TQenCalcA& e) { return e.GetMgnDataSum(0); }, 12.5, false},
      {"TT=  -3.75", [](TQenCalcA& e) { return e.GetMgnDataSum(0); }, -3.75, false},
      {"TT=ERR", [](TQenCalcA& e) { return e.GetMgnDataSum(0); }, 7, true},
      {"TT=Err 5", [](TQenCalcA& e) { return e.GetMgnDataSum(0); }, 7, true},
      {"TT=", [](TQenCalcA& e) { return e.GetMgnDataSum(0); }, 7, false},
      {"TT=abc", [](TQenCalcA& e) { return e.GetMgnDataSum(0); }, 7, false},
      {"TT=1.5e1", [](TQenCalcA& e) { return e.GetMgnDataSum(0); }, 15, false},
      {"TTX=3", [](TQenCalcA& e) { return e.GetMgnDataSum(0); }, 7, false},
      {"FE1_N=err", [](TQenCalcA& e) { return e.GetMgnDataTpr(0, 0); }, 0, true},
      {"FE1_T=err", [](TQenCalcA& e) { return e.GetMgnDataTpr(0, 1); }, 7, true},
      // Stored as 0.00001; below 0.1 s the line does not flow and the line step shows 0.
      {"FE1_T=0", [](TQenCalcA& e) { return e.GetMgnDataTpr(0, 1); }, 0, false},
      {"DT1_F=abc", [](TQenCalcA& e) { return e.GetMgnDataDns(0, 0); }, 1000, false},
      {"DT1_F=err", [](TQenCalcA& e) { return e.GetMgnDataDns(0, 0); }, 1000, true},
      {"DT1_F=0.5", [](TQenCalcA& e) { return e.GetMgnDataDns(0, 0); }, 0, false},
      {"DT1_F=2000", [](TQenCalcA& e) { return e.GetMgnDataDns(0, 0); }, 500, false},
      {"BS13=2", [](TQenCalcA& e) { return e.GetMgnKontBkk(0); }, 7, false},
      {"BS13=0", [](TQenCalcA& e) { return e.GetMgnKontBkk(0); }, 0, false},
      {"BS13=ERR", [](TQenCalcA& e) { return e.GetMgnKontBkk(0); }, 7, true},
      {"LSH=", [](TQenCalcA& e) { return e.D.LshMissing * 100.0 + e.GetMgnKontBkk(4); }, 107, false},
      {"LSH=5", [](TQenCalcA& e) { return e.D.LshMissing * 100.0 + e.GetMgnKontBkk(4); }, 107, false},
      {"LSH=1", [](TQenCalcA& e) { return e.D.LshMissing * 100.0 + e.GetMgnKontBkk(4); }, 1, false},
      {"LSH=err", [](TQenCalcA& e) { return e.D.LshMissing * 100.0 + e.GetMgnKontBkk(4); }, 7, true},
      {"G_h=1", [](TQenCalcA& e) { return e.GetMgnKontQen(4); }, 1, false},
      {"AS_work=0", [](TQenCalcA& e) { return e.GetMgnKontQen(0); }, 6, false},  // held: one down
      {"QFT13=abc", [](TQenCalcA& e) { return e.GetMgnComBkk(4) + e.GetMgnComBkk(2); }, 0, false},
      {"WATER_B=xyz", [](TQenCalcA& e) { return e.D.WaterB; }, 7, false},
  };
  for (char sep : {',', '.'})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.line << " separator " << sep);
      EngineFixture f(sep);
      TQenCalcA& e = *f.engine;
      e.SetCntTpr(1);
      e.D.Mgn.Sum.Value[TMgnDataSum::kT] = 7;
      e.D.Mgn.Tpr[0].Value[TMgnDataTpr::kN] = 70;  // 10 Hz: the line flows and keeps its time
      e.D.Mgn.Tpr[0].Value[TMgnDataTpr::kTime] = 7;
      e.D.Mgn.Dns[0].Value[TMgnDataDns::kPeriod] = 1000;
      e.D.Mgn.KontBkk.Input[0] = e.D.Mgn.KontBkk.Input[4] = 7;
      e.D.Mgn.KontQen.State[0] = 7;
      e.D.WaterB = 7;
      f.Cycle(Packet({c.line}));
      EXPECT_DOUBLE_EQ(c.target(e), c.want);
      EXPECT_EQ(e.D.MissingNames.empty(), !c.linkErr);
      EXPECT_EQ(e.D.LinkHold, c.linkErr ? 2 : 3);
      EXPECT_EQ(e.GetMgnKontQen(TMgnKontQen::kLink), 1);  // held
    }
}

// The engine turns a reading's point into its own decimal separator and
// reads it back with that same separator, whatever the process-wide one has
// become since; so do the blocks of the Set commands.
TEST(Intake, OneDecimalSeparatorForWritingAndReading) {
  for (char sep : {',', '.'}) {
    SCOPED_TRACE(testing::Message() << "engine separator " << sep);
    EngineFixture f(sep);
    TQenCalcA& e = *f.engine;
    platform::SetSystemDecimalSeparator(sep == ',' ? '.' : ',');
    f.Cycle(Packet({"TT=12.5", "PT=0.75"}));
    EXPECT_DOUBLE_EQ(e.GetMgnDataSum(0), 12.5);
    EXPECT_DOUBLE_EQ(e.GetMgnDataSum(1), 0.75);
    const std::string point = std::string("1") + sep + "25";
    e.SetStrData("SetAllKoefTpr 0 KoefTpr:\r\n" + point + "\r\nEndKoefTpr");
    EXPECT_DOUBLE_EQ(e.GetKoefTpr(0, 0, 0), 1.25);
  }
}

// A line reads its own sensors only where the configuration says 1, the one
// value the line step computes with them; any other (a constants file may
// hold one) gives the line the station's readings.
TEST(Intake, OnlyASensorFlagOf1ReadsTheLinesOwnSensors) {
  const struct {
    int own;
    double t, p;
  } cases[] = {{1, 30, 0.7}, {0, 12.5, 0.45}, {2, 12.5, 0.45}, {-1, 12.5, 0.45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.own);
    EngineFixture f;
    TQenCalcA& e = *f.engine;
    e.SetCntTpr(1);
    e.D.CstTpr[0].OwnT = e.D.CstTpr[0].OwnP = c.own;
    f.Cycle(Packet({"TT=12.5", "PT=0.45", "TT1=30", "PT1=0.7"}));
    EXPECT_EQ(e.GetMgnDataTpr(0, 2), c.t);
    EXPECT_EQ(e.GetMgnDataTpr(0, 3), c.p);
  }
}

TEST(Intake, ErrStartsTheLinkHold) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(1);
  const struct {
    std::string packet;
    int link;
    std::string missing;
  } steps[] = {
      {Packet({"TT=err"}), 1, " TT"},
      {Packet({"FE1_N=Err 5", "AS_work=err"}), 1, " FE1_N As_work"},
      {Packet({"PT=ERR"}), 1, " PT"},
      {Packet({"PT=err", "DT2_F=err", "VQ1=err", "TRADE=err"}), 0, " PT DT2_F VQ1 TRADE"},  // the fourth in a row
      {Packet({"PT=err"}), 0, " PT"},
      {"", 0, " PT"},                  // an empty packet reads nothing at all
      {Packet({"PT=0.5"}), 1, ""},     // rearms the hold
      {Packet({"PT=err"}), 1, " PT"},
  };
  for (const auto& s : steps) {
    f.Cycle(s.packet);
    EXPECT_EQ(e.GetMgnKontQen(TMgnKontQen::kLink), s.link) << s.missing;
    EXPECT_EQ(e.D.MissingNames, s.missing);
  }
}

TEST(Intake, MissingNamesAreCutAt255) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  std::string packet;
  std::string all;
  for (int n = 1; n <= 13; ++n) {
    e.D.CstTpr[n - 1].OwnT = e.D.CstTpr[n - 1].OwnP = 1;
    for (const std::string& name : {"FE" + std::to_string(n) + "_N", "FE" + std::to_string(n) + "_T",
                                   "PT" + std::to_string(n), "TT" + std::to_string(n)}) {
      packet += name + "=err\r\n";
      all += " " + name;
    }
  }
  ASSERT_GT(all.size(), 255u);
  f.Cycle(packet);
  EXPECT_EQ(e.D.MissingNames, all.substr(0, 255));
}

TEST(Intake, QualityBlockFlow) {
  const struct {
    double kq, qmax, raw;
    double litres, percent;
  } cases[] = {
      {60, 40, 1, 1, 2},      // 2.5 % rounds to even
      {60, 40, 3, 3, 8},      // 7.5 %
      {60, 40, -1, -1, -2},
      {0, 40, 5, 0, 0},       // a K-factor of 0 from a constants file: no flow
      {10, 0, 5, 30, 0},      // an upper limit of 0: no percentage
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kq << " " << c.qmax << " " << c.raw);
    EngineFixture f;
    TQenCalcA& e = *f.engine;
    e.D.AlarmBkk.Value[TAlarmBkk::kKQ] = c.kq;
    e.D.AlarmBkk.Value[TAlarmBkk::kQMax] = c.qmax;
    e.D.Mgn.ComBkk.Value[TMgnComBkk::kQLitres] = 0.5;
    f.Cycle(Packet({"QFT13=" + std::to_string(static_cast<int>(c.raw))}));
    EXPECT_DOUBLE_EQ(e.GetMgnComBkk(4), c.raw);
    EXPECT_DOUBLE_EQ(e.GetMgnComBkk(2), c.litres);
    EXPECT_DOUBLE_EQ(e.GetMgnComBkk(3), c.percent);
    EXPECT_DOUBLE_EQ(e.D.Mgn.ComBkk.Value[TMgnComBkk::kDeltaQ], c.litres - 0.5);
  }
}

TEST(Intake, CabinetSwitchesTheLeadingDensitometer) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.D.CstSum.Item[TCstSum::kShkaf] = 1;
  f.Cycle(Packet({"DT1_DT2=1", "VT1_VT2=0"}));
  EXPECT_EQ(e.GetCstSum(TCstSum::kLeadDns), 1);
  EXPECT_EQ(f.cnstChange, std::vector<int>{22});
}

TEST(Intake, EveryPacketRunsOneCycleInArrivalOrder) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  std::vector<double> seen;
  e.OnRefreshData = [&](QObject*, int code) {
    if (code == 1) seen.push_back(e.GetMgnDataTpr(0, 0));
  };
  for (int n : {100, 200, 300}) e.SetStrOutData(Packet({"FE1_N=" + std::to_string(n), "FE1_T=5"}));
  EXPECT_TRUE(seen.empty());
  EngineFixture::Drain();
  EXPECT_EQ(seen, (std::vector<double>{100, 200, 300}));
}

// ---- Output flags -------------------------------------------------------------------------

TEST(OutputFlags, StatusLinesFollowTheAlarmFlags) {
  const struct {
    std::vector<int> bytes;
    std::string text;
  } cases[] = {
      {{}, kStatusNormal},
      {{0}, "DT_bad=1\r\nVT_hl=0\r\nVT_bad=0\r\ndT_h=0\r\nPT_hl=0\r\nQ_hl=0\r\ndQ_h=0\r\nTPR_bad=0\r\n"},
      {{16}, "DT_bad=0\r\nVT_hl=1\r\nVT_bad=0\r\ndT_h=0\r\nPT_hl=0\r\nQ_hl=0\r\ndQ_h=0\r\nTPR_bad=0\r\n"},
      {{17, 1}, "DT_bad=0\r\nVT_hl=1\r\nVT_bad=1\r\ndT_h=0\r\nPT_hl=0\r\nQ_hl=0\r\ndQ_h=0\r\nTPR_bad=0\r\n"},
      {{2, 7}, "DT_bad=0\r\nVT_hl=0\r\nVT_bad=0\r\ndT_h=1\r\nPT_hl=1\r\nQ_hl=0\r\ndQ_h=0\r\nTPR_bad=0\r\n"},
      {{6, 19, 18, 20}, "DT_bad=0\r\nVT_hl=0\r\nVT_bad=0\r\ndT_h=0\r\nPT_hl=1\r\nQ_hl=1\r\ndQ_h=1\r\nTPR_Bad=1\r\n"},
      // Flags that have no status line of their own.
      {{3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15}, kStatusNormal},
  };
  for (const auto& c : cases) {
    EngineFixture f;
    for (int b : c.bytes) f.engine->D.FlagAlarmCom.Flag[b] = 1;
    EXPECT_EQ(f.engine->StatusText(), c.text) << testing::PrintToString(c.bytes);
  }
}

// Values that the metering steps keep (manual densities and viscosities),
// so the alarm flags and the text they give are fixed.
TEST(OutputFlags, OneTextPerCycleLineForLine) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(1);
  const double density[] = {850, 860};  // 10 apart: the densitometer difference alarm
  for (int i = 0; i < 2; ++i) {
    e.SetKeyDns(i, 2, 1);
    e.SetValueKeyDns(i, 2, density[i]);
    e.D.Mgn.Dns[i].Value[TMgnDataDns::kRo] = density[i];
    e.SetKeyVsk(i, 3, 1);
    e.SetValueKeyVsk(i, 3, 25);
    e.D.Mgn.Vsk[i].Value[TMgnDataVsk::kKin] = 25;
  }
  // Station temperature 2 degrees from the leading densitometer's, pressure above 2.0.
  f.sent.clear();
  f.Cycle(Packet({"TT=12.5", "PT=2.5", "DTE1=14.5", "DTE2=12.5", "LC=1", "FINAL=1"}));
  f.Cycle(Packet({"TT=12.5", "PT=2.5", "DTE1=14.5", "DTE2=12.5", "LC=1", "FINAL=1"}));
  f.Cycle(Packet({"TT=12.5", "PT=2.5", "DTE1=14.5", "DTE2=12.5", "LC=1", "FINAL=1"}));
  const std::string status =
      "DT_bad=1\r\nVT_hl=0\r\nVT_bad=0\r\ndT_h=1\r\nPT_hl=1\r\nQ_hl=0\r\ndQ_h=0\r\nTPR_bad=0\r\n";
  // Pulse 4 s, poll 5 s: the outputs may stay on for 2 cycles; the third ends them.
  EXPECT_EQ(f.sent, (std::vector<std::string>{status, status, status + "LC=0\r\nFINAL=0\r\n"}));
}

TEST(OutputFlags, LcAndFinalWatch) {
  const struct {
    int pulse, poll, typePrb;
    std::vector<std::string> packets;  // one per cycle: the LC and FINAL lines
    std::string ends;                  // per cycle: L for "LC=0", F for "FINAL=0", - for neither
  } cases[] = {
      {4, 5, 0, {"LC=1", "LC=1", "LC=1", "LC=1"}, "--L-"},        // limit round(1.6) = 2
      {5, 4, 0, {"LC=1", "LC=1", "LC=1"}, "--L"},                 // 2.5 rounds to even: 2
      {7, 2, 0, {"LC=1", "LC=1", "LC=1", "LC=1", "LC=1", "LC=1", "LC=1", "LC=1"}, "-------L"},
      {2, 10, 0, {"LC=1", "LC=1"}, "LL"},                         // 0.4 rounds to 0
      {4, 0, 0, {"LC=1", "LC=1", "LC=1"}, "--L"},                 // no poll period: limit 2
      {4, 5, 0, {"LC=1", "LC=0", "LC=1", "LC=1", "LC=1"}, "----L"},  // a 0 restarts the count
      {4, 5, 0, {"lc=1", "LC=1 ", "LC=1", "LC=1", "LC=1"}, "----L"},  // only exactly "1"
      {4, 5, 0, {"FINAL=1", "FINAL=1", "FINAL=1"}, "--F"},
      {4, 5, 1, {"FINAL=1", "FINAL=1", "FINAL=1"}, "---"},       // a level, not a pulse
      {4, 5, 0, {"LC=1\r\nFINAL=1", "LC=1\r\nFINAL=1", "LC=1\r\nFINAL=1"}, "--B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pulse << "/" << c.poll << " type " << c.typePrb << " " << c.ends);
    EngineFixture f;
    TQenCalcA& e = *f.engine;
    e.D.CstSum.Item[TCstSum::kPulseLen] = c.pulse;
    e.D.CstSum.Item[TCstSum::kPollPeriod] = c.poll;
    e.D.ExtCnst.TypePrb = c.typePrb;
    std::string ends;
    for (const std::string& p : c.packets) {
      f.sent.clear();
      f.Cycle(Packet({p}));
      ASSERT_EQ(f.sent.size(), 1u);
      const std::string tail = f.sent[0].substr(std::string(kStatusNormal).size());
      ends += tail.empty()                               ? '-'
              : tail == "LC=0\r\n"                       ? 'L'
              : tail == "FINAL=0\r\n"                    ? 'F'
              : tail == "LC=0\r\nFINAL=0\r\n"            ? 'B'
                                                         : '?';
    }
    EXPECT_EQ(ends, c.ends);
  }
}

TEST(OutputFlags, ProvingMarks) {
  const struct {
    int line;
    std::string text;  // empty: nothing sent
    int numPovTpr;
  } cases[] = {
      {2, "FE1_FR=0\r\nFE2_FR=0\r\nFE3_FR=0\r\nFE4_FR=0\r\nFE3_FR=1\r\n", 2},
      {-1, "FE1_FR=0\r\nFE2_FR=0\r\nFE3_FR=0\r\nFE4_FR=0\r\n", -1},
      {12, "FE1_FR=0\r\nFE2_FR=0\r\nFE3_FR=0\r\nFE4_FR=0\r\nFE13_FR=1\r\n", 12},
      {13, "", 5},
      {-2, "", 5},
  };
  for (const auto& c : cases) {
    EngineFixture f;
    TQenCalcA& e = *f.engine;
    EXPECT_EQ(e.D.NumPovTpr, -1);  // no line under proving after a start
    e.SetCntTpr(4);
    e.D.NumPovTpr = 5;
    e.SetNumPovTpr(c.line);
    EXPECT_EQ(f.sent, c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.text}) << c.line;
    EXPECT_EQ(e.D.NumPovTpr, c.numPovTpr);
  }
}

TEST(OutputFlags, KFactorToTheModules) {
  for (char sep : {',', '.'}) {
    EngineFixture f(sep);
    TQenCalcA& e = *f.engine;
    e.SetCntTpr(3);
    for (int i = 0; i < 40; ++i) {
      e.D.KoefTpr[1].Fnu[i] = 1;
      e.D.KoefTpr[1].K[i] = i + 1;
    }
    e.UstKdTpr(1);   // mean of 1..40
    e.UstKdTpr(5);   // beyond the configured lines: 0
    e.UstKdTpr(13);  // nothing
    e.UstKdTpr(-1);
    const std::string s(1, sep);
    EXPECT_EQ(f.sent, (std::vector<std::string>{"FE2_KF=20" + s + "500", "FE6_KF=0" + s + "000"}));
  }
}

}  // namespace
