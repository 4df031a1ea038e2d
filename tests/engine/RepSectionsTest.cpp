// Report sections through the read commands: index and emptiness rules,
// time stamps, the print-report tables, the report texts, and the sections of
// an engine fed a simulated day.
#include <gtest/gtest.h>

#include <regex>

#include "tests/engine/EngineFixture.h"
#include "tests/engine/SectionText.h"
#include "tests/engine/SimulatedDay.h"

using enginetest::EngineFixture;
using enginetest::SimulatedDay;
using enginetest::Zeros;
using platform::EncodeDateTime;

namespace {

// The stamp an empty slot shows: a date line and a time line, each ended by CRLF.
const std::string kEmptyStamp = "01.01.2000\r\n00:00:00\r\n";

std::string PageName(int line, int range, int slot) {
  return "RepData_Prbr" + std::to_string(line) + "_Razd" + std::to_string(range) + "_Page" + std::to_string(slot);
}

// The block of an empty slot.
std::string EmptyPage(int line, int range, int slot) {
  const std::string name = PageName(line, range, slot);
  // An empty slot block is a header, the empty stamp, eleven zero lines (ten values and the
  // working time) and the End line.
  return name + ":\r\n" + kEmptyStamp + Zeros(11) + "End" + name + "\r\n";
}

// The block of an empty print-report line.
std::string EmptyPrtLine(int table, int page, int line) {
  const std::string name = "PrtOtch_Razd" + std::to_string(table) + "_Page" + std::to_string(page) + "_Line" +
                           std::to_string(line);
  // An empty print line shows start and end as time 0 in short form, 30.12.99 00:00, then ten zero
  // values.
  return name + ":\r\n30.12.99\r\n00:00\r\n30.12.99\r\n00:00\r\n" + Zeros(10) + "End" + name + "\r\n";
}

// The header lines matching `pattern` in a section text, in order.
std::vector<std::string> Headers(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  // The regex iterator yields each non-overlapping match in text order, so the test can compare
  // header order as well as the count.
  for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) found.push_back(it->str());
  return found;
}

}  // namespace

TEST(RepSections, FreshEngineByIndexes) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  std::string prtPage3 = "PrtOtch_Razd0_Page3:\r\n";
  for (int line = 0; line < 7; ++line) prtPage3 += EmptyPrtLine(0, 3, line);
  prtPage3 += "EndPrtOtch_Razd0_Page3\r\n";

  struct Case {
    const char* command;
    std::string reply;
  };
  const Case cases[] = {
      // Slot time stamps: an empty slot shows the first moment of 2000.
      {"GetRepDT 7 72", kEmptyStamp},
      {"GetRepDT 7 73", ""},
      {"GetRepDT 6 0", kEmptyStamp},
      {"GetRepDT 6 1", ""},
      {"GetRepDT 8 0", ""},
      {"GetRepDT 0 -2", ""},
      {"GetRepDT 7", "RepDT7:\r\nEndRepDT7\r\n"},
      {"GetRepDT -5", "RepDT-5:\r\nEndRepDT-5\r\n"},
      {"GetRepDT 6", "RepDT6:\r\n" + kEmptyStamp + "EndRepDT6\r\n"},
      // Slot blocks of ranges 0..7, for report lines 0..13.
      {"GetRepData 0 5 12", EmptyPage(0, 5, 12)},
      {"getrepdata 13 6 0", EmptyPage(13, 6, 0)},
      {"GetRepData 0 7 0", EmptyPage(0, 7, 0)},
      {"GetRepData 14 0 0", ""},
      {"GetRepData 0 5 13", ""},
      {"GetRepData 0 6 1", ""},
      {"GetRepData 0 8 0", ""},
      // The range block: ranges 0..6 only.
      {"GetRepData 1 6", "RepData_Prbr1_Razd6:\r\n" + EmptyPage(1, 6, 0) + "EndRepData_Prbr1_Razd6\r\n"},
      {"GetRepData 0 7", ""},
      {"GetRepData 14", ""},
      {"GetRepData -2", ""},
      // A single value out of range is "0".
      {"GetRepData 0 6 1 3", "0"},
      {"GetRepData 0 6 0 11", "0"},
      {"GetRepData 0 6 0 10", "0"},
      // The trend block wants all three arguments.
      {"GetTrendRepData 0 5", ""},
      {"GetTrendRepData 0 7 0", ""},
      {"GetTrendRepData 0 5 11", ""},
      {"GetTrendRepData 0 6 3", "Trend_Prbr0_Razd6_Param3:\r\n0\r\nEndTrend_Prbr0_Razd6_Param3\r\n"},
      // Print-report tables: an empty line shows time 0 as it is.
      {"GetPrtOtch 0 3", prtPage3},
      {"GetPrtOtch 2 1 23", EmptyPrtLine(2, 1, 23)},
      {"GetPrtOtch 3", ""},
      {"GetPrtOtch 1 2", ""},
      {"GetPrtOtch 2 1 24", ""},
      {"GetPrtOtch 2 1 23 10", "0"},
      {"GetPrtOtch 2 1 23 9", "0"},
  };
  // Each command goes through GetStrData, and command names match in any case, as "getrepdata"
  // shows.
  for (const Case& c : cases) EXPECT_EQ(e.GetStrData(c.command), c.reply) << c.command;
}

TEST(RepSections, WholeSectionsFollowTheRingsAndLines) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(1);
  // The current ring keeps two slots and every other ring one, so only range 0 shows a second slot
  // or stamp.
  e.SetCntTek(2);
  for (auto set : {&TQenCalcA::SetCntMin, &TQenCalcA::SetCntCh2, &TQenCalcA::SetCntSmn, &TQenCalcA::SetCntSut,
                   &TQenCalcA::SetCntMes, &TQenCalcA::SetCntChas})
    (e.*set)(1);

  // Range 0 carries two stamps, one per slot, and ranges 1..6 one each; range 7 is absent from the
  // whole section.
  std::string repDT = "RepDT:\r\nRepDT0:\r\n" + kEmptyStamp + kEmptyStamp + "EndRepDT0\r\n";
  for (int range = 1; range <= 6; ++range)
    repDT += "RepDT" + std::to_string(range) + ":\r\n" + kEmptyStamp + "EndRepDT" + std::to_string(range) + "\r\n";
  EXPECT_EQ(e.GetStrData("GetRepDT"), repDT + "EndRepDT\r\n");

  // Lines 0 and 1, ranges 0..6 (not the hour ring), every slot.
  std::string repData = "RepData:\r\n";
  for (int line = 0; line <= 1; ++line) {
    const std::string prbr = "RepData_Prbr" + std::to_string(line);
    repData += prbr + ":\r\n";
    for (int range = 0; range <= 6; ++range) {
      const std::string razd = prbr + "_Razd" + std::to_string(range);
      repData += razd + ":\r\n" + EmptyPage(line, range, 0);
      if (range == 0) repData += EmptyPage(line, 0, 1);
      repData += "End" + razd + "\r\n";
    }
    repData += "End" + prbr + "\r\n";
  }
  EXPECT_EQ(e.GetStrData("GetRepData"), repData + "EndRepData\r\n");
  EXPECT_EQ(e.GetStrData("GetRepData 2"), "");

  // A trend lists one value per slot of its ring: range 0 has two slots, so it shows two zeros.
  EXPECT_EQ(e.GetStrData("GetTrendRepData 1 0 4"), "Trend_Prbr1_Razd0_Param4:\r\n0\r\n0\r\nEndTrend_Prbr1_Razd0_Param4\r\n");
  // Rings of one slot leave slot 1 out of the latest periods.
  EXPECT_EQ(e.GetStrData("GetRepDataTekOtch"),
            "RepDataTekOtch:\r\n" + EmptyPage(0, 2, 0) + EmptyPage(0, 3, 0) + EmptyPage(0, 4, 0) +
                "EndRepDataTekOtch\r\n");

  // The print-report tables: the shift table leaves page 3 out.
  const std::string prt = e.GetStrData("GetPrtOtch");
  EXPECT_EQ(Headers(prt, "PrtOtch(_Razd\\d+)?(_Page\\d+)?:"),
            (std::vector<std::string>{"PrtOtch:", "PrtOtch_Razd0:", "PrtOtch_Razd0_Page0:", "PrtOtch_Razd0_Page1:",
                                      "PrtOtch_Razd0_Page2:", "PrtOtch_Razd0_Page4:", "PrtOtch_Razd0_Page5:",
                                      "PrtOtch_Razd0_Page6:", "PrtOtch_Razd1:", "PrtOtch_Razd1_Page0:",
                                      "PrtOtch_Razd1_Page1:", "PrtOtch_Razd2:", "PrtOtch_Razd2_Page0:",
                                      "PrtOtch_Razd2_Page1:"}));
  // Table 0 has six pages of 7 lines, table 1 two of 16 and table 2 two of 24: 42 + 32 + 48 = 122
  // line headers.
  EXPECT_EQ(Headers(prt, "_Line\\d+:").size(), 6u * 7 + 2 * 16 + 2 * 24);
  // The whole section is exactly the three table sections in order, wrapped in its own header and
  // End line.
  EXPECT_EQ(prt, "PrtOtch:\r\n" + e.GetStrData("GetPrtOtch 0") + e.GetStrData("GetPrtOtch 1") +
                     e.GetStrData("GetPrtOtch 2") + "EndPrtOtch\r\n");
}

TEST(RepSections, SlotAndPrintLineValues) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  // fill sets twelve values, but a slot block prints only the first eleven, so the final 5 appears
  // in no reply below.
  auto fill = [](TRepSlot& slot, TDateTime t, double workTime) {
    slot.Time = t;
    slot.Line[0].Value = {12.5, 0.45, 20, 850.25, 851, 1000, 850, 2000.5, 2001, 1700.25, workTime, 5};
  };
  // 7200 s of work in a two-hour slot is printed as 2, that is 7200 / 3600 hours.
  fill(e.D.Ring(qen::kRangeCh2)[1], EncodeDateTime(2026, 1, 15, 10, 0, 3), 7200);
  // A stamp of 100 falls before 2000, so the block shows the empty stamp even though the slot
  // holds values.
  fill(e.D.Ring(qen::kRangeMin)[0], 100, 60);  // a stamp before 2000
  const std::string values = "12,5\r\n0,45\r\n20\r\n850,25\r\n851\r\n1000\r\n850\r\n2000,5\r\n2001\r\n1700,25\r\n";
  // Working time in hours from the report cycles on, in seconds for minutes.
  EXPECT_EQ(e.GetStrData("GetRepData 0 2 1"),
            "RepData_Prbr0_Razd2_Page1:\r\n15.01.2026\r\n10:00:03\r\n" + values + "2\r\nEndRepData_Prbr0_Razd2_Page1\r\n");
  EXPECT_EQ(e.GetStrData("GetRepData 0 1 0"),
            "RepData_Prbr0_Razd1_Page0:\r\n" + kEmptyStamp + values + "60\r\nEndRepData_Prbr0_Razd1_Page0\r\n");
  EXPECT_EQ(e.GetStrData("GetRepDT 2 1"), "15.01.2026\r\n10:00:03\r\n");
  // The default fixture writes decimals with a comma, so value 3 comes back as 850,25.
  EXPECT_EQ(e.GetStrData("GetRepData 0 2 1 3"), "850,25");
  // The two-hour ring has 37 slots: slot 0 gives 0, slot 1 gives 2 hours, and 35 zeros follow.
  EXPECT_EQ(e.GetStrData("GetTrendRepData 0 2 10"),
            "Trend_Prbr0_Razd2_Param10:\r\n0\r\n2\r\n" + Zeros(35) + "EndTrend_Prbr0_Razd2_Param10\r\n");

  // Print line: start, end, then values 0..9.
  auto& rec = e.D.PrtOtch[81 + 24 + 5].Value;  // table 2, page 1, line 5
  rec = {EncodeDateTime(2026, 1, 14, 6, 0, 2), EncodeDateTime(2026, 1, 14, 5, 0, 1), 12.5, 0.45, 20, 850.25, 851,
         2000.5, 2001, 1700.25, 30000, 25500.125};
  // The second time field (05:00:01) is printed first and the first field (06:00:02) second, both
  // with a two-digit year and without seconds.
  EXPECT_EQ(e.GetStrData("GetPrtOtch 2 1 5"),
            "PrtOtch_Razd2_Page1_Line5:\r\n14.01.26\r\n05:00\r\n14.01.26\r\n06:00\r\n"
            "12,5\r\n0,45\r\n20\r\n850,25\r\n851\r\n2000,5\r\n2001\r\n1700,25\r\n30000\r\n25500,125\r\n"
            "EndPrtOtch_Razd2_Page1_Line5\r\n");
  // Index 9 is the last of the ten values, the one after 30000.
  EXPECT_EQ(e.GetStrData("GetPrtOtch 2 1 5 9"), "25500,125");
}

TEST(RepSections, ReportTextsAreMadeOfTheirBlocks) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(1);
  e.SetCntSmn(1);  // no closed shift to report
  auto groups = [&](const std::string& page) {
    auto block = [&](int line, int range) {
      const std::string name = PageName(line, range, 1);
      return name + ":\r\n" + page + "End" + name + "\r\n";
    };
    return "Ch2Otch:\r\n" + block(1, 2) + block(0, 2) + "EndCh2Otch\r\nSmnOtch:\r\nEndSmnOtch\r\nSutOtch:\r\n" +
           block(1, 4) + block(0, 4) + "EndSutOtch\r\n";
  };
  EXPECT_EQ(e.StrOtchet(), groups(kEmptyStamp + Zeros(11)) + e.StrPrtOtch() + EmptyPage(0, 5, 0));
  // The names text follows the same layout, with thirteen name lines in place of the stamp and
  // eleven values.
  EXPECT_EQ(e.StrPrmNames(),
            groups("Дата\r\nВремя\r\nt,°C\r\nP,МПа\r\nNu,сСт\r\nDсикн,кг/м3\r\nD20,кг/м3\r\nQv,м3/ч\r\nQm,т/ч\r\n"
                   "V,м3\r\nV20,м3\r\nM,т\r\nВр.раб.,с\r\n") +
                "PrtOtch:\r\n" + e.StrPrtOtchTable(0) + e.StrPrtOtchTable(1) + "EndPrtOtch\r\n");
  // The archive takes pages 4..6 of table 0 and page 1 of table 1 in every case, and only table 2
  // follows the page argument.
  for (int page : {0, 1})
    EXPECT_EQ(e.StrArhPrtOtch(page), "ArhPrtOtch:\r\nPrtOtch_Razd0:\r\n" + e.StrPrtOtchPage(0, 4) +
                                         e.StrPrtOtchPage(0, 5) + e.StrPrtOtchPage(0, 6) +
                                         "EndPrtOtch_Razd0\r\nPrtOtch_Razd1:\r\n" + e.StrPrtOtchPage(1, 1) +
                                         "EndPrtOtch_Razd1\r\nPrtOtch_Razd2:\r\n" + e.StrPrtOtchPage(2, page) +
                                         "EndPrtOtch_Razd2\r\nEndArhPrtOtch\r\n" + EmptyPage(0, 5, 0));
  EXPECT_EQ(e.StrKoefTprTable(0), "15.01.2026\r\n10:00:00\r\n" + e.StrKoefTprLine(0) + e.StrPointTprLine(0));
}

TEST(RepSections, CompositeSectionsInTheirOrder) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(1);
  // The reply must equal this exact concatenation, so any change to the order of the parts fails
  // the test.
  EXPECT_EQ(e.GetStrData("GetAllMgnData"),
            "AllMgnData:\r\n" + e.StrListRecieve() + e.StrListSend() + e.StrMgnDataSum() + e.StrMgnComBkk() +
                e.StrMgnDataTpr() + e.StrMgnDataDns() + e.StrMgnDataVsk() + e.StrMgnDataPrb() + e.StrKeySum() +
                e.StrKeyBkk() + e.StrKeyTpr() + e.StrKeyDns() + e.StrKeyVsk() + e.StrValKeySum() + e.StrValKeyBkk() +
                e.StrValKeyTpr() + e.StrValKeyDns() + e.StrValKeyVsk() + e.StrMgnKontQen() + e.StrMgnKontBkk() +
                e.StrFlagAlarmTpr() + e.StrRepDataTekOtch() + "EndAllMgnData\r\n");
  EXPECT_EQ(e.GetStrData("GetAllData"), "AllData:\r\n" + e.StrAllCstData() + e.StrOtchet() + e.StrRepDataTekOtch() +
                                            e.StrRepData() + e.StrAllMgnData() + e.StrAllVskConst() +
                                            "EndAllData\r\n");
}

// A day of cycles, one a minute: at 00:30:30 the next day the station's
// latest periods show the last two closed cycles, shifts and days.
TEST(RepSections, LatestPeriodsAfterASimulatedDay) {
  SimulatedDay s;
  // One cycle a minute up to 00:30:30 on the 16th leaves 30 cycles in every open period.
  s.RunTo(EncodeDateTime(2026, 1, 16, 0, 30, 30));
  // station: 2 m3 a cycle, 1.7 t, 5 s of work; per hour 120 m3, 102 t, 300 s.
  auto page = [](int range, int slot, const std::string& stamp, const std::string& values) {
    const std::string name = PageName(0, range, slot);
    // Every page here shares the same first five values, 20, 0, 20, 850 and 850, so only the stamp
    // and the tail differ.
    return name + ":\r\n" + stamp + "20\r\n0\r\n20\r\n850\r\n850\r\n" + values + "End" + name + "\r\n";
  };
  // The open periods each hold 30 cycles: 60 m3, 51 t and 150 s, which is 0,0416666666667 h. The
  // closed day holds 1440 cycles: 2880 m3, 2448 t and 7200 s, which is 2 h.
  EXPECT_EQ(s.engine->GetStrData("GetRepDataTekOtch"),
            "RepDataTekOtch:\r\n" +
                // the open cycle: 30 cycles, and the cycle closed at 00:00:30
                page(2, 0, "16.01.2026\r\n00:30:30\r\n", "1440\r\n1224\r\n60\r\n60\r\n51\r\n0,0416666666667\r\n") +
                page(2, 1, "16.01.2026\r\n00:00:30\r\n", "1440\r\n1224\r\n240\r\n240\r\n204\r\n0,166666666667\r\n") +
                page(3, 0, "16.01.2026\r\n00:30:30\r\n", "1440\r\n1224\r\n60\r\n60\r\n51\r\n0,0416666666667\r\n") +
                page(3, 1, "16.01.2026\r\n00:00:30\r\n", "1440\r\n1224\r\n960\r\n960\r\n816\r\n0,666666666667\r\n") +
                page(4, 0, "16.01.2026\r\n00:30:30\r\n", "1440\r\n1224\r\n60\r\n60\r\n51\r\n0,0416666666667\r\n") +
                page(4, 1, "16.01.2026\r\n00:00:30\r\n", "1440\r\n1224\r\n2880\r\n2880\r\n2448\r\n2\r\n") +
                "EndRepDataTekOtch\r\n");
  // Hour 05..06 of the closed day (table 2, page 1, line 5; report hour 0).
  EXPECT_EQ(s.engine->GetStrData("GetPrtOtch 2 1 5"),
            "PrtOtch_Razd2_Page1_Line5:\r\n15.01.26\r\n05:00\r\n15.01.26\r\n06:00\r\n"
            "20\r\n0\r\n20\r\n850\r\n850\r\n120\r\n120\r\n102\r\n720\r\n612\r\n"
            "EndPrtOtch_Razd2_Page1_Line5\r\n");
}
