// The counter model units through the module emulator and real files: their
// default files, loading, lines of every kind, the Rk2f period report, the
// Rk2j Q-factor and the memory and flash answers.
#include <filesystem>

#include "platform/Numbers.h"
#include "tests/modules/drivers/CounterFixture.h"

using testsupport::Hex;

namespace {

class CounterModels : public CounterFixture {
 protected:
  void TearDown() override {
    platform::SetSystemDecimalSeparator('.');
    CounterFixture::TearDown();
  }
};

// Rk2j answers with the system's separator; with a 8000 kHz quartz a tick is
// 0.5 µs.
const char* const kRk2jLine = "Rk2j 1 1 23 5 8000 1 1 0 0 0 0";

// An Rk2j block: "\", two bytes no calculation reads, five 24-bit counts.
std::string QBlock(std::initializer_list<uint32_t> counts) {
  std::string block = "\\xy";
  for (uint32_t c : counts) block += Bytes({static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                                            static_cast<int>(c >> 16 & 0xFF)});
  return block;
}

}  // namespace

TEST_F(CounterModels, DefaultFilesByteForByte) {
  const struct {
    TDriverUnit& unit;
    const char* text;
  } files[] = {
      {tpRk2a,
       ";Настройка модулей типа ЛАМ-Rk2a\r\n"
       ";Измерение частоты,числа импульсов и времени между двумя событиями\r\n"
       ";Модуль Номер COM Link Адрес  Кварц,кГц  OUT1 OUT2 Rele1 Rele2 (1-Вкл. 0-Выкл.)\r\n"
       "; Rk2a    1    5    8    2   7374.29780   1    1     1     1 "},
      {tpRk2h,
       ";Настройка модулей типа ЛАМ-Rk2h\r\n"
       ";Измерение частоты по двум каналам.     (    1-Вкл. 0-Выкл.   )(0.0-выкл. <2.0-вкл.)\r\n"
       ";Модуль Номер COM Link Адрес  Кварц,кГц  OUT1 OUT2 Rele1 Rele2 Делит.1 Делит.2\r\n"
       "; Rk2h    1    5   22    2   7374.7253     1    1     1     1  2.0000 65535.9999"},
      {tpRk2f,
       ";Настройка модулей типа ЛАМ-Rk2f\r\n"
       ";Ультрозвуковой расходомер\r\n"
       ";Модуль Номер COM Link Адрес  Кварц,кГц\r\n"
       "; Rk2f    1    5   23    2   7374.7253"},
      // The header names the eleven columns that the loader reads.
      {tpRk2j,
       ";Настройка модулей типа ЛАМ-Rk2j\r\n"
       ";Измерение Q-фактора по двум каналам\r\n"
       ";Модуль Номер COM Link Адрес  Кварц,кГц  OUT1 OUT2 Rele1 Rele2 Делит.1 Делит.2\r\n"
       "; Rk2j    1    5   22    2   7374.7253     1    1     1     1  2.0000 65535.9999"},
      {tpRk2m,
       ";Настройка модулей типа ЛАМ-Rk2m\r\n"
       ";Виртуальный модуль для работы с FLASH-памятью (ЛАМ-Rk2m)\r\n"
       ";Модуль Номер COM Link Адрес  Кварц,кГц  OUT1 OUT2 Rele1 Rele2 Делит.1 Делит.2\r\n"
       "; Rk2m    1    5   22    2   7374.7253     1    1     1     1  2.0000 65535.9999"},
  };
  CfgPath = ".\\smplcfg\\";
  for (const auto& f : files) {
    const std::string name = std::string("tp") + f.unit.Code() + ".cfg";
    EXPECT_EQ(f.unit.LoadCfg(), 0);
    EXPECT_EQ(f.unit.GetCount(), 0) << name << ": the example line is a comment";
    EXPECT_EQ(env.read("smplcfg/" + name), platform::ToCp1251(f.text)) << name;
  }
  // An example line uncommented loads as one module with all its columns.
  WriteCfg("tpRk2j.cfg", {TRk2jUnit::kDefaultCfg[3].substr(1), "Rk2j 2 5 22 3 7374.7253 1 1 1 1 2 2"});
  CfgPath = "cfg\\";
  EXPECT_EQ(tpRk2j.LoadCfg(), 0);
  ASSERT_EQ(tpRk2j.Count, 2);
  EXPECT_EQ(tpRk2j.Modules[1]->GetDelit2(), 65535.9999);
  EXPECT_EQ(tpRk2j.Modules[2]->GetNumber(), 2);
}

TEST(CounterModelValues, Constructors) {
  const TtpRk2a a;
  const TtpRk2h h;
  const TtpRk2f f;
  const TtpRk2j j;
  const TtpRk2m m;
  const struct {
    const TtpRkbase& m;
    const char* description;
    double quartz;
  } models[] = {
      {a, "Модуль измерение частоты,числа импульсов и времени между двумя событиями (ЛАМ-Rk2a)", 7374.2978},
      {h, "Модуль измерение частоты по двум каналам (ЛАМ-Rk2h)", 7374.76925},
      {f, "Модуль измерение частоты по двум каналам (ЛАМ-Rk2f)", 7374.76925},
      {j, "Модуль измерение частоты по двум каналам (ЛАМ-Rk2j)", 7374.76925},
      {m, "Виртуальный модуль для работы с FLASH-памятью (ЛАМ-Rk2m)", 7374.76925},
  };
  for (const auto& e : models) {
    EXPECT_EQ(e.m.GetDescription(), e.description);
    // The limits play no part in these models; 35000 is above the base's
    // bound and refused there, and the low limit's setter clears the status.
    EXPECT_EQ(e.m.GetHighLimit(), 0);
    EXPECT_EQ(e.m.GetLowLimit(), 1);
    EXPECT_EQ(e.m.GetStatus(), stOk);
    EXPECT_EQ(e.m.GetQuartz(), e.quartz);
    EXPECT_EQ(e.m.GetQuartzEstimate(), 0);
  }
  EXPECT_EQ(a.GetOrder(), 2);
  EXPECT_EQ(h.GetOut1() + h.GetOut2(), 2);
  EXPECT_EQ(h.GetRele1() + h.GetRele2(), 0);
  EXPECT_EQ(h.GetDelit1() + h.GetDelit2(), 0);
  EXPECT_EQ(f.Step, -1);
}

// The columns go to the setters; a refused value keeps its default. Once
// online a module gets its outputs and dividers; ReInit sends them again.
TEST_F(CounterModels, LoadingAndReInit) {
  auto module = AttachCounter("Rk2h", 3);
  WriteCfg("tpRk2h.cfg", {"Rk2h 1 1 23 3 7374.7253 1 2 1 0 2.0000 131072",
                          "Rk2h 2 1 23 9 7374.7253 1 1 1 1 2.0000 4"});
  ASSERT_EQ(tpRk2h.LoadCfg(), 0);
  const TtpRk2h& m = *tpRk2h.Modules[1];
  EXPECT_EQ(m.GetStatus(), stOk);
  EXPECT_EQ(m.GetOut2(), 1) << "OUT2 2 leaves the default";
  EXPECT_EQ(m.GetDelit2(), 0) << "a divider of 131072 leaves the default (off)";
  EXPECT_EQ(tpRk2h.Modules[2]->GetStatus(), stOffline);
  EXPECT_EQ(module->OutputWrites(), std::vector<std::string>{Bytes({0xFF, 0xFF, 0xFF, 0xBF})});
  EXPECT_EQ(Hex(module->DividerWrites().at(0)), "00 01 00 00 00 00 00 00");

  WriteCfg("tpRk2h.cfg", {"Rk2h 1 1 23 3 7374.7253 0 0 0 0 3.0 2.5"});
  EXPECT_EQ(tpRk2h.ReInit(1), 0);
  EXPECT_EQ(Hex(module->OutputWrites().back()), "FF FF 3F FF");
  EXPECT_EQ(Hex(module->DividerWrites().back()), "00 01 50 00 00 01 25 00");
  EXPECT_EQ(tpRk2h.ReInit(2), -1);

  AttachCounter("Rk2m", 4);
  Load(tpRk2m, "Rk2m 1 1 23 4 7374.7253 1 1 0 0 2 2");
  EXPECT_EQ(tpRk2m.ReInit(1), -1) << "Rk2m has no re-initialisation";
  EXPECT_FALSE(tpRk2m.Has(kHasLogLines));
}

// Words 19 and 20 are the two blocks, blank-free.
TEST_F(CounterModels, Rk2hAnswerLineWithBothBlocks) {
  auto module = AttachCounter("Rk2h", 3);
  module->SetCounts(1, 0x0001A2B3, 0);
  module->SetCounts(2, 0, 0x12345678);
  module->SetInputs(false, true);
  module->SetEms(0xDEADBEEF, 7);
  module->SetMemory(1, "ABCDEFGHIJKLMNOP");
  Load(tpRk2h, "Rk2h 1 1 23 3 7374.7253 1 0 1 0 2.0000 65535.9999");
  tpRk2h.ReportLines(sink);
  ASSERT_EQ(sink.Lines.size(), 1u);
  EXPECT_EQ(sink.Lines[0],
            "Rk2h 1 $0001A2B3 $00000000    0.54239  $00000000 $12345678 0 1    -1.0000     0.00000       1    0     "
            "1 0   -1.0000  $DEADBEEF  $00000007 ABCDEFGHIJKLMNOP ????????????????");

  // Any failed read, of the counters or of a block, fails the whole line: a
  // block that was not read is no baseline.
  for (const auto& silent : {std::pair{2, -1}, std::pair{5, 6}}) {
    sink.Lines.clear();
    module->Silence(silent.first, silent.second);
    tpRk2h.ReportLines(sink);
    EXPECT_EQ(sink.Lines, std::vector<std::string>{" Rk2h    1   Err 5"}) << silent.first;
    EXPECT_EQ(tpRk2h.Modules[1]->GetStatus(), stFailed);
    module->Silence(silent.first, silent.second, false);
  }
}

// Rk2m writes its counters without "$"; its answer lines come on request.
TEST_F(CounterModels, Rk2mLinesAndFlash) {
  auto module = AttachCounter("Rk2m", 4);
  module->SetCounts(1, 0x0001A2B3, 0);
  module->SetMemory(2, "raw\x01 text");
  WriteCfg("tpRk2m.cfg", {"Rk2m 1 1 23 4 7374.7253 1 0 1 0 2 2", "Rk2m 2 1 23 9 7374.7253 1 0 1 0 2 2",
                          "Rk2m 3 1 22 4 7374.7253 1 0 1 0 2 2"});
  ASSERT_EQ(tpRk2m.LoadCfg(), 0);
  tpRk2m.ReportLines(sink);
  ASSERT_EQ(sink.Lines.size(), 2u);
  EXPECT_EQ(sink.Lines[0].substr(0, 26), "Rk2m 1  0001A2B3  00000000");
  EXPECT_EQ(sink.Lines[0].find('$'), std::string::npos);
  EXPECT_EQ(sink.Lines[1], "Rk2m 2 Err 4");

  sink.Lines.clear();
  for (int32_t position : {0, 1, 2, 3, 4}) TRk2mUnit::GetFlash(position, "text", sink);
  TRk2mUnit::GetMem(1, "mem2", sink);
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{" Rk2m    1   Err 5", "Rk2m 2 Err 4",
                                                  "Rk2m 1  raw\x01 text" + std::string(7, '\0')}))
      << "position 3 answers the message sink only";
  EXPECT_EQ(tpRk2m.Modules[1]->GetStatus(), stOk);
}

TEST_F(CounterModels, DataFileWithoutHeader) {
  auto module = AttachCounter("Rk2h", 3);
  AttachCounter("Rk2a", 2)->SetCounts(1, 1, 2);
  WriteCfg("tpRk2h.cfg", {"Rk2h 1 1 21 3 7374.7253 1 0 1 0 2 2", "Rk2h 2 1 21 9 7374.7253 1 0 1 0 2 2",
                          "Rk2h 3 1 23 3 7374.7253 1 0 1 0 2 2"});
  WriteCfg("tpRk2a.cfg", {"Rk2a 1 1 21 2 7374.2978 1 1 0 0", "Rk2a 2 1 21 9 7374.2978 1 1 0 0"});
  ASSERT_EQ(tpRk2h.LoadCfg(), 0);
  ASSERT_EQ(tpRk2a.LoadCfg(), 0);
  ASSERT_TRUE(tpRk2h.WriteDat());
  ASSERT_TRUE(tpRk2a.WriteDat());
  EXPECT_EQ(DataFile("tpRk2h.dat"),
            "\r\nRk2h 1 $00000000 $00000000    0.54239  $00000000 $00000000 0 0    -1.0000     0.00000       1    0  "
            "   1 0   -1.0000  $00000000  $00000000\r\n Rk2h     2  Err 4\r\n");
  const std::string rk2a = DataFile("tpRk2a.dat");
  EXPECT_EQ(rk2a.substr(0, 25), "\r\n Rk2a    1   $00000001 ");
  EXPECT_EQ(rk2a.substr(rk2a.size() - 22), "\r\n Rk2a     2  Err 4\r\n");

  module->Silence(6);
  ASSERT_TRUE(tpRk2h.WriteDat());
  EXPECT_EQ(DataFile("tpRk2h.dat"), "\r\n Rk2h    1   Err 5\r\n Rk2h     2  Err 4\r\n");
}

// One module: pass 1 pulses relay 1, pass 2 takes the snapshot, pass 3
// waits, pass 4 reports and pulses, pass 5 takes the next snapshot.
TEST_F(CounterModels, Rk2fReportOnItsFourthPass) {
  auto module = AttachCounter("Rk2f", 4);
  module->SetInputs(true, false);
  // 900 pulses in 110 000 ticks from ($64, $1388) to ($3E8, $1C138).
  module->SetCounts(1, 0x64, 0x1388, 900, 110000);
  TtpRk2f& m = Load(tpRk2f, "Rk2f 1 1 23 4 7374.7253");
  const size_t opened = module->OutputWrites().size();
  std::vector<size_t> lines, writes;
  for (int pass = 1; pass <= 5; ++pass) {
    tpRk2f.ReportLines(sink);
    lines.push_back(sink.Lines.size());
    writes.push_back(module->OutputWrites().size() - opened);
  }
  EXPECT_EQ(lines, (std::vector<size_t>{0, 0, 0, 1, 1}));
  EXPECT_EQ(writes, (std::vector<size_t>{2, 2, 2, 4, 4}));
  // T1 = 110000 · 0.54239 / 900; dT1 the mean of its change and the last
  // (none); QZ the estimate word of the line.
  EXPECT_EQ(sink.Lines[0], "Rk2f 1 T1=66.292111  dT1=33146.055556  QZ=0.00000");
  EXPECT_EQ(Hex(module->OutputWrites().back()), "FF FF 3F BF") << "relay 1 on again";
  EXPECT_EQ(Hex(module->OutputWrites()[opened]), "FF FF 3F FF");
  EXPECT_EQ(m.Step, 1);
  EXPECT_EQ(m.PrevT1, 110000 * 0.54239 / 900);

  // A read that fails at step 3 reports "Err 5", and relay 1 is pulsed.
  tpRk2f.ReportLines(sink);
  module->Silence(4);
  const size_t before = module->OutputWrites().size();
  tpRk2f.ReportLines(sink);
  EXPECT_EQ(sink.Lines.back(), "Rk2f 1 Err 5");
  EXPECT_EQ(module->OutputWrites().size(), before + 2);
  EXPECT_EQ(m.GetStatus(), stFailed);

  // Re-init keeps the report where it was.
  m.Snapshot = "kept";
  EXPECT_EQ(tpRk2f.ReInit(1), 0);
  EXPECT_EQ(m.Snapshot, "kept");
  EXPECT_EQ(m.Step, 3);
}

// The flow line shows no ЭМС counters, so a module that does not answer
// command 6 reports all the same. Each report follows from the readings of
// its own steps 1 and 3: at a steady flow T1 stays, and dT1, the mean of
// T1's last two changes in ns (the first against none), is half the first
// T1 twice, then 0.
TEST_F(CounterModels, Rk2fReportsWithoutCommand6) {
  auto module = AttachCounter("Rk2f", 4);
  module->SetInputs(true, false);
  module->SetCounts(1, 0x64, 0x1388, 900, 110000);
  module->Silence(6);
  Load(tpRk2f, "Rk2f 1 1 23 4 7374.7253");
  for (int pass = 1; pass <= 13; ++pass) tpRk2f.ReportLines(sink);
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{"Rk2f 1 T1=66.292111  dT1=33146.055556  QZ=0.00000",
                                                  "Rk2f 1 T1=66.292111  dT1=33146.055556  QZ=0.00000",
                                                  "Rk2f 1 T1=66.292111  dT1=0.000000  QZ=0.00000",
                                                  "Rk2f 1 T1=66.292111  dT1=0.000000  QZ=0.00000"}));
}

// A pass ends after a step 0, 1 or 2: B's first step comes in the pass in
// which A has just reported.
TEST_F(CounterModels, Rk2fPassEndsAtTheFirstModuleThatWaits) {
  auto a = AttachCounter("Rk2f", 4);
  auto b = AttachCounter("Rk2f", 5);
  WriteCfg("tpRk2f.cfg", {"Rk2f 1 1 23 4 7374.7253", "Rk2f 2 1 23 5 7374.7253", "Rk2f 3 1 23 6 7374.7253"});
  ASSERT_EQ(tpRk2f.LoadCfg(), 0);
  std::vector<std::string> steps;
  for (int pass = 1; pass <= 8; ++pass) {
    tpRk2f.ReportLines(sink);
    steps.push_back(std::to_string(tpRk2f.Modules[1]->Step) + std::to_string(tpRk2f.Modules[2]->Step));
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"0-1", "1-1", "2-1", "30", "10", "20", "31", "11"}));
  // A reports in passes 4 and 7; module 3 is offline and reported only in
  // passes that reach it (none).
  EXPECT_EQ(sink.Lines.size(), 2u);
  EXPECT_EQ(a->OutputWrites().size(), 1u + 2 + 2 + 2) << "opening, steps 0, 3 and 3";
  EXPECT_EQ(b->OutputWrites().size(), 1u + 2) << "opening and step 0";
}

TEST(CounterReports, FlowReportChecksAndValues) {
  const std::string old = "Rk2f 1 $00000064 $00001388    0.54239  $00000000 $00000000";
  const std::string head = "Rk2f 1 $000003E8 $0001C138    0.54239  $00000000 $00000000";
  const std::string tail = " 1 0  15084.0000     7374,72530       1 1    0.0000";
  const struct {
    const char* what;
    std::string old, head;
    double prevT1, prevDT1;
    std::string report;
  } cases[] = {
      {"values; QZ with a point", old, head, 0, 0, "Rk2f 1 T1=66.292111  dT1=33146.055556  QZ=7374.72530"},
      {"the change from the last T1, averaged with the last dT1", old, head, 66.0, 100, "Rk2f 1 T1=66.292111  dT1=196.055556  QZ=7374.72530"},
      {"no snapshot", "", head, 0, 0, ""},
      {"another model", "Rk2h 1 $00000064 $00001388", head, 0, 0, ""},
      {"a counter that is no number", "Rk2f 1 Err 5", head, 0, 0, ""},
      {"tick above 0.6", old, "Rk2f 1 $000003E8 $0001C138    0.60001 $0 $0", 0, 0, ""},
      {"tick 0.6", old, "Rk2f 1 $000003E8 $0001C138    0.6 $0 $0", 0, 0, "Rk2f 1 T1=73.333333  dT1=36666.666667  QZ=7374.72530"},
      {"no pulses", old, "Rk2f 1 $00000064 $0001C138    0.54239  $00000000 $00000000", 0, 0, "Rk2f 1 T1=-1.000000  dT1=-500.000000  QZ=7374.72530"},
      {"a counter passing its top", "Rk2f 1 $FFFFFFF0 $FFFFFFFF 0.5", "Rk2f 1 $00000010 $0000003F 0.5 $0 $0", 0, 0, "Rk2f 1 T1=1.000000  dT1=500.000000  QZ=7374.72530"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TtpRk2f m;
    m.PrevT1 = c.prevT1;
    m.PrevDT1 = c.prevDT1;
    EXPECT_EQ(TRk2fUnit::FlowReport(m, c.old, c.head, tail), c.report);
  }

  // K1 0 turns the sign; another state takes the size alone.
  TtpRk2f m;
  m.PrevT1 = 110000 * 0.54239 / 900 - 0.002;
  m.PrevDT1 = 4;
  EXPECT_EQ(TRk2fUnit::FlowReport(m, old, head, " 0 0  1  2  1 1 0"), "Rk2f 1 T1=66.292111  dT1=-3.000000  QZ=2");
  EXPECT_NEAR(m.PrevDT1, -2, 1e-6);
  EXPECT_EQ(TRk2fUnit::FlowReport(m, old, head, " 7 0  1  2  1 1 0"), "Rk2f 1 T1=66.292111  dT1=1.000000  QZ=2");
}

TEST(CounterReports, GetWordAndDecimalMarks) {
  const struct {
    const char* text;
    int32_t n;
    const char* word;
  } cases[] = {{"  Rk2f  1   T1 \r\n", 1, "Rk2f"}, {"  Rk2f  1   T1 \r\n", 3, "T1"}, {"  Rk2f  1   T1 \r\n", 4, ""},
               {"a b", 0, "a"},  {"a b", -5, "a"}, {"\t a\tb c", 2, "c"}, {"", 1, ""}};
  for (const auto& c : cases) EXPECT_EQ(TRk2fUnit::GetWord(c.text, c.n), c.word) << c.text << " " << c.n;
  EXPECT_EQ(TRk2fUnit::DotToComma("1.5 2.25"), "1,5 2,25");
  EXPECT_EQ(TRk2fUnit::CommaToDot("1,5 2,25"), "1.5 2.25");
}

TEST(CounterReports, QBlocks) {
  const double tick = 0.5;
  const TQBlock b = TRk2jUnit::ParseQBlock(" " + QBlock({0, 1000, 2100, 3000, 4200}), tick);
  // Differences 1000, 1100, 900, 1200, sorted 900, 1000, 1100, 1200.
  EXPECT_DOUBLE_EQ(b.TA, 2200 * tick * 3);
  EXPECT_DOUBLE_EQ(b.TB, 2000 * tick * 3);
  EXPECT_DOUBLE_EQ(b.TauA, 1200 * tick * 3 / 1536);
  EXPECT_DOUBLE_EQ(b.TauB, 1100 * tick * 3 / 1536);
  EXPECT_NEAR(b.Q, 11.4891, 5e-5);

  // 24-bit counts wrap: from $FFFFF0 on, 16 and 1000 more.
  const TQBlock w = TRk2jUnit::ParseQBlock(QBlock({0xFFFFF0, 0, 1000, 2000, 3000}), tick);
  EXPECT_DOUBLE_EQ(w.TB, (16 + 1000) * tick * 3);
  const struct {
    const char* what;
    std::string text;
  } zeros[] = {{"equal largest differences", QBlock({0, 1000, 2100, 3200, 4100})},
               {"no backslash", "/" + QBlock({0, 1000, 2100, 3000, 4200}).substr(1)},
               {"short", QBlock({0, 1000, 2100, 3000})},
               {"empty", ""},
               {"long", QBlock({0, 1000, 2100, 3000, 4200}) + "x"}};
  for (const auto& z : zeros) EXPECT_EQ(TRk2jUnit::ParseQBlock(z.text, tick).Q, 0) << z.what;
  EXPECT_EQ(TRk2jUnit::QFactor(0, 1), 0);
  EXPECT_EQ(TRk2jUnit::QFactor(1, 0), 0);
}

// A block yields its values once, when its contents are new; a pass with
// nothing new answers "Err 6". QZ needs a period strictly between 0.9 and
// 1.1 s. The values carry the system's separator.
TEST_F(CounterModels, Rk2jQFactorOnceAndErr6) {
  platform::SetSystemDecimalSeparator(',');
  auto module = AttachCounter("Rk2j", 5);
  module->SetMemory(1, QBlock({0, 1000, 2100, 3000, 4200}));
  Load(tpRk2j, kRk2jLine);
  tpRk2j.ReportLines(sink);
  tpRk2j.ReportLines(sink);
  // Four differences of 300001 ticks: a period of 900003 µs, Q 0.
  module->SetMemory(2, QBlock({0, 300001, 600002, 900003, 1200004}));
  tpRk2j.ReportLines(sink);
  // 900000 µs exactly is outside.
  module->SetMemory(2, QBlock({0, 300000, 600000, 900000, 1200000}));
  tpRk2j.ReportLines(sink);
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{
                            "Rk2j 1   tauA1=  1,1719 tauB1=  1,0742 Q1= 11,4891 tauA2=  0,0000 tauB2=  0,0000 "
                            "Q2=  0,0000",
                            "Rk2j 1    Err 6",
                            "Rk2j 1   tauA1=  0,0000 tauB1=  0,0000 Q1=  0,0000 tauA2=292,9697 tauB2=292,9697 "
                            "Q2=  0,0000 QZ2=7200,0240",
                            "Rk2j 1    Err 6",
                        }));

  // A block that cannot be read is not news.
  sink.Lines.clear();
  module->SetMemory(1, QBlock({0, 1000, 2100, 3000, 4300}));
  module->Silence(5, 6);
  tpRk2j.ReportLines(sink);
  module->Silence(5, 6, false);
  tpRk2j.ReportLines(sink);
  EXPECT_EQ(sink.Lines[0], " Rk2j    1   Err 5 ");
  EXPECT_NE(sink.Lines[1].find("Q1="), std::string::npos) << sink.Lines[1];
}

TEST_F(CounterModels, Rk2jGetMemAnswersTheValues) {
  platform::SetSystemDecimalSeparator(',');
  int beeps = 0;
  SetBeepHandler([&] { ++beeps; });
  auto module = AttachCounter("Rk2j", 5);
  module->SetMemory(2, QBlock({0, 1000, 2100, 3000, 4200}));
  Load(tpRk2j, kRk2jLine);
  TRk2jUnit::GetMem(1, "mem2", sink);
  TRk2jUnit::GetMem(1, "mem2", sink);
  TRk2jUnit::GetMem(1, "memx", sink);
  TRk2jUnit::GetMem(2, "mem2", sink);
  SetBeepHandler(nullptr);
  const std::string line =
      "Rk2j 1   TA2=  3300,000 TB2=  3000,000 tauA2=  1,1719 tauB2=  1,0742 Q2= 11,4891";
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{line, line})) << "whatever the last pass saw";
  EXPECT_EQ(beeps, 1) << "another name reads block 1";
}

// "get" of a block: only positions of the list, only modules that answer
// the application or a board line.
TEST_F(CounterModels, GetMemOfRk2hAndRk2f) {
  auto h = AttachCounter("Rk2h", 3);
  h->SetMemory(1, "0123456789ABCDEF");
  WriteCfg("tpRk2h.cfg", {"Rk2h 7 1 23 3 7374.7253 1 0 1 0 2 2", "Rk2h 8 1 21 3 7374.7253 1 0 1 0 2 2",
                          "Rk2h 9 1 5 8 7374.7253 1 0 1 0 2 2"});
  ASSERT_EQ(tpRk2h.LoadCfg(), 0);
  for (int32_t position : {1, 2, 3, 4}) TRk2hUnit::GetMem(position, "mem1", sink);
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{"Rk2h 7  0123456789ABCDEF", "Rk2h 9 Err 4"}));

  sink.Lines.clear();
  AttachCounter("Rk2f", 4)->SetMemory(2, "a b");
  Load(tpRk2f, "Rk2f 1 1 22 4 7374.7253");
  TRk2fUnit::GetMem(1, "mem2", sink);
  EXPECT_TRUE(sink.Lines.empty()) << "no module of the list answers the application";
}
