#include <gtest/gtest.h>

#include "tests/engine/EngineFixture.h"
#include "tests/engine/SectionText.h"

using enginetest::EngineFixture;
using enginetest::Zeros;
using TSection = TQenCalcA::TSection;

TEST(Sections, AlarmLimitsWithTheirDefaults) {
  EngineFixture f;
  EXPECT_EQ(f.engine->StrAlarmCom(),
            "AlarmCom:\r\n"
            "1\r\n1\r\n0,5\r\n5\r\n5\r\n3\r\n1\r\n100\r\n10\r\n900\r\n800\r\n40\r\n10\r\n30\r\n0\r\n2\r\n0,3\r\n"
            "40\r\n"
            "40\r\n10\r\n10\r\n0,01\r\n"
            "EndAlarmCom\r\n");
  EngineFixture dot('.');
  EXPECT_EQ(dot.engine->StrSectionValue(TSection::AlarmCom, 16), "0.3");
}

TEST(Sections, SystemItemsAndRingCounts) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.D.ExtCnst.TypePrb = 2;  // items 25 and 26 are not part of the section
  EXPECT_EQ(e.StrCstSum(),
            "CstSum:\r\n"
            "1\r\n13\r\n1\r\n1\r\n1\r\n1\r\n1\r\n0\r\n0\r\n0\r\n0\r\n2\r\n8\r\n720\r\n4\r\n5\r\n"
            "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
            "EndCstSum\r\n");
  EXPECT_EQ(e.StrCntRepData(), "CntRepData:\r\n73\r\n61\r\n37\r\n31\r\n32\r\n13\r\nEndCntRepData\r\n");
}

TEST(Sections, LineBlocksFollowTheNumberOfLinesAndPadABadIndex) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(2);
  e.D.CstTpr[1].Kind = 1;
  e.D.FlagAlarmTpr[0].QMax = 1;
  e.D.AlarmTpr[1].QMax = 1234.5;
  EXPECT_EQ(e.StrCstTpr(),
            "CstTpr:\r\n"
            "CstTpr0:\r\n1\r\n250\r\n0\r\n0\r\n0\r\nEndCstTpr0\r\n"
            "CstTpr1:\r\n2\r\n250\r\n1\r\n0\r\n0\r\nEndCstTpr1\r\n"
            "EndCstTpr\r\n");
  EXPECT_EQ(e.StrFlagAlarmTpr(),
            "FlagAlarmTpr:\r\n"
            "FlagAlarmTpr0:\r\n1\r\n0\r\nEndFlagAlarmTpr0\r\n"
            "FlagAlarmTpr1:\r\n0\r\n0\r\nEndFlagAlarmTpr1\r\n"
            "EndFlagAlarmTpr\r\n");
  EXPECT_EQ(e.StrSectionBlock(TSection::AlarmTpr, 1), "AlarmTpr1:\r\n1234,5\r\n1900\r\nEndAlarmTpr1\r\n");
  // Line 3 holds data, but only two lines are configured.
  EXPECT_EQ(e.StrSectionBlock(TSection::AlarmTpr, 2), "AlarmTpr2:\r\n0\r\n0\r\nEndAlarmTpr2\r\n");
  e.D.KoefTpr[12].Abc[0].Value[0] = 5;
  EXPECT_EQ(e.StrKoefTprLine(12), "KoefTpr12:\r\n" + Zeros(24) + "EndKoefTpr12\r\n");
  EXPECT_EQ(e.StrKdTpr(), "KdTpr:\r\n0\r\n0\r\nEndKdTpr\r\n");
}

TEST(Sections, AbcTablesRunRangeByRange) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(1);
  e.D.KoefTpr[0].Abc[0].Value = {10, 20.5, 1.5, -2, 0.000001, 0.05};
  e.D.KoefTpr[0].Abc[3].Value[5] = 123456789012345.0;
  EXPECT_EQ(e.StrKoefTpr(),
            "KoefTpr:\r\nKoefTpr0:\r\n"
            "10\r\n20,5\r\n1,5\r\n-2\r\n1E-6\r\n0,05\r\n" +
                Zeros(17) + "1,23456789012E14\r\n" +
                "EndKoefTpr0\r\nEndKoefTpr\r\n");
  e.SetCopyAbc(1, 0, 0.25);
  EXPECT_EQ(e.StrCopyAbc(), "CopyAbc:\r\n" + Zeros(6) + "0,25\r\n" + Zeros(17) + "EndCopyAbc\r\n");
  e.SetRuchAbc(1, 3);
  EXPECT_EQ(e.StrRuchAbc(), "RuchAbc:\r\n0\r\n3\r\n0\r\nEndRuchAbc\r\n");
}

TEST(Sections, CalibrationPointsOnThreeLevels) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(2);
  e.D.KoefTpr[1].Fnu[0] = 12.5;
  e.D.KoefTpr[1].K[0] = 1000.25;
  e.D.KoefTpr[1].K[40] = 999;
  const std::string line0 = "PointTpr0:\r\n"
                            "PointTpr0_0:\r\n" + Zeros(41) + "EndPointTpr0_0\r\n"
                            "PointTpr0_1:\r\n" + Zeros(41) + "EndPointTpr0_1\r\n"
                            "EndPointTpr0\r\n";
  const std::string line1 = "PointTpr1:\r\n"
                            "PointTpr1_0:\r\n12,5\r\n" + Zeros(40) + "EndPointTpr1_0\r\n"
                            "PointTpr1_1:\r\n1000,25\r\n" + Zeros(39) + "999\r\nEndPointTpr1_1\r\n"
                            "EndPointTpr1\r\n";
  EXPECT_EQ(e.StrPointTpr(), "PointTpr:\r\n" + line0 + line1 + "EndPointTpr\r\n");
  EXPECT_EQ(e.StrPointTprLine(1), line1);
}

TEST(Sections, InstrumentCoefficients) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.D.KoefDns[1].Value[TKoefDns::k21B] = -1.5;
  e.D.KoefVsk[0].Value = {1, 2, 3};
  EXPECT_EQ(e.StrKoefDns(), "KoefDns:\r\nKoefDns0:\r\n" + Zeros(9) + "EndKoefDns0\r\nKoefDns1:\r\n" + Zeros(8) +
                                "-1,5\r\nEndKoefDns1\r\nEndKoefDns\r\n");
  EXPECT_EQ(e.StrKoefVsk(),
            "KoefVsk:\r\nKoefVsk0:\r\n1\r\n2\r\n3\r\nEndKoefVsk0\r\nKoefVsk1:\r\n0\r\n0\r\n0\r\nEndKoefVsk1\r\nEndKoefVsk\r\n");
}

TEST(Sections, ViscometerConstantsWithFifteenDigits) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.D.MonthEndEnabled = 1;
  e.D.KoefVsk[0].Value = {1.0 / 3, 2, -0.5};
  e.D.KoefVsk[1].Value[2] = 1e20;
  EXPECT_EQ(e.StrAllVskConst(),
            "AllVskConst:\r\n1\r\n0,333333333333333\r\n2\r\n-0,5\r\n0\r\n0\r\n1E20\r\nEndAllVskConst\r\n");
}

TEST(Sections, TextListsAsStored) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  EXPECT_EQ(e.StrListSend(), "ListSend:\r\nEndListSend\r\n");
  EXPECT_EQ(e.StrPathFile(),
            "PathFile:\r\nc:\\Fel\\Lam\\CfgQen\\\r\nc:\\Fel\\Qen\\Trend\\Arhiv\\\r\n\r\n"
            "c:\\Fel\\Qen\\Otchet\\Arhiv\\\r\n\r\nEndPathFile\r\n");
  e.SetCstSum(TCstSum::kStation, 7);
  EXPECT_EQ(e.StrListIzmen(), "ListIzmen:\r\nНомер СИКН:  1.   7.   Код: -1  15.01.2026 10:00:00\r\nEndListIzmen\r\n");
  f.Cycle("15.01.2026 10:00:05\r\nTT=1.5\r\n");
  EXPECT_EQ(e.StrListRecieve(), "ListRecieve:\r\n15.01.2026 10:00:05\r\nTT=1.5\r\nEndListRecieve\r\n");
}

TEST(Sections, ConstantsComparisonBlock) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCstSum(TCstSum::kStation, 12);
  e.SetCntTpr(3);
  e.SetAlarmTpr(2, 0, 1500.75);
  EXPECT_EQ(e.StrCstForSlich(2), "CstForSlich:\r\n12\r\n3\r\n1500,75\r\nEndCstForSlich\r\n");
  EXPECT_EQ(e.StrCstForSlich(3), "CstForSlich:\r\n12\r\n3\r\n0\r\nEndCstForSlich\r\n");
}
