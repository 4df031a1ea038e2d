#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/EngineFixture.h"

using enginetest::EngineFixture;

TEST(QenCalcA, RingSizesAcceptOnly1To101) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  EXPECT_EQ(e.CntMin(), 61);
  for (int bad : {0, 102, -5, 61}) {
    e.SetCntMin(bad);
    EXPECT_EQ(e.CntMin(), 61) << bad;
  }
  e.SetCntMin(101);
  EXPECT_EQ(e.CntMin(), 101);
  // The ring follows its size, keeping its newest slots.
  e.D.Ring(qen::kRangeMin)[0].Time = 5;
  EXPECT_EQ(e.D.Ring(qen::kRangeMin).size(), 101u);
  e.SetCntMin(1);
  ASSERT_EQ(e.D.Ring(qen::kRangeMin).size(), 1u);
  EXPECT_EQ(e.D.Ring(qen::kRangeMin)[0].Time, 5);
}

TEST(QenCalcA, RingSizeByRangeCode) {
  EngineFixture f;
  const int expected[] = {73, 61, 37, 31, 32, 13, 73, 0, 0};
  for (int r = 0; r < 9; ++r) EXPECT_EQ(f.engine->GetCntRepData(r), expected[r]) << r;
  EXPECT_EQ(f.engine->GetCntRepData(-1), 0);
}

TEST(QenCalcA, NumberOfLinesStaysWithin1To13) {
  EngineFixture f;
  for (int bad : {0, 14}) {
    f.engine->SetCntTpr(bad);
    EXPECT_EQ(f.engine->GetCntTpr(), 13);
  }
  f.engine->SetCntTpr(4);
  EXPECT_EQ(f.engine->GetCntTpr(), 4);
}

TEST(QenCalcA, EveryPacketRunsItsOwnCycleFromTheEventLoop) {
  EngineFixture f;
  f.engine->SetStrOutData("TT=1\r\n");
  f.engine->SetStrOutData("TT=2\r\n");
  EXPECT_TRUE(f.refresh.empty());  // nothing runs inside the call
  EngineFixture::Drain();
  // Each cycle ends with code 1 (its alarm lines fire 6 before it).
  EXPECT_EQ(std::count(f.refresh.begin(), f.refresh.end(), 1), 2);
  EXPECT_EQ(f.refresh.back(), 1);
  EXPECT_EQ(f.engine->D.ListRecieve.Text(), "TT=2\r\n");
}

TEST(QenCalcA, ListsKeepTheLast100LinesWithDateAndTime) {
  EngineFixture f(',', platform::EncodeDateTime(2026, 3, 7, 9, 5, 4));
  for (int i = 0; i < 105; ++i) f.engine->AddAlarmLine("line " + std::to_string(i));
  EXPECT_EQ(f.engine->D.ListAlarm.Count(), 100);
  EXPECT_EQ(f.engine->D.ListAlarm[0], "line 5  07.03.2026 09:05:04");
  EXPECT_TRUE(f.refresh.empty());
  f.engine->NotifyAlarmLine("a");
  f.engine->NotifyIzmenLine("b");
  EXPECT_EQ(f.refresh, (std::vector<int>{6, 7}));
  EXPECT_EQ(f.engine->D.ListIzmen[0], "b  07.03.2026 09:05:04");
}

TEST(QenCalcA, OutputSendersFireTheirCodes) {
  EngineFixture f;
  f.engine->SendLC(1);
  f.engine->SendLC(0);
  f.engine->SendFINAL(1);
  f.engine->SendStrData("");
  f.engine->SendLC(5);  // a value above 0 is a 1
  f.engine->SendFINAL(-2);
  EXPECT_EQ(f.sent, (std::vector<std::string>{"LC=1\r\n", "LC=0\r\n", "FINAL=1\r\n", "LC=1\r\n", "FINAL=0\r\n"}));
  EXPECT_EQ(f.refresh, (std::vector<int>{3, 2, 5, 3, 4}));
}
