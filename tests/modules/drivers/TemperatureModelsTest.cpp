// The temperature models through the module emulator on a pseudo-terminal:
// their configuration lines and default files, the exchanges behind their
// answer lines, the site files of the group modules and the thermocouple
// conversion with its cold junction.
#include <cmath>
#include <filesystem>
#include <sstream>

#include "modules/drivers/Rp2cSiteFiles.h"
#include "modules/drivers/tpRp2a.h"
#include "modules/drivers/tpRp2c.h"
#include "modules/drivers/tpRp2h.h"
#include "modules/drivers/tpRp2j.h"
#include "modules/drivers/tpRp2u.h"
#include "modules/drivers/tpRp3a.h"
#include "modules/drivers/tpRp3h.h"
#include "modules/drivers/tpRp6h.h"
#include "platform/Numbers.h"
#include "tests/modules/drivers/DriverFixture.h"
#include "tests/support/TemperatureModule.h"

using testsupport::TemperatureModule;

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

TDriverUnit* const kUnits[] = {&tpRp2a, &tpRp2c, &tpRp2h, &tpRp2j, &tpRp2u, &tpRp3a, &tpRp3h, &tpRp6h};

class TemperatureModels : public DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    OpenCom1();
  }
  void TearDown() override {
    for (TDriverUnit* unit : kUnits) unit->FreeAll();
    platform::SetSystemDecimalSeparator(separator);
    DriverFixture::TearDown();
  }

  std::shared_ptr<TemperatureModule> Module(const std::string& model, int address) {
    auto module = TemperatureModule::Make(model);
    emu.Attach(address, module);
    return module;
  }

  // Loads one model's file and hands its answer lines over.
  std::vector<std::string> Report(TDriverUnit& unit) {
    sink.Lines.clear();
    unit.ReportLines(sink);
    return sink.Lines;
  }

  const char separator = platform::SystemDecimalSeparator();

  // A site file under the drive folder.
  void WriteSite(const char* name, const std::string& text) {
    env.write(std::string("root/c/kalno/cfg/") + name, text);
  }
};

}  // namespace

// A Pt100 (characteristic 4) against a 100 ohm reference: the counts of
// 138.51 ohm read 100.000 °C; the ends of the table convert and 0.01 ohm
// beyond them give the markers.
TEST_F(TemperatureModels, Pt100ReadsThroughTheEmulator) {
  auto module = Module("Rp2a", 1);
  WriteCfg("tpRp2a.cfg", {"Rp2a 1 1 23 1 100.0 4"});
  ASSERT_EQ(tpRp2a.LoadCfg(), 0);
  ASSERT_TRUE(tpRp2a.Modules[1]->GetOnLine());
  const struct {
    double r;
    const char* tx;
    const char* rx;
  } cases[] = {
      {138.51, "100.000", "138.510"}, {56.19, "-110.000", "56.190"},   {56.18, "-300.000", "56.180"},
      {284.30, "510.000", "284.300"}, {284.31, "3000.000", "284.310"},
  };
  for (const auto& c : cases) {
    module->SetResistance(1, 100.0, c.r);
    const std::vector<std::string> lines = Report(tpRp2a);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Words(lines[0]), (std::vector<std::string>{"Rp2a", "1", c.tx, c.rx, Words(Real73(100 / c.r * 100))[0]}))
        << lines[0];
  }
  module->SetResistance(1, 100.0, 138.51);
  EXPECT_EQ(Report(tpRp2a), std::vector<std::string>{"Rp2a 1 100.000 138.510  72.197"});

  // A zero reference count: no resistance, 3000.0; a zero sensor count:
  // Ret100 0 rather than a division by zero.
  module->SetCounts(1, {0, 1385100, 0});
  EXPECT_EQ(Report(tpRp2a), std::vector<std::string>{"Rp2a 1 3000.000 3000.000   0.000"});
  module->SetCounts(1, {1000000, 0, 0});
  EXPECT_EQ(Report(tpRp2a), std::vector<std::string>{"Rp2a 1 -300.000   0.000   0.000"});
}

// Offline, a failed exchange and a closed link; data-file and message lines.
TEST_F(TemperatureModels, Rp2aLinesAndFailures) {
  auto module = Module("Rp2a", 1);
  module->SetResistance(1, 100.0, 107.79);
  WriteCfg("tpRp2a.cfg", {"Rp2a 1 1 21 1 100 1", "Rp2a 7 1 5 9 100 1", "Rp2a 2 1 23 1 100 3"});
  ASSERT_EQ(tpRp2a.LoadCfg(), 0);
  TtpRp2a& m = *tpRp2a.Modules[1];
  EXPECT_EQ(tpRp2a.Modules[2]->GetStatus(), stOffline);
  EXPECT_EQ(Report(tpRp2a), (std::vector<std::string>{"Rp2a 7 Err 4", "Rp2a 2  20.000 107.790  92.773"}));

  EXPECT_TRUE(tpRp2a.WriteDat());
  EXPECT_EQ(DataFile("tpRp2a.dat"),
            "\r\n;Модуль Номер    Tx      Rx     Ret100\r\n Rp2a     1   19.672  107.790    92.773\r\n");
  EXPECT_EQ(TRp2aUnit::LogLine(m), " Rp2a     1    19.672 107.790    92.773");

  module->Silence(2);
  EXPECT_EQ(m.MeasureTx(), m.GetTx()) << "the last value";
  EXPECT_EQ(m.GetStatus(), stFailed);
  EXPECT_TRUE(tpRp2a.WriteDat());
  EXPECT_EQ(DataFile("tpRp2a.dat"), "\r\n;Модуль Номер    Tx      Rx     Ret100\r\n Rp2a     1  Err 5\r\n");
  EXPECT_EQ(Report(tpRp2a), (std::vector<std::string>{"Rp2a 7 Err 4", "Rp2a 2 Err 5"}));

  // A closed link: no exchange, the last value, the status as it was.
  module->Silence(2, false);
  m.MeasureTx();
  const int reads = module->Reads();
  tp9171::Links[1]->Open(false);
  EXPECT_NEAR(m.MeasureTx(), 19.672, 0.001);
  EXPECT_EQ(m.GetStatus(), stOk);
  EXPECT_EQ(module->Reads(), reads);
}

// The current input of Rp2h from the third count: the shunt estimate only
// strictly between 9 and 11 mA; without a shunt no current at all.
TEST_F(TemperatureModels, Rp2hCurrent) {
  auto module = Module("Rp2h", 1);
  module->SetResistance(1, 100.0, 138.51);
  // Uref 4096 mV makes U = count / 4096 exactly; the shunt is 16 ohm.
  WriteCfg("tpRp2h.cfg", {"Rp2h 1 1 23 1 16 100 4 4096", "Rp2h 2 1 23 1 10 100 4 4096"});
  ASSERT_EQ(tpRp2h.LoadCfg(), 0);
  const struct {
    uint32_t count;  // U = count / 4096 mV
    const char* line;
  } cases[] = {
      {688128, "Rp2h 1 100.000 138.510  72.197  10.500  16.800"},  // 168 mV, 10.5 mA
      {720896, "Rp2h 1 100.000 138.510  72.197  11.000   0.000"},  // 176 mV, 11 mA
      {589824, "Rp2h 1 100.000 138.510  72.197   9.000   0.000"},  // 144 mV, 9 mA
  };
  for (const auto& c : cases) {
    module->SetCounts(3, {c.count});
    const std::vector<std::string> lines = Report(tpRp2h);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], c.line);
    EXPECT_EQ(lines[1], "Rp2h 2 100.000 138.510  72.197   0.000   0.000") << "a shunt of 10 is refused";
  }
  EXPECT_EQ(tpRp2h.Modules[1]->GetShunt(), 16);
  EXPECT_EQ(tpRp2h.Modules[1]->GetUref(), 4096);
}

// Rp2j: two sensors, command 2 then 3, each with its current input; a
// divisor of 0 gives no current rather than an infinite one. Either exchange
// failing gives "Err 5".
TEST_F(TemperatureModels, Rp2jDualSensors) {
  auto module = Module("Rp2j", 1);
  module->SetResistance(1, 100.0, 138.51);
  module->SetVoltage(3, 625, 2500);
  module->SetResistance(4, 100.0, 100.0);
  module->SetVoltage(6, 156.25, 2500);
  WriteCfg("tpRp2j.cfg", {"Rp2j 1 1 1 100 100 62.5 0 0.5 0 4"});
  ASSERT_EQ(tpRp2j.LoadCfg(), 0);
  EXPECT_EQ(tpRp2j.Modules[1]->GetLink(), 23) << "no Link column";
  EXPECT_EQ(Report(tpRp2j),
            std::vector<std::string>{
                "Rp2j 1 100.000   0.000 138.510 100.000  72.197 100.000  10.500   0.000  62.500  15.625"});

  TtpRp2j& m = *tpRp2j.Modules[1];
  module->SetResistance(1, 100.0, 107.79);
  module->Silence(3);
  EXPECT_EQ(m.MeasureDual(), -300);
  EXPECT_EQ(m.GetStatus(), stFailed);
  EXPECT_NEAR(m.GetGroupTx(1), 20, 0.05) << "the first sensor keeps its new values";
  EXPECT_EQ(Report(tpRp2j), std::vector<std::string>{"Rp2j 1 Err 5"});
  module->Silence(3, false);
  module->Silence(2);
  EXPECT_EQ(Report(tpRp2j), std::vector<std::string>{"Rp2j 1 Err 5"});
}

// Rp2u: the references corrected by the module temperature while it is more
// than 2 below TempKor, and the coefficients that would explain the readings.
TEST_F(TemperatureModels, Rp2uCorrectedReferences) {
  auto module = Module("Rp2u", 1);
  module->SetResistance(1, 100.0, 138.51);
  module->SetVoltage(3, 312.5, 2500);  // module temperature 0.05387 · 312.5
  module->SetResistance(4, 100.0, 100.0);
  module->SetVoltage(6, 1250, 2500);  // 12.5 mA over 100 ohm
  const double tm = 0.05387 * 312.5;
  const struct {
    double tempKor;
    double rx1;  // resistance of sensor 1
  } cases[] = {
      {10, 138.51},                                // warmer than adjusted
      {tm + 1.9, 138.51},                          // within 2 below
      {30, 138.51 * (1 + (tm - 30) * 50 * 1e-6)},  // corrected by TKS1 50
  };
  for (const auto& c : cases) {
    // Module 2's shunt of 5 ohm is refused: no shunt, no current.
    const std::string rest = " 100 100 50 70 " + platform::FormatFixed(c.tempKor, 6, '.') + " 4";
    WriteCfg("tpRp2u.cfg", {"Rp2u 1 1 1 100" + rest, "Rp2u 2 1 1 5" + rest});
    ASSERT_EQ(tpRp2u.LoadCfg(), 0);
    TtpRp2u& m = *tpRp2u.Modules[1];
    const std::vector<std::string> lines = Report(tpRp2u);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Words(lines[1]).at(8), "0.000");
    const std::vector<std::string> words = Words(lines[0]);
    ASSERT_EQ(words.size(), 13u);
    EXPECT_NEAR(m.GetRx1(), c.rx1, 1e-9) << c.tempKor;
    EXPECT_EQ(words[4], Words(Real73(c.rx1))[0]);
    EXPECT_EQ(words[8], "12.500");
    EXPECT_EQ(words[9], "125.000");
    EXPECT_EQ(words[10], "16.834");
    const double k2 = (100.0 - 100.0) * 1e6 / ((tm - c.tempKor) * 100);
    EXPECT_EQ(words[11], Words(Real73((100 / 1385100.0 * 1e6 - 100) * 1e6 / ((tm - c.tempKor) * 100)))[0]);
    EXPECT_EQ(words[12], Words(Real73(k2))[0]);
  }
}

// Rp2c: the group a reply carries, its channels corrected by the site files'
// corrections of their sensors.
TEST_F(TemperatureModels, Rp2cGroupsAndSiteFiles) {
  platform::SetSystemDecimalSeparator('.');
  auto module = Module("Rp2c", 1);
  // g1.cfg: two modules, 5 and 1; module 1's block is the second (lines 36
  // to 67): channel 17 (group 3, channel 1) sensor 5, channel 18 sensor 100
  // (refused), channel 19 sensor 7 (no correction).
  std::string g1 = "2\r\n5 the other\r\n1\r\n";
  for (int c = 1; c <= 32; ++c) g1 += "6\r\n";
  for (int c = 1; c <= 32; ++c)
    g1 += (c == 17 ? "5" : c == 18 ? "100" : c == 19 ? "7" : c == 20 ? "x" : "0") + std::string("\r\n");
  WriteSite("g1.cfg", g1);
  WriteSite("corr1.cfg", "; sensor corrections\r\n\r\n 5 0.12\r\n5 0,15 later\r\n6 9.5\r\n100 1.0\r\n7\t0.5\r\n");
  // Group 3 against 200 ohm: 138.66 ohm on channel 1 less 0.15 reads 138.51.
  std::array<double, 8> r{138.66, 100, 100, 100, 100, 100, 100, 50};
  module->SetGroups({{3, 200.0, r}});
  WriteCfg("tpRp2c.cfg", {"Rp2c 1 1 21 1 100 100 200 100 4"});
  ASSERT_EQ(tpRp2c.LoadCfg(), 0);
  const TtpRp2c& m = *tpRp2c.Modules[1];
  EXPECT_EQ(m.GetStatus(), stOk) << "a refused sensor number does not mark the module";
  EXPECT_EQ(m.GetSensorNo(17), 5);
  EXPECT_EQ(m.GetSensorNo(18), 0);
  EXPECT_EQ(m.GetSensorNo(1), 0) << "the module's own block, not the first";
  EXPECT_EQ(m.GetCorr(17), 0.15f);
  EXPECT_EQ(m.GetCorr(1), 0);
  EXPECT_EQ(m.GetCorr(19), 0);

  EXPECT_TRUE(tpRp2c.WriteDat());
  const std::string line =
      "Rp2c 1 3 100.000   0.000   0.000   0.000   0.000   0.000   0.000 -300.000 138.510 100.000 100.000 100.000 "
      "100.000 100.000 100.000  50.000 144.238";
  EXPECT_EQ(DataFile("tpRp2c.dat"),
            "\r\n;Модуль Номер Группа  Tx1   Tx2   Tx3   Tx4    Tx5  Tx6    Tx7   Tx8  Rx1   Rx2    Rx3    Rx4    "
            "Rx5    Rx6  Rx7    Rx8   Ret100\r\n" +
                line + "\r\n");
  EXPECT_EQ(TRp2cUnit::LogLine(m), line);

  // A group the module cannot have: no resistance, no correction.
  module->SetGroups({{5, 200.0, r}});
  tpRp2c.Modules[1]->MeasureGroup();
  EXPECT_EQ(m.GetGroup(), 5);
  for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(m.GetGroupRx(i), 0) << i;
  EXPECT_EQ(m.GetGroupTx(1), -300);
  EXPECT_EQ(tpRp2c.ReInit(1), -1) << "no re-initialisation";

  // Without g1.cfg no channel has a sensor, so none is corrected.
  std::filesystem::remove(env.path("root/c/kalno/cfg/g1.cfg"));
  ASSERT_EQ(tpRp2c.LoadCfg(), 0);
  EXPECT_EQ(tpRp2c.Modules[1]->GetSensorNo(17), 0);
  EXPECT_EQ(tpRp2c.Modules[1]->GetCorr(17), 0);
}

TEST(Rp2cSiteFiles, SensorNumbersOfAModule) {
  std::string text = "1\n0\n";
  for (int c = 1; c <= 32; ++c) text += std::to_string(c) + "\n";
  EXPECT_FALSE(SensorNumbersOf(text, 0)) << "a module number 0 never matches";
  EXPECT_FALSE(SensorNumbersOf("9\n0\n", 0));
  EXPECT_FALSE(SensorNumbersOf("", 1));
  const auto sensors = SensorNumbersOf("1\n3\n\t7\n8 9\n", 3);
  ASSERT_TRUE(sensors);
  EXPECT_EQ((*sensors)[1], 0) << "a TAB is part of the word";
  EXPECT_EQ((*sensors)[2], 8);
  EXPECT_EQ((*sensors)[3], 0) << "a missing line";
  EXPECT_EQ(SensorCorrections("5 1.5\n5 x\n0 1\n99 -2,25\n1e3 4\n"),
            (std::map<int32_t, float>{{5, 1.5f}, {99, -2.25f}}));
}

// Thermocouple channels: the cold junction's EMF is added to the channel's,
// so that the sum converts to the hot junction's temperature.
TEST_F(TemperatureModels, Rp3hConvertsWithAFixedColdJunction) {
  auto module = Module("Rp3h", 1);
  module->SetVoltage(1, 40.276, 80);  // + E(25) = 1.000 is E(1000) of type K
  module->SetVoltage(4, 2.017, 80);   // + 1.000 is E(74) of type K
  WriteCfg("tpRp3h.cfg", {"Rp3h 1 1 1 80 80 80 80 80 80 0 0 0 0 50 0 25.0   k "});
  ASSERT_EQ(tpRp3h.LoadCfg(), 0);
  TtpRp3h& m = *tpRp3h.Modules[1];
  EXPECT_EQ(m.GetStatus(), stOk);
  EXPECT_EQ(m.GetTcLetter(), 'K');
  EXPECT_FALSE(m.GetColdJunctionFromModule());
  EXPECT_EQ(Report(tpRp3h), std::vector<std::string>{"Rp3h 1  40.276 1000.000   0.000  25.000   0.000  25.000   "
                                                     "2.017  74.000   0.050  26.225   0.000  25.000"});

  // A failed exchange, the first or the second, gives "Err 5".
  for (int cmd : {2, 3}) {
    module->Silence(cmd);
    EXPECT_EQ(Report(tpRp3h), std::vector<std::string>{"Rp3h 1 Err 5"}) << cmd;
    module->Silence(cmd, false);
  }

  // Re-initialised from a line with another type and cold junction: the type
  // changes, the fixed cold-junction temperature set since stays.
  m.SetColdJunctionT(30);
  WriteCfg("tpRp3h.cfg", {"Rp3h 1 1 1 80 80 80 80 80 80 0 0 0 0 0 0 50.0 A - 3"});
  EXPECT_EQ(tpRp3h.ReInit(1), 0);
  EXPECT_EQ(m.GetTcLetter(), 'A');
  EXPECT_EQ(m.GetTcSubtype(), 3);
  EXPECT_EQ(m.GetColdJunctionT(), 30);
  EXPECT_EQ(m.Conversion().Table(1300), std::round(TtpRpx7::EmfOf('A', 3, 1000) * 1000) / 1000);
}

// Rp3a: its RTD channel is the cold junction when T хол.сп. is below -300,
// else the fixed temperature; its lines report the RTD and channels 3..6.
TEST_F(TemperatureModels, Rp3aColdJunctionFromItsOwnRtd) {
  auto module = Module("Rp3a", 1);
  module->SetResistance(1, 100.0, 107.92);  // 20 °C on table 0
  module->SetVoltage(3, 0, 80);
  module->SetVoltage(4, 40.478, 80);  // + E(20) = 0.798 is E(1000) of type K
  const struct {
    const char* coldJunction;
    bool fromModule;
    const char* t3;
  } cases[] = {{"-999", true, "20.000"}, {"0.00", false, "0.000"}, {"-300", false, "0.000"}};
  for (const auto& c : cases) {
    WriteCfg("tpRp3a.cfg",
             {std::string("Rp3a 1 1 1 100.0 1 80.0 80.0 80.0 80.0 0.0 0.0 0.0 0.0 ") + c.coldJunction + " K"});
    ASSERT_EQ(tpRp3a.LoadCfg(), 0);
    TtpRp3a& m = *tpRp3a.Modules[1];
    EXPECT_EQ(m.GetColdJunctionFromModule(), c.fromModule) << c.coldJunction;
    const std::vector<std::string> words = Words(Report(tpRp3a).at(0));
    ASSERT_EQ(words.size(), 13u);
    EXPECT_EQ(words[2], "20.000");
    EXPECT_EQ(words[6], c.t3) << c.coldJunction;
    if (c.fromModule) {
      EXPECT_EQ(words[8], "1000.000");
    }
    EXPECT_EQ(m.GetT5(), m.GetT(5));
  }
  TtpRp3a& m = *tpRp3a.Modules[1];
  EXPECT_EQ(TRp3aUnit::DataLine(m), " Rp3a     1   20.000 107.920     92.661    0.000    0.000");
  EXPECT_EQ(TRp3aUnit::LogLine(m), " Rp3a     1    20.000 107.920  92.661   0.000   0.000");
  module->Silence(3);
  EXPECT_EQ(Report(tpRp3a), std::vector<std::string>{"Rp3a 1 Err 5"}) << "channels 4..6 failed";
}

TEST_F(TemperatureModels, Rp6hVoltages) {
  auto module = Module("Rp6h", 1);
  for (size_t k = 1; k <= 6; ++k) module->SetVoltage(k, 10.0 * k, 80);
  WriteCfg("tpRp6h.cfg", {"Rp6h 1 1 1 80 80 80 80 80 40 0 0 0 0 0 -1000"});
  ASSERT_EQ(tpRp6h.LoadCfg(), 0);
  EXPECT_EQ(Report(tpRp6h), std::vector<std::string>{"Rp6h 1  10.000  20.000  30.000  40.000  50.000  29.000"});
  module->Silence(2);
  EXPECT_EQ(Report(tpRp6h), std::vector<std::string>{"Rp6h 1 Err 5"});
}

// The default files of the sample folder, byte for byte in Windows-1251 with
// their TABs and the Latin M of "Mедь"; four of them end with an active
// module line, which then loads (offline: no link serves it).
TEST_F(TemperatureModels, DefaultFiles) {
  const struct {
    TDriverUnit& unit;
    const char* text;
  } files[] = {
      {tpRp2a,
       ";Настройка модулей типа ЛАМ-Rp2a\r\n"
       ";Измерение температуры по RTD\r\n"
       ";Модуль Номер COM Link Адрес Rэтал.  ГОСТ (1-платина, 2-медь, 3-ЕВРО платина )\r\n"
       "; Rp2a    1    5    8   12   99.998   1"},
      {tpRp2c,
       ";                                   1-Платина(W=1,3910) 2-Mедь(W=1,4280)\r\n"
       ";Настройка модулей типа ЛАМ-Rp2c    3-Платина(ЕВРО)\r\n"
       ";Изм. темп. по RTD (4*8 каналов)    4-Платина(W=1,3850) 5-Mедь(W=1,4260)\r\n"
       ";Модуль Номер COM Link Адрес R1этал. R2этал. R3этал. R4этал. ГОСТ \r\n"
       "; Rp2c    1    5    8   12   99.998  99.998  99.998  99.998   1"},
      {tpRp2h,
       ";Настройка модулей типа ЛАМ-Rp2h\r\n"
       ";Измерение температуры и тока    (1-платина, 2-медь, 3-ЕВРО платина ) \r\n"
       ";Модуль  Номер  COM  Link  Адрес  Rшунта.    Rэтал.   ГОСТ   U ref )\r\n"
       "; Rp2h     1     5     8     5   91.85776   91.85776    2    2500.0"},
      {tpRp2j,
       ";Настройка модулей типа ЛАМ-Rp2j (2 x RTD + 2 x ImA)        мА     мА\r\n"
       ";Модуль Номер COM Адрес R1этал.  R2этал.  R1шунта  R2шунта  Bias1  Bias2 ГОСТ\r\n"
       "  Rp2j    1    2   11   99.968   100.0     100.0    100.0  0.001   0.0    2"},
      {tpRp2u,
       ";Настройка модулей типа ЛАМ-Rp2u (2 x RTD + ImA  + Temp)\r\n"
       ";Модуль Номер COM Адрес Rшунта.  R1этал.  R2этал.  ТКС1  ТКС2  TempKor   ГОСТ (1-платина, 2-медь, 3-ЕВРО "
       "платина )\r\n"
       "; Rp2u    1    6   11   100.0    100.0   100.0     55.7  55.7  121.439   2"},
      {tpRp3a,
       ";Настройка модулей ЛАМ-Rp3a  1-П(W=1.3910); 2-М(W=1.4280); 3-П(Евро)\r\n"
       ";Измерение температуры\t 4-П(W=1.3850); 5-М(W=1.4260);\t6-М(R0=53 Ом)\r\n"
       ";термопары (4 канала)            |\t        (мВ)            (мкВ)     T хол.сп. (меньше -300  - брать "
       "температуру из модуля)\r\n"
       ";Модуль Номер COM Адрес Rэтал. ГОСТ  U3   U4   U5   U6  dU3 dU4 dU5 dU6   |     НСХ "
       "(R,S,B,J,T,E,K,N,A-1,A-2,A-3,L,M)\r\n"
       "  Rp3a    1    6    1   100.0   1   80.0 80.0 80.0 80.0 0.0 0.0 0.0 0.0  0.00                  S"},
      {tpRp3h,
       ";Настройка модулей типа ЛАМ-Rp3h  (6 каналов)\r\n"
       ";Измерение температуры термопары         (мВ)               (мкВ)                T хол.сп.            НСХ\r\n"
       ";Модуль Номер COM Адрес U1   U2   U3   U4   U5   U6  dU1  dU2  dU3  dU4  dU5  dU6    |    "
       "(R,S,B,J,T,E,K,N,A-1,A-2,A-3,L,M)\r\n"
       "  Rp3h    1    6    1  80.0 80.0 80.0 80.0 80.0 80.0 0.0  0.0  0.0  0.0  0.0  0.0  0.00                R"},
      {tpRp6h,
       ";Настройка модулей типа ЛАМ-Rp6h\r\n"
       ";Измерение напряжения по 6 каналам      (мВ)                            (мкВ)\r\n"
       ";Модуль Номер COM Адрес    U1   U2   U3   U4   U5   U6      dU1  dU2  dU3  dU4  dU5  dU6\r\n"
       "  Rp6h    1    6    1     80.0 80.0 80.0 80.0 80.0 80.0     0.0  0.0  0.0  0.0  0.0  0.0"},
  };
  CfgPath = ".\\smplcfg\\";
  for (const auto& f : files) {
    const std::string name = std::string("tp") + f.unit.Code() + ".cfg";
    EXPECT_EQ(f.unit.LoadCfg(), 0) << name;
    EXPECT_EQ(env.read("smplcfg/" + name), platform::ToCp1251(f.text)) << name;
    const bool active = f.text[std::string_view(f.text).rfind('\n') + 1] != ';';
    ASSERT_EQ(f.unit.GetCount(), active ? 1 : 0) << name;
    if (active) {
      EXPECT_EQ(f.unit.Module(1).GetStatus(), stOffline) << name;
    }
  }
  EXPECT_EQ(tpRp3a.Modules[1]->GetTcLetter(), 'S');
  EXPECT_EQ(tpRp3h.Modules[1]->GetTcLetter(), 'R');
  EXPECT_EQ(tpRp2j.Modules[1]->GetRrefGroup1(), 99.968);
  EXPECT_NE(env.read("smplcfg/tpRp2c.cfg").find("2-M\xE5\xE4\xFC(W=1,4280)"), std::string::npos) << "a Latin M";
}
