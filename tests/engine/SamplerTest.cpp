// The sampler's pulses, ended on the engine's one-second timer, its part of a
// shift close, and the minute averaging record.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>

#include "tests/engine/EngineFixture.h"

using enginetest::EngineFixture;

namespace {

// A station with one line giving 720 m³/h (1000 pulses in 5 s at K = 1000), a
// batch of 1000 t in 10 samples (100 t each) and 150 t in the open shift.
struct Sampler : EngineFixture {
  Sampler() {
    auto& d = engine->D;
    d.CstSum.Item[TCstSum::kCntTpr] = 1;
    d.CstSum.Item[TCstSum::kKontrTpr] = 0;
    d.KoefTpr[0].Abc[0].Value = {1, 1000, 0, 0, 1000, 0};
    d.Mgn.Tpr[0].Value[TMgnDataTpr::kN] = 1000;
    d.Mgn.Tpr[0].Value[TMgnDataTpr::kTime] = 5;
    d.CstPrb.Cur = 1000;
    d.CstSum.Item[TCstSum::kSamples] = 10;
    SetMassShift(150);
  }
  // The open shift's mass as the period rollover keeps it: the station record
  // is the sum of its lines, rebuilt every cycle.
  void SetMassShift(double m) {
    TRepSlot& shift = engine->D.Ring(qen::kRangeSmn)[0];
    for (TRepData* r : {&shift.Line[0], &shift.Line[1]}) {
      r->Value[TRepData::kM] = m;
      r->Value[TRepData::kWorkTime] = 600;
    }
  }
  void Run() {
    Advance(5);
    Cycle("");
  }
  // One timeout of the engine's one-second timer.
  void Tick() {
    for (QTimer* timer : engine->findChildren<QTimer*>()) {
      if (timer->interval() != 1000) continue;
      QTimerEvent event(timer->timerId());
      QCoreApplication::sendEvent(timer, &event);
    }
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
  // The sampler outputs sent and their refresh codes, in order.
  std::vector<std::string> Outputs() const {
    std::vector<std::string> out;
    for (const auto& s : sent)
      if (s.rfind("LC=", 0) == 0 || s.rfind("FINAL=", 0) == 0) out.push_back(s);
    return out;
  }
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (int c : refresh)
      if (c >= 2 && c <= 5) out.push_back(c);
    return out;
  }
};

using Texts = std::vector<std::string>;
using Codes = std::vector<int>;

}  // namespace

TEST(Sampler, PulsesEndOnTheOneSecondTimer) {
  Sampler s;
  s.Run();
  EXPECT_EQ(s.Outputs(), Texts{"LC=1\r\n"});
  EXPECT_EQ(s.Codes(), Codes{3});
  EXPECT_EQ(s.engine->D.Mgn.Prb.Made, 1);
  EXPECT_EQ(s.engine->D.Mgn.Prb.Share, 100);
  s.Run();  // no new sample while the pulse is on
  s.Ticks(3);
  EXPECT_EQ(s.Outputs().size(), 1u);
  s.Tick();  // the fourth second ends the 4-second pulse
  EXPECT_EQ(s.Outputs(), (Texts{"LC=1\r\n", "LC=0\r\n"}));
  EXPECT_EQ(s.Codes(), (Codes{3, 2}));

  s.Run();  // 100 t · 1 ≤ 150 t: the second sample
  s.Ticks(4);
  s.Run();  // 100 t · 2 > 150 t: the batch waits for more mass
  s.Ticks(4);
  EXPECT_EQ(s.Outputs(), (Texts{"LC=1\r\n", "LC=0\r\n", "LC=1\r\n", "LC=0\r\n"}));
  EXPECT_EQ(s.Codes(), (Codes{3, 2, 3, 2}));
  EXPECT_EQ(s.engine->D.Mgn.Prb.Made, 2);
}

TEST(Sampler, APulseLengthShortenedDuringThePulseEndsIt) {
  Sampler s;
  s.engine->D.CstSum.Item[TCstSum::kPulseLen] = 10;
  s.Run();
  s.Ticks(5);
  s.engine->D.CstSum.Item[TCstSum::kPulseLen] = 2;
  s.Tick();
  EXPECT_EQ(s.Outputs(), (Texts{"LC=1\r\n", "LC=0\r\n"}));
}

TEST(Sampler, NoSample) {
  struct Row {
    const char* name;
    void (*setup)(Sampler&);
    uint8_t perepol;  // the overflow flag after the cycle (2 before it as a marker; the LSH-missing flag 1)
    int samples;      // samples per batch after the cycle
  } rows[] = {
      {"batch of 1 t: nothing happens", [](Sampler& s) { s.engine->D.CstPrb.Cur = 1; }, 2, 10},
      {"samples per batch 0: complete", [](Sampler& s) { s.engine->D.CstSum.Item[TCstSum::kSamples] = 0; }, 1, 0},
      {"all samples given", [](Sampler& s) { s.engine->D.Mgn.Prb.Made = 10; }, 1, 10},
      {"batch reached", [](Sampler& s) { s.SetMassShift(1000); }, 1, 10},
      {"no flow", [](Sampler& s) { s.engine->D.Mgn.Tpr[0].Value[TMgnDataTpr::kN] = 0; }, 0, 10},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Sampler s;
    s.engine->D.LshMissing = 1;
    s.engine->D.PerepolPrb = 2;
    r.setup(s);
    s.Run();
    s.Ticks(4);
    EXPECT_TRUE(s.Outputs().empty());
    EXPECT_EQ(s.engine->D.PerepolPrb, r.perepol);
    EXPECT_EQ(s.engine->D.CstSum.Item[TCstSum::kSamples], r.samples);
  }
}

// Samples per batch below 1 count as a complete batch, unless a damaged count
// file left the pulses made below 0: then the batch gets the default 720 samples.
TEST(Sampler, SamplesPerBatchBelow1BecomeTheDefault) {
  Sampler s;
  s.engine->D.CstSum.Item[TCstSum::kSamples] = 0;
  s.engine->D.Mgn.Prb.Made = -1;
  s.Run();
  EXPECT_EQ(s.engine->D.CstSum.Item[TCstSum::kSamples], 720);
  EXPECT_DOUBLE_EQ(s.engine->D.Mgn.Prb.Share, 1000.0 / 720);
  EXPECT_EQ(s.Outputs(), Texts{"LC=1\r\n"});
}

TEST(Sampler, ShiftChangeByControlType) {
  // 0: a final pulse that the timer ends.
  Sampler s0;
  auto& d0 = s0.engine->D;
  d0.CstPrb.Next = 5000;
  d0.Mgn.Prb.Made = 7;
  d0.Mgn.Prb.Share = 100;
  s0.engine->PrbShiftChange();
  EXPECT_EQ(d0.CstPrb.Cur, 5000);
  EXPECT_EQ(d0.Mgn.Prb.Made, 0);
  EXPECT_EQ(d0.Mgn.Prb.Share, 0);
  s0.Ticks(3);
  EXPECT_EQ(s0.Outputs(), Texts{"FINAL=1\r\n"});
  s0.Tick();
  EXPECT_EQ(s0.Outputs(), (Texts{"FINAL=1\r\n", "FINAL=0\r\n"}));
  EXPECT_EQ(s0.Codes(), (Codes{5, 4}));

  // 1: the other sampler takes over, as a level the timer leaves alone.
  Sampler s1;
  s1.engine->D.ExtCnst.TypePrb = 1;
  s1.engine->PrbShiftChange();
  s1.Ticks(10);
  EXPECT_EQ(s1.engine->D.ExtCnst.ActivePrb, 1);
  s1.engine->PrbShiftChange();
  EXPECT_EQ(s1.engine->D.ExtCnst.ActivePrb, 0);
  EXPECT_EQ(s1.Outputs(), (Texts{"FINAL=1\r\n", "FINAL=0\r\n"}));
  EXPECT_EQ(s1.Codes(), (Codes{5, 4}));

  // 2: the operator changes over; nothing is sent.
  Sampler s2;
  s2.engine->D.ExtCnst.TypePrb = 2;
  s2.engine->PrbShiftChange();
  s2.Ticks(10);
  EXPECT_TRUE(s2.Outputs().empty());
  EXPECT_EQ(s2.engine->D.CstPrb.Cur, 20000);
}

// With the poll period of 5 s (12 cycles a minute) the minute record closes
// at the 13th cycle.
TEST(Sampler, MinuteRecordClosesAfterTheCountIsExceeded) {
  EngineFixture f;
  auto& d = f.engine->D;
  d.CstSum.Item[TCstSum::kDnsA] = 0;
  for (int c = 1; c <= 13; ++c) {
    d.Mgn.Sum.Value[TMgnDataSum::kT] = c;
    d.Mgn.Dns[0].Value[TMgnDataDns::kRo20] = 800 + 2 * c;
    f.Advance(5);
    f.Cycle("");
    if (c == 12) {
      EXPECT_EQ(d.MinData[0].Count, 12);
      EXPECT_EQ(d.MinData[1].Count, 0);
    }
  }
  EXPECT_EQ(d.MinData[1].Count, 13);
  EXPECT_EQ(d.MinData[1].Time, f.now);
  EXPECT_DOUBLE_EQ(d.MinData[1].Value[TMinData::kT], 7);        // mean of 1 .. 13
  EXPECT_DOUBLE_EQ(d.MinData[1].Value[TMinData::kRo20A], 814);  // mean of 802 .. 826
  EXPECT_EQ(d.MinData[0].Count, 0);

  d.Mgn.Sum.Value[TMgnDataSum::kT] = 100;  // the next cycle starts a new minute
  f.Advance(5);
  f.Cycle("");
  EXPECT_EQ(d.MinData[0].Count, 1);
  EXPECT_EQ(d.MinData[0].Value[TMinData::kT], 100);
  EXPECT_DOUBLE_EQ(d.MinData[1].Value[TMinData::kT], 7);
}
