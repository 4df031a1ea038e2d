// The engine's text files on real folders: the files of a simulated day
// (minute trends, database lines, summary archive), report-day naming, the
// folder making, the failure lines with their I/O codes, the text copies
// written on request, and the start-up load after the shutdown save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "engine/FileNames.h"
#include "engine/RepRings.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/StringList.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/SimulatedDay.h"

using enginetest::EngineFixture;
using enginetest::SimulatedDay;
using platform::EncodeDateTime;

namespace {

bool Exists(const std::string& windowsName) { return std::filesystem::exists(platform::MapPath(windowsName)); }

// The lines of a Windows-1251 text file, which must end every line with CR LF.
std::vector<std::string> FileLines(const std::string& windowsName) {
  std::string bytes;
  EXPECT_EQ(platform::ReadFileWhole(platform::MapPath(windowsName), bytes), 0) << windowsName;
  EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << windowsName;
  platform::TStringList list;
  list.SetText(platform::FromCp1251(bytes));
  return list.Lines();
}

// The whole of a file as text (UTF-8).
std::string FileText(const std::string& windowsName) {
  std::string bytes;
  EXPECT_EQ(platform::ReadFileWhole(platform::MapPath(windowsName), bytes), 0) << windowsName;
  return platform::FromCp1251(bytes);
}

// Alarm lines that begin with `head`, without their date and time.
std::vector<std::string> AlarmsStarting(const TQenCalcA& e, const std::string& head) {
  std::vector<std::string> found;
  for (const std::string& l : e.D.ListAlarm.Lines())
    if (l.starts_with(head)) found.push_back(l.substr(0, l.size() - std::string("  15.01.2026 10:00:00").size()));
  return found;
}

const std::string kTrendFolder = "c:\\Fel\\Qen\\Trend\\Arhiv\\";
const std::string kArhFolder = "c:\\Fel\\Qen\\Otchet\\Arhiv\\";
const std::string kDbFolder = "c:\\Fel\\Qen\\Db\\";

// A minute-trend line of the simulated station: station t and P, viscometer
// A, densitometer A at 20 °C, and Qv of both lines.
std::string TrendLine(const std::string& time) {
  return time + " 20,00 0,00 20,00 0,00 0,00 0,00 850,00 0,00 720,00 720,00";
}

std::string DbLine(const std::string& stamp, int k, const std::string& v, const std::string& m) {
  return stamp + ", " + std::to_string(k) + ", " + v + ", " + v + ", " + m + ", 850.00, 850.00, 20.00, 20.00, 0.00, 0";
}

}  // namespace

// A day and an hour of cycles, one a minute, report hour 0, trends and the
// daily archive on, database lines into a folder of their own.
TEST(TextFiles, TheFilesOfASimulatedDay) {
  SimulatedDay s;
  auto& item = s.D().CstSum.Item;
  item[TCstSum::kTrendFile] = 1;
  item[TCstSum::kArhSut] = 1;
  s.D().ListPathFile[2] = kDbFolder;
  s.RunTo(EncodeDateTime(2026, 1, 16, 1, 0, 30));

  // Trends: the day's file from its first minute to the 00:00 of the next
  // day, then a new file with its own date line.
  const auto day1 = FileLines(kTrendFolder + "Mn0115.trd");
  ASSERT_EQ(day1.size(), 1u + 1440);
  EXPECT_EQ(day1[0], "15.01.2026");
  EXPECT_EQ(day1[1], TrendLine("00:01"));
  EXPECT_EQ(day1[600], TrendLine("10:00"));
  EXPECT_EQ(day1.back(), TrendLine("00:00"));
  const auto day2 = FileLines(kTrendFolder + "Mn0116.trd");
  ASSERT_EQ(day2.size(), 1u + 60);
  EXPECT_EQ(day2[0], "16.01.2026");
  EXPECT_EQ(day2[1], TrendLine("00:01"));

  // Database lines: at each hour close the last closed report cycle (each
  // two-hour cycle twice; none closed yet at 01:00), at each shift close the
  // shift with its number in the day.
  std::vector<std::string> db1;
  for (int h = 2; h <= 24; ++h) {
    const int closed = h / 2 * 2;
    const std::string stamp = closed == 24 ? "16.01.2026, 00:00" : "15.01.2026, " + std::string(closed < 10 ? "0" : "") +
                                                                        std::to_string(closed) + ":00";
    db1.push_back(DbLine(stamp, 0, "240.00", "204.00"));
    if (h % 8 == 0) db1.push_back(DbLine(stamp, h / 8, "960.00", "816.00"));
  }
  EXPECT_EQ(FileLines(kDbFolder + "file0115.txt"), db1);
  EXPECT_EQ(FileLines(kDbFolder + "file0116.txt"),
            std::vector<std::string>{DbLine("16.01.2026, 00:00", 0, "240.00", "204.00")});

  // The archive of the closed day under its date; today's under the day close's date.
  // (The open month at the end of the text has moved on since.)
  auto tables = [](const std::string& text) { return text.substr(0, text.find("EndArhPrtOtch")); };
  EXPECT_EQ(tables(FileText(kArhFolder + "Otch0115.rpt")), tables(s.engine->StrArhPrtOtch(1)));
  EXPECT_NE(FileText(kArhFolder + "Otch0115.rpt").find("RepData_Prbr0_Razd5_Page0:\r\n16.01.2026\r\n00:00:30\r\n"),
            std::string::npos);
  EXPECT_EQ(FileText(kArhFolder + "Otch0116.rpt"), s.engine->StrArhPrtOtch(0));
  // The summary report with the name of the parameter-names file.
  EXPECT_EQ(FileText("c:\\Fel\\Qen\\QenOtchet.txt"),
            s.engine->StrOtchet() + "FilePrmName:\r\nc:\\Fel\\Qen\\QenPrmNames.nme\r\nEndFilePrmName\r\n");
  EXPECT_TRUE(Exists(qen::kQenRepDataBin));
}

// After a day close the day's files start afresh, even when a file of that
// name is left from a year before; a file that already holds lines of the
// day is never emptied.
TEST(TextFiles, TheNewDaysFilesReplaceOnesLeftFromAnotherYear) {
  SimulatedDay s(EncodeDateTime(2026, 1, 15, 23, 57, 30));
  s.D().CstSum.Item[TCstSum::kTrendFile] = 1;
  s.D().ListPathFile[2] = kDbFolder;
  s.env.write("root/c/Fel/Qen/Trend/Arhiv/Mn0116.trd", "16.01.2025\r\n23:59 old\r\n");
  s.env.write("root/c/Fel/Qen/Db/file0116.txt", "16.01.2025, 22:00, 0, old\r\n");
  s.RunTo(EncodeDateTime(2026, 1, 16, 1, 3, 30));
  const auto trend = FileLines(kTrendFolder + "Mn0116.trd");
  ASSERT_EQ(trend.size(), 1u + 63);
  EXPECT_EQ(trend[0], "16.01.2026");
  EXPECT_EQ(trend[1], TrendLine("00:01"));
  EXPECT_EQ(FileLines(kDbFolder + "file0116.txt"),
            std::vector<std::string>{DbLine("16.01.2026, 00:00", 0, "6.00", "5.10")});

  // A day close held back (here forced by hand in the middle of the day)
  // keeps what the day's files hold.
  s.D().NewTrendFile = 1;
  s.D().RewriteDbLine = 1;
  s.RunTo(EncodeDateTime(2026, 1, 16, 2, 0, 30));
  EXPECT_EQ(FileLines(kTrendFolder + "Mn0116.trd").size(), 1u + 120);
  EXPECT_EQ(FileLines(kDbFolder + "file0116.txt").size(), 2u);
}

// The fields of database lines up to the shift number: date, time and k.
std::vector<std::string> DbHeads(const std::vector<std::string>& lines) {
  std::vector<std::string> heads;
  for (const std::string& l : lines) heads.push_back(l.substr(0, std::string("14.01.2026, 06:00, 0").size()));
  return heads;
}

// A cycle held up past several hour boundaries (the station stopped from
// 07:30 to 11:06, report hour 10) writes the database lines of every hour
// it closes: each closed report cycle and the shift, named by its boundary,
// in the file of that boundary's report day.
TEST(TextFiles, ACycleHeldUpPastSeveralHoursWritesTheLinesOfEachHour) {
  SimulatedDay s(EncodeDateTime(2026, 1, 14, 5, 0, 30));
  s.D().CstSum.Item[TCstSum::kRepHour] = 10;
  s.D().ListPathFile[2] = kDbFolder;
  s.RunTo(EncodeDateTime(2026, 1, 14, 7, 30, 30));
  s.now = EncodeDateTime(2026, 1, 14, 11, 5, 30);
  s.Minute();
  s.RunTo(EncodeDateTime(2026, 1, 14, 12, 0, 30));
  const auto day13 = FileLines(kDbFolder + "file0113.txt");
  EXPECT_EQ(DbHeads(day13), (std::vector<std::string>{"14.01.2026, 06:00, 0", "14.01.2026, 06:00, 0",
                                                       "14.01.2026, 08:00, 0", "14.01.2026, 08:00, 0",
                                                       "14.01.2026, 10:00, 0", "14.01.2026, 10:00, 3"}));
  // The 08:00 cycle: its first hour whole, its second up to the stop, and
  // the held-up cycle, which the first hour it closed took.
  ASSERT_EQ(day13.size(), 6u);
  EXPECT_EQ(day13[2], DbLine("14.01.2026, 08:00", 0, "182.00", "154.70"));
  EXPECT_EQ(DbHeads(FileLines(kDbFolder + "file0114.txt")),
            (std::vector<std::string>{"14.01.2026, 10:00, 0", "14.01.2026, 12:00, 0"}));

  // Held up over midnight: the day closed at 10:00 has its archive under
  // its own date, not under the date before the held-up cycle's.
  SimulatedDay m(EncodeDateTime(2026, 1, 14, 9, 28, 30));
  m.D().CstSum.Item[TCstSum::kRepHour] = 10;
  m.D().CstSum.Item[TCstSum::kArhSut] = 1;
  m.RunTo(EncodeDateTime(2026, 1, 14, 9, 30, 30));
  m.now = EncodeDateTime(2026, 1, 15, 0, 5, 30);
  m.Minute();
  EXPECT_EQ(FileText(kArhFolder + "Otch0113.rpt"), m.engine->StrArhPrtOtch(1));
  EXPECT_FALSE(Exists(kArhFolder + "Otch0114.rpt"));
}

// Month end on, report hour 10: the forced close at 07:00 on the 1st is the
// only close of the month's last report day. The report hour that follows
// closes no stub of three hours after it: those hours open the new report
// day. The last day's archive and the previous day's print records keep the
// whole day until the next ordinary day close, and the month holds its days.
// (The station is held up at night and over the next day, to keep the run short.)
TEST(TextFiles, TheMonthsLastDayClosedAtMonthEndStaysWhole) {
  SimulatedDay s(EncodeDateTime(2026, 3, 31, 23, 50, 30));
  TQenState& d = s.D();
  d.CstSum.Item[TCstSum::kRepHour] = 10;
  d.CstSum.Item[TCstSum::kArhSut] = 1;
  d.MonthEndEnabled = 1;
  // Closed before this run: the day at 10:00, the month at the 1st's.
  d.Ring(qen::kRangeSut)[1].Time = EncodeDateTime(2026, 3, 31, 10, 0, 30);
  d.Ring(qen::kRangeMes)[1].Time = EncodeDateTime(2026, 3, 1, 10, 0, 30);
  auto stamp = [](TDateTime t) { return platform::FormatDateTime("dd.mm.yyyy hh:nn", t); };
  auto tables = [](const std::string& text) { return text.substr(0, text.find("EndArhPrtOtch")); };
  auto v = [&d](int range, int slot) {
    return d.Ring(range)[static_cast<std::size_t>(slot)].Line[0].Value[TRepData::kV];
  };
  auto holdUpTo = [&s](TDateTime t) {
    s.now = t - 60.0 / 86400;
    s.Minute();
  };
  s.RunTo(EncodeDateTime(2026, 4, 1, 0, 10, 30));
  holdUpTo(EncodeDateTime(2026, 4, 1, 6, 55, 30));
  s.RunTo(EncodeDateTime(2026, 4, 1, 10, 30, 30));
  // 26 cycles of 2 m3 up to the forced close, 210 since.
  const auto& prev = d.PrtOtch[qen::kPrtPrevSut].Value;
  EXPECT_EQ(stamp(prev[TPrtOtch::kStart]), "31.03.2026 10:00");
  EXPECT_EQ(stamp(prev[TPrtOtch::kEnd]), "01.04.2026 07:00");
  EXPECT_NEAR(s.engine->GetPrtOtch(1, 1, 15, 5), 52, 1e-9);  // the previous day as printed
  const std::string last = FileText(kArhFolder + "Otch0331.rpt");
  EXPECT_EQ(tables(last), tables(s.engine->StrArhPrtOtch(1)));
  EXPECT_EQ(stamp(d.Ring(qen::kRangeSut)[1].Time), "01.04.2026 07:00");
  EXPECT_NEAR(v(qen::kRangeSut, 0), 420, 1e-9);
  EXPECT_EQ(stamp(d.Ring(qen::kRangeMes)[1].Time), "01.04.2026 07:00");
  EXPECT_NEAR(v(qen::kRangeMes, 1), v(qen::kRangeSut, 1) + v(qen::kRangeSut, 2), 1e-9);

  // The next ordinary close takes the new report day from 07:00 on the 1st;
  // the last day's archive stays as it was.
  holdUpTo(EncodeDateTime(2026, 4, 2, 9, 58, 30));
  s.RunTo(EncodeDateTime(2026, 4, 2, 10, 0, 30));
  EXPECT_EQ(stamp(prev[TPrtOtch::kStart]), "01.04.2026 07:00");
  EXPECT_EQ(stamp(prev[TPrtOtch::kEnd]), "02.04.2026 10:00");
  EXPECT_NEAR(v(qen::kRangeSut, 1), 426, 1e-9);
  EXPECT_EQ(tables(FileText(kArhFolder + "Otch0401.rpt")), tables(s.engine->StrArhPrtOtch(1)));
  EXPECT_EQ(FileText(kArhFolder + "Otch0331.rpt"), last);
}

// Files named by report day: with report hour 1, 00:30 and 01:00 still
// belong to the day before, 01:01 to today.
TEST(TextFiles, ReportDayNaming) {
  struct Case {
    int repHour, hour, minute;
    const char* trend;
  };
  const Case cases[] = {
      {1, 0, 30, "Mn0114.trd"}, {1, 1, 0, "Mn0114.trd"}, {1, 1, 1, "Mn0115.trd"},
      {0, 0, 0, "Mn0114.trd"},  {0, 0, 1, "Mn0115.trd"}, {0, 23, 59, "Mn0115.trd"},
  };
  for (const Case& c : cases) {
    const TDateTime at = EncodeDateTime(2026, 1, 15, c.hour, c.minute, 0);
    EngineFixture f(',', at - 10.0 / 86400);
    auto& d = f.engine->D;
    d.CstSum.Item[TCstSum::kRepHour] = c.repHour;
    d.CstSum.Item[TCstSum::kTrendFile] = 1;
    d.MinCount = 0;
    d.ListPathFile[2] = kDbFolder;
    f.Advance(10);
    f.Cycle("");
    EXPECT_TRUE(Exists(kTrendFolder + c.trend)) << c.repHour << " " << c.hour << ":" << c.minute;
    const std::string other = c.trend == std::string("Mn0114.trd") ? "Mn0115.trd" : "Mn0114.trd";
    EXPECT_FALSE(Exists(kTrendFolder + other)) << c.repHour << " " << c.hour << ":" << c.minute;
  }
  // The database line of the hour close at the report hour goes to the day before.
  EngineFixture f(',', EncodeDateTime(2026, 1, 15, 0, 59, 50));
  f.engine->D.CstSum.Item[TCstSum::kRepHour] = 1;
  f.engine->D.ListPathFile[2] = kDbFolder;
  f.Advance(10);
  f.Cycle("");
  EXPECT_TRUE(Exists(kDbFolder + "file0114.txt"));
  EXPECT_FALSE(Exists(kDbFolder + "file0115.txt"));

  // A cycle in the report hour's first minute whose writing goes on past it
  // (here the clock moves a second at every look) puts all its lines, the
  // report cycle's and the shift's, into the day before.
  EngineFixture late(',', EncodeDateTime(2026, 1, 15, 0, 59, 50));
  late.engine = std::make_unique<TQenCalcA>(nullptr, [&late] { return late.now += 1.0 / 86400; });
  late.engine->D.CstSum.Item[TCstSum::kRepHour] = 1;
  late.engine->D.CstSum.Item[TCstSum::kTrendFile] = 1;
  late.engine->D.MinCount = 0;
  late.engine->D.ListPathFile[2] = kDbFolder;
  late.now = EncodeDateTime(2026, 1, 15, 1, 0, 58);
  late.Cycle("");
  std::string lines;
  ASSERT_EQ(platform::ReadFileWhole(platform::MapPath(kDbFolder + "file0114.txt"), lines), 0);
  EXPECT_TRUE(std::regex_search(lines, std::regex("^15\\.01\\.2026, 01:00, 0, .*\r\n15\\.01\\.2026, 01:00, 3, .*\r\n$")))
      << lines;
  EXPECT_FALSE(Exists(kDbFolder + "file0115.txt"));
  EXPECT_TRUE(Exists(kTrendFolder + "Mn0114.trd"));
  EXPECT_FALSE(Exists(kTrendFolder + "Mn0115.trd"));
}

TEST(TextFiles, EmptyFolderLinesWriteNoTrendsOrDatabaseLines) {
  SimulatedDay s(EncodeDateTime(2026, 1, 15, 9, 58, 30));
  s.D().CstSum.Item[TCstSum::kTrendFile] = 1;
  s.D().ListPathFile[1] = "";
  s.D().ListPathFile[2] = "";
  s.RunTo(EncodeDateTime(2026, 1, 15, 10, 0, 30));
  EXPECT_FALSE(Exists("c:\\Fel\\Qen\\Trend"));
  EXPECT_EQ(AlarmsStarting(*s.engine, "Ошибка"), std::vector<std::string>{});
  // With the list shorter, the trend folder kept from before serves.
  s.D().ListPathFile.SetText("c:\\Fel\\Lam\\CfgQen\\\r\n");
  s.Minute();
  EXPECT_FALSE(Exists("c:\\Fel\\Qen\\Trend"));
  s.D().TrendPath = "c:\\Fel\\Qen\\T1\\T2\\T3";
  s.Minute();
  // Made level by level, and the file lands inside the folder named without "\".
  EXPECT_EQ(FileLines("c:\\Fel\\Qen\\T1\\T2\\T3\\Mn0115.trd").size(), 2u);
}

TEST(TextFiles, AFolderThreeLevelsDeepIsMade) {
  SimulatedDay s(EncodeDateTime(2026, 1, 15, 9, 59, 30));
  s.D().CstSum.Item[TCstSum::kTrendFile] = 1;
  s.D().CstSum.Item[TCstSum::kArhSut] = 1;
  s.D().ListPathFile[3] = "c:\\Arh\\Qen\\Day\\";  // neither c:\Arh nor c:\Arh\Qen exists
  s.Minute();
  EXPECT_TRUE(platform::DirectoryExists(s.env.root() + "/c/Arh/Qen/Day"));
  EXPECT_EQ(FileText("c:\\Arh\\Qen\\Day\\Otch0115.rpt"), s.engine->StrArhPrtOtch(0));
}

// Every file that cannot be written adds its own line with the I/O code, and
// the cycle goes on: a regular file where a folder must be (code 3), a folder
// where the file must be (code 5). A file that fails again (the database
// file, the archive) adds no further line.
TEST(TextFiles, FailuresAddTheirLinesAndTheCycleGoesOn) {
  EngineFixture f(',', EncodeDateTime(2026, 1, 15, 7, 59, 50));
  TQenCalcA& e = *f.engine;
  auto& d = e.D;
  d.CstSum.Item[TCstSum::kTrendFile] = 1;
  d.CstSum.Item[TCstSum::kArhSut] = 1;
  d.MinCount = 0;
  d.ListPathFile.SetText("c:\\Fel\\Lam\\CfgQen\\\r\nc:\\Blocked\\Trend\\\r\nc:\\Blocked\\Db\\\r\nc:\\Blocked\\Arh\\\r\n"
                         "c:\\Blocked\\All\\\r\n");
  f.env.write("root/c/Blocked", "a file, not a folder");
  for (const char* name : {"QenOtchet.txt", "QenPrmNames.nme", "QenConst.txt", "QenTekRepData.txt", "QenRepData.txt",
                           "KoefTpr3.tbl"})
    std::filesystem::create_directories(f.env.root() + "/c/Fel/Qen/" + name);

  f.Advance(10);
  f.Cycle("");  // 08:00:00: a minute, an hour, a report cycle and a shift close
  e.SavePrmNames();
  d.LastKoefFileLine = 2;
  d.SaveBits = 0xFC;
  e.SaveFlaggedFiles();
  EXPECT_EQ(d.SaveBits, 0);

  EXPECT_EQ(AlarmsStarting(e, "Ошибка"),
            (std::vector<std::string>{
                "Ошибка 3 записи в файл минут. трендов: c:\\Blocked\\Trend\\Mn0115.trd",
                "Ошибка 5 записи в файл сводных сут. отчетов: c:\\Fel\\Qen\\QenOtchet.txt",
                "Ошибка 3 записи в архивн. файл сводных сут. отчетов: c:\\Blocked\\Arh\\Otch0115.rpt",
                "Ошибка 3 записи в файл базы данных: c:\\Blocked\\Db\\file0115.txt",
                "Ошибка 5 записи в файл имён параметров: c:\\Fel\\Qen\\QenPrmNames.nme",
                "Ошибка 5 записи в текстовый файл констант: c:\\Fel\\Qen\\QenConst.txt",
                "Ошибка 5 записи в файл текущ. накопл. данных: c:\\Fel\\Qen\\QenTekRepData.txt",
                "Ошибка 5 записи в файл накопл. данных: c:\\Fel\\Qen\\QenRepData.txt",
                "Ошибка 3 записи в файл среза всех данных: c:\\Blocked\\All\\QenAllData.txt",
                "Ошибка 5 записи в файл коэфф. поверки: c:\\Fel\\Qen\\KoefTpr3.tbl",
            }));
  // The rest of the cycle went on: the rings and print records were saved and the cycle reported.
  EXPECT_TRUE(Exists(qen::kQenRepDataBin));
  EXPECT_TRUE(Exists(qen::kQenOtchetBin));
  EXPECT_EQ(f.refresh.back(), 1);
}

TEST(TextFiles, TextCopiesOnRequest) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  auto& d = e.D;
  d.CstSum.Item[TCstSum::kStation] = 7;
  d.CstSum.Item[TCstSum::kCntTpr] = 3;
  d.CstTpr[1].NumTpr = 1234;
  d.KoefTpr[1].K[0] = 1000.5;
  d.LastKoefFileLine = 1;
  d.SaveBits = qen::kSaveConstText | qen::kSaveTekRepData | qen::kSaveRepData | qen::kSaveAllData |
               qen::kSaveKoefTpr;
  e.SaveFlaggedFiles();
  EXPECT_EQ(d.SaveBits, 0);
  EXPECT_EQ(FileText(qen::kQenConstTxt), e.StrAllCstData() + e.StrAllVskConst());
  EXPECT_EQ(FileText(qen::kQenTekRepDataTxt), e.StrRepDataTekOtch());
  EXPECT_EQ(FileText(qen::kQenRepDataTxt), e.StrRepData());
  // An empty line 4: the all-data file goes to the current folder.
  EXPECT_EQ(FileText("QenAllData.txt"), e.StrAllData());
  EXPECT_EQ(FileText("c:\\Fel\\Qen\\KoefTpr2.tbl"),
            "15.01.2026\r\n10:00:00\r\n" + e.StrKoefTprLine(1) + e.StrPointTprLine(1) + "Реквизиты\r\n7\r\n2\r\n1234\r\n");
  // In Windows-1251 on disk.
  std::string bytes;
  platform::ReadFileWhole(platform::MapPath("c:\\Fel\\Qen\\KoefTpr2.tbl"), bytes);
  EXPECT_NE(bytes.find(platform::ToCp1251("Реквизиты\r\n")), std::string::npos);

  d.ListPathFile[4] = "c:\\Fel\\Qen\\Srez";
  d.SaveBits = qen::kSaveAllData;
  e.SaveFlaggedFiles();
  EXPECT_EQ(FileText("c:\\Fel\\Qen\\Srez\\QenAllData.txt"), e.StrAllData());

  e.SavePrmNames();
  EXPECT_EQ(FileText(qen::kQenPrmNamesNme), e.StrPrmNames());
  // The archive on request: today's hours under the archive date, or, after a
  // day close, the day before under its own date.
  d.SaveBits = qen::kSaveArchive;
  e.SaveFlaggedFiles();
  EXPECT_EQ(FileText(kArhFolder + "Otch0115.rpt"), e.StrArhPrtOtch(0));
  d.ArhPrevDay = 1;
  d.SaveBits = qen::kSaveArchive;
  e.SaveFlaggedFiles();
  EXPECT_EQ(FileText(kArhFolder + "Otch0114.rpt"), e.StrArhPrtOtch(1));
  EXPECT_EQ(d.ArhPrevDay, 0);
}

TEST(TextFiles, TheShutdownSaveLeavesTheArchiveToAnHourCloseOfTheSameCycle) {
  SimulatedDay s(EncodeDateTime(2026, 1, 15, 9, 59, 30));
  s.D().CstSum.Item[TCstSum::kArhSut] = 1;
  const std::string archive = platform::MapPath(kArhFolder + "Otch0115.rpt");
  s.Minute();  // 10:00:30 closes an hour and writes the archive
  ASSERT_TRUE(std::filesystem::remove(archive));
  s.engine->SaveAllCst();
  EXPECT_FALSE(std::filesystem::exists(archive));
  s.Minute();
  s.engine->SaveAllCst();
  EXPECT_EQ(FileText(kArhFolder + "Otch0115.rpt"), s.engine->StrArhPrtOtch(0));
}

// The station runs across a day close, is saved at shutdown, and comes back
// the same after the start-up load, with the restart line added.
TEST(TextFiles, LoadAfterSaveRestoresTheStation) {
  SimulatedDay s(EncodeDateTime(2026, 1, 15, 22, 0, 30));
  s.env.write("root/c/Fel/Qen/QenMaster.cfg", "12345\r\n");
  ::chmod(s.env.path("root/c/Fel/Qen/QenMaster.cfg").c_str(), 0600);
  s.Restart();
  s.Setup();
  TQenCalcA* e = s.engine.get();
  e->SetCstSum(TCstSum::kStation, 12);
  e->SetKoefTpr(1, 2, 3, 4.5);
  e->SetPointTpr(0, 1, 7, 999.25);
  e->SetKoefVsk(1, 2, 0.125);
  e->SetChangeParol(4, "четыре");
  e->D.ExtCnst = {2, 1};
  e->D.ListPathFile[2] = kDbFolder;
  e->D.ListAliasPrt.SetText("Принтер 1\r\nPrinter 2\r\n");
  s.RunTo(EncodeDateTime(2026, 1, 16, 9, 10, 30));
  e->AddAlarmLine("Тревога");

  struct Snapshot {
    std::string text;
    TParolTable parol;
    std::vector<std::string> alarms;
  };
  auto snapshot = [](const TQenCalcA& x) {
    std::string t = x.StrAllCstData() + x.StrAllVskConst() + x.StrKoefTpr() + x.StrPointTpr() + x.StrPrtOtch() +
                    x.StrPathFile() + x.StrAliasPrt() + x.StrListIzmen() + std::to_string(x.D.ExtCnst.TypePrb) +
                    std::to_string(x.D.ExtCnst.ActivePrb);
    // The rings that are saved: report cycles, shifts, days, months, the running accumulation, hours.
    for (int line = 0; line <= 2; ++line) {
      for (int range = qen::kRangeCh2; range <= qen::kRangeAcc; ++range) t += x.StrRepDataRange(line, range);
      for (int slot = 0; slot < x.CntChas(); ++slot) t += x.StrRepDataPage(line, qen::kRangeChas, slot);
    }
    return Snapshot{t, x.D.Parol, x.D.ListAlarm.Lines()};
  };
  const Snapshot before = snapshot(*e);
  ASSERT_EQ(e->GetCstSum(TCstSum::kStation), 12);
  e->SaveAllCst();

  s.Restart();
  s.engine->LoadAllCst();
  const Snapshot after = snapshot(*s.engine);
  EXPECT_EQ(after.text, before.text);
  // Slot 0 is filled afresh from the master setting at every load.
  for (int slot = 1; slot < TParolTable::kSlots; ++slot) EXPECT_EQ(after.parol.Slot[slot], before.parol.Slot[slot]);
  EXPECT_EQ(s.engine->GetCheckParol("12345"), 0);
  std::vector<std::string> alarms = before.alarms;
  alarms.push_back("Повторный запуск комплекса!   16.01.2026 09:10:30");
  if (alarms.size() > qen::kMaxListLines) alarms.erase(alarms.begin());
  EXPECT_EQ(after.alarms, alarms);
  EXPECT_EQ(s.engine->GetCheckParol("четыре"), 4);
  EXPECT_EQ(s.engine->GetMgnKontQen(TMgnKontQen::kLink), 1);
}

// Old text lists are read once and deleted; a list file, when there is one, wins.
TEST(TextFiles, StartUpReadsTheTextListsAndOldLists) {
  EngineFixture f;
  f.env.write("root/c/Fel/Qen/QenPathFile.txt", platform::ToCp1251("c:\\Cfg\\\r\nc:\\Тренды\\\r\n"));
  f.env.write("root/c/Fel/Qen/QenAliasPrt.txt", platform::ToCp1251("Принтер\r\n"));
  f.env.write("root/c/Fel/Qen/QenIzmen.txt", platform::ToCp1251("Старое изменение\r\n"));
  f.env.write("root/c/Fel/Qen/QenAlarm.txt", platform::ToCp1251("Старая тревога\r\n"));
  {
    TQenCalcA other;
    other.D.ListAlarm.SetText("Тревога из файла\r\n");
    other.SaveListFile(other.D.ListAlarm, qen::kQenAlarmBin);
  }
  f.engine->LoadAllCst();
  const TQenState& d = f.engine->D;
  EXPECT_EQ(d.ListPathFile.Lines(), (std::vector<std::string>{"c:\\Cfg\\", "c:\\Тренды\\"}));
  EXPECT_EQ(d.ListAliasPrt.Lines(), std::vector<std::string>{"Принтер"});
  EXPECT_EQ(d.ListIzmen.Lines(), std::vector<std::string>{"Старое изменение"});
  ASSERT_GE(d.ListAlarm.Count(), 2);
  EXPECT_EQ(d.ListAlarm[0], "Тревога из файла");
  EXPECT_FALSE(Exists(qen::kQenIzmenTxt));
  EXPECT_FALSE(Exists(qen::kQenAlarmTxt));

  // Saved back whole, in Windows-1251.
  f.engine->SaveAllCst();
  EXPECT_EQ(f.env.read("root/c/Fel/Qen/QenPathFile.txt"), platform::ToCp1251("c:\\Cfg\\\r\nc:\\Тренды\\\r\n"));
}

namespace {

// A new station of the simulated day as its engineer commissions it: report
// hour 10, the summary archive written, month end as asked; the constants
// saved, then the program started on its files at `start`.
void Commission(SimulatedDay& s, TDateTime start, bool monthEnd) {
  TQenState& d = s.D();
  d.CstSum.Item[TCstSum::kRepHour] = 10;
  d.CstSum.Item[TCstSum::kArhSut] = 1;
  d.MonthEndEnabled = monthEnd;
  s.Stop();
  s.StartAt(start);
}

double SlotV(const SimulatedDay& s, int range, int slot) {
  return s.engine->D.Ring(range)[static_cast<std::size_t>(slot)].Line[0].Value[TRepData::kV];
}

std::string Stamp(TDateTime t) { return platform::FormatDateTime("dd.mm.yyyy hh:nn", t); }

// The stamps of the closed slots of a ring, newest first, down to `count`.
std::vector<std::string> Closes(const SimulatedDay& s, int range, int count) {
  std::vector<std::string> stamps;
  for (int i = 1; i <= count; ++i) stamps.push_back(Stamp(s.engine->D.Ring(range)[static_cast<std::size_t>(i)].Time));
  return stamps;
}

// The archive and the tables of the previous day as printed now.
std::string ArchiveTables(const std::string& text) { return text.substr(0, text.find("EndArhPrtOtch")); }

}  // namespace

// A station that finds a day without a close at its start closes that day
// then. Stopped and started again before the report hour, it closes no
// second day: the report hour closes the report day with every hour since
// the first start, and the next one the day after. Each day closed has its
// archive, and the previous day's print records hold the day as its hours do.
TEST(TextFiles, AStartStopStartBeforeTheReportHourKeepsEachDayClose) {
  SimulatedDay s(EncodeDateTime(2026, 3, 13, 9, 0, 30));
  Commission(s, s.now, false);
  s.RunTo(EncodeDateTime(2026, 3, 13, 12, 0, 30));
  s.Stop();
  // Stopped over the next report hour: this start closes the day.
  s.StartAt(EncodeDateTime(2026, 3, 15, 8, 0, 30));
  s.RunTo(EncodeDateTime(2026, 3, 15, 8, 30, 30));
  s.Stop();
  s.StartAt(EncodeDateTime(2026, 3, 15, 9, 10, 30));
  s.RunTo(EncodeDateTime(2026, 3, 15, 10, 0, 30));

  // 30 cycles of 2 m3 in the second run, 50 in the third.
  EXPECT_EQ(Closes(s, qen::kRangeSut, 3),
            (std::vector<std::string>{"15.03.2026 10:00", "13.03.2026 12:00", "13.03.2026 10:00"}));
  EXPECT_NEAR(SlotV(s, qen::kRangeSut, 1), 160, 1e-9);
  EXPECT_NEAR(SlotV(s, qen::kRangeSut, 2), 240, 1e-9);
  const auto& prev = s.D().PrtOtch[qen::kPrtPrevSut].Value;
  EXPECT_EQ(Stamp(prev[TPrtOtch::kEnd]), "15.03.2026 10:00");
  EXPECT_NEAR(prev[TPrtOtch::kV], 160, 1e-9);
  double hours = 0;
  for (int h = 0; h < 24; ++h) hours += s.D().PrtOtch[static_cast<std::size_t>(qen::kPrtPrevHour + h)].Value[TPrtOtch::kV];
  EXPECT_NEAR(hours, 160, 1e-9);
  // The shift that ends with the day holds the same hours.
  EXPECT_NEAR(SlotV(s, qen::kRangeSmn, 1), 160, 1e-9);
  s.RunTo(EncodeDateTime(2026, 3, 15, 11, 0, 30));
  EXPECT_EQ(ArchiveTables(FileText(kArhFolder + "Otch0314.rpt")), ArchiveTables(s.engine->StrArhPrtOtch(1)));

  s.RunTo(EncodeDateTime(2026, 3, 16, 10, 0, 30));
  EXPECT_EQ(Closes(s, qen::kRangeSut, 2), (std::vector<std::string>{"16.03.2026 10:00", "15.03.2026 10:00"}));
  EXPECT_NEAR(SlotV(s, qen::kRangeSut, 1), 2880, 1e-9);
  s.RunTo(EncodeDateTime(2026, 3, 16, 11, 0, 30));
  EXPECT_EQ(ArchiveTables(FileText(kArhFolder + "Otch0315.rpt")), ArchiveTables(s.engine->StrArhPrtOtch(1)));
}

// Month end on, report hour 10: a kill at any moment before the forced
// close (before month end came, while it counted down, or so long before
// the restart that the forced close fell due meanwhile) still closes the
// month's last report day once, whole, with its archive and the previous
// day's print records, and the month once with its own days. The report
// hour that follows closes no second day. (The station is held up over the
// quiet hours, to keep the run short.)
TEST(TextFiles, AKillBeforeTheMonthEndCloseKeepsTheLastDayAndTheMonthWhole) {
  struct Case {
    TDateTime kill, restart;
    const char* close;  // of the last day and the month
    double lastDay;     // m3: 2 a cycle
  };
  const Case cases[] = {
      {EncodeDateTime(2026, 4, 1, 4, 30, 30), EncodeDateTime(2026, 4, 1, 4, 40, 30), "01.04.2026 07:00", 1002},
      {EncodeDateTime(2026, 3, 31, 23, 30, 30), EncodeDateTime(2026, 4, 1, 0, 30, 30), "01.04.2026 07:00", 902},
      {EncodeDateTime(2026, 4, 1, 4, 30, 30), EncodeDateTime(2026, 4, 1, 8, 20, 30), "01.04.2026 09:00", 802},
      // Started again after the report hour: the forced close comes at the next hour.
      {EncodeDateTime(2026, 4, 1, 4, 30, 30), EncodeDateTime(2026, 4, 1, 12, 0, 30), "01.04.2026 13:00", 842},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Stamp(c.kill) + " - " + Stamp(c.restart));
    SimulatedDay s(EncodeDateTime(2026, 3, 31, 9, 0, 30));
    Commission(s, s.now, true);
    s.RunTo(EncodeDateTime(2026, 3, 31, 10, 0, 30));
    s.now = EncodeDateTime(2026, 3, 31, 22, 29, 30);
    s.Minute();
    s.RunTo(c.kill);
    s.StartAt(c.restart);
    s.RunTo(std::max(EncodeDateTime(2026, 4, 1, 9, 59, 30), c.restart + 1.0 / 24));
    EXPECT_EQ(Closes(s, qen::kRangeSut, 2), (std::vector<std::string>{c.close, "31.03.2026 10:00"}));
    EXPECT_NEAR(SlotV(s, qen::kRangeSut, 1), c.lastDay, 1e-9);
    const auto& prev = s.D().PrtOtch[qen::kPrtPrevSut].Value;
    EXPECT_EQ(Stamp(prev[TPrtOtch::kStart]), "31.03.2026 10:00");
    EXPECT_EQ(Stamp(prev[TPrtOtch::kEnd]), c.close);
    EXPECT_NEAR(prev[TPrtOtch::kV], c.lastDay, 1e-9);
    EXPECT_EQ(ArchiveTables(FileText(kArhFolder + "Otch0331.rpt")), ArchiveTables(s.engine->StrArhPrtOtch(1)));
    // The month: the first hour's day and the last day, closed once.
    EXPECT_EQ(Closes(s, qen::kRangeMes, 2), (std::vector<std::string>{c.close, "30.12.1899 00:00"}));
    EXPECT_NEAR(SlotV(s, qen::kRangeMes, 1), 120 + c.lastDay, 1e-9);

    s.now = EncodeDateTime(2026, 4, 2, 9, 58, 30);
    s.Minute();
    s.RunTo(EncodeDateTime(2026, 4, 2, 10, 0, 30));
    EXPECT_EQ(Closes(s, qen::kRangeSut, 3),
              (std::vector<std::string>{"02.04.2026 10:00", c.close, "31.03.2026 10:00"}));
    EXPECT_EQ(Closes(s, qen::kRangeMes, 2), (std::vector<std::string>{c.close, "30.12.1899 00:00"}));
  }
}
