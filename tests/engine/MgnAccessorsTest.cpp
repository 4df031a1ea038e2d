/*
 * Exercises the engine's accessors for measured values, manual keys and their manual values,
 * station states, sampler batches, report rings and print tables. Each test builds an
 * EngineFixture, presets or inspects stored state directly through e.D, and then goes through the
 * engine's setters and getters. Key and manual-value setters add a line to D.ListIzmen and push a
 * refresh code into the fixture; writing e.D directly does neither. Value getters answer 0 to an
 * index out of range, key getters clamp it, and setters ignore it.
 */
#include <gtest/gtest.h>

#include "tests/engine/EngineFixture.h"

using enginetest::EngineFixture;

namespace {

// Line items 0..3 under their key: stored value, manual value and change after one store.
TEST(MgnAccessors, LineValuesFollowTheirKeys) {
  const struct {
    int item, key;
    double manual, before, value;
    double stored, manualAfter, change;  // change of temperature (item 2) or pressure (item 3)
  } cases[] = {
      {0, 0, 3, 0, 7, 7, 7, 0},                    // measured pulses copied to the manual value
      {0, 1, 3, 0, 7, 3, 3, 0},                    // manual pulses win
      {0, 2, 3, 0, 7, 7, 7, 0},                    // only a key of 1 is manual
      {1, 0, 4, 5, 0, 0.00001, 0.00001, 0},        // a measured time never reaches 0
      {1, 1, 1.5, 5, 5, 2.0, 1.5, 0},              // a manual time is at least 2 s
      {1, 1, 6, 5, 5, 6, 6, 0},
      {2, 0, 0, 10, 12.5, 12.5, 12.5, 2.5},
      {3, 1, 0.5, 0.7, 0.9, 0.5, 0.5, -0.2},
  };
  // Maps a line item to its slot in the record: item 0 pulses, 1 counting time, 2 temperature, 3
  // pressure. Each case's before value is preset in that slot, so for item 2 a store of 12.5 over
  // 10 leaves a change of 2.5.
  const int value[] = {TMgnDataTpr::kN, TMgnDataTpr::kTime, TMgnDataTpr::kT, TMgnDataTpr::kP};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.item << " key " << c.key << " value " << c.value);
    EngineFixture f;
    TQenCalcA& e = *f.engine;
    // Writing D.Key directly skips the setter's 2..10 limit, so the manual time 1.5 stays 1.5 in
    // the key table while the stored time reads 2.0.
    e.D.Key.KeyTpr[2][c.item] = c.key;
    e.D.Key.Tpr[2][c.item] = c.manual;
    e.D.Mgn.Tpr[2].Value[value[c.item]] = c.before;
    e.SetMgnDataTpr(2, c.item, c.value);
    EXPECT_DOUBLE_EQ(e.GetMgnDataTpr(2, c.item), c.stored);
    EXPECT_DOUBLE_EQ(e.GetValueKeyTpr(2, c.item), c.manualAfter);
    if (c.item >= 2) {
      const int change = c.item == 2 ? TMgnDataTpr::kDeltaT : TMgnDataTpr::kDeltaP;
      // The change is the new stored value minus the one before: for item 3 under a manual key it
      // is 0.5 - 0.7 = -0.2, although the reading 0.9 was never stored.
      EXPECT_NEAR(e.D.Mgn.Tpr[2].Value[change], c.change, 1e-12);
    }
  }
}

TEST(MgnAccessors, ManualPressureStaysAndItsChangeSettlesToZero) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetKeyTpr(0, 3, 1);
  // Setting the manual value already writes 0.5 into the record, so the first reading's pressure
  // change is 0.5 - 0.5 = 0, and so is every later one.
  e.SetValueKeyTpr(0, 3, 0.5);
  for (double reading : {0.8, 0.9}) {
    e.SetMgnDataTpr(0, 3, reading);
    EXPECT_DOUBLE_EQ(e.GetMgnDataTpr(0, 3), 0.5);
    EXPECT_DOUBLE_EQ(e.D.Mgn.Tpr[0].Value[TMgnDataTpr::kDeltaP], 0);
  }
}

TEST(MgnAccessors, ManualCountingTimeIsLimitedTo2To10) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetValueKeyTpr(0, 1, 15);
  EXPECT_DOUBLE_EQ(e.GetValueKeyTpr(0, 1), 10.0);
  EXPECT_DOUBLE_EQ(e.GetMgnDataTpr(0, 1), 10.0);  // key off: stands until the next reading
  e.SetValueKeyTpr(0, 1, 0.5);
  EXPECT_DOUBLE_EQ(e.GetValueKeyTpr(0, 1), 2.0);
}

TEST(MgnAccessors, DensitometerTakesAFrequencyAndKeepsAPeriod) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  const struct {
    double hz, period;
  } cases[] = {{1000, 1000}, {2000, 500}, {1.0, 0}, {0.5, 0}, {-3, 0}};
  for (const auto& c : cases) {
    // The stored period is 1e6 divided by the frequency: 1000 Hz gives 1000 and 2000 Hz gives 500,
    // while 1 Hz and below, a negative frequency included, give 0. With the key off, the manual
    // value receives the same period.
    e.SetMgnDataDns(0, 0, c.hz);
    EXPECT_DOUBLE_EQ(e.GetMgnDataDns(0, 0), c.period) << c.hz;
    EXPECT_DOUBLE_EQ(e.GetValueKeyDns(0, 0), c.period) << c.hz;
  }
  // A manual period is a period, with the key on or off.
  e.SetValueKeyDns(1, 0, 2000);
  // With the key off, the manual value goes straight into the record with no frequency conversion;
  // once the key is on, a reading of 800 is ignored.
  EXPECT_DOUBLE_EQ(e.GetMgnDataDns(1, 0), 2000);
  e.SetKeyDns(1, 0, 1);
  e.SetMgnDataDns(1, 0, 800);
  EXPECT_DOUBLE_EQ(e.GetMgnDataDns(1, 0), 2000);
}

TEST(MgnAccessors, KeyedInstrumentValuesWaitForTheirMeteringStep) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetMgnDataDns(0, 1, 20);
  e.SetMgnDataDns(0, 1, 23);
  // Item 1 keeps the change between its last two readings: 23 - 20 = 3.
  EXPECT_DOUBLE_EQ(e.D.Mgn.Dns[0].Value[TMgnDataDns::kDeltaT], 3);
  e.SetKeyDns(0, 1, 1);
  e.SetValueKeyDns(0, 1, 30);
  e.SetMgnDataDns(0, 1, 25);
  EXPECT_DOUBLE_EQ(e.GetMgnDataDns(0, 1), 23);  // neither the manual value nor the reading
  EXPECT_DOUBLE_EQ(e.GetValueKeyDns(0, 1), 30);
  // Viscometer: the inputs take the manual value, the viscosities wait, VQ is raw.
  e.SetKeyVsk(1, 0, 1);
  e.SetValueKeyVsk(1, 0, 4);
  e.SetMgnDataVsk(1, 0, 9);
  e.SetKeyVsk(1, 2, 1);
  e.SetMgnDataVsk(1, 2, 9);
  e.SetMgnDataVsk(1, 4, 9);
  EXPECT_DOUBLE_EQ(e.GetMgnDataVsk(1, 0), 4);
  // Item 2 under a key still reads 0 after a reading of 9, while item 0 under a key already reads
  // its manual value 4.
  EXPECT_DOUBLE_EQ(e.GetMgnDataVsk(1, 2), 0);
  EXPECT_DOUBLE_EQ(e.GetMgnDataVsk(1, 4), 9);
}

TEST(MgnAccessors, StationAndQualityBlockValues) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetMgnDataSum(1, 0.4);
  e.SetMgnDataSum(12, 0.3);
  e.SetMgnDataSum(1, 0.6);
  // The reading for item 1 does not overwrite item 12, which keeps 0.3; the pressure change is 0.6
  // - 0.4 = 0.2.
  EXPECT_DOUBLE_EQ(e.GetMgnDataSum(12), 0.3);
  EXPECT_NEAR(e.D.Mgn.Sum.Value[TMgnDataSum::kDeltaP], 0.2, 1e-12);
  // A manual station pressure is the outlet pressure too.
  e.SetKeySum(1, 1);
  e.SetValueKeySum(1, 0.5);
  EXPECT_DOUBLE_EQ(e.GetMgnDataSum(1), 0.5);
  EXPECT_DOUBLE_EQ(e.GetMgnDataSum(12), 0.5);
  // The item order of the station values differs from the record's.
  e.SetMgnDataSum(14, 5.5);
  e.SetMgnDataSum(11, 0.9);
  // Item 14 lands in kDt and item 11 in kPIn, so values must be set by item number through the
  // accessor's own mapping.
  EXPECT_DOUBLE_EQ(e.D.Mgn.Sum.Value[TMgnDataSum::kDt], 5.5);
  EXPECT_DOUBLE_EQ(e.D.Mgn.Sum.Value[TMgnDataSum::kPIn], 0.9);
  // Quality block: the flow keeps its change; its manual keys have no outlet copy.
  e.SetMgnComBkk(2, 30);
  e.SetMgnComBkk(2, 34);
  // The change is 34 - 30 = 4.
  EXPECT_DOUBLE_EQ(e.D.Mgn.ComBkk.Value[TMgnComBkk::kDeltaQ], 4);
  e.SetKeyBkk(1, 1);
  e.SetValueKeyBkk(1, 0.25);
  e.SetMgnComBkk(1, 0.7);
  EXPECT_DOUBLE_EQ(e.GetMgnComBkk(1), 0.25);
  // The quality block's manual value 0.25 reaches only its own item 1; station item 12 keeps the
  // station's 0.5.
  EXPECT_DOUBLE_EQ(e.GetMgnDataSum(12), 0.5);
  e.SetMgnComBkk(9, 17);
  EXPECT_DOUBLE_EQ(e.D.Mgn.ComBkk.Value[TMgnComBkk::kFT13], 17);
}

TEST(MgnAccessors, StationStateHoldCounters) {
  const struct {
    std::vector<int> reports;
    int state;
  } cases[] = {{{1}, 3}, {{1, 0, 0}, 1}, {{1, 0, 0, 0}, 0}, {{1, 0, 0, 0, 0}, 0}, {{1, 0, 5}, 3}, {{0, -2}, 0}};
  for (const auto& c : cases) {
    EngineFixture f;
    for (int r : c.reports) f.engine->SetMgnKontQen(0, r);
    // A report of 1 or 5 sets the state to 3, and each report of 0 counts it down by one until it
    // stops at 0, so {1,0,0} ends at 1; from 0, a report of -2 leaves 0.
    EXPECT_EQ(f.engine->GetMgnKontQen(0), c.state) << testing::PrintToString(c.reports);
  }
}

TEST(MgnAccessors, StationStatesAndInputsAsStored) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  const struct {
    int item, value, stored;
  } cases[] = {{3, 5, 1}, {4, -1, 0}, {5, 1, 1}, {8, 7, 7}, {9, -4, -4}};
  for (const auto& c : cases) {
    e.SetMgnKontQen(c.item, c.value);
    // Items 3 to 5 are stored as 0 or 1, so 5 becomes 1 and -1 becomes 0; items 8 and 9 keep the
    // value as given, negatives included.
    EXPECT_EQ(e.GetMgnKontQen(c.item), c.stored) << c.item;
  }
  e.SetMgnKontBkk(7, 5);
  EXPECT_EQ(e.GetMgnKontBkk(7), 5);
}

TEST(MgnAccessors, TheCabinetSwitchesTheLeadingInstrument) {
  const struct {
    int shkaf, state, value, dnsB;
    int lead;                    // leading instrument after the report
    std::vector<int> events;     // OnCnstChange codes
    int logLines;
  } cases[] = {
      {1, 6, 1, 1, 1, {22}, 1},  // switched, with its change-log line
      {1, 6, 0, 1, 0, {}, 0},    // already leading
      {0, 6, 1, 1, 0, {}, 0},    // not under cabinet control
      {1, 6, 1, 0, 0, {22}, 0},  // densitometer B absent: refused, still reported
      {1, 7, 1, 1, 1, {23}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "cabinet " << c.shkaf << " state " << c.state << " value " << c.value);
    EngineFixture f;
    TQenCalcA& e = *f.engine;
    e.D.CstSum.Item[TCstSum::kShkaf] = c.shkaf;
    e.D.CstSum.Item[TCstSum::kDnsB] = c.dnsB;
    e.SetMgnKontQen(c.state, c.value);
    EXPECT_EQ(e.GetMgnKontQen(c.state), c.value);
    // State 6 drives the leading densitometer and state 7 the leading viscometer. A switch needs
    // the cabinet flag on and a value that differs from the current leader.
    EXPECT_EQ(e.GetCstSum(c.state == 6 ? TCstSum::kLeadDns : TCstSum::kLeadVsk), c.lead);
    // The event code is raised even when densitometer B is absent and the switch is refused; only
    // an actual switch writes a change-log line.
    EXPECT_EQ(f.cnstChange, c.events);
    EXPECT_EQ(e.D.ListIzmen.Count(), c.logLines);
  }
}

TEST(MgnAccessors, IndexesOutOfRange) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(4);
  e.D.Mgn.Tpr[4].Value[TMgnDataTpr::kN] = 9;
  e.D.Key.KeyTpr[3][3] = 1;
  e.D.Key.Tpr[3][3] = 0.7;
  EXPECT_EQ(e.GetMgnDataTpr(4, 0), 0);  // beyond the configured lines
  e.SetMgnDataTpr(4, 0, 5);
  e.SetMgnDataTpr(-1, 0, 5);
  EXPECT_EQ(e.D.Mgn.Tpr[4].Value[TMgnDataTpr::kN], 9);
  for (double v : {e.GetMgnDataTpr(0, 15), e.GetMgnDataDns(2, 0), e.GetMgnDataDns(0, 4), e.GetMgnDataVsk(0, 5),
                   e.GetMgnDataSum(15), e.GetMgnComBkk(10), e.GetMgnDataPrb(2), e.GetCstPrb(-1)})
    EXPECT_EQ(v, 0);
  EXPECT_EQ(e.GetMgnKontBkk(8), 0);
  EXPECT_EQ(e.GetMgnKontQen(10), 0);
  // The key getters clamp: line 20 reads the last line, item 9 item 3.
  EXPECT_EQ(e.GetKeyTpr(20, 9), 1);
  EXPECT_DOUBLE_EQ(e.GetValueKeyTpr(20, 9), 0.7);
  // The key setters ignore a bad index and log nothing.
  e.SetKeyTpr(4, 0, 1);
  e.SetKeyDns(2, 0, 1);
  e.SetValueKeyVsk(0, 4, 1);
  e.SetKeySum(2, 1);
  // None of these calls logs a line or asks for a refresh.
  EXPECT_EQ(e.D.ListIzmen.Count(), 0);
  EXPECT_TRUE(f.refresh.empty());
}

TEST(MgnAccessors, KeyChangesAreLogged) {
  // The fixture takes the decimal separator and the clock value stamped on each change-log line.
  EngineFixture f(',', platform::EncodeDateTime(2026, 2, 3, 4, 5, 6));
  TQenCalcA& e = *f.engine;
  e.D.KodParol = 3;
  const struct {
    std::function<void()> set;
    std::string line;
  } cases[] = {
      {[&] { e.SetKeySum(1, 1); }, "СИКН: ключ 1:  0.   1.   Код: 3"},
      {[&] { e.SetKeyBkk(0, -7); }, "БИК: ключ 0:  0.   -7.   Код: 3"},
      {[&] { e.SetKeyTpr(1, 3, 1); }, "Линия 2: ключ 3:  0.   1.   Код: 3"},
      {[&] { e.SetKeyDns(1, 2, 1); }, "Плотномер 1: ключ 2:  0.   1.   Код: 3"},
      {[&] { e.SetKeyVsk(0, 3, 1); }, "Вискозиметр 0: ключ 3:  0.   1.   Код: 3"},
      {[&] { e.SetValueKeySum(0, 12.3456); }, "СИКН: значение по ключу 0:  0,000.   12,346.   Код: 3"},
      {[&] { e.SetValueKeyBkk(1, 0.5); }, "БИК: значение по ключу 1:  0,000.   0,500.   Код: 3"},
      {[&] { e.SetValueKeyTpr(1, 1, 15); }, "Линия 1: значение по ключу 1:  0,000.   10,000.   Код: 3"},
      {[&] { e.SetValueKeyDns(0, 3, 850); }, "Плотномер 0: значение по ключу 3:  0,000.   850,000.   Код: 3"},
      {[&] { e.SetValueKeyVsk(1, 2, -1); }, "Вискозиметр 1: значение по ключу 2:  0,000.   -1,000.   Код: 3"},
      {[&] { e.SetCstPrb(0, 30000); }, "Пробоотборник: следующая партия:  20000.   30000."},
  };
  // Each line gives the item, the old value and the new value, then the code from D.KodParol.
  // Manual values show three decimals with a comma, so 12.3456 prints as 12,346, and the counting
  // time 15 is logged after being cut to 10. The sampler line carries no code.
  for (const auto& c : cases) {
    const int before = e.D.ListIzmen.Count();
    c.set();
    ASSERT_EQ(e.D.ListIzmen.Count(), before + 1) << c.line;
    // The time stamp follows after two spaces.
    EXPECT_EQ(e.D.ListIzmen[before], c.line + "  03.02.2026 04:05:06");
  }
  // Every logged change also pushes refresh code 7, one per case.
  EXPECT_EQ(f.refresh, std::vector<int>(std::size(cases), 7));
  EXPECT_EQ(e.GetKeyBkk(0), -7);
  // The log rounds only for display; the stored manual value keeps 12.3456.
  EXPECT_DOUBLE_EQ(e.GetValueKeySum(0), 12.3456);
}

TEST(MgnAccessors, SamplerBatches) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  // For the next batch, 200001 and -1 are refused, leaving the start value 20000; the current
  // batch accepts both 0 and 200000.
  e.SetCstPrb(0, 200001);
  e.SetCstPrb(0, -1);
  e.SetCstPrb(1, 0);
  e.SetCstPrb(1, 200000);
  EXPECT_EQ(e.GetCstPrb(0), 20000);
  EXPECT_EQ(e.GetCstPrb(1), 200000);
  EXPECT_EQ(e.D.ListIzmen.Count(), 0);  // the current batch is not logged
  // The braces fill the first two members, which items 0 and 1 return.
  e.D.Mgn.Prb = {12.5, 4};
  EXPECT_EQ(e.GetMgnDataPrb(0), 12.5);
  EXPECT_EQ(e.GetMgnDataPrb(1), 4);
}

TEST(MgnAccessors, EveryKeyAndManualValueStartsAtZero) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  // Covers 13 lines of 4 items, 2 entries each for the station and the quality block, and 2
  // instruments of 4 items for the densitometers and viscometers.
  for (int line = 0; line < 13; ++line)
    for (int item = 0; item < 4; ++item) {
      EXPECT_EQ(e.GetKeyTpr(line, item), 0);
      EXPECT_EQ(e.GetValueKeyTpr(line, item), 0);
    }
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(e.GetKeySum(i) + e.GetKeyBkk(i), 0);
    EXPECT_EQ(e.GetValueKeySum(i) + e.GetValueKeyBkk(i), 0);
    for (int item = 0; item < 4; ++item) {
      EXPECT_EQ(e.GetKeyDns(i, item) + e.GetKeyVsk(i, item), 0);
      EXPECT_EQ(e.GetValueKeyDns(i, item) + e.GetValueKeyVsk(i, item), 0);
    }
  }
}

// Report rings with every value telling where it lives: range r, slot s,
// line l, channel c hold r*1e6 + s*1e3 + l*20 + c; time stamps r*1e3 + s.
void FillRings(TQenCalcA& e) {
  for (int r = 0; r < qen::kRangeCount; ++r)
    for (std::size_t s = 0; s < e.D.Ring(r).size(); ++s) {
      TRepSlot& slot = e.D.Ring(r)[s];
      // For example, range 4 slot 31 is stamped 4031.
      slot.Time = r * 1e3 + static_cast<double>(s);
      for (int l = 0; l <= qen::kMaxTpr; ++l)
        for (int c = 0; c < TRepData::kCount; ++c)
          slot.Line[l].Value[c] = r * 1e6 + static_cast<double>(s) * 1e3 + l * 20 + c;
    }
}

TEST(MgnAccessors, ReportRingIndexRules) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(4);
  FillRings(e);
  const struct {
    int line, range, slot, channel;
    double value;
  } cases[] = {
      {0, 0, 1000, 0, 72e3},                   // the oldest current-values slot
      {0, 6, 5, 10, (6e6 + 10) / 3600},        // the accumulation has one slot; its hours
      {0, 1, 2, 10, 1e6 + 2e3 + 10},           // minutes keep seconds
      {2, 7, 3, 10, (7e6 + 3e3 + 40 + 10) / 3600},  // range 7 is the hour ring
      {9, 3, 1, 4, 3e6 + 1e3 + 80 + 4},        // line clamped to the last line
      {-1, 9, -1, 20, (7e6 + 10) / 3600},      // range, slot and channel clamped
      {1, 5, 12, 11, (5e6 + 12e3 + 20 + 10) / 3600},  // channel clamped to the working time
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(e.GetRepData(c.line, c.range, c.slot, c.channel), c.value)
        << c.line << " " << c.range << " " << c.slot << " " << c.channel;
  // Slot 40 reads slot 31, and range 6 has only slot 0, so slot 3 gives 6000; a negative range
  // returns 0.
  EXPECT_EQ(e.GetRepDT(4, 31), 4031);
  EXPECT_EQ(e.GetRepDT(4, 40), 4031);
  EXPECT_EQ(e.GetRepDT(-3, 0), 0);
  EXPECT_EQ(e.GetRepDT(6, 3), 6000);
  EXPECT_EQ(TQenCalcA::GetRepChannel(e.D.Ring(0)[0].Line[0], 11), 0);
  EXPECT_EQ(TQenCalcA::GetRepChannel(e.D.Ring(0)[0].Line[0], -1), 0);
  EXPECT_EQ(TQenCalcA::GetRepChannel(e.D.Ring(0)[0].Line[0], 9), 9);
}

TEST(MgnAccessors, PrintReportTables) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  for (int i = 0; i < qen::kCntPrtOtch; ++i)
    for (int v = 0; v < TPrtOtch::kCount; ++v) e.D.PrtOtch[i].Value[v] = i * 100 + v;
  const struct {
    int table, page, line;
    int record;  // -1 out of range
  } cases[] = {{0, 0, 0, 0},   {0, 6, 6, 48},  {0, 3, 2, 23},  {1, 0, 0, 49},  {1, 1, 15, 80},
               {2, 0, 0, 81},  {2, 1, 23, 128}, {0, 7, 0, -1}, {0, 0, 7, -1},  {1, 2, 0, -1},
               {1, 0, 16, -1}, {2, 0, 24, -1},  {3, 0, 0, -1}, {-1, 0, 0, -1}};
  for (const auto& c : cases) {
    const double r = c.record;
    const bool in = c.record >= 0;
    // Value item n reads record slot n+2, while time items 0 and 1 read slots 0 and 1; any address
    // outside a table gives 0.
    EXPECT_EQ(e.GetPrtOtch(c.table, c.page, c.line, 0), in ? r * 100 + 2 : 0) << c.table << c.page << c.line;
    EXPECT_EQ(e.GetPrtOtch(c.table, c.page, c.line, 9), in ? r * 100 + 11 : 0);
    EXPECT_EQ(e.GetPrtOtchDT(c.table, c.page, c.line, 0), in ? r * 100 : 0);
    EXPECT_EQ(e.GetPrtOtchDT(c.table, c.page, c.line, 1), in ? r * 100 + 1 : 0);
  }
  // Items 10 and -1 of the values and item 2 of the times all give 0.
  EXPECT_EQ(e.GetPrtOtch(0, 1, 1, 10), 0);
  EXPECT_EQ(e.GetPrtOtch(0, 1, 1, -1), 0);
  EXPECT_EQ(e.GetPrtOtchDT(0, 1, 1, 2), 0);
}

}  // namespace
