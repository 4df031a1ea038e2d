#include <gtest/gtest.h>

#include "tests/engine/EngineFixture.h"
#include "tests/engine/SectionText.h"

using enginetest::EngineFixture;
using enginetest::Zeros;

TEST(GetStrData, RepliesByTheArgumentsGiven) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(2);
  e.D.KoefTpr[1].Abc[2].Value[3] = 2.5;
  e.D.KoefTpr[1].K[40] = 7.25;
  e.D.AlarmTpr[0].DeltaQ = 80;
  e.SetRuchAbc(2, 7.5);
  e.SetCopyAbc(3, 5, 0.125);
  e.SetMgnDataTpr(1, 8, 42.5);
  e.SetMgnDataTpr(1, 14, 3);
  e.SetMgnDataSum(14, 6);
  e.SetMgnComBkk(9, 77);
  e.SetMgnKontBkk(7, 1);
  e.SetKeyDns(1, 3, 1);
  f.refresh.clear();
  const std::string cstSum = e.StrCstSum();
  const std::string koefTpr1 = "KoefTpr1:\r\n" + Zeros(15) + "2,5\r\n" + Zeros(8) + "EndKoefTpr1\r\n";
  const std::string cstTpr0 = "CstTpr0:\r\n1\r\n250\r\n0\r\n0\r\n0\r\nEndCstTpr0\r\n";
  const std::string cstTpr1 = "CstTpr1:\r\n2\r\n250\r\n0\r\n0\r\n0\r\nEndCstTpr1\r\n";

  struct Case {
    const char* command;
    std::string reply;
  };
  const Case cases[] = {
      // Command words without regard to case; blanks around and between words.
      {"GetCstSum 12", "8"},
      {"getcstsum 12", "8"},
      {"  GETCSTSUM   12  ", "8"},
      // A word that is not an integer is a missing argument: the whole section.
      {"GetCstSum x", cstSum},
      {"GetCstSum", cstSum},
      // Items 25 and 26 and other indexes out of range read "0".
      {"GetCstSum 25", "0"},
      {"GetCstSum -2", "0"},
      {"GetAlarmCom 2", "0,5"},
      {"GetAlarmCom 22", "0"},
      // Per line: the block of a line, one value, or the whole when the line is missing.
      {"GetCstTpr 1", cstTpr1},
      {"GetCstTpr 0 x 3", cstTpr0},
      {"GetCstTpr -1 2", "CstTpr:\r\n" + cstTpr0 + cstTpr1 + "EndCstTpr\r\n"},
      {"GetCstTpr 1 0", "2"},
      {"GetCstTpr 2 0", "0"},
      {"GetCstTpr 5", "CstTpr5:\r\n" + Zeros(5) + "EndCstTpr5\r\n"},
      {"GetAlarmTpr 0 1", "80"},
      {"GetFlagAlarmTpr 0 1", "0"},
      // The ABC table: a block by line alone or with a range, a value with all three.
      {"GetKoefTpr 1", koefTpr1},
      {"GetKoefTpr 1 2", koefTpr1},
      {"GetKoefTpr 1 2 3", "2,5"},
      {"GetKoefTpr 1 4 3", "0"},
      {"GetKoefTpr 20", "KoefTpr20:\r\n" + Zeros(24) + "EndKoefTpr20\r\n"},
      {"GetPointTpr 1 1 40", "7,25"},
      {"GetPointTpr 1 1 41", "0"},
      {"GetKoefDns 1 9", "0"},
      // The working copy is whole until both indexes are given.
      {"GetCopyAbc 3", e.StrCopyAbc()},
      {"GetCopyAbc 3 5", "0,125"},
      // Values whose getters clamp still read "0" out of range.
      {"GetRuchAbc 2", "7,5"},
      {"GetRuchAbc 3", "0"},
      {"GetKdTpr 2", "0"},
      // Ring counts: range 6 exists in the report commands but not here.
      {"GetCntRepData", e.StrCntRepData()},
      {"GetCntRepData 0", "73"},
      {"GetCntRepData 5", "13"},
      {"GetCntRepData 6", "0"},
      {"GetKodParol", "-1"},
      {"GetNumPovTpr", "-1"},
      {"GetListSend", "ListSend:\r\nEndListSend\r\n"},
      {"GetListAlarm", "ListAlarm:\r\nEndListAlarm\r\n"},
      {"GetListPathFile", e.StrPathFile()},
      {"GetListAliasPrt", "AliasPrt:\r\nEndAliasPrt\r\n"},
      {"GetCstForSlich 1", "CstForSlich:\r\n1\r\n2\r\n1900\r\nEndCstForSlich\r\n"},
      {"GetCstForSlich", ""},
      {"GetDataForSlich", ""},
      {"GetDataForSlich 1", e.StrDataForSlich(1)},
      // Measured values: one value with both indexes, else the whole section.
      {"GetMgnDataTpr 1 8", "42,5"},
      {"GetMgnDataTpr 1 14", "0"},
      {"GetMgnDataTpr 1", e.StrMgnDataTpr()},
      {"GetMgnDataSum 14", "6"},
      {"GetMgnDataSum 15", "0"},
      {"GetMgnComBkk 9", "77"},
      {"GetMgnKontBkk 7", "0"},
      {"GetKeyDns 1 4", "1"},
      {"GetKeyDns 1", e.StrKeyDns()},
      {"GetValueKeyTpr 0 3", "0"},
      {"GetCstPrb 1", "20000"},
      {"GetMgnDataPrb 2", "0"},
      {"GetAllCstData 3", e.StrAllCstData()},
      // Nothing to answer.
      {"", ""},
      {"   ", ""},
      {";GetCstSum 12", ""},
      {"GetCstSums 12", ""},
      {"SetCstSum 12 8", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(e.GetStrData(c.command), c.reply) << '"' << c.command << '"';
  EXPECT_TRUE(f.refresh.empty());  // reads change nothing
}

TEST(GetStrData, ReadsStateLeftBySetters) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.D.KodParol = 4;
  e.D.NumPovTpr = 2;
  e.SetCstSum(TCstSum::kSmnLen, 12);
  EXPECT_EQ(e.GetStrData("GetKodParol"), "4");
  EXPECT_EQ(e.GetStrData("GetNumPovTpr"), "2");
  EXPECT_EQ(e.GetStrData("GetListIzmen"),
            "ListIzmen:\r\nДлительность смены:  8.   12.   Код: 4  15.01.2026 10:00:00\r\nEndListIzmen\r\n");
}
