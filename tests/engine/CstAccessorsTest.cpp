/*
 * Tests the engine's constant getters and setters, each case on a fresh EngineFixture whose clock
 * stamps every change-log line. An accepted setter stores the value and appends one line to
 * D.ListIzmen with the old value, the new value and the password code, then reports a refresh code
 * in f.refresh. A refused setter leaves the item, the log and f.refresh as they were. Getters
 * given indexes out of range either clamp them or return 0. NewLog lets a test read only the lines
 * its own calls wrote.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/EngineFixture.h"

using enginetest::EngineFixture;

namespace {

// The stamp every change-log line ends with on the fixture's clock.
const std::string kStamp = "  15.01.2026 10:00:00";

// The change-log lines written since `before`.
std::vector<std::string> NewLog(const TQenCalcA& e, int before) {
  // Copies the log from index before to its end, so with 0 it is the whole log.
  const auto& lines = e.D.ListIzmen.Lines();
  return {lines.begin() + before, lines.end()};
}

}  // namespace

TEST(CstAccessors, ChangeLogLineCarriesOldNewAndCode) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  // The code in each line comes from KodParol; left untouched, the lines show "Код: -1".
  e.D.KodParol = 3;
  e.SetCstSum(TCstSum::kSmnLen, 12);
  e.SetAlarmCom(13, -20);
  e.SetKoefTpr(1, 2, 3, 1.23456);
  e.SetKoefDns(1, 6, 1.23456);
  e.SetPointTpr(0, 1, 40, 7);
  // Each value is printed with its item's own precision and the comma separator: 8 for a count,
  // 30,00 for a limit, 1,235 for an ABC value, 1,2346 for k20b.
  EXPECT_EQ(NewLog(e, 0), (std::vector<std::string>{
                              "Длительность смены:  8.   12.   Код: 3" + kStamp,
                              "Верхний рабочий предел температуры:  30,00.   -20,00.   Код: 3" + kStamp,
                              "Линия 2: значение из табл. коэфф. АВС:  0,000.   1,235.   Код: 3" + kStamp,
                              "Плотномер 1: коэфф. k20b:  0.   1,2346.   Код: 3" + kStamp,
                              "Линия 1: Ктпр:  0,000.   7,000.   Код: 3" + kStamp,
                          }));
  EXPECT_EQ(f.refresh, (std::vector<int>{7, 7, 7, 7, 7}));
  EXPECT_EQ(e.GetCstSum(TCstSum::kSmnLen), 12);
  EXPECT_EQ(e.GetAlarmCom(13), -20);
}

TEST(CstAccessors, ChangeLogUsesTheEngineSeparator) {
  // With '.' as separator, 12.345 is printed to two places as 12.35.
  EngineFixture f('.');
  f.engine->SetAlarmTpr(0, 1, 12.345);
  EXPECT_EQ(f.engine->D.ListIzmen[0],
            "Линия 1: предел резкого изменениея расхода:  1900.00.   12.35.   Код: -1" + kStamp);
}

TEST(CstAccessors, SystemItemsAcceptOnlyTheirValues) {
  struct Case {
    const char* what;
    std::function<void(TQenCalcA&)> setup;
    int item, value;
    int stored;        // the item afterwards
    std::string log;   // the change-log line, empty when refused
  };
  const Case cases[] = {
      {"shift of 10 hours", nullptr, 12, 10, 8, ""},
      {"no lines at all", nullptr, 1, 0, 13, ""},
      {"14 lines", nullptr, 1, 14, 13, ""},
      {"4 lines", nullptr, 1, 4, 4, "Число линий:  13.   4.   Код: -1"},
      {"control line beyond the lines", [](TQenCalcA& e) { e.SetCntTpr(4); }, 2, 9, 0,
       "Номер контр. линии:  1.   0.   Код: -1"},
      {"control line 14", nullptr, 2, 14, 1, ""},
      {"negative station number", nullptr, 0, -1, 1, ""},
      {"leading densitometer B absent", [](TQenCalcA& e) { e.D.CstSum.Item[TCstSum::kDnsB] = 0; }, 22, 1, 0, ""},
      {"leading densitometer A absent", [](TQenCalcA& e) { e.D.CstSum.Item[TCstSum::kDnsA] = 0; }, 22, 0, 0, ""},
      {"leading viscometer B", nullptr, 23, 1, 1, "Ведущий вискозиметр:  0.   1.   Код: -1"},
      {"samples 29", nullptr, 13, 29, 720, ""},
      {"samples 3000", nullptr, 13, 3000, 3000, "Число проб на партию:  720.   3000.   Код: -1"},
      {"report cycle 25 h", nullptr, 11, 25, 2, ""},
      {"flag 2", nullptr, 20, 2, 0, ""},
      {"sampler type 3", nullptr, 25, 3, 0, ""},
      {"active sampler under type 1", [](TQenCalcA& e) { e.D.ExtCnst.TypePrb = 1; }, 26, 1, 0, ""},
      {"active sampler under type 2", [](TQenCalcA& e) { e.D.ExtCnst.TypePrb = 2; }, 26, 1, 1,
       "Замена активного пробоотборника:  0.   1.   Код: -1"},
      {"item 27", nullptr, 27, 0, 0, ""},
  };
  // A new fixture per case means each case starts from the defaults with an empty log and no
  // refreshes.
  for (const Case& c : cases) {
    EngineFixture f;
    TQenCalcA& e = *f.engine;
    if (c.setup) c.setup(e);
    e.SetCstSum(c.item, c.value);
    EXPECT_EQ(e.GetCstSum(c.item), c.stored) << c.what;
    const auto log = NewLog(e, 0);
    if (c.log.empty()) {
      EXPECT_TRUE(log.empty()) << c.what;
      EXPECT_TRUE(f.refresh.empty()) << c.what;
    } else {
      EXPECT_EQ(log, std::vector<std::string>{c.log + kStamp}) << c.what;
    }
  }
}

TEST(CstAccessors, SamplerItemsDriveTheFinalOutput) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  // Type 2 followed by active sampler 1 sends FINAL=1. Setting type 0 afterwards resets item 26 to
  // 0 and sends FINAL=0; the three calls yield five refresh codes.
  e.SetCstSum(25, 2);
  e.SetCstSum(26, 1);
  EXPECT_EQ(f.sent, std::vector<std::string>{"FINAL=1\r\n"});
  e.SetCstSum(25, 0);  // back to pulses: the first sampler, output off
  EXPECT_EQ(e.GetCstSum(26), 0);
  EXPECT_EQ(f.sent.back(), "FINAL=0\r\n");
  EXPECT_EQ(f.refresh, (std::vector<int>{7, 7, 5, 7, 4}));
}

TEST(CstAccessors, StationLimitsAndTheirRanges) {
  struct Case {
    int item;
    double value;
    bool accepted;
  };
  // The ranges are bounded on both sides: item 20 takes values from 0.5 to 20000 but neither 0 nor
  // 20000.01, item 13 goes down to -20, and items 22 and -1 fall outside the 22 items.
  const Case cases[] = {
      {20, 0, false}, {20, 0.5, true}, {20, 20000, true}, {20, 20000.01, false}, {21, 0, false},
      {13, -20, true}, {13, -20.01, false}, {14, 80, true}, {0, -0.01, false}, {7, 10000, true},
      {17, 1000, true}, {18, 2000, true}, {19, 2000.5, false}, {22, 1, false}, {-1, 1, false},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    TQenCalcA& e = *f.engine;
    const double before = e.GetAlarmCom(c.item);
    e.SetAlarmCom(c.item, c.value);
    EXPECT_EQ(e.GetAlarmCom(c.item), c.accepted ? c.value : before) << c.item << " " << c.value;
    EXPECT_EQ(e.D.ListIzmen.Count(), c.accepted ? 1 : 0) << c.item << " " << c.value;
  }
  // Item 17 is the station's vapour pressure, items 18..21 the quality-block limits.
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  // These are the defaults of items 0 to 21 in order.
  const double defaults[] = {1, 1, 0.5, 5, 5, 3, 1, 100, 10, 900, 800, 40, 10, 30, 0, 2, 0.3, 40, 40, 10, 10, 0.01};
  for (int i = 0; i < 22; ++i) EXPECT_EQ(e.GetAlarmCom(i), defaults[i]) << i;
  e.SetAlarmCom(17, 55);
  e.SetAlarmCom(21, 0.5);
  // Item 17 is stored in AlarmCom and item 21 in AlarmBkk, so one accessor serves both blocks.
  EXPECT_EQ(e.D.AlarmCom.Value[TAlarmCom::kPVapour], 55);
  EXPECT_EQ(e.D.AlarmBkk.Value[TAlarmBkk::kDifPMax], 0.5);
}

TEST(CstAccessors, LineItemsAndLimits) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(3);
  // Of these calls only the flowmeter kind change is logged. Line index 1 appears as "Линия 2",
  // and the refused diameter keeps its 250.
  e.SetCstTpr(1, 2, 1);
  e.SetCstTpr(1, 3, 2);   // a sensor flag is 0 or 1
  e.SetCstTpr(1, 1, -5);  // no negative diameter
  e.SetCstTpr(3, 0, 7);   // line 4 of 3
  // 10000.01 is refused, so the limit stays at 1900.
  e.SetAlarmTpr(0, 0, 10000.01);
  EXPECT_EQ(NewLog(e, 0), std::vector<std::string>{"Линия 2: вид расходомера:  0.   1.   Код: -1" + kStamp});
  EXPECT_EQ(e.GetCstTpr(1, 2), 1);
  EXPECT_EQ(e.GetCstTpr(1, 1), 250);
  EXPECT_EQ(e.GetCstTpr(2, 0), 3);
  EXPECT_EQ(e.GetCstTpr(3, 0), 0);  // beyond the configured lines
  EXPECT_EQ(e.GetCstTpr(0, 5), 0);
  EXPECT_EQ(e.GetAlarmTpr(0, 0), 1900);
  EXPECT_EQ(e.GetAlarmTpr(0, 2), 0);
  e.D.FlagAlarmTpr[2].FnuOut = 1;
  EXPECT_EQ(e.GetFlagAlarmTpr(2, 1), 1);
  EXPECT_EQ(e.GetFlagAlarmTpr(3, 1), 0);
}

TEST(CstAccessors, StationAlarmItemsReadTheirBytes) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  // byteOf[item] is the byte of Flag that the item reads; item 3 reads byte 10 and item 7 reads
  // byte 18. Items -1 and 19 read nothing and return 0.
  const int byteOf[] = {0, 1, 2, 10, 11, 12, 13, 18, 3, 14, 15, 16, 17, 4, 5, 6, 7, 19, 20};
  for (int item = 0; item < 19; ++item) {
    e.D.FlagAlarmCom.Flag = {};
    e.D.FlagAlarmCom.Flag[byteOf[item]] = 1;
    for (int other = -1; other <= 19; ++other) EXPECT_EQ(e.GetFlagAlarmCom(other), other == item ? 1 : 0) << item;
  }
}

TEST(CstAccessors, AbcTableGetterClampsItsIndexes) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(3);
  e.D.KoefTpr[2].Abc[3].Value[5] = 4.5;
  e.D.KoefTpr[0].Abc[0].Value[0] = 1.5;
  EXPECT_EQ(e.GetKoefTpr(20, 9, 9), 4.5);
  EXPECT_EQ(e.GetKoefTpr(-1, -1, -1), 1.5);
  e.SetKoefTpr(3, 0, 0, 9);
  e.SetKoefTpr(0, 4, 0, 9);
  e.SetKoefTpr(0, 0, 6, 9);
  EXPECT_TRUE(e.D.ListIzmen.Empty());
}

TEST(CstAccessors, MeanKFactorWeighsByPointIndex) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  for (int p = 0; p < 41; ++p) {
    e.D.KoefTpr[0].Fnu[p] = 1;
    e.D.KoefTpr[0].K[p] = p + 1;
  }
  // With all points in use and K from 1 to 41, the mean of points 0 to 39 is 20.5.
  EXPECT_EQ(e.GetKdTpr(0), 20.5);  // point 40 (K 41) takes no part
  // Points 0 and 2 in use, 1 not: the index, not the count, weights the mean.
  e.D.KoefTpr[1].Fnu = {};
  e.D.KoefTpr[1].Fnu[0] = e.D.KoefTpr[1].Fnu[2] = 1;
  e.D.KoefTpr[1].K[0] = 2;
  e.D.KoefTpr[1].K[1] = 100;
  e.D.KoefTpr[1].K[2] = 4;
  // 8/3 is what the running mean (m·i + K)/(i+1) gives: 2 after point 0, then (2·2 + 4)/3 at point
  // 2, with point 1 skipped.
  EXPECT_DOUBLE_EQ(e.GetKdTpr(1), 8.0 / 3);
  e.SetCntTpr(1);
  EXPECT_EQ(e.GetKdTpr(1), 0);
}

TEST(CstAccessors, AddedPointsFillTheFirstFreePoint) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  TKoefTpr& k = e.D.KoefTpr[0];
  k.K[0] = 5;  // F/nu 0: not in use
  e.AddPointTpr(0, 0, 0.5);
  EXPECT_EQ(k.Fnu[0], 0.5);
  k.K[0] = 1.5;
  // A point is free while Fnu·K stays below 1. Point 0 at 0.5·1.5 is still free, so the K-factor
  // goes into it; at 0.5·3 it is in use, so the next F/nu goes to point 1.
  e.AddPointTpr(0, 1, 3);  // 0.5 x 1.5 < 1: the K-factor lands in the same point
  EXPECT_EQ(k.K[0], 3);
  e.AddPointTpr(0, 0, 10);  // point 0 now in use
  EXPECT_EQ(k.Fnu[1], 10);
  k.Fnu.fill(1);
  k.K.fill(1);
  const TKoefTpr full = k;
  // When every point holds 1·1, no point is free and an added point changes nothing.
  e.AddPointTpr(0, 0, 99);
  e.AddPointTpr(0, 2, 99);
  EXPECT_EQ(k.Fnu, full.Fnu);
  EXPECT_EQ(k.K, full.K);
  EXPECT_TRUE(e.D.ListIzmen.Empty());
}

TEST(CstAccessors, WorkingCopyAndManualBordersClampAndLogNothing) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCopyAbc(3, 5, 2.5);
  e.SetCopyAbc(4, 0, 9);
  e.SetRuchAbc(2, 7.5);
  e.SetRuchAbc(3, 9);
  EXPECT_EQ(e.GetCopyAbc(9, 9), 2.5);
  // The copy setter refused range 4, so reading (4, 0) clamps to range 3, coefficient 0, which
  // still holds 0. GetRuchAbc(5) clamps to border 2 in the same way, and border 3 was refused.
  EXPECT_EQ(e.GetCopyAbc(4, 0), 0);  // clamped to range 3, coefficient 0
  EXPECT_EQ(e.GetRuchAbc(5), 7.5);
  e.ClearCopyAbc();
  EXPECT_EQ(e.GetCopyAbc(3, 5), 0);
  EXPECT_TRUE(e.D.ListIzmen.Empty());
  EXPECT_TRUE(f.refresh.empty());
}

TEST(CstAccessors, InstrumentCoefficients) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetKoefVsk(0, 2, -0.0000012345);
  e.SetKoefVsk(2, 0, 1);
  e.SetKoefDns(0, 9, 1);
  // The viscometer index is printed as given, starting from 0, and a small coefficient in exponent
  // form, -1,2345E-6. Viscometer 2 and densitometer coefficient 9 are refused.
  EXPECT_EQ(NewLog(e, 0), std::vector<std::string>{"Вискозиметр 0: коэфф. V2:  0.   -1,2345E-6.   Код: -1" + kStamp});
  EXPECT_EQ(e.GetKoefVsk(0, 2), -0.0000012345);
  EXPECT_EQ(e.GetKoefVsk(0, 3), 0);
  EXPECT_EQ(e.GetKoefDns(2, 0), 0);
}
