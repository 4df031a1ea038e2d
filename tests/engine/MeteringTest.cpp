// Densitometers, viscometers, the line step and the station sums, run
// through the engine's cycle.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/MeteringFormulas.h"
#include "engine/OilFactors.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/SimulatedDay.h"

using enginetest::EngineFixture;
using S = TMgnDataSum;
using T = TMgnDataTpr;
using Dn = TMgnDataDns;
using Vk = TMgnDataVsk;

namespace {

// The alarm checks clear a change beyond its sharp-change limit: out of the way.
void NoSharpChanges(TQenState& d) {
  for (auto limit : {TAlarmCom::kSharpRo, TAlarmCom::kSharpVisc, TAlarmCom::kSharpT}) d.AlarmCom.Value[limit] = 1e9;
}

void ExpectRel(double actual, double expected, double rel = 1e-12) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * rel);
}

// Range 0: F/nu 1..8, K = 10·lg X + 480; range 1: 8..50, K = 2·lg²X − 4·lg X + 492.
void SetTable(TKoefTpr& koef) {
  koef.Abc[0].Value = {1, 8, 0, 10, 480, 0};
  koef.Abc[1].Value = {8, 50, 2, -4, 492, 0};
}

// A station whose instruments are set by hand: densitometers and viscometers
// absent (their values stay as set), density 850 at 20 °C, viscosity 20 cSt,
// no control line, every line with the table above, station at 15 °C and 0 MPa.
struct Station : EngineFixture {
  explicit Station(int lines = 2) {
    auto& d = engine->D;
    d.CstSum.Item[TCstSum::kCntTpr] = lines;
    d.CstSum.Item[TCstSum::kKontrTpr] = 0;
    for (auto item : {TCstSum::kDnsA, TCstSum::kDnsB, TCstSum::kVskA, TCstSum::kVskB}) d.CstSum.Item[item] = 0;
    d.Mgn.Dns[0].Value[Dn::kRo] = 850;
    d.Mgn.Dns[0].Value[Dn::kRo20] = 850;
    d.Mgn.Vsk[0].Value[Vk::kKin] = 20;
    d.Mgn.Sum.Value[S::kT] = 15;
    for (auto& k : d.KoefTpr) SetTable(k);
  }
  TQenState& D() { return engine->D; }
  std::array<double, T::kCount>& Line(int i) { return engine->D.Mgn.Tpr[i].Value; }
  void Flow(int i, double n, double time = 5) {
    Line(i)[T::kN] = n;
    Line(i)[T::kTime] = time;
  }
  // One cycle five seconds after the last, on the values set in the state.
  void Run() {
    Advance(5);
    Cycle("");
  }
};

}  // namespace

// Three lines, line 1 the control line; densitometer A and viscometer A.
// Every expected value below is worked out by hand from the readings.
TEST(Metering, FullCycleTwoLinesAndTheControlLine) {
  EngineFixture f;
  auto& d = f.engine->D;
  d.CstSum.Item[TCstSum::kCntTpr] = 3;
  d.CstSum.Item[TCstSum::kKontrTpr] = 1;
  d.CstSum.Item[TCstSum::kDnsB] = 0;
  d.CstSum.Item[TCstSum::kVskB] = 0;
  d.KoefDns[0].Value[TKoefDns::k2] = 0.00085;  // ρ = 0.00085·τ²
  d.CstTpr[1].OwnT = 1;
  d.CstTpr[2].OwnT = 1;
  d.CstTpr[2].OwnP = 1;
  for (auto& k : d.KoefTpr) SetTable(k);

  f.Advance(5);
  f.Cycle("15.01.2026 10:00:05\r\n"
          "TT=15\r\nPT=0\r\nPTIN=0.6\r\n"
          "FE1_N=600\r\nFE1_T=5\r\n"
          "FE2_N=500\r\nFE2_T=5\r\nTT2=30\r\n"
          "FE3_N=1000\r\nFE3_T=5\r\nTT3=10\r\nPT3=2\r\n"
          "DT1_F=1000\r\nDTE1=20\r\n"
          "VT1=17\r\nVD1=3\r\nVQ1=0.5\r\n");

  // Densitometer: τ = 1000 µs, ρ = 0.00085·1000² = 850; at 20 °C and 0 MPa both factors are 1.
  EXPECT_DOUBLE_EQ(d.Mgn.Dns[0].Value[Dn::kRo], 850);
  EXPECT_DOUBLE_EQ(d.Mgn.Dns[0].Value[Dn::kRo20], 850);
  // Viscometer: VQ ≤ 1, η = (0.85 − 0.001·850)·3 + 17 = 17 mPa·s; ν = 17 / 0.85 = 20 cSt.
  ExpectRel(d.Mgn.Vsk[0].Value[Vk::kDyn], 17);
  ExpectRel(d.Mgn.Vsk[0].Value[Vk::kKin], 20);

  // Line 1 (control): 15 °C, 0 MPa; F = 600/5 = 120 Hz, F/nu = 6, K = 10·lg 6 + 480.
  const auto& l1 = d.Mgn.Tpr[0].Value;
  ExpectRel(l1[T::kF], 120);
  ExpectRel(l1[T::kK], 487.78151250383644);
  ExpectRel(l1[T::kV], 1.2300589190437613);  // 600 / K
  ExpectRel(l1[T::kQv], 885.64242171150816);
  // Line 2: own sensor 30 °C, station 0 MPa: CTL = 0.99148083771953989, CPL = 1.
  const auto& l2 = d.Mgn.Tpr[1].Value;
  ExpectRel(l2[T::kRo], 842.7587120616089);  // 850·CTL
  ExpectRel(l2[T::kF], 100);
  ExpectRel(l2[T::kFnu], 5);
  ExpectRel(l2[T::kVisc], 20);
  ExpectRel(l2[T::kK], 486.98970004336019);   // 10·lg 5 + 480
  ExpectRel(l2[T::kV], 1.0267157600160361);   // 500 / K
  ExpectRel(l2[T::kV20], 1.0179690018405535); // CTL·V
  ExpectRel(l2[T::kM], 0.86527365156447051);  // V·ρ / 1000
  ExpectRel(l2[T::kQv], 739.23534721154599);  // V·3600 / 5
  ExpectRel(l2[T::kQm], 622.99702912641877);
  // Line 3: own sensors 10 °C, 2 MPa: CTL = 1.0084758334356523, CPL = 1.001404455443652.
  const auto& l3 = d.Mgn.Tpr[2].Value;
  ExpectRel(l3[T::kRo], 858.40836388825562);  // 850·CPL·CTL
  ExpectRel(l3[T::kK], 490);                  // F/nu = 10 in range 1: 2 − 4 + 492
  ExpectRel(l3[T::kV], 2.0408163265306122);   // 1000 / 490
  ExpectRel(l3[T::kV20], 2.0610044751218622);
  ExpectRel(l3[T::kM], 1.7518538038535829);
  ExpectRel(l3[T::kQv], 1469.3877551020408);
  ExpectRel(l3[T::kQm], 1261.3347387745797);
  for (const auto* l : {&l1, &l2, &l3}) EXPECT_NEAR((*l)[T::kDt], 5, 1e-5);

  // Station: lines 2 and 3 only.
  const auto& s = d.Mgn.Sum.Value;
  ExpectRel(s[S::kV], 3.0675320865466483);
  ExpectRel(s[S::kV20], 3.0789734769624158);
  ExpectRel(s[S::kM], 2.6171274554180534);
  ExpectRel(s[S::kQv], 2208.6231023135868);
  ExpectRel(s[S::kQm], 1884.3317679009985);
  ExpectRel(s[S::kRo], 850.58353797493226);  // mean of the two densities
  EXPECT_DOUBLE_EQ(s[S::kRo20], 850);
  ExpectRel(s[S::kVisc], 20);
  ExpectRel(s[S::kT], 20);                         // 30 replaces 15, then (30 + 10) / 2
  ExpectRel(s[S::kP], 1);                          // (1·0 + 2) / 2
  ExpectRel(s[S::kPInDif], -0.4);                  // 0.6 − 1
  ExpectRel(s[S::kPBack], 0.16808753183775649);    // line 3's, the largest of all three
  EXPECT_NEAR(s[S::kTime], 5, 1e-12);
  EXPECT_NEAR(s[S::kDt], 5, 1e-5);
  EXPECT_EQ(d.Mgn.KontQen.State[TMgnKontQen::kBil], 3);  // a line above 1 Hz
}

TEST(Metering, LineFlowsFrom5Hz) {
  struct Row {
    double n, time;
    bool flows;
  } rows[] = {{20, 5, false}, {25, 5, true}, {25, 0.09, false}, {0, 5, false}};
  for (const auto& r : rows) {
    Station st(1);
    st.Flow(0, r.n, r.time);
    st.Run();
    SCOPED_TRACE(r.n);
    SCOPED_TRACE(r.time);
    if (r.flows) {
      EXPECT_DOUBLE_EQ(st.Line(0)[T::kF], 5);
      EXPECT_GT(st.Line(0)[T::kV], 0);
      EXPECT_EQ(st.D().Mgn.KontQen.State[TMgnKontQen::kBil], 3);
    } else {
      for (int k : {T::kN, T::kTime, T::kF, T::kFnu, T::kK, T::kV, T::kV20, T::kM, T::kQv, T::kQm, T::kRo, T::kVisc})
        EXPECT_EQ(st.Line(0)[k], 0) << k;
      EXPECT_EQ(st.D().Mgn.KontQen.State[TMgnKontQen::kBil], 0);
    }
  }
}

TEST(Metering, ManualPulsesAndTimeStayOnAStillLine) {
  Station st(1);
  st.D().Key.KeyTpr[0][TKeyData::kN] = 1;
  st.D().Key.KeyTpr[0][TKeyData::kTime] = 1;
  st.Flow(0, 20, 5);
  st.Run();
  EXPECT_EQ(st.Line(0)[T::kN], 20);
  EXPECT_EQ(st.Line(0)[T::kTime], 5);
  EXPECT_EQ(st.Line(0)[T::kV], 0);
}

TEST(Metering, FnuIsTheFrequencyForKind1OrViscosity0) {
  Station st(2);
  st.D().CstTpr[0].Kind = 1;
  st.Flow(0, 250);
  st.Flow(1, 250);
  st.Run();
  EXPECT_DOUBLE_EQ(st.Line(0)[T::kFnu], 50);
  EXPECT_DOUBLE_EQ(st.Line(1)[T::kFnu], 2.5);  // 50 Hz / 20 cSt

  st.D().AlarmCom.Value[TAlarmCom::kViscMin] = 0;
  st.D().Mgn.Vsk[0].Value[Vk::kKin] = 0;
  st.Flow(1, 250);
  st.Run();
  EXPECT_DOUBLE_EQ(st.Line(1)[T::kFnu], 50);
  EXPECT_EQ(st.D().Mgn.Sum.Value[S::kVisc], 0);
  EXPECT_EQ(st.Line(1)[T::kVisc], 1);
}

TEST(Metering, StationViscosityIsHeldInItsWorkingRange) {
  for (double kin : {55.0, 4.0}) {
    Station st(1);
    st.D().Mgn.Vsk[0].Value[Vk::kKin] = kin;
    st.Run();
    EXPECT_EQ(st.D().Mgn.Sum.Value[S::kVisc], kin > 40 ? 40 : 10);
  }
}

// After the start-up hold of three cycles a volume beyond three times the
// maximum flow is not taken: V .. Qm keep the last cycle's values.
TEST(Metering, VolumeAboveTheMaximumKeepsTheLastValues) {
  Station st(1);
  st.D().AlarmTpr[0].QMax = 480;  // V·3600 / 5 s is about 1440 m3/h at V = 2
  for (double pulses : {980, 990, 1000}) {
    st.Flow(0, pulses);
    st.Run();
  }
  EXPECT_EQ(st.D().StartHold, 0);
  const double k2 = CalcKoefAbc(st.D().KoefTpr[0].Abc, 990.0 / 5 / 20);
  EXPECT_DOUBLE_EQ(st.Line(0)[T::kV], 990 / k2);  // the second cycle's
  EXPECT_DOUBLE_EQ(st.Line(0)[T::kQv], 990 / k2 * 720);
  EXPECT_DOUBLE_EQ(st.Line(0)[T::kF], 200);  // the third cycle's
  EXPECT_DOUBLE_EQ(st.Line(0)[T::kK], 490);
}

// The maximum flow bounds the flow of a cycle's volume over the time its
// pulses were gathered in: a cycle held up for hours (the program stopped,
// the machine suspended), or the first count of a line whose module was
// silent for hours, brings those hours' volume at an ordinary flow and is
// taken whole, while a counter's glitch is refused. Each line of the
// simulated day has a maximum of 1900 m3/h; it runs at 360 m3/h (6000
// pulses a minute, K 1000).
TEST(Metering, AHeldUpCycleKeepsItsVolumeAndAGlitchIsRefused) {
  struct Case {
    double seconds;  // the cycle's interval
    int silent;      // minutes before it in which the line counted nothing
    double pulses;   // each line's count in the cycle
    double work;     // the module's measuring time of them
    double taken;    // m3 the day takes from it per line
  };
  const Case cases[] = {
      {5 * 3600, 0, 1.8e6, 5 * 3600, 1800},  // five hours at 360 m3/h
      {60, 120, 7.26e5, 5, 726},             // two hours silent, then all they counted
      {60, 0, 6e4, 60, 60},                  // a minute at 3600 m3/h: below three times the maximum
      {60, 0, 2e5, 60, 6},                   // 200 m3 in a minute (12000 m3/h): the last cycle's 6 m3 again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pulses);
    enginetest::SimulatedDay s(platform::EncodeDateTime(2026, 1, 15, 0, 0, 30));
    for (int t = 0; t < 360; ++t) s.Minute(6000);
    for (int t = 0; t < c.silent; ++t) s.Minute(0);
    s.Advance(c.seconds - 60);
    s.Minute(c.pulses, c.work);
    s.RunTo(platform::EncodeDateTime(2026, 1, 16, 0, 0, 30));
    const double minutes = 1440 - 360 - c.silent - 1 - (c.seconds - 60) / 60;
    const auto& day = s.D().Ring(qen::kRangeSut)[1];
    for (int line = 1; line <= 2; ++line)
      EXPECT_NEAR(day.Line[static_cast<std::size_t>(line)].Value[TRepData::kV], 360 * 6 + c.taken + minutes, 1e-6)
          << line;
  }
}

// A failed operation ends only its own line's step: the diameter 0 fails the
// back pressure of line 1, which keeps its volumes; line 2 is computed.
TEST(Metering, AFailedLineLeavesTheOthers) {
  Station st(2);
  st.D().CstTpr[0].Diam = 0;
  st.Flow(0, 1000);  // F/nu 10: K = 490
  st.Flow(1, 1000);
  st.Run();
  EXPECT_DOUBLE_EQ(st.Line(0)[T::kV], 1000.0 / 490);
  EXPECT_DOUBLE_EQ(st.Line(0)[T::kQv], 1000.0 / 490 * 720);
  EXPECT_DOUBLE_EQ(st.Line(1)[T::kV], 1000.0 / 490);
  const double back = *CalcBackPressure(40, 250, st.Line(1)[T::kRo], 20, st.Line(1)[T::kQv]);
  EXPECT_DOUBLE_EQ(st.D().Mgn.Sum.Value[S::kPBack], back);
  EXPECT_DOUBLE_EQ(st.D().Mgn.Sum.Value[S::kV], 2000.0 / 490);
}

// The control line flowing alone: the sums are 0, and the station temperature
// and pressure are averaged from the other lines' own sensors.
TEST(Metering, ControlLineFlowingAlone) {
  Station st(3);
  auto& d = st.D();
  d.CstSum.Item[TCstSum::kKontrTpr] = 1;
  d.Mgn.Sum.Value[S::kP] = 0.5;
  d.Mgn.Sum.Value[S::kPIn] = 0.8;
  d.CstTpr[1].OwnT = d.CstTpr[2].OwnT = 1;
  d.CstTpr[2].OwnP = 1;
  st.Line(1)[T::kT] = 30;
  st.Line(2)[T::kT] = 12;
  st.Line(2)[T::kP] = 1.1;
  st.Flow(0, 1000);
  st.Run();
  EXPECT_DOUBLE_EQ(st.Line(0)[T::kV], 1000.0 / 490);
  for (int k : {S::kV, S::kV20, S::kM, S::kQv, S::kQm}) EXPECT_EQ(d.Mgn.Sum.Value[k], 0) << k;
  // Lines 2 and 3 by their numbers among all lines (1 and 2): (1·15 + 30)/2 = 22.5, (2·22.5 + 12)/3 = 19.
  EXPECT_DOUBLE_EQ(d.Mgn.Sum.Value[S::kT], 19);
  EXPECT_DOUBLE_EQ(d.Mgn.Sum.Value[S::kP], (2 * 0.5 + 1.1) / 3);
  EXPECT_DOUBLE_EQ(d.Mgn.Sum.Value[S::kPInDif], 0.8 - (2 * 0.5 + 1.1) / 3);
}

// The station's working time in a cycle is the mean measuring time of its
// flowing lines: with none flowing it is 0, not the last one that flowed.
TEST(Metering, StationWorkingTimeEndsWithItsLastFlowingLine) {
  Station st(2);
  st.Flow(0, 1000);
  st.Flow(1, 1000, 4);
  st.Run();
  EXPECT_DOUBLE_EQ(st.D().Mgn.Sum.Value[S::kTime], 4.5);
  EXPECT_DOUBLE_EQ(st.engine->GetRepData(0, qen::kRangeTek, 0, TRepData::kWorkTime), 4.5);
  st.Flow(0, 0);
  st.Flow(1, 0);
  st.Run();
  EXPECT_EQ(st.D().Mgn.Sum.Value[S::kTime], 0);
  EXPECT_EQ(st.engine->GetRepData(0, qen::kRangeTek, 0, TRepData::kWorkTime), 0);
}

namespace {

// A densitometer case: what to set before the cycle, what to see after it.
struct DnsCase {
  const char* name;
  std::function<void(TQenState&)> setup;
  double ro, ro20;
};

}  // namespace

TEST(Metering, Densitometer) {
  using K = TKeyData;
  const DnsCase cases[] = {
      {"period", [](TQenState&) {}, 850, 850},
      {"above the range", [](TQenState& d) { d.Mgn.Dns[0].Value[Dn::kPeriod] = 1200; }, 900, 900},
      // 1224 held at the upper limit 1100; density at 20 °C starts from 1000.
      {"iteration from 1000",
       [](TQenState& d) {
         d.Mgn.Dns[0].Value[Dn::kPeriod] = 1200;
         d.AlarmCom.Value[TAlarmCom::kRoMax] = 1100;
       },
       1100, 1000},
      {"failed arithmetic",
       [](TQenState& d) {
         d.KoefDns[0].Value[TKoefDns::k2] = 1e300;
         d.Mgn.Dns[0].Value[Dn::kPeriod] = 1e5;
       },
       800, 800},  // 0, held at the lower limit
      {"absent",
       [](TQenState& d) {
         d.CstSum.Item[TCstSum::kDnsA] = 0;
         d.Mgn.Dns[0].Value[Dn::kRo] = 777;
         d.Mgn.Dns[0].Value[Dn::kRo20] = 778;
       },
       777, 778},
      {"manual density",
       [](TQenState& d) {
         d.Key.KeyDns[0][K::kRo] = 1;
         d.Key.Dns[0][K::kRo] = 830;
       },
       830, 830},
      {"manual density at 20",
       [](TQenState& d) {
         d.Key.KeyDns[0][K::kRo20] = 1;
         d.Key.Dns[0][K::kRo20] = 845;
       },
       850, 845},
      {"quality-block temperature",
       [](TQenState& d) {
         d.CstSum.Item[TCstSum::kBkkT] = 1;
         d.Mgn.ComBkk.Value[TMgnComBkk::kT] = 35;
       },
       850, CalcDensity20(850, 35, 0)},
      {"manual temperature",
       [](TQenState& d) {
         d.Key.KeyDns[0][K::kDnsT] = 1;
         d.Key.Dns[0][K::kDnsT] = 35;
       },
       850, CalcDensity20(850, 35, 0)},
      {"quality-block pressure",
       [](TQenState& d) {
         d.CstSum.Item[TCstSum::kBkkP] = 1;
         d.Mgn.ComBkk.Value[TMgnComBkk::kP] = 1.5;
       },
       850, CalcDensity20(850, 20, 1.5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture f;
    auto& d = f.engine->D;
    d.KoefDns[0].Value[TKoefDns::k2] = 0.00085;
    d.Mgn.Dns[0].Value[Dn::kPeriod] = 1000;
    d.Mgn.Dns[0].Value[Dn::kT] = 20;
    d.Mgn.Dns[0].Value[Dn::kRo] = 840;
    NoSharpChanges(d);
    c.setup(d);
    const double before = d.Mgn.Dns[0].Value[Dn::kRo];
    f.Advance(5);
    f.Cycle("");
    const auto& v = d.Mgn.Dns[0].Value;
    EXPECT_DOUBLE_EQ(v[Dn::kRo], c.ro);
    EXPECT_DOUBLE_EQ(v[Dn::kRo20], c.ro20);
    if (before != c.ro) {
      EXPECT_DOUBLE_EQ(v[Dn::kDeltaRo], c.ro - before);
    }
    if (d.Key.KeyDns[0][K::kRo] != 1 && d.CstSum.Item[TCstSum::kDnsA] == 1) {
      EXPECT_EQ(d.Key.Dns[0][K::kRo], c.ro);  // the measured density becomes the manual value
    }
  }
}

TEST(Metering, ManualDensitometerTemperatureRecordsItsChange) {
  EngineFixture f;
  auto& d = f.engine->D;
  NoSharpChanges(d);
  d.Mgn.Dns[1].Value[Dn::kT] = 20;
  d.Key.KeyDns[1][TKeyData::kDnsT] = 1;
  d.Key.Dns[1][TKeyData::kDnsT] = 26.5;
  f.Cycle("");
  EXPECT_EQ(d.Mgn.Dns[1].Value[Dn::kT], 26.5);
  EXPECT_EQ(d.Mgn.Dns[1].Value[Dn::kDeltaT], 6.5);
}

TEST(Metering, Viscometers) {
  EngineFixture f;
  auto& d = f.engine->D;
  NoSharpChanges(d);
  d.CstSum.Item[TCstSum::kDnsA] = d.CstSum.Item[TCstSum::kDnsB] = 0;
  d.Mgn.Dns[0].Value[Dn::kRo] = 800;  // the leading densitometer
  d.KoefVsk[0].Value = {5, 20, 3};
  d.KoefVsk[1].Value = {5, 20, 3};
  auto& a = d.Mgn.Vsk[0].Value;
  auto& b = d.Mgn.Vsk[1].Value;
  a[Vk::kVT] = 17, a[Vk::kVD] = 3, a[Vk::kVQ] = 1.0;  // VQ of exactly 1: the analog formula
  b[Vk::kVQ] = 2.0;
  f.Cycle("");
  EXPECT_NEAR(a[Vk::kDyn], 17.15, 1e-12);  // (0.85 − 0.8)·3 + 17
  EXPECT_NEAR(a[Vk::kKin], 17.15 / 0.8, 1e-12);
  EXPECT_NEAR(d.Key.Vsk[0][TKeyData::kKin], 17.15 / 0.8, 1e-12);
  EXPECT_NEAR(b[Vk::kDyn], 10.1875, 1e-12);  // 5 + 20/4 + 3/16
  EXPECT_NEAR(b[Vk::kDeltaDyn], 10.1875, 1e-12);

  // A failure in viscometer A leaves A as it was and B computed.
  d.KoefVsk[0].Value = {1.5e308, 1.5e308, 0};
  a[Vk::kVQ] = 1.0000001;
  b[Vk::kVQ] = 4.0;
  f.Cycle("");
  EXPECT_NEAR(a[Vk::kDyn], 17.15, 1e-12);
  EXPECT_NEAR(a[Vk::kKin], 17.15 / 0.8, 1e-12);
  EXPECT_NEAR(b[Vk::kDyn], 5 + 20.0 / 16 + 3.0 / 256, 1e-12);

  // A leading density of 0.001 or less leaves the kinematic viscosity.
  d.Mgn.Dns[0].Value[Dn::kRo] = 0.001;
  b[Vk::kVQ] = 2.0;
  f.Cycle("");
  EXPECT_NEAR(b[Vk::kDyn], 10.1875, 1e-12);
  EXPECT_NEAR(b[Vk::kKin], (5 + 20.0 / 16 + 3.0 / 256) / 0.8, 1e-12);

  // A kinematic viscosity beyond a double keeps the last one.
  d.Mgn.Dns[0].Value[Dn::kRo] = 0.5;
  d.KoefVsk[1].Value = {1e308, 0, 0};
  f.Cycle("");
  EXPECT_EQ(b[Vk::kDyn], 1e308);
  EXPECT_NEAR(b[Vk::kKin], (5 + 20.0 / 16 + 3.0 / 256) / 0.8, 1e-12);
  d.Mgn.Dns[0].Value[Dn::kRo] = 800;

  // Manual values replace the computation; an absent viscometer keeps its values.
  d.Key.KeyVsk[0][TKeyData::kDyn] = 1;
  d.Key.Vsk[0][TKeyData::kDyn] = 12;
  d.CstSum.Item[TCstSum::kVskB] = 0;
  b[Vk::kVQ] = 4.0;
  f.Cycle("");
  EXPECT_EQ(a[Vk::kDyn], 12);
  EXPECT_NEAR(a[Vk::kDeltaDyn], 12 - 17.15, 1e-12);
  EXPECT_EQ(b[Vk::kDyn], 1e308);  // absent: as the last cycle left it
}
