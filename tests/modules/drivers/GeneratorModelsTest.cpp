// The frequency and interval generators through the module emulator: the
// registers their frames carry, their read-back, and the answer and data
// lines. A quartz of 4000 kHz makes one count a microsecond, so the
// registers read as the times they hold.
#include "tests/modules/drivers/OutputFixture.h"

using testsupport::GeneratorModule;

namespace {

class Generators : public OutputFixture {
 protected:
  std::shared_ptr<GeneratorModule> Generator(const std::string& model, int address) {
    return Attach<GeneratorModule>(model, address);
  }
};

// A pulse train of the given frequency and interval.
template <class Model>
void SetTrain(Model& m, double hz, double seconds, int32_t mode) {
  m.SetPeriod1(1e6 / hz);
  m.SetPeriod2(1e6 / hz);
  m.SetInterval(seconds * 1e6);
  m.SetMode(mode);
}

}  // namespace

// In the switching mode nothing is written; the answer line shows the
// pulses expected over the interval at the programmed period, whose count
// per second is the frequency the module was given.
TEST_F(Generators, Rw9aSwitchingReadsBackItsProgrammedFrequency) {
  auto module = Generator("Rw9a", 8);
  WriteCfg("tpRw9a.cfg", {";Модуль Номер COM Link Адрес Кварц,кГц Частота,Гц Интервал,сек. Направление",
                          " Rw9a    1    1   23   8    7374.6110   100.0       20.0            2"});
  ASSERT_EQ(tpRw9a.LoadCfg(), 0);
  tpRw9a.ReportLines(sink);
  EXPECT_EQ(sink.Lines, std::vector<std::string>{"Rw9a 1   1999.949  20.000000   99.99744"});
  EXPECT_TRUE(module->Frames().empty());
  const TtpRw9a& m = *tpRw9a.Modules[1];
  EXPECT_NEAR(m.GetExpectedCount(), 1999.95, 0.005);
  EXPECT_EQ(m.GetIntervalSet(), 20e6);
  EXPECT_EQ(m.GetStatus(), stOk);
  EXPECT_EQ(m.GetPeriod1(), 10000) << "the switching mode keeps the period asked for";
}

// A period of 10000 µs at 7374.611 kHz is 18437 counts: register 47099,
// FB B7 on the wire; the period becomes the one programmed.
TEST_F(Generators, Rw9aTrainAtOpening) {
  auto real = Generator("Rw9a", 8);
  auto exact = Generator("Rw9a", 9);
  WriteCfg("tpRw9a.cfg", {"Rw9a 1 1 23 8 7374.611 100 20 0", "Rw9a 2 1 23 9 4000 100 20 1"});
  ASSERT_EQ(tpRw9a.LoadCfg(), 0);
  const TFrames sent = real->Frames();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], Frames({{1, "FB B7 FB B7 00 00 90 01"}})[0]);
  EXPECT_EQ(sent[1].first, 4) << "backward";
  EXPECT_NEAR(tpRw9a.Modules[1]->GetPeriod1(), 10000.256, 0.0005);
  EXPECT_NEAR(tpRw9a.Modules[1]->GetInterval(), 20e6, 0.3) << "the interval on the count grid";

  // 20 s: D = 305 - 2 whole 65536s, F = 11520 counts; the half period 5000.
  EXPECT_EQ(exact->Frames(), Frames({{1, "F0 D8 F0 D8 00 00 90 01"}, {2, "88 13 2F 01 00 2D"}}));
  const auto regs = exact->Programmed();
  EXPECT_EQ(regs.Period1, 65536 - 10000);
  EXPECT_EQ(regs.Direction, 2) << "forward";
  const TtpRw9a& m = *tpRw9a.Modules[2];
  EXPECT_EQ(m.GetHalfPulse(), 5000);
  EXPECT_EQ(m.GetInterval(), 20e6);
  EXPECT_EQ(m.GetWord(), 4000);

  // N = (raw - 1) + (period - half pulse) / period + capture 1 / capture 2.
  exact->SetReadBack(2000, 2500, 65536 - 10000);
  EXPECT_EQ(tpRw9a.Modules[2]->ReadCount(), 0);
  EXPECT_EQ(m.GetCount(), 1999.75);
  EXPECT_EQ(m.GetCapture1(), 2500);
  EXPECT_EQ(m.GetCapture2(), 10000);
  EXPECT_EQ(m.GetWord(), 2000);
  tpRw9a.ReportLines(sink);
  EXPECT_EQ(sink.Lines[1], "Rw9a 2   1999.750  20.000000   99.98750");
}

// A failed read-back shows zeros; a failed write (status 5, which the Rw9a
// read-back leaves) the "Err 5" line; an interval of 0 a frequency of 0.
TEST_F(Generators, Rw9aFailures) {
  auto module = Generator("Rw9a", 9);
  WriteCfg("tpRw9a.cfg", {"Rw9a 1 1 23 9 4000 100 20 1"});
  ASSERT_EQ(tpRw9a.LoadCfg(), 0);
  TtpRw9a& m = *tpRw9a.Modules[1];
  module->Silence(3);
  tpRw9a.ReportLines(sink);
  module->Silence(3, false);
  module->Silence(1);
  EXPECT_EQ(m.WriteTask(), -2);
  m.SetStatus(StatusOfWrite(-2));
  tpRw9a.ReportLines(sink);
  module->Silence(1, false);
  SetTrain(m, 100, 0, 2);
  EXPECT_EQ(m.WriteTask(), 0);
  m.SetStatus(stOk);
  tpRw9a.ReportLines(sink);
  EXPECT_EQ(sink.Lines,
            (std::vector<std::string>{"Rw9a 1  0   0   0", "Rw9a 1 Err 5", "Rw9a 1      0.000   0.000000    0.00000"}));
}

TEST_F(Generators, Rw9hFramesByMode) {
  auto module = Generator("Rw9h", 8);
  WriteCfg("tpRw9h.cfg", {"Rw9h 1 1 23 8 4000 100 5 2"});
  ASSERT_EQ(tpRw9h.LoadCfg(), 0);
  EXPECT_TRUE(module->Frames().empty()) << "mode 2 writes nothing";
  TtpRw9h& m = *tpRw9h.Modules[1];
  const struct {
    double hz, seconds;
    int32_t mode, pulses;
    int32_t result;
    int cmd;              // 0: nothing sent
    const char* payload;
  } cases[] = {
      // Period register $D8F0; 5 s is D = 76 - 2 and F = 19264.
      {100, 5, 0, 0, 0, 4, "F0 D8 90 01 88 13 4A 00 40 4B"},
      {100, 5, 1, 0, 0, 2, "F0 D8 90 01 88 13 4A 00 40 4B"},
      {100, 5, 3, 0, 0, 1, "01 F0 D8"},
      {1e6 / 62000, 5, 3, 0, 0, 1, "02"},  // more than 61455 counts
      // Mode 4: 60 s is D = 915 whole 65536s and 34560 counts.
      {100, 60, 4, 0, 0, 1, "03 93 03 00 87"},
      {100, 5, 5, 200, 0, 1, "04 F0 D8 05 C8 00"},
      {100, 300, 5, 65535, 0, 1, "04 F0 D8 2C FF FF"},  // the seconds' low byte
      {100, 5, 2, 0, 0, 0, ""},
      // What the registers cannot hold is refused, never wrapped.
      {100, 5, 5, 65536, kWriteRefused, 0, ""},
      {100, 5, 5, -1, kWriteRefused, 0, ""},
      {100, 0.05, 0, 0, kWriteRefused, 0, ""},   // shorter than its two 65536s
      {100, 5000, 1, 0, kWriteRefused, 0, ""},   // more than 65535 of them
      {10, 5, 1, 0, kWriteRefused, 0, ""},       // 100000 counts a period
      {10, 5, 2, 0, kWriteRefused, 0, ""},
      {-100, 5, 1, 0, kWriteRefused, 0, ""},
  };
  for (const auto& c : cases) {
    module->ClearFrames();
    SetTrain(m, c.hz, c.seconds, c.mode);
    m.SetPulseCount(c.pulses);
    EXPECT_EQ(m.WriteTask(), c.result) << c.hz << " Hz " << c.seconds << " s mode " << c.mode;
    EXPECT_EQ(m.GetStatus(), c.result == kWriteRefused ? stOutOfRange : stOk);
    EXPECT_EQ(module->Frames(), c.cmd == 0 ? TFrames{} : Frames({{c.cmd, c.payload}}))
        << c.hz << " Hz " << c.seconds << " s mode " << c.mode;
  }
  module->Silence(1);
  SetTrain(m, 100, 5, 3);
  EXPECT_EQ(m.WriteTask(), -2);
  m.SetMode(7);
  EXPECT_EQ(m.GetMode(), 2) << "an unknown mode is the switching mode";
}

// Mode 5 reads a signed count: bit 23 set for a positive one.
TEST_F(Generators, Rw9hSignedCountAndLines) {
  auto module = Generator("Rw9h", 8);
  WriteCfg("tpRw9h.cfg", {"Rw9h 1 1 23 8 4000 100 5 5"});
  ASSERT_EQ(tpRw9h.LoadCfg(), 0);
  TtpRw9h& m = *tpRw9h.Modules[1];
  for (int count : {5, -5}) {
    module->SetSignedCount(count);
    module->ClearFrames();
    EXPECT_EQ(m.ReadCount(), 0);
    EXPECT_EQ(module->Frames(), Frames({{1, "05"}}));
    EXPECT_EQ(m.GetExpectedCount(), count);
  }
  tpRw9h.ReportLines(sink);
  // Mode 3 switches; its line shows the expected count and the kept interval.
  SetTrain(m, 100, 5, 3);
  ASSERT_EQ(m.WriteTask(), 0);
  m.SetMode(2);
  ASSERT_EQ(m.WriteTask(), 0);
  m.SetMode(3);
  module->ClearFrames();
  tpRw9h.ReportLines(sink);
  EXPECT_TRUE(module->Frames().empty()) << "nothing to read in mode 3";
  // A failed read-back clears the status: zeros, not "Err 5".
  m.SetMode(1);
  m.SetStatus(stFailed);
  module->Silence(3);
  tpRw9h.ReportLines(sink);
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{"Rw9h 1     -5.000   5.000000   -1.00000",
                                                  "Rw9h 1    500.000   5.000000  100.00000", "Rw9h 1  0   0   0"}));
}

TEST_F(Generators, Rw9mTimesOnAnOutput) {
  auto module = Generator("Rw9m", 8);
  WriteCfg("tpRw9m.cfg", {";Модуль Номер COM Адрес Кварц,кГц", " Rw9m    1    1    8    4000"});
  ASSERT_EQ(tpRw9m.LoadCfg(), 0);
  EXPECT_EQ(module->Frames(), Frames({{2, "00"}})) << "at opening, with no times: output 1 stops";
  TtpRw9m& m = *tpRw9m.Modules[1];
  EXPECT_EQ(m.GetMode(), 6);
  EXPECT_EQ(m.GetLink(), 23);
  const struct {
    double t1, t4;
    int32_t channel, result;
    int cmd;
    const char* payload;
  } cases[] = {
      {100, 400, 3, 0, 1, "02 64 00 00 C8 00 00 2C 01 00 90 01 00"},
      {100, 16777215, 1, 0, 1, "00 64 00 00 C8 00 00 2C 01 00 FF FF FF"},
      {0, 400, 3, 0, 2, "02"},
      {-1, 400, 4, 0, 2, "03"},
      {100, 400, 0, 0, 0, ""},
      {100, 400, 5, 0, 0, ""},
      {100, 16777216, 2, kWriteRefused, 0, ""},  // no three bytes hold it
  };
  for (const auto& c : cases) {
    module->ClearFrames();
    m.SetTime1(c.t1);
    m.SetTime2(200);
    m.SetTime3(300);
    m.SetTime4(c.t4);
    m.SetOutChannel(c.channel);
    EXPECT_EQ(m.WriteTask(), c.result) << c.t1 << " " << c.t4 << " " << c.channel;
    EXPECT_EQ(module->Frames(), c.cmd == 0 ? TFrames{} : Frames({{c.cmd, c.payload}})) << c.t1 << " " << c.channel;
  }
  EXPECT_EQ(module->Programmed().Output, 3) << "the last frame sent stopped output 4";
  EXPECT_FALSE(module->Programmed().OutputOn);
}

// Rw9n: its output keeps 100 Hz until asked for another frequency; the
// configured one only sets the periods of the read-back.
TEST_F(Generators, Rw9nFrequencyOnAnOutput) {
  auto module = Generator("Rw9n", 8);
  WriteCfg("tpRw9n.cfg", {"Rw9n 1 1 8 12000 50 2"});
  ASSERT_EQ(tpRw9n.LoadCfg(), 0);
  // C = 1e6 / 100 * (12000 / 12000) / 2.
  EXPECT_EQ(module->Frames(), Frames({{1, "01 88 13"}}));
  TtpRw9n& m = *tpRw9n.Modules[1];
  EXPECT_EQ(m.GetPeriod1(), 20000);
  EXPECT_EQ(m.GetMode(), 7);
  const struct {
    double hz;
    int32_t channel, result;
    int cmd;
    const char* payload;
  } cases[] = {
      {7.7, 4, 0, 1, "03 A7 FD"},               // C = 64935
      {7.6, 4, kWriteRefused, 0, ""},            // C = 65789: no two bytes hold it
      {1, 1, kWriteRefused, 0, ""},
      {0, 1, 0, 2, "00"},
      {100, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    module->ClearFrames();
    m.SetFreq(c.hz);
    m.SetOutChannel(c.channel);
    EXPECT_EQ(m.WriteTask(), c.result) << c.hz;
    EXPECT_EQ(m.GetStatus(), c.result == kWriteRefused ? stOutOfRange : stOk) << c.hz;
    EXPECT_EQ(module->Frames(), c.cmd == 0 ? TFrames{} : Frames({{c.cmd, c.payload}})) << c.hz;
  }
}

// A frequency without a period refuses its line (status 9, nothing
// written); the loading goes on with the next line.
TEST_F(Generators, ConfigurationLinesWithoutAPeriod) {
  auto a = Generator("Rw9a", 8);
  auto h = Generator("Rw9h", 9);
  auto n = Generator("Rw9n", 10);
  WriteCfg("tpRw9a.cfg", {"Rw9a 1 1 23 8 4000 0 20 1", "Rw9a 2 1 23 8 4000 100 20 1"});
  WriteCfg("tpRw9h.cfg", {"Rw9h 1 1 23 9 4000 0 20 1", "Rw9h 2 1 23 9 4000 100 20 1"});
  WriteCfg("tpRw9n.cfg", {"Rw9n 1 1 10 4000 0 1", "Rw9n 2 1 10 12000 100 1"});
  for (TDriverUnit* unit : std::initializer_list<TDriverUnit*>{&tpRw9a, &tpRw9h, &tpRw9n}) {
    ASSERT_EQ(unit->LoadCfg(), 0) << unit->Code();
    ASSERT_EQ(unit->GetCount(), 2) << unit->Code();
    EXPECT_EQ(unit->Module(1).GetStatus(), stOutOfRange) << unit->Code();
    EXPECT_EQ(unit->Module(2).GetStatus(), stOk) << unit->Code();
  }
  EXPECT_EQ(a->Frames().size(), 2u) << "only the second line's train";
  EXPECT_EQ(h->Frames().size(), 1u);
  EXPECT_EQ(n->Frames(), Frames({{1, "00 88 13"}}));
  EXPECT_EQ(tpRw9a.Modules[1]->GetPeriod1(), 10000) << "the module keeps its program";

  // A refused module answers with its status, in the answer lines and the
  // data file, and is not read back; the others answer with their values.
  for (TDriverUnit* unit : std::initializer_list<TDriverUnit*>{&tpRw9a, &tpRw9h, &tpRw9n}) unit->ReportLines(sink);
  ASSERT_EQ(sink.Lines.size(), 6u);
  for (size_t i : {0u, 2u, 4u}) EXPECT_EQ(sink.Lines[i].substr(4), " 1 Err 9") << sink.Lines[i];
  for (size_t i : {1u, 3u, 5u}) EXPECT_EQ(sink.Lines[i].find("Err"), std::string::npos) << sink.Lines[i];
  for (TDriverUnit* unit : std::initializer_list<TDriverUnit*>{&tpRw9a, &tpRw9h, &tpRw9n})
    EXPECT_EQ(unit->Module(1).GetStatus(), stOutOfRange) << unit->Code();
  EXPECT_EQ(a->Frames().size(), 3u) << "module 2 read back, module 1 not";
  WriteCfg("tpRw9a.cfg", {"Rw9a 1 1 21 8 4000 0 20 1"});
  ASSERT_EQ(tpRw9a.LoadCfg(), 0);
  ASSERT_TRUE(tpRw9a.WriteDat());
  EXPECT_EQ(DataFile("tpRw9a.dat"), "\r\n;Модуль номер Кол-во импульс. Интервал,сек. Частота,Гц\r\n Rw9a     1  Err 9\r\n");
  WriteCfg("tpRw9a.cfg", {"Rw9a 1 1 23 8 4000 0 20 1", "Rw9a 2 1 23 8 4000 100 20 1"});
  ASSERT_EQ(tpRw9a.LoadCfg(), 0);

  // Re-initialisation reads the line again: refused again, then programmed
  // once it has a frequency.
  a->ClearFrames();
  EXPECT_EQ(tpRw9a.ReInit(1), 0);
  EXPECT_EQ(tpRw9a.Modules[1]->GetStatus(), stOutOfRange);
  EXPECT_TRUE(a->Frames().empty());
  WriteCfg("tpRw9a.cfg", {"Rw9a 1 1 23 8 4000 50 20 1", "Rw9a 2 1 23 8 4000 100 20 1"});
  EXPECT_EQ(tpRw9a.ReInit(1), 0);
  EXPECT_EQ(tpRw9a.Modules[1]->GetStatus(), stOk);
  EXPECT_EQ(a->Frames().size(), 2u);
  sink.Lines.clear();
  tpRw9a.ReportLines(sink);
  ASSERT_FALSE(sink.Lines.empty());
  EXPECT_EQ(sink.Lines[0].find("Err"), std::string::npos) << sink.Lines[0];
}

// The data file lists every module with Link 21, whatever lies between them.
TEST_F(Generators, DataFileListsEveryLink21Module) {
  auto ok = Generator("Rw9a", 8);
  auto failing = Generator("Rw9a", 9);
  auto unread = Generator("Rw9a", 10);
  WriteCfg("tpRw9a.cfg", {"Rw9a 1 1 21 8 4000 100 20 1", "Rw9a 2 1 23 8 4000 100 20 1", "Rw9a 3 1 21 11 4000 100 20 1",
                          "Rw9a 4 1 21 10 4000 100 20 1", "Rw9a 5 1 21 9 4000 100 20 1"});
  failing->Silence(1);
  ASSERT_EQ(tpRw9a.LoadCfg(), 0);
  EXPECT_EQ(tpRw9a.Modules[5]->GetStatus(), stFailed);
  ok->SetReadBack(2000, 2500, 65536 - 10000);
  unread->Silence(3);
  ASSERT_TRUE(tpRw9a.WriteDat());
  EXPECT_EQ(DataFile("tpRw9a.dat"),
            "\r\n;Модуль номер Кол-во импульс. Интервал,сек. Частота,Гц\r\n"
            " Rw9a     1      1999.750        20.000      99.98750\r\n"
            " Rw9a     3    Err 4\r\n"
            " Rw9a     4       0            0         0  \r\n"
            " Rw9a     5  Err 5\r\n");

  // Answer lines come only while a module that answers them is online.
  WriteCfg("tpRw9h.cfg", {"Rw9h 1 1 23 12 4000 100 20 1"});
  ASSERT_EQ(tpRw9h.LoadCfg(), 0);
  tpRw9h.ReportLines(sink);
  EXPECT_TRUE(sink.Lines.empty());
  EXPECT_FALSE(tpRw9h.WriteDat());
}

TEST(GeneratorValues, QuartzAndConstruction) {
  TtpRw9a a;
  const struct {
    double kHz;
    int32_t status;
    double kept;
  } quartz[] = {
      {999.9, stOutOfRange, 7374.6075308}, {1000, stOk, 1000}, {32000, stOk, 32000}, {32000.1, stOutOfRange, 32000}};
  for (const auto& q : quartz) {
    a.SetQuartz(q.kHz);
    EXPECT_EQ(a.GetStatus(), q.status) << q.kHz;
    EXPECT_EQ(a.GetQuartz(), q.kept) << q.kHz;
  }
  const TtpRw9h h;
  const TtpRw9m m;
  const TtpRw9n n;
  EXPECT_EQ(a.GetDescription(), "Модуль задатчика частоты и интервала (ЛАМ-Rw9a)");
  EXPECT_EQ(n.GetDescription(), "Модуль задатчика частоты и интервала (ЛАМ-Rw9n)");
  for (const TtpRw9* g : std::initializer_list<const TtpRw9*>{&a, &h, &m, &n}) {
    EXPECT_EQ(g->GetMode(), 2);
    EXPECT_EQ(g->GetInterval(), 20e6);
    EXPECT_EQ(g->GetPeriod1(), 10000);
  }
  EXPECT_EQ(n.GetFreq(), 100);
  EXPECT_EQ(m.GetTime(1), 0);
  EXPECT_EQ(m.GetOutChannel(), 1);

  // Nearest: a tie to the even neighbour, clamped; Trunc clamped.
  EXPECT_EQ(rw9::Nearest(9218.5), 9218);
  EXPECT_EQ(rw9::Nearest(9219.5), 9220);
  EXPECT_EQ(rw9::Nearest(-2.5), -2);
  EXPECT_EQ(rw9::Nearest(3e9), 2147483647);
  EXPECT_EQ(rw9::Nearest(-3e9), -2147483647 - 1);
  EXPECT_EQ(rw9::Trunc(-1.9), -1);
  EXPECT_EQ(rw9::Trunc(1e300), 2147483647);
}
