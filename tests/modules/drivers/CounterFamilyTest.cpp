// The counter families through the module emulator: frequency and quartz
// estimate, the detector events of Rk2a, output and relay bytes, dividers
// and memory blocks of the two-channel families, and their failures.
#include <cmath>

#include "tests/modules/drivers/CounterFixture.h"

using testsupport::Hex;
using testsupport::ScriptedModule;

namespace {

class CounterFamilies : public CounterFixture {};

const char* const kRk2aLine = "Rk2a 1 1 23 2 7374.2978 1 0 1 0";
const char* const kRk2hLine = "Rk2h 1 1 23 3 7374.76925 1 1 0 0 0 0";

}  // namespace

// The answer line of given replies, exactly: counters, the tick period, the
// events and their fractions, the inputs, frequency and quartz estimate, and
// the wanted outputs. The first line compares its counters with zero.
TEST_F(CounterFamilies, Rk2aAnswerLineFromTheModuleReplies) {
  auto module = AttachCounter("Rk2a", 2);
  module->SetInputs(true, false);
  module->SetCounts(1, 100, 5000);
  // Pair 1 only: its fraction is not used yet, and one pulse goes.
  module->SetEvents(0x05, 1000, 1001000, {1300, 1900, 18110, 18710}, 1000);
  Load(tpRk2a, kRk2aLine);
  EXPECT_EQ(module->Restarts(), 1) << "a new event measurement after opening";
  EXPECT_EQ(module->OutputWrites(), std::vector<std::string>{Bytes({0xFF, 0xFF, 0x7F, 0xBF})});

  // The first read has no earlier counts to compare with: no frequency.
  tpRk2a.ReportLines(sink);
  // Both pairs: 1000 pulses + 300/600 before the first event − 150/600
  // after the second; 1 000 000 ticks between the events. 1000 pulses in
  // 1 843 074 ticks are 1000.2715 Hz, a 1000 Hz reference in the band.
  module->SetCounts(1, 1100, 1848074);
  module->SetEvents(0x0F, 1000, 1001000, {1300, 1900, 18110, 18710}, 1000);
  tpRk2a.ReportLines(sink);
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{
                            " Rk2a    1   $00000064  $00001388    0.54242     1 0    999.000     0.000000"
                            "      1 0   -1.0000       0.00000       1    0     1     0",
                            " Rk2a    1   $0000044C  $001C330A    0.54242     1 1   1000.250     0.542425"
                            "      1 0 1000.2715    7372.29600       1    0     1     0",
                        }));
  const TtpRk2a& m = *tpRk2a.Modules[1];
  EXPECT_EQ(m.GetIntervalTicks(), 1000000u);
  EXPECT_EQ(m.GetStatus(), stOk);
  EXPECT_EQ(tpRk2a.LineHead + tpRk2a.LineTail, sink.Lines.back()) << "the two halves of the line";

  // A failed read, the first or a later one, gives the "Err 5" head alone.
  for (const auto& silent : {std::pair{2, -1}, std::pair{5, 3}}) {
    sink.Lines.clear();
    module->Silence(silent.first, silent.second);
    tpRk2a.ReportLines(sink);
    module->Silence(silent.first, silent.second, false);
    EXPECT_EQ(sink.Lines, std::vector<std::string>{" Rk2a    1   Err 5"}) << silent.first;
    EXPECT_EQ(tpRk2a.LineTail, "");
    EXPECT_EQ(m.GetStatus(), stFailed);
  }
}

// Frequencies and the quartz estimate from consecutive counter readings.
TEST_F(CounterFamilies, FrequencyAndQuartzEstimate) {
  const struct {
    const char* what;
    uint32_t p0, t0, p1, t1;
    double frequency, estimate;
  } cases[] = {
      {"no pulses", 100, 5000, 100, 9000, 0, 0},
      {"no time", 100, 5000, 200, 5000, 0, 0},
      {"500 Hz is outside both bands", 0, 0, 1000, 3687149, 500.0, 0},
      {"100 Hz band", 0, 0, 100, 1843700, 99.9932, 7374.8},
      {"a counter passing its top", 0xFFFFFFF0, 0xFFFFF000, 0x10, 0xFFFFF000 + 58995, 999.99, 7374.375},
  };
  auto module = AttachCounter("Rk2a", 2);
  TtpRk2a& m = Load(tpRk2a, kRk2aLine);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    module->SetCounts(1, c.p0, c.t0);
    ASSERT_EQ(m.ReadFrequency(), 0);
    module->SetCounts(1, c.p1, c.t1);
    ASSERT_EQ(m.ReadFrequency(), 0);
    EXPECT_NEAR(m.GetFrequency(), c.frequency, 0.01);
    EXPECT_NEAR(m.GetQuartzEstimate(), c.estimate, 1e-6);
    EXPECT_EQ(static_cast<uint32_t>(m.GetPulses()), c.p1);
    EXPECT_EQ(static_cast<uint32_t>(m.GetTimeCount()), c.t1);
  }
}

// The first read after opening has nothing to compare with: counts since
// the module started (its time base wraps in under 40 minutes) are no
// frequency, and none is given; the next read gives the frequency.
TEST_F(CounterFamilies, FirstReadGivesNoFrequency) {
  auto h = AttachCounter("Rk2h", 3);
  h->SetCounts(1, 1000, 0xF0000000, 1000, 1843692);
  h->SetCounts(2, 70, 0x10, 1000, 1843692);
  TtpRk2h& m = Load(tpRk2h, kRk2hLine);
  m.ReadFrequency1();
  m.ReadFrequency2();
  EXPECT_EQ(m.GetFrequency1(), TtpRkbase::kNoFrequency);
  EXPECT_EQ(m.GetFrequency2(), TtpRkbase::kNoFrequency);
  EXPECT_EQ(m.GetQuartzEstimate(), 0);
  m.ReadFrequency1();
  m.ReadFrequency2();
  EXPECT_NEAR(m.GetFrequency1(), 1000, 0.001);
  EXPECT_NEAR(m.GetFrequency2(), 1000, 0.001);
}

// The order of the event pairs follows the status bytes read in turn; the
// fractional count uses it once all four bits are set.
TEST_F(CounterFamilies, EventOrderAndPulsesBetween) {
  const struct {
    const char* what;
    std::vector<uint8_t> statuses;  // read in turn, after a status of 0
    uint8_t order;
    int d1, d2;
    double pulses;
  } cases[] = {
      {"pair 1 first", {0x05, 0x0F}, 0, 1, 1, 10 + 0.5 - 0.25},
      {"pair 2 first", {0x0A, 0x0F}, 1, 1, 1, 10 + 0.25 - 0.5},
      {"both between two reads", {0x0F}, 2, 1, 1, 10 + 0.25 - 0.5},
      {"bits 0, 1, 2: pair 1 complete", {0x07}, 0, 1, 0, 9},
      {"bits 1, 2, 3: pair 2 complete", {0x0E}, 1, 0, 1, 9},
      {"bits 0 and 1: neither pair", {0x03}, 2, 0, 0, 9},
  };
  auto module = AttachCounter("Rk2a", 2);
  TtpRk2a& m = Load(tpRk2a, kRk2aLine);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Event 1 at tick 70000 (16 bits: 4464), event 2 at 170000 (38928).
    module->SetEvents(0x00, 70000, 170000, {4464 + 300, 4464 + 900, 38928 + 150, 38928 + 750}, 10);
    ASSERT_EQ(m.ReadEventStatus(), 0);
    EXPECT_EQ(m.GetPulsesBetween(), 0) << "no event yet";
    ASSERT_EQ(m.ReadCaptures(), 0);
    ASSERT_EQ(m.ReadPulseCount(), 0);
    ASSERT_EQ(m.ReadEventTimes(), 0);
    for (uint8_t status : c.statuses) {
      module->SetEvents(status, 70000, 170000, {4464 + 300, 4464 + 900, 38928 + 150, 38928 + 750}, 10);
      ASSERT_EQ(m.ReadEventStatus(), 0);
    }
    EXPECT_EQ(m.GetOrder(), c.order);
    EXPECT_EQ(m.GetD1(), c.d1);
    EXPECT_EQ(m.GetD2(), c.d2);
    EXPECT_DOUBLE_EQ(m.GetPulsesBetween(), c.pulses);
    EXPECT_EQ(m.GetIntervalTicks(), c.d1 + c.d2 == 2 ? 100000u : 0u);
  }

  // No pulse yet; equal captures divide by 65535, not by zero.
  module->SetEvents(0x03, 0, 0, {}, 0);
  m.ReadEventStatus();
  m.ReadPulseCount();
  EXPECT_EQ(m.GetPulsesBetween(), 0);
  module->SetEvents(0x0F, 65535, 0, {0, 0, 0, 3}, 5);
  m.ReadEventStatus();
  m.ReadCaptures();
  m.ReadPulseCount();
  m.ReadEventTimes();
  EXPECT_DOUBLE_EQ(m.GetPulsesBetween(), 5 + 0.0 - 1.0 / 65535);
  EXPECT_EQ(m.GetIntervalTicks(), 65535u) << "the distance, whichever event came first";
}

TEST_F(CounterFamilies, SettersKeepTheirRanges) {
  TtpRk2a a;
  const struct {
    double kHz;
    int32_t status;
    double kept;
  } quartz[] = {{999.9, stOutOfRange, 7374.2978}, {1000, stOk, 1000}, {32000, stOk, 32000}, {32000.1, stOutOfRange, 32000}};
  for (const auto& q : quartz) {
    a.SetQuartz(q.kHz);
    EXPECT_EQ(a.GetStatus(), q.status) << q.kHz;
    EXPECT_EQ(a.GetQuartz(), q.kept) << q.kHz;
    EXPECT_EQ(a.GetTickPeriod(), 4000 / q.kept) << q.kHz;
  }
  a.SetRele2(2);
  EXPECT_EQ(a.GetStatus(), stOutOfRange);
  EXPECT_EQ(a.GetRele2(), 0);
  a.SetOut1(0);
  EXPECT_EQ(a.GetStatus(), stOk);
  EXPECT_EQ(a.GetOut1(), 0);

  TtpRk2h h;
  EXPECT_EQ(h.GetQuartz(), 7374.76925);
  h.SetStatus(stOk);
  h.SetDelit1(131071.9);
  EXPECT_EQ(h.GetStatus(), stOk) << "a divider sets no status";
  EXPECT_EQ(h.GetDelit1(), 131071.9);
  for (double bad : {131072.0, -0.5, std::nan("")}) {
    h.SetDelit1(bad);
    EXPECT_EQ(h.GetStatus(), stOutOfRange) << bad;
    EXPECT_EQ(h.GetDelit1(), 131071.9) << bad;
  }
  const TtpRk2f f;
  EXPECT_EQ(f.GetOut1() + f.GetOut2() + f.GetRele1() + f.GetRele2(), 0);
}

// Writes of the outputs and relays, and of the dividers: each payload as the
// module receives it.
TEST_F(CounterFamilies, OutputAndDividerPayloads) {
  auto a = AttachCounter("Rk2a", 2);
  auto h = AttachCounter("Rk2h", 3);
  auto f = AttachCounter("Rk2f", 4);
  Load(tpRk2a, "Rk2a 1 1 23 2 7374.2978 1 1 0 0");
  TtpRk2h& m = Load(tpRk2h, kRk2hLine);
  Load(tpRk2f, "Rk2f 1 1 23 4 7374.7253");
  EXPECT_EQ(Hex(a->OutputWrites().at(0)), "FF FF FF FF");
  EXPECT_EQ(Hex(f->OutputWrites().at(0)), "FF FF 3F FF") << "Rk2f starts with everything off";
  EXPECT_EQ(Hex(f->DividerWrites().at(0)), "00 00 00 00 00 00 00 00");
  tpRk2a.Modules[1]->SetRele1(1);
  tpRk2a.Modules[1]->WriteOutputs();
  EXPECT_EQ(Hex(a->OutputWrites().back()), "FF FF FF BF");

  const struct {
    double d1, d2;
    const char* payload;
  } dividers[] = {
      {2.0, 65535.9999, "00 01 00 00 7F FF 99 99"},
      {3.0, 2.5, "00 01 50 00 00 01 25 00"},
      {0.0, 0.0, "00 00 00 00 00 00 00 00"},
      // The digits are truncated, not rounded.
      {7.3, 4.0, "00 03 64 99 00 02 00 00"},
      // Half of 3.65 is 1.82499999999999995559 as a double: times 10000 in
      // extended precision that is 8249.99..., in double precision 8250.
      {3.65, 4.0, "00 01 82 49 00 02 00 00"},
      {131071.9999, 0.0, "FF FF 99 99 00 00 00 00"},
  };
  for (const auto& d : dividers) {
    EXPECT_EQ(m.WriteDelit(d.d1, d.d2), 0) << d.d1;
    EXPECT_EQ(Hex(h->DividerWrites().back()), d.payload) << d.d1;
  }
  EXPECT_EQ(static_cast<int>((3.65 / 2 - 1) * 10000.0), 8250) << "what double precision would send";

  const size_t writes = h->DividerWrites().size();
  for (const auto& bad : {std::pair{131072.0, 2.0}, std::pair{2.0, -2.0}, std::pair{std::nan(""), 2.0}}) {
    m.SetStatus(stOk);
    EXPECT_EQ(m.WriteDelit(bad.first, bad.second), -1);
    EXPECT_EQ(m.GetStatus(), stOutOfRange);
  }
  EXPECT_EQ(h->DividerWrites().size(), writes) << "a refused divider is not sent";
}

// Memory blocks: the writes' checks, and the reads of each family.
TEST_F(CounterFamilies, MemoryBlocks) {
  auto h = AttachCounter("Rk2h", 3);
  auto j = AttachCounter("Rk2j", 5);
  auto k = AttachCounter("Rk2m", 6);
  TtpRk2h& mh = Load(tpRk2h, kRk2hLine);
  TtpRk2j& mj = Load(tpRk2j, "Rk2j 1 1 23 5 7374.76925 1 1 0 0 0 0");
  TtpRk2m& mk = Load(tpRk2m, "Rk2m 1 1 23 6 7374.76925 1 1 0 0 0 0");

  EXPECT_EQ(mh.WriteMem(1, "fifteen letters"), -1);
  EXPECT_EQ(mh.WriteMem(3, "sixteen letters!"), -1);
  EXPECT_EQ(h->Memory(1), std::string(16, '\0')) << "nothing sent";
  EXPECT_EQ(mh.WriteMem(2, "Счётчик  1 линия"), 0);
  EXPECT_EQ(h->Memory(2), platform::ToCp1251("Счётчик  1 линия")) << "one byte per character";

  const std::string block = Bytes({'A', 'b'}) + std::string(14, '\0');
  h->SetMemory(1, block);
  k->SetMemory(1, block);
  j->SetMemory(1, "\\" + std::string(17, '\x01'));
  std::string text;
  EXPECT_EQ(mh.ReadMem(1, text), 0);
  EXPECT_EQ(text, "Ab??????????????");
  EXPECT_EQ(mh.ReadMem(2, text), 0);
  EXPECT_EQ(text, "Счётчик??1?линия") << "the blanks too";
  EXPECT_EQ(mk.ReadMem(1, text), 0);
  EXPECT_EQ(text, block) << "kept as received";
  EXPECT_EQ(mj.ReadMem(1, text), 0);
  EXPECT_EQ(text, "\\" + std::string(17, '\x01')) << "eighteen bytes";

  EXPECT_EQ(mh.ReadMem(0, text), -1);
  EXPECT_EQ(text, "Err7");
  h->Silence(5, 5);
  text.clear();
  EXPECT_EQ(mh.ReadMem(1, text), -1);
  EXPECT_EQ(text, "Err7");

  std::string result;
  EXPECT_EQ(mk.ReadFlash("any", result), -1);
  EXPECT_EQ(result, "Err7");
  EXPECT_EQ(mk.WriteFlash("any"), -1) << "a write that reaches nothing reports failure";
}

// Both channels write the one estimate: the later read decides it.
TEST_F(CounterFamilies, TheLaterChannelDecidesTheEstimate) {
  auto h = AttachCounter("Rk2h", 3);
  TtpRk2h& m = Load(tpRk2h, kRk2hLine);
  // With this quartz a tick is 4000 / 7374.76925 µs: 1000 Hz is 1843.69 ticks
  // a pulse, 500 Hz 3687.38, 50 Hz 36873.8.
  h->SetCounts(1, 0, 0, 1000, 1843692);
  h->SetCounts(2, 0, 0, 1000, 3687385);
  m.ReadFrequency1();
  m.ReadFrequency2();
  m.ReadFrequency1();
  EXPECT_NEAR(m.GetFrequency1(), 1000, 0.001);
  EXPECT_GT(m.GetQuartzEstimate(), 7374);
  m.ReadFrequency2();
  EXPECT_NEAR(m.GetFrequency2(), 500, 0.001);
  EXPECT_EQ(m.GetQuartzEstimate(), 0);

  h->SetCounts(1, 0, 0, 100, 3687385);
  h->SetCounts(2, 0, 0, 1000, 1843692);
  m.ReadFrequency1();
  m.ReadFrequency2();
  m.ReadFrequency1();
  m.ReadFrequency2();
  EXPECT_NEAR(m.GetFrequency1(), 50, 0.001);
  EXPECT_NEAR(m.GetQuartzEstimate(), 4000.0 / (1000 * 1000.0 / 1843692), 1e-9);
}

// Every operation of a module that is offline or has no open link fails
// without a frame; a reply too short for what is read fails too.
TEST_F(CounterFamilies, FailedAndShortExchanges) {
  auto module = std::make_shared<ScriptedModule>("Rk2h");
  module->On(2, Bytes({0, 0x60, 0, 0})).On(6, Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
  emu.Attach(3, module);
  TtpRk2h& m = Load(tpRk2h, kRk2hLine);
  ASSERT_EQ(m.ReadInputs(), 0);
  EXPECT_EQ(m.GetK1() + m.GetK2(), 2);
  ASSERT_EQ(m.ReadEms(), 0);
  module->On(6, Bytes({9, 9, 9, 9, 9, 9, 9}));
  EXPECT_EQ(m.ReadEms(), -1) << "seven of eight bytes";
  EXPECT_EQ(m.GetEms2(), 0x08070605);

  const size_t received = module->Received().size();
  tp9171::Links[1]->Open(false);
  std::string text;
  EXPECT_EQ(m.ReadInputs(), -1);
  EXPECT_EQ(m.WriteOutputs(), -1);
  EXPECT_EQ(m.WriteDelit(2, 2), -1);
  EXPECT_EQ(m.ReadMem(1, text), -1);
  TtpRk2a offline;
  EXPECT_EQ(offline.ReadFrequency(), -1);
  EXPECT_EQ(offline.Restart(), -1);
  EXPECT_EQ(module->Received().size(), received);
}
