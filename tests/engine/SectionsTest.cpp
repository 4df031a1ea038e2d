/*
 * Checks the text the engine writes for each data section: a "Name:" header, one value per CR LF
 * line and an "EndName" line, with reals written using the fixture's decimal separator, a comma
 * unless the fixture is built with '.'. Each test builds a fresh EngineFixture, changes the
 * engine's data either directly in D or through its Set methods, and compares the whole text.
 * Sections kept per measuring line nest one indexed block per line, and the number of blocks
 * follows SetCntTpr. A block asked for by an index past the configured lines comes out as zeros,
 * whatever is stored there.
 */
#include <gtest/gtest.h>

#include "tests/engine/EngineFixture.h"
#include "tests/engine/SectionText.h"

using enginetest::EngineFixture;
using enginetest::Zeros;
using TSection = TQenCalcA::TSection;

TEST(Sections, AlarmLimitsWithTheirDefaults) {
  EngineFixture f;
  // Twenty-two default values. Reals such as item 2 come out as "0,5" with the default comma
  // separator.
  EXPECT_EQ(f.engine->StrAlarmCom(),
            "AlarmCom:\r\n"
            "1\r\n1\r\n0,5\r\n5\r\n5\r\n3\r\n1\r\n100\r\n10\r\n900\r\n800\r\n40\r\n10\r\n30\r\n0\r\n2\r\n0,3\r\n"
            "40\r\n"
            "40\r\n10\r\n10\r\n0,01\r\n"
            "EndAlarmCom\r\n");
  // Only the separator changes with a '.' fixture: item 16, written "0,3" above, reads "0.3".
  EngineFixture dot('.');
  EXPECT_EQ(dot.engine->StrSectionValue(TSection::AlarmCom, 16), "0.3");
}

TEST(Sections, SystemItemsAndRingCounts) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.D.ExtCnst.TypePrb = 2;  // items 25 and 26 are not part of the section
  // Twenty-five values, items 0 to 24, of which the last nine are 0 by default.
  EXPECT_EQ(e.StrCstSum(),
            "CstSum:\r\n"
            "1\r\n13\r\n1\r\n1\r\n1\r\n1\r\n1\r\n0\r\n0\r\n0\r\n0\r\n2\r\n8\r\n720\r\n4\r\n5\r\n"
            "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
            "EndCstSum\r\n");
  // Six default values written straight under the header, with no per-line blocks.
  EXPECT_EQ(e.StrCntRepData(), "CntRepData:\r\n73\r\n61\r\n37\r\n31\r\n32\r\n13\r\nEndCntRepData\r\n");
}

TEST(Sections, LineBlocksFollowTheNumberOfLinesAndPadABadIndex) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  // Two lines configured, so there are blocks 0 and 1 only. Each block's index is part of both its
  // header and its end line, as in CstTpr1 and EndCstTpr1.
  e.SetCntTpr(2);
  e.D.CstTpr[1].Kind = 1;
  e.D.FlagAlarmTpr[0].QMax = 1;
  e.D.AlarmTpr[1].QMax = 1234.5;
  EXPECT_EQ(e.StrCstTpr(),
            "CstTpr:\r\n"
            "CstTpr0:\r\n1\r\n250\r\n0\r\n0\r\n0\r\nEndCstTpr0\r\n"
            "CstTpr1:\r\n2\r\n250\r\n1\r\n0\r\n0\r\nEndCstTpr1\r\n"
            "EndCstTpr\r\n");
  // QMax of FlagAlarmTpr is the first of the two values in each block.
  EXPECT_EQ(e.StrFlagAlarmTpr(),
            "FlagAlarmTpr:\r\n"
            "FlagAlarmTpr0:\r\n1\r\n0\r\nEndFlagAlarmTpr0\r\n"
            "FlagAlarmTpr1:\r\n0\r\n0\r\nEndFlagAlarmTpr1\r\n"
            "EndFlagAlarmTpr\r\n");
  // StrSectionBlock writes one indexed block of a sectioned table. The stored 1234.5 comes out as
  // "1234,5", and the second value keeps its default 1900.
  EXPECT_EQ(e.StrSectionBlock(TSection::AlarmTpr, 1), "AlarmTpr1:\r\n1234,5\r\n1900\r\nEndAlarmTpr1\r\n");
  // Line 3 holds data, but only two lines are configured.
  EXPECT_EQ(e.StrSectionBlock(TSection::AlarmTpr, 2), "AlarmTpr2:\r\n0\r\n0\r\nEndAlarmTpr2\r\n");
  e.D.KoefTpr[12].Abc[0].Value[0] = 5;
  EXPECT_EQ(e.StrKoefTprLine(12), "KoefTpr12:\r\n" + Zeros(24) + "EndKoefTpr12\r\n");
  // One value per configured line, so two.
  EXPECT_EQ(e.StrKdTpr(), "KdTpr:\r\n0\r\n0\r\nEndKdTpr\r\n");
}

TEST(Sections, AbcTablesRunRangeByRange) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(1);
  e.D.KoefTpr[0].Abc[0].Value = {10, 20.5, 1.5, -2, 0.000001, 0.05};
  e.D.KoefTpr[0].Abc[3].Value[5] = 123456789012345.0;
  // Reals keep at most 12 significant digits and use an exponent where needed: 0.000001 becomes
  // "1E-6" and 123456789012345 becomes "1,23456789012E14".
  EXPECT_EQ(e.StrKoefTpr(),
            "KoefTpr:\r\nKoefTpr0:\r\n"
            "10\r\n20,5\r\n1,5\r\n-2\r\n1E-6\r\n0,05\r\n" +
                Zeros(17) + "1,23456789012E14\r\n" +
                "EndKoefTpr0\r\nEndKoefTpr\r\n");
  // Range 1, value 0 is value number 6 of the flat list, so six zeros come before "0,25" and
  // seventeen follow it.
  e.SetCopyAbc(1, 0, 0.25);
  EXPECT_EQ(e.StrCopyAbc(), "CopyAbc:\r\n" + Zeros(6) + "0,25\r\n" + Zeros(17) + "EndCopyAbc\r\n");
  // Three values, with the middle one set to 3.
  e.SetRuchAbc(1, 3);
  EXPECT_EQ(e.StrRuchAbc(), "RuchAbc:\r\n0\r\n3\r\n0\r\nEndRuchAbc\r\n");
}

TEST(Sections, CalibrationPointsOnThreeLevels) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(2);
  // Each line has two sub-blocks of 41 values each: _0 for the F/nu points and _1 for the K
  // points.
  e.D.KoefTpr[1].Fnu[0] = 12.5;
  e.D.KoefTpr[1].K[0] = 1000.25;
  // K[40] is the last point, so 1000,25, then 39 zeros, then 999 make up the 41 values.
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
  // The single-line writer gives exactly the block that the whole section embeds.
  EXPECT_EQ(e.StrPointTprLine(1), line1);
}

TEST(Sections, InstrumentCoefficients) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  // k21B is the ninth and last value of its block, so eight zeros come before -1,5 in block 1.
  e.D.KoefDns[1].Value[TKoefDns::k21B] = -1.5;
  e.D.KoefVsk[0].Value = {1, 2, 3};
  EXPECT_EQ(e.StrKoefDns(), "KoefDns:\r\nKoefDns0:\r\n" + Zeros(9) + "EndKoefDns0\r\nKoefDns1:\r\n" + Zeros(8) +
                                "-1,5\r\nEndKoefDns1\r\nEndKoefDns\r\n");
  // Two blocks of three values each, with unset values written as 0.
  EXPECT_EQ(e.StrKoefVsk(),
            "KoefVsk:\r\n"
            "KoefVsk0:\r\n1\r\n2\r\n3\r\nEndKoefVsk0\r\n"
            "KoefVsk1:\r\n0\r\n0\r\n0\r\nEndKoefVsk1\r\n"
            "EndKoefVsk\r\n");
}

TEST(Sections, ViscometerConstantsWithFifteenDigits) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.D.MonthEndEnabled = 1;
  // This section uses fifteen significant digits, against twelve in KoefTpr, so 1/3 gives
  // 0,333333333333333. The first value is MonthEndEnabled, followed by both viscometers' three
  // constants in order.
  e.D.KoefVsk[0].Value = {1.0 / 3, 2, -0.5};
  e.D.KoefVsk[1].Value[2] = 1e20;
  EXPECT_EQ(e.StrAllVskConst(),
            "AllVskConst:\r\n1\r\n0,333333333333333\r\n2\r\n-0,5\r\n0\r\n0\r\n1E20\r\nEndAllVskConst\r\n");
}

TEST(Sections, TextListsAsStored) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  // An empty list writes only its header and its end line.
  EXPECT_EQ(e.StrListSend(), "ListSend:\r\nEndListSend\r\n");
  EXPECT_EQ(e.StrPathFile(),
            "PathFile:\r\nc:\\Fel\\Lam\\CfgQen\\\r\nc:\\Fel\\Qen\\Trend\\Arhiv\\\r\n\r\n"
            "c:\\Fel\\Qen\\Otchet\\Arhiv\\\r\n\r\nEndPathFile\r\n");
  // A change through SetCstSum adds one change-log line, and StrListIzmen writes it as stored,
  // stamped with the fixture's clock.
  e.SetCstSum(TCstSum::kStation, 7);
  EXPECT_EQ(e.StrListIzmen(), "ListIzmen:\r\nНомер СИКН:  1.   7.   Код: -1  15.01.2026 10:00:00\r\nEndListIzmen\r\n");
  // Text received in a cycle is kept line for line and written back unchanged.
  f.Cycle("15.01.2026 10:00:05\r\nTT=1.5\r\n");
  EXPECT_EQ(e.StrListRecieve(), "ListRecieve:\r\n15.01.2026 10:00:05\r\nTT=1.5\r\nEndListRecieve\r\n");
}

TEST(Sections, ConstantsComparisonBlock) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  // CstForSlich takes the station, the line count and item 0 of AlarmTpr for the line asked for.
  e.SetCstSum(TCstSum::kStation, 12);
  e.SetCntTpr(3);
  e.SetAlarmTpr(2, 0, 1500.75);
  EXPECT_EQ(e.StrCstForSlich(2), "CstForSlich:\r\n12\r\n3\r\n1500,75\r\nEndCstForSlich\r\n");
  EXPECT_EQ(e.StrCstForSlich(3), "CstForSlich:\r\n12\r\n3\r\n0\r\nEndCstForSlich\r\n");
}

TEST(Sections, MeasuredLineBlocksEndWithSpareLines) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(3);
  for (int item = 0; item < 15; ++item) e.SetMgnDataTpr(1, item, item + 0.5);
  // Only items 0 to 13 appear. The block's last two lines are spare and stay 0, so item 14's value
  // of 14,5 is not written.
  const std::string line1 = "MgnDataTpr1:\r\n0,5\r\n1,5\r\n2,5\r\n3,5\r\n4,5\r\n5,5\r\n6,5\r\n7,5\r\n8,5\r\n9,5\r\n"
                            "10,5\r\n11,5\r\n12,5\r\n13,5\r\n0\r\n0\r\nEndMgnDataTpr1\r\n";
  EXPECT_EQ(e.StrMgnDataTpr(), "MgnDataTpr:\r\nMgnDataTpr0:\r\n" + Zeros(16) + "EndMgnDataTpr0\r\n" + line1 +
                                   "MgnDataTpr2:\r\n" + Zeros(16) + "EndMgnDataTpr2\r\nEndMgnDataTpr\r\n");
  // Five values per density block, with item 3 taking 850,25.
  e.SetMgnDataDns(1, 3, 850.25);
  EXPECT_EQ(e.StrSectionBlock(TSection::MgnDataDns, 1),
            "MgnDataDns1:\r\n0\r\n0\r\n0\r\n850,25\r\n0\r\nEndMgnDataDns1\r\n");
  e.SetMgnDataVsk(0, 4, 9);  // item 4 is not part of the block
  EXPECT_EQ(e.StrSectionBlock(TSection::MgnDataVsk, 0), "MgnDataVsk0:\r\n" + Zeros(6) + "EndMgnDataVsk0\r\n");
}

TEST(Sections, StationValuesWithTheTimeOfTheData) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  // The data time becomes two lines, date and then time, ahead of the values.
  e.D.Mgn.Time = platform::EncodeDateTime(2026, 3, 7, 9, 5, 4);
  e.SetMgnDataSum(0, 35.5);
  e.SetMgnDataSum(13, 0.125);
  e.SetMgnDataSum(14, 5);  // a single value only
  // Items 0 to 13 give fourteen values: 35,5, then twelve zeros, then 0,125.
  EXPECT_EQ(e.StrMgnDataSum(), "MgnDataSum:\r\n07.03.2026\r\n09:05:04\r\n35,5\r\n" + Zeros(12) +
                                   "0,125\r\nEndMgnDataSum\r\n");
  e.SetMgnComBkk(9, 77);  // likewise beyond the six lines of the section
  e.SetMgnComBkk(1, 0.4);
  EXPECT_EQ(e.StrMgnComBkk(), "MgnComBkk:\r\n0\r\n0,4\r\n0\r\n0\r\n0\r\n0\r\nEndMgnComBkk\r\n");
  e.SetMgnKontBkk(7, 1);
  e.SetMgnKontBkk(4, 1);
  // Seven values: item 4 shows 1, and item 7 lies past them.
  EXPECT_EQ(e.StrMgnKontBkk(), "MgnKontBkk:\r\n0\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\nEndMgnKontBkk\r\n");
  e.SetMgnKontQen(0, 1);
  // The value set for item 0 is 1, yet the section reads 3. SetStrData replies the same for
  // "SetMgnKontQen 0 1".
  EXPECT_EQ(e.StrMgnKontQen(), "MgnKontQen:\r\n3\r\n" + Zeros(9) + "EndMgnKontQen\r\n");
  // Two values, both at their default.
  EXPECT_EQ(e.StrCstPrb(), "CstPrb:\r\n20000\r\n20000\r\nEndCstPrb\r\n");
}

TEST(Sections, KeysAndManualValues) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(1);
  // Setting item 3 also sets the fifth value, for keys and manual values alike, as the two
  // expected blocks show.
  e.SetKeyDns(1, 3, 1);
  e.SetValueKeyDns(1, 3, 860.5);
  e.SetKeyTpr(0, 2, 1);
  e.SetKeySum(1, 1);
  EXPECT_EQ(e.StrKeyDns(), "KeyDns:\r\nKeyDns0:\r\n" + Zeros(5) + "EndKeyDns0\r\n" +
                               "KeyDns1:\r\n0\r\n0\r\n0\r\n1\r\n1\r\nEndKeyDns1\r\nEndKeyDns\r\n");
  EXPECT_EQ(e.StrSectionBlock(TSection::ValKeyDns, 1),
            "ValKeyDns1:\r\n0\r\n0\r\n0\r\n860,5\r\n860,5\r\nEndValKeyDns1\r\n");
  // One line is configured, so there is a single four-value block.
  EXPECT_EQ(e.StrKeyTpr(), "KeyTpr:\r\nKeyTpr0:\r\n0\r\n0\r\n1\r\n0\r\nEndKeyTpr0\r\nEndKeyTpr\r\n");
  EXPECT_EQ(e.StrKeySum(), "KeySum:\r\n0\r\n1\r\nEndKeySum\r\n");
  // Two blocks of four values, which do not follow the line count.
  EXPECT_EQ(e.StrValKeyVsk(), "ValKeyVsk:\r\nValKeyVsk0:\r\n" + Zeros(4) + "EndValKeyVsk0\r\nValKeyVsk1:\r\n" +
                                  Zeros(4) + "EndValKeyVsk1\r\nEndValKeyVsk\r\n");
}

TEST(Sections, DataComparisonBlock) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(3);
  // The control line item is one-based, so 3 names line index 2.
  e.SetCstSum(TCstSum::kKontrTpr, 3);  // the control line is line index 2
  e.SetMgnDataSum(2, 12.5);
  e.SetMgnDataSum(4, 855.25);
  // For each item the block writes the control line's value first and then the working line's, so
  // 10 then 20,5, 11 then 21,5, and so on.
  const int items[] = {2, 3, 4, 8, 6};  // temperature, pressure, frequency, Qv, K-factor
  for (int i = 0; i < 5; ++i) {
    e.SetMgnDataTpr(2, items[i], 10 + i);
    e.SetMgnDataTpr(0, items[i], 20 + i + 0.5);
  }
  // DataForSlich opens with items 2 and 4 of the station values, followed by the five pairs.
  EXPECT_EQ(e.StrDataForSlich(0),
            "DataForSlich:\r\n12,5\r\n855,25\r\n"
            "10\r\n20,5\r\n11\r\n21,5\r\n12\r\n22,5\r\n13\r\n23,5\r\n14\r\n24,5\r\n"
            "EndDataForSlich\r\n");
  // No control line, and a working line beyond the configured lines.
  e.SetCstSum(TCstSum::kKontrTpr, 0);
  EXPECT_EQ(e.StrDataForSlich(3), "DataForSlich:\r\n12,5\r\n855,25\r\n" + Zeros(10) + "EndDataForSlich\r\n");
  // With no control line, only the control half of each pair drops to 0.
  EXPECT_EQ(e.StrDataForSlich(0), "DataForSlich:\r\n12,5\r\n855,25\r\n"
                                  "0\r\n20,5\r\n0\r\n21,5\r\n0\r\n22,5\r\n0\r\n23,5\r\n0\r\n24,5\r\n"
                                  "EndDataForSlich\r\n");
}

TEST(Sections, AllConstantsInTheirOrder) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(1);
  // The order is CstSum, AlarmCom, CstPrb, KoefDns, KoefVsk, CstTpr, AlarmTpr, CntRepData. The
  // CstTpr and AlarmTpr parts hold one block for the single configured line.
  EXPECT_EQ(e.StrAllCstData(), "AllCstData:\r\n" + e.StrCstSum() + e.StrAlarmCom() + e.StrCstPrb() + e.StrKoefDns() +
                                   e.StrKoefVsk() + "CstTpr:\r\nCstTpr0:\r\n1\r\n250\r\n0\r\n0\r\n0\r\nEndCstTpr0\r\n"
                                   "EndCstTpr\r\nAlarmTpr:\r\nAlarmTpr0:\r\n1900\r\n1900\r\nEndAlarmTpr0\r\n"
                                   "EndAlarmTpr\r\n" + e.StrCntRepData() + "EndAllCstData\r\n");
}

TEST(Sections, AStoredLineCountBeyondTheRecordsReadsNothingPastThem) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.D.CstSum.Item[TCstSum::kCntTpr] = 14;  // as a damaged constants file could leave it
  e.D.KoefTpr[12].Abc[0].Value[0] = 3;
  EXPECT_EQ(e.GetKoefTpr(13, 0, 0), 3);
  EXPECT_EQ(e.GetKdTpr(13), 0);
  const std::string text = e.StrCstTpr();
  EXPECT_EQ(text.substr(text.find("CstTpr13:")), "CstTpr13:\r\n" + Zeros(5) + "EndCstTpr13\r\nEndCstTpr\r\n");
}
