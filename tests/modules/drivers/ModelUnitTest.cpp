// The per-model unit pattern through real configuration and data files:
// mostly the Rp8a unit, and a probe unit for the hooks no analog model uses.
#include <filesystem>

#include "modules/drivers/ModelUnitImpl.h"
#include "modules/drivers/tpRp6a.h"
#include "modules/drivers/tpRp8a.h"
#include "modules/drivers/tpRp8h.h"
#include "modules/drivers/tpRp8j.h"
#include "tests/modules/drivers/DriverFixture.h"

using testsupport::ScriptedModule;

namespace {

std::vector<int32_t> Numbers() {
  std::vector<int32_t> numbers;
  for (int32_t i = 1; i <= tpRp8a.Count; ++i) numbers.push_back(tpRp8a.Modules[i]->GetNumber());
  return numbers;
}

class UnitFiles : public DriverFixture {
 protected:
  void TearDown() override {
    tpRp8a.FreeAll();
    DriverFixture::TearDown();
  }
};

}  // namespace

TEST_F(UnitFiles, DefaultFilesOnlyInTheSampleFolder) {
  const struct {
    TDriverUnit& unit;
    const char* text;
  } files[] = {
      {tpRp6a,
       ";Настройка модулей типа ЛАМ-Rp6a\r\n"
       ";Измерение напряжения до 100 мВ.\r\n"
       ";Модуль  Номер  COM  Link  Адрес  U ref\r\n"
       "; Rp6a     1     5     8     7    2500.0"},
      {tpRp8a,
       ";Настройка модулей типа ЛАМ-Rp8a\r\n"
       ";Измерение тока 0..20 мА.\r\n"
       ";Модуль  Номер  COM  Link  Адрес  U ref    R1 ш.   R2 ш.   R3 ш.\r\n"
       "; Rp8a     1     5     8    11    2500.0  99.854  99.854  99.854"},
      {tpRp8j,
       ";Настройка модулей типа ЛАМ-Rp8j\r\n"
       ";Измерение тока по 6 каналам 0..24 мА.\r\n"
       ";Модуль  Номер  COM  Link  Адрес  U ref    R1 ш.   R2 ш.   R3 ш.\r\n"
       "; Rp8j     1     5     8    11    2500.0  99.854  99.854  99.854"},
      {tpRp8h,
       ";Настройка модулей типа ЛАМ-Rp8h\r\n"
       ";Измерение тока 0..20 мА. по 16-каналам\r\n"
       ";Модуль  Номер  COM  Link  Адрес  R1..R8 ш.  R2..R16 ш.\r\n"
       "; Rp8h     1     5    23    11     99.854     99.854"},
  };
  for (const char* folder : {".\\smplcfg\\", "smplcfg\\"}) {
    std::filesystem::remove_all(env.path("smplcfg"));
    CfgPath = folder;
    for (const auto& f : files) {
      const std::string name = std::string("tp") + f.unit.Code() + ".cfg";
      EXPECT_EQ(f.unit.LoadCfg(), 0);
      EXPECT_EQ(f.unit.GetCount(), 0) << name << ": the example line is a comment";
      EXPECT_EQ(env.read("smplcfg/" + name), platform::ToCp1251(f.text)) << folder << name;
      f.unit.FreeAll();
    }
  }
  // Windows-1251 on disk: ";Настройка ".
  EXPECT_EQ(env.read("smplcfg/tpRp8a.cfg").substr(0, 11), ";\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE0 ");

  // An existing file is kept.
  env.write("smplcfg/tpRp8a.cfg", "Rp8a 5 5 23 1 2500 99 99 99\r\n");
  EXPECT_EQ(tpRp8a.LoadCfg(), 0);
  EXPECT_EQ(Numbers(), std::vector<int32_t>{5});
  // Any other folder is the user's, even the sample folder's name in capitals.
  std::filesystem::remove(env.path("smplcfg/tpRp8a.cfg"));
  std::filesystem::create_directories(env.path("cfg"));
  for (const char* folder : {"cfg\\", ".\\SMPLCFG\\", ".\\smplcfg\\sub\\"}) {
    CfgPath = folder;
    EXPECT_EQ(tpRp8a.LoadCfg(), 0);
    EXPECT_EQ(tpRp8a.Count, 0) << folder;
  }
  EXPECT_FALSE(std::filesystem::exists(env.path("cfg/tpRp8a.cfg")));
  EXPECT_FALSE(std::filesystem::exists(env.path("smplcfg/tpRp8a.cfg")));
  EXPECT_FALSE(std::filesystem::exists(env.path("smplcfg/sub")));
}

TEST_F(UnitFiles, DataLinesOfTheFile) {
  const struct {
    const char* what;
    std::string text;
    std::vector<int32_t> numbers;
  } cases[] = {
      {"comments, empty and indented lines, extra words",
       ";Настройка\r\n\r\n   \r\n  Rp8a 1 5 23 1 2500.0 99.8 99.8 99.8 extra 7\r\n; Rp8a 9 5 23 1 2500 99 99 99\r\nRp8a 2 5 23 1 "
       "2500 99 99 99",
       {1, 2}},
      {"the model word is not compared", "Rp6a 3 5 23 1 2500 99 99 99\nXYZ 4 5 23 1 2500 99 99 99\n", {3, 4}},
      {"numbers run on over line ends", "Rp8a 5 5\r\n 23 1\r\n2500 99 99 99 6\r\nRp8a 7 5 23 1 2500 99 99 99\r\n", {5, 7}},
      {"Ctrl-Z ends the file", "Rp8a 8 5 23 1 2500 99 99 99\r\n\x1ARp8a 9 5 23 1 2500 99 99 99\r\n", {8}},
      {"only comments", ";Rp8a 1 5 23 1 2500 99 99 99\r\n;\r\n", {}},
  };
  for (const auto& c : cases) {
    env.write("cfg/tpRp8a.cfg", c.text);
    EXPECT_EQ(tpRp8a.LoadCfg(), 0) << c.what;
    EXPECT_EQ(Numbers(), c.numbers) << c.what;
  }
  std::filesystem::remove(env.path("cfg/tpRp8a.cfg"));
  EXPECT_EQ(tpRp8a.LoadCfg(), 0);
  EXPECT_EQ(tpRp8a.Count, 0) << "a missing file: no modules";
}

TEST_F(UnitFiles, AtMost224DataLines) {
  std::string text = ";Настройка\r\n";
  for (int n = 1; n <= 225; ++n) text += "Rp8a " + std::to_string(n) + " 5 23 1 2500 99 99 99\r\n";
  env.write("cfg/tpRp8a.cfg", text);
  EXPECT_EQ(tpRp8a.LoadCfg(), 0);
  ASSERT_EQ(tpRp8a.Count, 224);
  EXPECT_EQ(tpRp8a.Modules[224]->GetNumber(), 224);
  // Every module stays in the list, offline: there is no board link.
  EXPECT_EQ(tpRp8a.Modules[1]->GetStatus(), stOffline);
  tpRp8a.FreeAll();
  EXPECT_EQ(tpRp8a.Count, 0);
  EXPECT_EQ(tpRp8a.Modules[1], nullptr);
}

TEST_F(UnitFiles, NotANumberIsAConfigurationFault) {
  std::vector<std::string> faults;
  SetConfigFaultHandler([&](const std::string& message) { faults.push_back(message); });
  env.write("cfg/tpRp8a.cfg", "Rp8a 1 5 23 1 2500 99 99 99\r\nRp8a 2 5 23 1 2500 99,5 99 99\r\nRp8a 3 5 23 1 2500 99 99 99\r\n");
  EXPECT_EQ(tpRp8a.LoadCfg(), -1);
  EXPECT_EQ(Numbers(), std::vector<int32_t>{1}) << "the modules before the faulty line stay";
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("99,5"), std::string::npos) << faults[0];
  EXPECT_NE(faults[0].find("tpRp8a.cfg"), std::string::npos) << faults[0];
  SetConfigFaultHandler(nullptr);
}

// The addressing rule on each data line. Links: 1 board 1, 2 COM3, 3 COM1,
// 4 line 1 of the external board (none open, so every module ends offline).
// A module takes only a link of the kind and number its COM value names.
TEST_F(UnitFiles, AddressingRule) {
  const uint8_t kinds[] = {4, 2, 0, 0};
  for (size_t i = 0; i < 4; ++i) {
    tp9171::Links[i + 1] = std::make_unique<Ttp9171>();
    tp9171::Links[i + 1]->SetLinkKind(kinds[i]);
  }
  tp9171::Links[4]->SrvAppId = 7;
  const struct {
    const char* line;
    int32_t com, link, board, channel;
    bool noLink;
  } cases[] = {
      {"Rp8a 1  9 23 3", 9, 23, 2, 1, true},     // board 2 channel 1: position 2 is a serial port
      {"Rp8a 2 20 22 3", 20, 22, 4, 4, true},    // board 4 channel 4: position 4 is an external-board line
      {"Rp8a 3  5  6 3", 5, 6, 1, 1, false},     // board 1 channel 1
      {"Rp8a 4 21 23 3", 1, 1, 4, 1, false},     // external board line 1, Link 1; channel kept
      {"Rp8a 5 36 23 3", 4, 4, 1, 1, true},      // line 4, Link 4: no such line
      {"Rp8a 6 12 23 3", 12, 23, 2, 4, true},    // board 2 channel 4: no board 2
      {"Rp8a 7  3 23 3", 3, 23, 2, 4, false},    // the COM3 link; channel of the line before
      {"Rp8a 8  2 21 3", 2, 21, 1, 4, true},     // no COM2 link: no link, not board 1
      {"Rp8a 9  0 23 3", 5, 23, 1, 4, true},     // COM 0 is not the board's "COM number" 0
      {"Rp8a 10 26 23 3", 2, 2, 1, 4, true},     // line 2, Link 2: no such line
      {"Rp8a 11  1 23 3", 1, 23, 3, 4, false},   // COM1: the serial port, not line 1 of the external board
  };
  std::vector<std::string> lines;
  for (const auto& c : cases) lines.push_back(std::string(c.line) + " 2500 99 99 99");
  WriteCfg("tpRp8a.cfg", lines);
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  ASSERT_EQ(tpRp8a.Count, static_cast<int32_t>(std::size(cases)));
  for (int32_t i = 1; i <= tpRp8a.Count; ++i) {
    const auto& c = cases[i - 1];
    const TtpRp8a& m = *tpRp8a.Modules[i];
    EXPECT_EQ(m.GetNumber(), i);
    EXPECT_EQ(m.GetCom(), c.com) << c.line;
    EXPECT_EQ(m.GetLink(), c.link) << c.line;
    EXPECT_EQ(m.GetBoard(), c.board) << c.line;
    EXPECT_EQ(m.GetChannel(), c.channel) << c.line;
    EXPECT_EQ(m.GetNoLink(), c.noLink) << c.line;
    EXPECT_EQ(m.LinkObject(), c.noLink ? nullptr : tp9171::Links[c.board].get()) << c.line;
    EXPECT_EQ(m.GetAddress(), 3);
    EXPECT_TRUE(m.GetEnabled());
    EXPECT_EQ(m.GetStatus(), stOffline) << c.line;
  }
}

// A module on a board channel is read only through a board: with COM1 the
// only link, a module answering there at its address is not taken for it.
TEST_F(UnitFiles, BoardChannelWithoutItsBoardStaysUnlinked) {
  OpenCom1();
  Attach("Rp8a", 4, {0x400000});
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 5 23 4 2500 62.5 62.5 62.5", "Rp8a 2 1 23 4 2500 62.5 62.5 62.5"});
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  EXPECT_FALSE(tpRp8a.Modules[1]->GetOnLine());
  EXPECT_EQ(tpRp8a.Modules[1]->LinkObject(), nullptr);
  tpRp8a.Modules[1]->Open(true);
  EXPECT_EQ(tpRp8a.Modules[1]->GetStatus(), stLinkClosed);
  EXPECT_TRUE(tpRp8a.Modules[2]->GetOnLine());
  tpRp8a.ReportLines(sink);
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{"Rp8a 1 Err 4", "Rp8a     2    10.000   0.000   0.000  62.500 0  0 "}));
}

// A module on a COM line without a link is never identified through the
// link of board 1, even when a module answers there at its address.
TEST_F(UnitFiles, ComLineWithoutLinkStaysUnlinked) {
  OpenCom1();
  Attach("Rp8a", 4, {0x400000});
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 2 23 4 2500 62.5 62.5 62.5", "Rp8a 2 1 23 4 2500 62.5 62.5 62.5"});
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  EXPECT_FALSE(tpRp8a.Modules[1]->GetOnLine());
  EXPECT_EQ(tpRp8a.Modules[1]->GetBoard(), 1);
  EXPECT_TRUE(tpRp8a.Modules[2]->GetOnLine());
  tpRp8a.ReportLines(sink);
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{"Rp8a 1 Err 4", "Rp8a     2    10.000   0.000   0.000  62.500 0  0 "}));
}

TEST_F(UnitFiles, ReInitFindsTheModuleByItsNumber) {
  OpenCom1();
  Attach("Rp8a", 1, {0x400000});
  Attach("Rp8a", 2, {0x400000});
  WriteCfg("tpRp8a.cfg", {"Rp8a 10 1 23 1 2500 62.5 62.5 62.5", "Rp8a 20 1 23 2 2500 62.5 62.5 62.5",
                          "Rp8a 40 1 23 5 2500 62.5 62.5 62.5"});
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  ASSERT_EQ(tpRp8a.Count, 3);
  // The edited file: module 20 first, now with Link 21 and other shunts; a new module 30.
  WriteCfg("tpRp8a.cfg", {"Rp8a 20 1 21 2 2500 50 51 52", "Rp8a 10 1 23 1 2500 62.5 62.5 62.5",
                          "Rp8a 30 1 23 3 2500 62.5 62.5 62.5", "Rp8a 40 1 23 5 2500 62.5 62.5 62.5"});
  EXPECT_EQ(tpRp8a.ReInit(20), 0);
  const TtpRp8a& m20 = *tpRp8a.Modules[2];
  EXPECT_EQ(m20.GetNumber(), 20);
  EXPECT_EQ(m20.GetLink(), 21);
  EXPECT_EQ(m20.GetShunt1(), 50);
  EXPECT_EQ(m20.GetShunt3(), 52);
  const TtpRp8a& m10 = *tpRp8a.Modules[1];
  EXPECT_EQ(m10.GetLink(), 23);
  EXPECT_EQ(m10.GetShunt1(), 62.5);
  EXPECT_EQ(tpRp8a.ReInit(10), 0);
  EXPECT_EQ(m10.GetStatus(), stOk);

  const struct {
    int32_t number;
    const char* why;
  } refused[] = {{30, "in the file but not loaded"}, {50, "in no line"}, {40, "offline"}};
  for (const auto& r : refused) EXPECT_EQ(tpRp8a.ReInit(r.number), -1) << r.why;
  EXPECT_EQ(tpRp8a.Modules[3]->GetStatus(), stOffline);
  std::filesystem::remove(env.path("cfg/tpRp8a.cfg"));
  EXPECT_EQ(tpRp8a.ReInit(10), -1) << "a missing file";
}

// Rp8h identifies its module again on re-initialisation; Rp8a does not.
TEST_F(UnitFiles, ReInitOfAModuleThatCameOnline) {
  OpenCom1();
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 6 2500 62.5 62.5 62.5"});
  WriteCfg("tpRp8h.cfg", {"Rp8h 1 1 23 7 99.849 99.849"});
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  ASSERT_EQ(tpRp8h.LoadCfg(), 0);
  Attach("Rp8a", 6);
  Attach("Rp8h", 7);
  EXPECT_EQ(tpRp8a.ReInit(1), -1);
  EXPECT_FALSE(tpRp8a.Modules[1]->GetOnLine());
  EXPECT_EQ(tpRp8h.ReInit(1), 0);
  EXPECT_TRUE(tpRp8h.Modules[1]->GetOnLine());
  EXPECT_EQ(tpRp8h.Modules[1]->GetStatus(), stOk);
  tpRp8h.FreeAll();
}

TEST_F(UnitFiles, LoadingAgainAfterFreeAll) {
  OpenCom1();
  auto module = Attach("Rp8a", 1);
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 1 2500 99 99 99", "Rp8a 2 5 23 1 2500 99 99 99"});
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  EXPECT_TRUE(tpRp8a.Modules[1]->GetOnLine());
  EXPECT_EQ(tpRp8a.Modules[1]->GetStatus(), stOk);
  EXPECT_EQ(tpRp8a.Modules[1]->GetReply(), "Rp8a");
  tpRp8a.FreeAll();
  EXPECT_EQ(tpRp8a.Count, 0);
  WriteCfg("tpRp8a.cfg", {"Rp8a 3 5 23 1 2500 99 99 99"});
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  EXPECT_EQ(Numbers(), std::vector<int32_t>{3});
  // Loading again without FreeAll starts from an empty list too.
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  EXPECT_EQ(Numbers(), std::vector<int32_t>{3});
}

// Modules on Links 21, 5 and 21: the data file lists the first and the third.
TEST_F(UnitFiles, DataFileOfLink21Modules) {
  OpenCom1();
  auto first = Attach("Rp8a", 1, {0x400000, 0x200000, 0});
  emu.AttachRouted(5, 2, testsupport::AnalogModule::Make("Rp8a"));
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 21 1 2500 62.5 62.5 62.5", "Rp8a 2 1 5 2 2500 62.5 62.5 62.5",
                          "Rp8a 3 1 21 3 2500 62.5 62.5 62.5"});
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  ASSERT_TRUE(tpRp8a.Modules[2]->GetOnLine()) << "the routed module";
  EXPECT_TRUE(tpRp8a.WriteDat());
  const std::string header = ";Модуль номер    I1       I2       I3      R1 ш.    R2 ш.    R3 ш.";
  EXPECT_EQ(DataFile("tpRp8a.dat"), "\r\n" + header +
                                        "\r\n"
                                        " Rp8a     1    10.000    5.000    0.000   62.500    0        0    \r\n"
                                        " Rp8a     3   Err 4\r\n");
  EXPECT_FALSE(std::filesystem::exists(env.path("cfg/tpRp8a.dat"))) << "the current folder, not the configuration's";

  first->Silence(2);
  EXPECT_TRUE(tpRp8a.WriteDat());
  EXPECT_EQ(DataFile("tpRp8a.dat"), "\r\n" + header + "\r\n Rp8a     1   Err 5\r\n Rp8a     3   Err 4\r\n");
}

// Rp6a writes its data file only while a Link 21 module is online; Rp8a
// whenever one is listed. Without one the previous file stays.
TEST_F(UnitFiles, WhenTheDataFileIsWritten) {
  OpenCom1();
  WriteCfg("tpRp6a.cfg", {"Rp6a 1 1 21 9 2500"});
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 21 9 2500 99 99 99"});
  ASSERT_EQ(tpRp6a.LoadCfg(), 0);
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  EXPECT_FALSE(tpRp6a.WriteDat());
  EXPECT_FALSE(std::filesystem::exists(env.path("tpRp6a.dat")));
  EXPECT_TRUE(tpRp8a.WriteDat());
  EXPECT_EQ(DataFile("tpRp8a.dat"),
            "\r\n;Модуль номер    I1       I2       I3      R1 ш.    R2 ш.    R3 ш.\r\n Rp8a     1   Err 4\r\n");

  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 9 2500 99 99 99"});
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  EXPECT_FALSE(tpRp8a.WriteDat());
  EXPECT_NE(DataFile("tpRp8a.dat").find("Err 4"), std::string::npos) << "the previous file stays";
  tpRp6a.FreeAll();
}

// Answer lines go to modules with Link 1..20 and 23 only; message lines
// read the modules with Link 22.
TEST_F(UnitFiles, WhichModulesReportWhere) {
  OpenCom1();
  auto app = Attach("Rp8a", 1);
  auto log = Attach("Rp8a", 2);
  auto dat = Attach("Rp8a", 3);
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 1 2500 99 99 99", "Rp8a 2 1 22 2 2500 99 99 99",
                          "Rp8a 3 1 21 3 2500 99 99 99"});
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  tpRp8a.ReportLines(sink);
  ASSERT_EQ(sink.Lines.size(), 1u);
  EXPECT_EQ(sink.Lines[0].substr(0, 10), "Rp8a     1");
  tpRp8a.LogLines();
  EXPECT_EQ(app->Reads(), 1);
  EXPECT_EQ(log->Reads(), 1);
  EXPECT_EQ(dat->Reads(), 0);
  EXPECT_EQ(MsgText(), "") << "the message sink keeps nothing";

  // No module for the answer sink: no line at all.
  sink.Lines.clear();
  WriteCfg("tpRp8a.cfg", {"Rp8a 2 1 22 2 2500 99 99 99"});
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  tpRp8a.ReportLines(sink);
  EXPECT_TRUE(sink.Lines.empty());
}

// --- Hooks of the pattern, through a probe model ---

namespace {

class TtpProbe : public TtpRxxx {
 public:
  int AfterOpenCalls = 0;
};

struct TProbeUnit {
  using Model = TtpProbe;
  static constexpr const char* kCode = "Prb1";
  static constexpr unsigned kRoutines = kHasReInit;
  static constexpr bool kLinkColumn = false;
  static inline const std::vector<std::string> kDefaultCfg = {";Probe"};
  struct Columns {
    int32_t Value;
  };
  static Columns ReadColumns(TCfgFile& f) { return {f.ReadInt()}; }
  static void ApplyColumns(Model& m, const Columns& c) { m.SetHighLimit(c.Value); }
  static void AfterOpen(Model& m) { ++m.AfterOpenCalls; }
  static void Read(Model&) {}
  static std::string AnswerLine(const Model& m) { return "Prb1 " + std::to_string(m.GetNumber()); }
};

}  // namespace

template class TModelUnit<TProbeUnit>;

TEST_F(UnitFiles, LinesWithoutLinkColumnAndActionAfterOpening) {
  TModelUnit<TProbeUnit> tpPrb1;
  OpenCom1();
  emu.Attach(1, std::make_shared<ScriptedModule>("Prb1"));
  WriteCfg("tpPrb1.cfg", {"Prb1 1 1 1 7", "Prb1 2 1 2 8", "Prb1 3 22 1 9"});
  ASSERT_EQ(tpPrb1.LoadCfg(), 0);
  ASSERT_EQ(tpPrb1.Count, 3);
  const struct {
    int32_t link, address;
    double high;
    int afterOpen;
  } expected[] = {{23, 1, 7, 1}, {23, 2, 8, 0}, {2, 1, 9, 0}};
  for (int32_t i = 1; i <= 3; ++i) {
    const auto& e = expected[i - 1];
    EXPECT_EQ(tpPrb1.Modules[i]->GetLink(), e.link) << i;
    EXPECT_EQ(tpPrb1.Modules[i]->GetAddress(), e.address) << i;
    EXPECT_EQ(tpPrb1.Modules[i]->GetHighLimit(), e.high) << i;
    EXPECT_EQ(tpPrb1.Modules[i]->AfterOpenCalls, e.afterOpen) << i;
  }
  EXPECT_EQ(tpPrb1.ReInit(1), 0);
  EXPECT_EQ(tpPrb1.Modules[1]->AfterOpenCalls, 2);
  EXPECT_EQ(tpPrb1.ReInit(2), -1);
  EXPECT_EQ(tpPrb1.Modules[2]->AfterOpenCalls, 0);
  tpPrb1.ReportLines(sink);
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{"Prb1 1", "Prb1 2 Err 4", "Prb1 3 Err 4"}));
  EXPECT_FALSE(tpPrb1.WriteDat()) << "a unit without a data file";
  tpPrb1.FreeAll();
}
