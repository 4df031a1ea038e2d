// The discrete family (Rs2a ports, Rz2c indicator) and the current setters
// (Rw4j, Rw4a) through the module emulator: the frames on the wire, the
// answer and data lines.
#include "tests/modules/drivers/OutputFixture.h"

using testsupport::DiscreteModule;
using testsupport::DisplayModule;
using testsupport::SetterModule;

namespace {

class DiscreteModels : public OutputFixture {};
class SetterModels : public OutputFixture {};

}  // namespace

TEST(DisplayDigits, PackedBcdOfTenths) {
  const struct {
    double x;
    const char* bytes;
  } cases[] = {
      {12.3, "01 23"},   {99.9, "09 99"},  {0, "00 00"},     {999.9, "99 99"},
      {0.25, "00 02"},   {0.35, "00 03"},  {0.45, "00 04"},  // single precision, a tie to even
      {-12.3, "D1 23"},  {-99.9, "D9 99"}, {-0.1, "00 D1"},
      // Five characters cannot be shown: the overflow mark, not a value
      // short of its last digit.
      {1000.0, "DD DD"}, {999.96, "DD DD"}, {-100.0, "DD DD"}, {1e30, "DD DD"}, {1e300, "DD DD"},
  };
  for (const auto& c : cases) {
    const std::array<uint8_t, 2> b = BcdDigits(c.x);
    EXPECT_EQ(testsupport::Hex(std::string{static_cast<char>(b[0]), static_cast<char>(b[1])}), c.bytes) << c.x;
  }
}

// The port read on the wire and back, byte for byte, and the answer line it
// gives; a port value above $FF keeps its low byte.
TEST_F(DiscreteModels, PortsWrittenAtOpeningAndReadBack) {
  auto ports = Attach<DiscreteModule>("Rs2a", 6);
  auto offline = Attach<DiscreteModule>("Rs2a", 7);
  offline->Silence(testsupport::kCmdIdentify);
  auto bare = Attach<DiscreteModule>("Rs2a", 8);
  auto two = Attach<DiscreteModule>("Rs2a", 9);
  WriteCfg("tpRs2a.cfg", {";Модуль  Номер  COM  Link  Адрес    P0   P1   P2   P3",
                          " Rs2a     1     1    23     6     $0F  $F0  $00  $1FF",
                          " Rs2a     2     1    23     7     $0F  $F0  $00  $FF",
                          " Rs2a     3     1    23     8     без портов",
                          " Rs2a     4     1    23     9     $01 $2",
                          " Rs2a     5     1    23     6     $0"});
  ASSERT_EQ(tpRs2a.LoadCfg(), 0);
  ASSERT_EQ(tpRs2a.Count, 5);
  EXPECT_EQ(ports->Frames(), Frames({{1, "0F F0 00 FF"}, {1, "00 FF FF FF"}})) << "module 5 shares the address";
  EXPECT_TRUE(offline->Frames().empty()) << "no write to a module offline at opening";
  EXPECT_EQ(tpRs2a.Modules[2]->GetStatus(), stOffline);
  EXPECT_TRUE(bare->Frames().empty()) << "a line without port values sends nothing";
  EXPECT_EQ(tpRs2a.Modules[3]->Ports(), (std::array<uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(two->Frames(), Frames({{1, "01 02 FF FF"}})) << "ports without a value keep $FF";

  ports->SetPorts({0x0F, 0xF0, 0x00, 0xFF});
  emu.ClearReceived();
  TtpRs2a& m = *tpRs2a.Modules[1];
  ASSERT_EQ(m.ReadPorts(), 0);
  EXPECT_EQ(testsupport::Hex(emu.Received()), testsupport::Hex(RequestFrame(6, 2, "")));
  EXPECT_EQ(m.GetStatus(), stOk);
  bare->SetPorts({0x80, 0x01, 0xAB, 0x00});
  tpRs2a.ReportLines(sink);
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{"Rs2a 1 $0F $F0 $00 $FF", "Rs2a 2 Err 4", "Rs2a 3 $80 $01 $AB $00",
                                                  "Rs2a 4 $01 $02 $FF $FF", "Rs2a 5 $0F $F0 $00 $FF"}));
}

// A failed read keeps the ports; a reply without the module-on-line bit
// fails as well.
TEST_F(DiscreteModels, FailedReadsKeepThePorts) {
  auto ports = Attach<DiscreteModule>("Rs2a", 6);
  ports->SetPorts({1, 2, 3, 4});
  WriteCfg("tpRs2a.cfg", {"Rs2a 1 1 23 6"});
  ASSERT_EQ(tpRs2a.LoadCfg(), 0);
  TtpRs2a& m = *tpRs2a.Modules[1];
  ASSERT_EQ(m.ReadPorts(), 0);
  ports->SetPorts({9, 9, 9, 9});
  for (bool silent : {true, false}) {
    ports->Silence(2, silent);
    ports->SetStatus(silent ? testsupport::kStatusOnLine : 0);
    EXPECT_EQ(m.ReadPorts(), -1) << silent;
    EXPECT_EQ(m.GetStatus(), stFailed) << silent;
    EXPECT_EQ(m.Ports(), (std::array<uint8_t, 4>{1, 2, 3, 4})) << silent;
    sink.Lines.clear();
    tpRs2a.ReportLines(sink);
    EXPECT_EQ(sink.Lines, std::vector<std::string>{"Rs2a 1 Err 5"}) << silent;
  }
  ports->SetStatus(testsupport::kStatusOnLine);
  auto shortReply = std::make_shared<testsupport::ScriptedModule>("Rs2a");
  shortReply->On(2, std::string("\x05\x06\x07", 3));
  emu.Attach(6, shortReply);
  EXPECT_EQ(m.ReadPorts(), -1) << "three bytes are not four ports";
  EXPECT_EQ(m.Ports(), (std::array<uint8_t, 4>{1, 2, 3, 4}));
}

TEST_F(DiscreteModels, DataFileAndReInit) {
  auto a = Attach<DiscreteModule>("Rs2a", 6);
  auto b = Attach<DiscreteModule>("Rs2a", 7);
  a->SetPorts({0x0F, 0xF0, 0x00, 0xFF});
  WriteCfg("tpRs2a.cfg", {"Rs2a 1 1 21 6", "Rs2a 2 1 21 7", "Rs2a 3 1 21 8", "Rs2a 4 1 23 6"});
  ASSERT_EQ(tpRs2a.LoadCfg(), 0);
  b->Silence(2);
  ASSERT_TRUE(tpRs2a.WriteDat());
  EXPECT_EQ(DataFile("tpRs2a.dat"),
            "\r\n;Модуль номер   P0   P1   P2   P3\r\n"
            " Rs2a     1    $0F  $F0  $00  $FF\r\n"
            " Rs2a     2   Err 5\r\n"
            " Rs2a     3   Err 4\r\n");

  // Re-initialisation writes the ports of the edited line.
  WriteCfg("tpRs2a.cfg", {"Rs2a 1 1 21 6 $AA $BB $CC $DD"});
  a->ClearFrames();
  EXPECT_EQ(tpRs2a.ReInit(1), 0);
  EXPECT_EQ(a->Frames(), Frames({{1, "AA BB CC DD"}}));
}

// At opening the panel shows Tx3 in all its places, one frame per leading
// byte; its answer line makes no exchange.
TEST_F(DiscreteModels, IndicatorAtOpeningAndItsLines) {
  auto panel = Attach<DisplayModule>("Rz2c", 5);
  WriteCfg("tpRz2c.cfg", {"Rz2c 1 1 23 5 99.9", "Rz2c 2 1 23 4 12.3", "Rz2c 3 1 22 5 1"});
  ASSERT_EQ(tpRz2c.LoadCfg(), 0);
  TFrames expected;
  for (int lead = 1; lead <= 8; ++lead)
    expected.emplace_back(
        2, testsupport::Unhex("0" + std::to_string(lead) + " 09 99 09 99 09 99 09 99 09 99 09 99 09 99 09 99"));
  const auto frames = panel->Frames();
  ASSERT_EQ(frames.size(), 16u) << "module 3 shares the address";
  EXPECT_EQ(TFrames(frames.begin(), frames.begin() + 8), expected);
  EXPECT_EQ(panel->Digits(8), std::vector<std::string>(8, "0010"));
  panel->ClearFrames();

  ASSERT_EQ(tpRz2c.Modules[1]->WriteDisplay(3, {12.3, 0, 0, 0, 0, 0, 0, 99.9}), 0);
  EXPECT_EQ(panel->Frames(), Frames({{2, "03 01 23 00 00 00 00 00 00 00 00 00 00 00 00 09 99"}}));
  panel->ClearFrames();
  tpRz2c.ReportLines(sink);
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{"Rz2c 1 ", "Rz2c 2 Err 4"}));
  EXPECT_TRUE(panel->Frames().empty());
  EXPECT_EQ(tpRz2c.ReInit(1), -1) << "the panel has no re-initialisation";
}

// ---- Current setters ---------------------------------------------------------

// The configured value at opening, by Режим; the answer lines answer the
// application only (Link 23).
TEST_F(SetterModels, Rw4jAtOpening) {
  auto channel = Attach<SetterModule>("Rw4j", 9);
  auto reset = Attach<SetterModule>("Rw4j", 10);
  auto converter = Attach<SetterModule>("Rw4j", 11);
  auto quiet = Attach<SetterModule>("Rw4j", 12);
  auto fourth = Attach<SetterModule>("Rw4j", 13);
  WriteCfg("tpRw4j.cfg", {";Модуль  Номер  COM  Link  Адрес    мА    Режим",
                          " Rw4j     1     1    23     9    10.000    2",
                          " Rw4j     2     1    23    10    10.000    5",
                          " Rw4j     3     1    23    11    10.000    6",
                          " Rw4j     4     1    23    12    10.000    7",
                          " Rw4j     5     1    21    13     4.000    9",
                          " Rw4j     6     1    23    14     4.000    1"});
  ASSERT_EQ(tpRw4j.LoadCfg(), 0);
  // 10 mA on channel 2: code 26214, 12-bit value $666.
  EXPECT_EQ(channel->Frames(), Frames({{1, "16 66"}}));
  EXPECT_NEAR(channel->ChannelMilliamps(2), 10, 0.01);
  EXPECT_EQ(reset->Frames(), Frames({{0, ""}})) << "Режим 5: module reset, no value";
  EXPECT_EQ(converter->Frames(), Frames({{2, ""}})) << "Режим 6: converter reset";
  EXPECT_TRUE(quiet->Frames().empty()) << "Режим 7 sends nothing";
  EXPECT_EQ(tpRw4j.Modules[4]->GetStatus(), stFailed);
  EXPECT_EQ(fourth->Frames(), Frames({{1, "32 8F"}})) << "Режим 9 writes channel 4";
  EXPECT_EQ(tpRw4j.Modules[1]->GetCode(), 26214);

  tpRw4j.ReportLines(sink);
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{"Rw4j 1   10.00000  2", "Rw4j 2    0.00000  5",
                                                  "Rw4j 3   10.00000  6", "Rw4j 4 Err 5", "Rw4j 6 Err 4"}));
}

// Set-points beyond their range are clamped to it, never wrapped into the
// other end of the converter; Value keeps what was asked.
TEST_F(SetterModels, SetPointsAreClampedToTheModesRange) {
  auto rw4j = Attach<SetterModule>("Rw4j", 9);
  auto rw4a = Attach<SetterModule>("Rw4a", 10);
  WriteCfg("tpRw4j.cfg", {"Rw4j 1 1 23 9 0 5"});
  WriteCfg("tpRw4a.cfg", {"Rw4a 1 1 23 10 0 5"});
  ASSERT_EQ(tpRw4j.LoadCfg(), 0);
  ASSERT_EQ(tpRw4a.LoadCfg(), 0);
  const struct {
    TtpRw4& m;
    std::shared_ptr<SetterModule> module;
    int rezhim;
    double value;
    const char* payload;
  } cases[] = {
      {*tpRw4j.Modules[1], rw4j, 1, -1, "00 00"},      // not the 24 mA code
      {*tpRw4j.Modules[1], rw4j, 1, 24, "0F 5C"},
      {*tpRw4j.Modules[1], rw4j, 1, 30, "0F 5C"},      // the code of 24 mA
      {*tpRw4j.Modules[1], rw4j, 4, 1e300, "3F 5C"},
      {*tpRw4a.Modules[1], rw4a, 1, 6000, "00 FF FF 01 00 00 7D"},  // not about 1000 mV
      {*tpRw4a.Modules[1], rw4a, 1, 5000, "00 FF FF 01 00 00 7D"},
      {*tpRw4a.Modules[1], rw4a, 1, -5, "00 00 00 01 00 00 7D"},
      {*tpRw4a.Modules[1], rw4a, 1, 2500, "00 FF 7F 01 00 00 7D"},
      {*tpRw4a.Modules[1], rw4a, 2, 3, "01 00 00 01 00 00 7D"},
      {*tpRw4a.Modules[1], rw4a, 2, 12, "01 FF 7F 01 00 00 7D"},  // code 32767
      {*tpRw4a.Modules[1], rw4a, 2, 21, "01 FF FF 01 00 00 7D"},
      {*tpRw4a.Modules[1], rw4a, 3, -1, "02 00 00 01 00 00 7D"},
      {*tpRw4a.Modules[1], rw4a, 3, 25, "02 FF FF 01 00 00 7D"},
      {*tpRw4a.Modules[1], rw4a, 4, -1e300, "03 00 00 01 00 00 7D"},
      {*tpRw4a.Modules[1], rw4a, 7, 30, "23 FF FF 01 00 00 7D"},
      // Режим 9: 10 mA corrected by -0.0012 mA, on the 0..24 mA scale.
      {*tpRw4a.Modules[1], rw4a, 9, 10, "03 AD 6A 01 00 00 7D"},
      {*tpRw4a.Modules[1], rw4a, 9, 24.5, "03 FF FF 01 00 00 7D"},
      // Режим 5: CLEAR with the last code.
      {*tpRw4a.Modules[1], rw4a, 5, 1, "04 FF FF 01 00 00 7D"},
  };
  for (const auto& c : cases) {
    c.module->ClearFrames();
    if (&c.m == tpRw4j.Modules[1].get()) SetOutput(tpRw4j, 1, c.rezhim, c.value);
    else SetOutput(tpRw4a, 1, c.rezhim, c.value);
    EXPECT_EQ(c.module->Frames(), Frames({{1, c.payload}})) << c.rezhim << " " << c.value;
    EXPECT_EQ(c.m.GetStatus(), stOk);
    if (c.rezhim != 5) {
      EXPECT_EQ(c.m.GetValue(), c.value);
    }
  }
  EXPECT_NEAR(rw4a->Output(), 0, 1e-9) << "cleared";
  SetOutput(tpRw4a, 1, 2, 11.5);
  EXPECT_NEAR(rw4a->Output(), 11.5, 16.0 / 65535);
}

TEST_F(SetterModels, RefusalsAndFailures) {
  auto rw4j = Attach<SetterModule>("Rw4j", 9);
  WriteCfg("tpRw4j.cfg", {"Rw4j 1 1 23 9 4 1", "Rw4j 1 1 23 9 4 1"});
  ASSERT_EQ(tpRw4j.LoadCfg(), 0);
  rw4j->ClearFrames();
  TtpRw4j& m = *tpRw4j.Modules[1];
  for (int32_t rezhim : {-1, 257, 300}) {
    SetOutput(tpRw4j, 1, rezhim, 10);
    EXPECT_TRUE(rw4j->Frames().empty()) << rezhim << ": a mode that is no byte is refused";
    EXPECT_EQ(m.GetStatus(), stOutOfRange) << rezhim;
    EXPECT_EQ(m.GetMode(), 0) << rezhim;
  }
  SetOutput(tpRw4j, 1, 10, 10);
  EXPECT_TRUE(rw4j->Frames().empty()) << "Mode 9 sends nothing";
  EXPECT_EQ(m.GetStatus(), stFailed);
  SetOutput(tpRw4j, 1, 0, 10);
  EXPECT_EQ(m.GetMode(), 255) << "Режим 0 is Mode 255, as the byte has it";
  EXPECT_EQ(m.GetStatus(), stFailed);

  SetOutput(tpRw4j, 1, 2, 10);
  EXPECT_EQ(rw4j->Frames(), Frames({{1, "16 66"}, {1, "16 66"}})) << "every online module of that number";
  rw4j->Silence(1);
  m.SetStatus(stOk);
  EXPECT_EQ(m.WriteTask(), -2);
  EXPECT_EQ(m.GetStatus(), stFailed);
  rw4j->Silence(1, false);
  rw4j->SetStatus(0);
  EXPECT_EQ(m.WriteTask(), -3) << "no module on the line";
  EXPECT_EQ(m.GetStatus(), stFailed);
  EXPECT_EQ(m.ResetOutput(), 0) << "a reset counts only a time-out";
  rw4j->SetStatus(testsupport::kStatusOnLine);
  EXPECT_EQ(m.WriteTask(), 0);
  EXPECT_EQ(m.GetStatus(), stOk);
  tpRw4j.ReportLines(sink);
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{"Rw4j 1   10.00000  2", "Rw4j 1   10.00000  2"}));

  // Nothing is written to a module that is offline or whose link is closed.
  m.Open(false);
  rw4j->ClearFrames();
  EXPECT_EQ(m.SetValue(12), 0);
  EXPECT_EQ(m.GetValue(), 10);
  EXPECT_TRUE(rw4j->Frames().empty());
}

TEST(SetterValues, CorrectionTable) {
  const struct {
    float x, corr;
  } cases[] = {{0.00016f, 0}, {0, 0}, {-1, 0}, {20.0001f, 0}, {0.0005f, 0.16f - 0.001f * 0.86f}, {0.25f, -0.27f},
               {0.5f, -0.7f}, {10, -1.2f}, {10.25f, -0.85f}, {19.75f, -15.5f}, {20, -17}};
  for (const auto& c : cases) EXPECT_NEAR(Correction(c.x), c.corr, 1e-5) << c.x;

  const TtpRw4j j;
  const TtpRw4a a;
  EXPECT_EQ(j.GetDescription(), "Модуль задатчика тока 4-20 ма по 4 каналам (ЛАМ-Rw4j)");
  EXPECT_EQ(a.GetDescription(), "Модуль задатчика тока и напряжения (ЛАМ-Rw4a)");
  for (const TtpRw4* m : {static_cast<const TtpRw4*>(&j), static_cast<const TtpRw4*>(&a)}) {
    EXPECT_EQ(m->GetHighLimit(), 24);
    EXPECT_EQ(m->GetLowLimit(), 0);
    EXPECT_EQ(m->GetMode(), 3);
    EXPECT_EQ(m->GetValue(), 0);
  }
}

// The default files of the eight models, written only in the sample folder.
TEST_F(OutputFixture, DefaultFiles) {
  const struct {
    TDriverUnit& unit;
    std::vector<std::string> lines;
  } files[] = {
      {tpRs2a,
       {";Настройка модулей типа ЛАМ-Rs2a", ";Ввод/вывод типа \"сухой контакт\"",
        ";Модуль  Номер  COM  Link  Адрес    P0   P1   P2   P3",
        "; Rs2a     1     5     8     6     $FF  $FF  $FF  $FF"}},
      {tpRz2c,
       {";Настройка модулей типа ЛАМ-Rz2c", ";Пульт для \"Кальной ГЭС", ";Модуль  Номер  COM  Link  Адрес    Tx3",
        "; Rz2c     1     5    23     5     99.9"}},
      {tpRw4j,
       {";Настройка модулей типа ЛАМ-Rw4j",
        ";Задатчик тока по 4 каналам                    номер канала  сброс модуля  сброс ЦАП",
        ";Модуль  Номер  COM  Link  Адрес    мА    Режим   1,2,3,4         5            6 )",
        "; Rw4j     1     5     8     9    10.000    4"}},
      {tpRw4a,
       {";Настройка модулей типа ЛАМ-Rw4a                  мВ       мА      мА      мА",
        ";Задатчик тока или напряжения                   0..5000   4..20   0..20   0..24  CLEAR ",
        ";Модуль  Номер  COM  Link  Адрес  мА/мВ   Режим   1         2       3      4       5 )",
        "; Rw4a     1     5     8     9    10.000    4"}},
      {tpRw9a,
       {";Настройка модулей типа ЛАМ-Rw9a ", ";Задатчик частоты и интервала ",
        ";Модуль Номер COM Link Адрес Кварц,кГц Частота,Гц Интервал,сек. Направление (0-Назад 1-Вперед 2-Перекл.)",
        "; Rw9a    1    5   8    8    7374.6110   100.0       20.0            2"}},
      {tpRw9h,
       {";Настройка модулей типа ЛАМ-Rw9h ", ";Задатчик частоты и интервала ",
        ";Модуль Номер COM Link Адрес Кварц,кГц Частота,Гц Интервал,сек. Направление (0-Назад 1-Вперед 2-Перекл.)",
        "; Rw9h    1    5   8    8    7374.6110   100.0       20.0            2"}},
      {tpRw9m,
       {";Настройка модулей типа ЛАМ-Rw9m ", ";Имитатор датчика вискозиметра", ";Модуль Номер COM Адрес Кварц,кГц ",
        "; Rw9m    1    5    8    7374.6110"}},
      // The header names the columns the lines hold.
      {tpRw9n,
       {";Настройка модулей типа ЛАМ-Rw9n ", ";Задатчик частоты и интервала ",
        ";Модуль Номер COM Адрес Кварц,кГц Частота,Гц Выход(1-4)",
        "; Rw9n    1    5    8    7374.6110   100.0       1"}},
  };
  CfgPath = ".\\smplcfg\\";
  for (const auto& f : files) {
    const std::string name = std::string("tp") + f.unit.Code() + ".cfg";
    EXPECT_EQ(f.unit.LoadCfg(), 0) << name;
    EXPECT_EQ(f.unit.GetCount(), 0) << name;
    std::string text;
    for (const std::string& line : f.lines) text += (text.empty() ? "" : "\r\n") + line;
    EXPECT_EQ(platform::FromCp1251(env.read("smplcfg/" + name)), text) << name;
  }
  // The example line of Rw9n, made a data line, loads with its six values.
  WriteCfg("tpRw9n.cfg",
           {" Rw9n    1    5    8    7374.6110   100.0       1", " Rw9n    2    5    8    8000   50       3"});
  CfgPath = "cfg\\";
  ASSERT_EQ(tpRw9n.LoadCfg(), 0);
  ASSERT_EQ(tpRw9n.Count, 2);
  EXPECT_EQ(tpRw9n.Modules[2]->GetQuartz(), 8000);
  EXPECT_EQ(tpRw9n.Modules[2]->GetPeriod1(), 20000);
  EXPECT_EQ(tpRw9n.Modules[2]->GetOutChannel(), 3);
  EXPECT_EQ(tpRw9n.Modules[2]->GetAddress(), 8);
  EXPECT_EQ(tpRw9n.Modules[2]->GetLink(), 23);
  tpRw9n.FreeAll();
}
