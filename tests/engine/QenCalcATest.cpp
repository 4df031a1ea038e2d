/*
 * Exercises TQenCalcA through EngineFixture: the ring and line-count setters with their bounds,
 * packet cycles run from the event loop, the 100-line lists with their stamps, the output senders
 * and their codes, and the defaults read back through the typed getters. Each test builds its own
 * fixture. f.refresh collects the codes the engine fires and f.sent the strings it sends out.
 * SetStrOutData only queues work, so a test must call EngineFixture::Drain before it looks at the
 * results of a cycle.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/EngineFixture.h"

using enginetest::EngineFixture;

TEST(QenCalcA, RingSizesAcceptOnly1To101) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  EXPECT_EQ(e.CntMin(), 61);
  // 61 is listed too: CntMin stays 61 for every value here, whether it is refused (0, 102, -5) or
  // equals the current size.
  for (int bad : {0, 102, -5, 61}) {
    e.SetCntMin(bad);
    EXPECT_EQ(e.CntMin(), 61) << bad;
  }
  e.SetCntMin(101);
  EXPECT_EQ(e.CntMin(), 101);
  // The ring follows its size, keeping its newest slots.
  e.D.Ring(qen::kRangeMin)[0].Time = 5;
  EXPECT_EQ(e.D.Ring(qen::kRangeMin).size(), 101u);
  // Shrinking from 101 slots to 1 keeps slot 0, the one whose Time was set to 5, so index 0 holds
  // the newest entry.
  e.SetCntMin(1);
  ASSERT_EQ(e.D.Ring(qen::kRangeMin).size(), 1u);
  EXPECT_EQ(e.D.Ring(qen::kRangeMin)[0].Time, 5);
}

TEST(QenCalcA, RingSizeByRangeCode) {
  EngineFixture f;
  // Codes 7 and 8, like -1 below, report no ring size at all.
  const int expected[] = {73, 61, 37, 31, 32, 13, 73, 0, 0};
  for (int r = 0; r < 9; ++r) EXPECT_EQ(f.engine->GetCntRepData(r), expected[r]) << r;
  EXPECT_EQ(f.engine->GetCntRepData(-1), 0);
}

TEST(QenCalcA, NumberOfLinesStaysWithin1To13) {
  EngineFixture f;
  // Both values lie outside 1..13 and leave the default of 13 in place.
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
  // After two cycles ListRecieve holds only the later packet, so it keeps just the last one
  // received.
  EXPECT_EQ(f.engine->D.ListRecieve.Text(), "TT=2\r\n");
}

// The event type is public: a plain event of it, as any object may post,
// carries no packet and runs no cycle.
TEST(QenCalcA, APlainEventOfThePacketTypeRunsNothing) {
  EngineFixture f;
  f.engine->SetStrOutData("TT=1\r\n");
  EngineFixture::Drain();
  f.refresh.clear();
  // Posted directly and not through SetStrOutData, so no packet comes with it and the received
  // list still shows TT=1.
  QCoreApplication::postEvent(f.engine.get(), new QEvent(TQenCalcA::WM_CALC_DATA));
  EngineFixture::Drain();
  EXPECT_TRUE(f.refresh.empty());
  EXPECT_EQ(f.engine->D.ListRecieve.Text(), "TT=1\r\n");
}

TEST(QenCalcA, ListsKeepTheLast100LinesWithDateAndTime) {
  EngineFixture f(',', platform::EncodeDateTime(2026, 3, 7, 9, 5, 4));
  for (int i = 0; i < 105; ++i) f.engine->AddAlarmLine("line " + std::to_string(i));
  EXPECT_EQ(f.engine->D.ListAlarm.Count(), 100);
  EXPECT_EQ(f.engine->D.ListAlarm[0], "line 5  07.03.2026 09:05:04");
  // AddAlarmLine fires nothing, while the Notify variants below fire 6 for alarms and 7 for
  // changes.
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
  // Six calls make five entries, so SendStrData("") sends and fires nothing. LC=1 fires 3, LC=0
  // fires 2, FINAL=1 fires 5 and FINAL=0 fires 4.
  EXPECT_EQ(f.refresh, (std::vector<int>{3, 2, 5, 3, 4}));
}

TEST(QenCalcA, DefaultsThroughTheTypedGetters) {
  EngineFixture f('.', platform::EncodeDateTime(2026, 5, 6, 7, 8, 9));
  TQenCalcA& e = *f.engine;
  const int rings[] = {e.CntTek(), e.CntMin(), e.CntCh2(), e.CntChas(), e.CntSmn(), e.CntSut(), e.CntMes()};
  EXPECT_EQ(std::vector<int>(std::begin(rings), std::end(rings)), (std::vector<int>{73, 61, 37, 73, 31, 32, 13}));
  const int ranges[] = {qen::kRangeTek, qen::kRangeMin, qen::kRangeCh2, qen::kRangeSmn,
                        qen::kRangeSut, qen::kRangeMes, qen::kRangeAcc, qen::kRangeChas};
  const std::size_t built[] = {73, 61, 37, 31, 32, 13, 1, 73};
  // The ring for kRangeAcc is built with a single slot, though no Cnt getter reports it.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(e.D.Ring(ranges[i]).size(), built[i]) << ranges[i];

  // System items 0..26; the station number 1 is this system's choice, the
  // print permissions 16..18 come only from the constants file.
  const int items[] = {1, 13, 1, 1, 1, 1, 1, 0, 0, 0, 0, 2, 8, 720, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 27; ++i) EXPECT_EQ(e.GetCstSum(i), items[i]) << "item " << i;
  for (int line = 0; line < 13; ++line) {
    const int cst[] = {line + 1, 250, 0, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(e.GetCstTpr(line, i), cst[i]) << line << " " << i;
    EXPECT_EQ(e.GetAlarmTpr(line, 0), 1900);
    EXPECT_EQ(e.GetAlarmTpr(line, 1), 1900);
  }
  const double limits[] = {1.0, 1.0, 0.5, 5.0, 5.0, 3.0, 1.0, 100, 10, 900, 800,
                           40,  10,  30,  0,   2.0, 0.3, 40,  40,  10, 10,  0.01};
  for (int i = 0; i < 22; ++i) EXPECT_EQ(e.GetAlarmCom(i), limits[i]) << "limit " << i;
  EXPECT_EQ(e.GetCstPrb(0), 20000);
  EXPECT_EQ(e.GetCstPrb(1), 20000);
  // The fixture clock, 07:08:09 on 06.05.2026, seeds the Mgn times, ArhDate and both decoded
  // times, hence hour 7 and second 9.
  EXPECT_EQ(e.GetMgnDataDT(), f.now);
  EXPECT_EQ(e.D.Mgn.PrevTime, f.now);
  EXPECT_EQ(e.D.ArhDate, f.now);
  EXPECT_EQ(e.D.DecNow.Fields.hour, 7);
  EXPECT_EQ(e.D.DecPrev.Fields.second, 9);

  // The engine's own state.
  EXPECT_EQ(e.D.DecSep, '.');
  EXPECT_EQ(e.D.KodParol, -1);
  EXPECT_EQ(e.D.NumPovTpr, -1);
  EXPECT_EQ(e.D.LinkHold, 3);
  EXPECT_EQ(e.D.StartHold, 3);
  EXPECT_EQ(e.D.MinCount, 12);
  EXPECT_EQ(e.D.LastSavedPulses, -1.0);
  EXPECT_EQ(e.D.TrendPath, "c:\\Fel\\Qen\\Trend\\Arhiv\\");
  // ListPathFile holds five CRLF-ended lines, the third and fifth of them empty.
  EXPECT_EQ(e.D.ListPathFile.Text(),
            "c:\\Fel\\Lam\\CfgQen\\\r\nc:\\Fel\\Qen\\Trend\\Arhiv\\\r\n\r\nc:\\Fel\\Qen\\Otchet\\Arhiv\\\r\n\r\n");
  EXPECT_TRUE(e.D.ListIzmen.Empty() && e.D.ListAlarm.Empty() && e.D.ListRecieve.Empty());
}
