// The analog-input family and its four models through the module emulator.
#include "modules/drivers/tpRp6a.h"
#include "modules/drivers/tpRp8a.h"
#include "modules/drivers/tpRp8h.h"
#include "modules/drivers/tpRp8j.h"
#include "tests/modules/drivers/DriverFixture.h"

using testsupport::ScriptedModule;

namespace {

// Fixture for the four analog units. The units are shared objects that every test loads through
// LoadCfg, so TearDown frees each unit's modules before the base tear-down; otherwise one test's
// modules would still be there in the next.
class AnalogModels : public DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    // The configurations below all put their modules on COM 1, link 23 or 21. The link must be
    // open before LoadCfg polls them.
    OpenCom1();
  }
  void TearDown() override {
    for (TDriverUnit* unit : std::initializer_list<TDriverUnit*>{&tpRp6a, &tpRp8a, &tpRp8j, &tpRp8h}) unit->FreeAll();
    DriverFixture::TearDown();
  }
};

// Builds a reply payload from byte values, each cut to a char. For example, {0x00, 0x00, 0x40} is
// the three-byte count 0x400000 with its low byte first.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

}  // namespace

// Counts 0x400000, 0x200000 and 0 at 2500 mV over 62.5-ohm shunts are 10, 5
// and 0 mA; only the 10 mA channel gets a shunt estimate. A module that does
// not identify itself reports "Err 4", one whose exchange fails "Err 5".
TEST_F(AnalogModels, Rp8aAnswerLines) {
  // 0x400000 is a quarter of 2^24, so at 2500 mV it is 625 mV. Over 62.5 ohm that is 10 mA, and
  // the shunt estimate 62.500 is 625 mV over 10 mA. No module is attached at address 2, which is
  // why it reads "Err 4".
  Attach("Rp8a", 1, {0x400000, 0x200000, 0});
  auto failing = Attach("Rp8a", 3, {0x400000, 0x200000, 0});
  WriteCfg("tpRp8a.cfg", {";Модуль  Номер  COM  Link  Адрес  U ref    R1 ш.   R2 ш.   R3 ш.",
                          " Rp8a     1     1    23     1    2500.0  62.5    62.5    62.5",
                          " Rp8a     2     1    23     2    2500.0  62.5    62.5    62.5",
                          " Rp8a     3     1    23     3    2500.0  62.5    62.5    62.5"});
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  ASSERT_EQ(tpRp8a.Count, 3);
  EXPECT_EQ(tpRp8a.Modules[2]->GetStatus(), stOffline);
  // Module 3 identified itself during LoadCfg; only its readout, command 2, fails from here on.
  failing->Silence(2);
  tpRp8a.ReportLines(sink);
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{
                            "Rp8a     1    10.000   5.000   0.000  62.500 0  0 ",
                            "Rp8a 2 Err 4",
                            "Rp8a 3 Err 5",
                        }));
  // Modules are numbered from 1 in configuration order.
  const TtpRp8a& m = *tpRp8a.Modules[1];
  EXPECT_EQ(m.GetCurrent1(), 10.0);
  EXPECT_EQ(m.GetCurrent2(), 5.0);
  EXPECT_EQ(m.GetCurrent3(), 0.0);
  EXPECT_EQ(m.GetShuntR1(), 62.5);
  EXPECT_EQ(tpRp8a.Modules[3]->GetStatus(), stFailed);
}

// The estimate needs a current strictly between 8 and 12 mA, and a line
// shows it only from 5 ohm up. Uref 4096 makes U = count / 4096 exactly.
TEST_F(AnalogModels, ShuntEstimateBoundsAndPlaceholder) {
  // With Uref 4096: 3072000 / 4096 = 750 mV, and 750 / 62.5 = 12 mA. 204800 / 4096 = 50 mV, and 50
  // / 5 = 10 mA, so only R3 gets an estimate: 50 mV over 10 mA = 5.000.
  Attach("Rp8a", 1, {3072000, 2048000, 204800});   // 12, 8 and 10 mA (R3 = 5.000)
  Attach("Rp8a", 2, {3071999, 2048001, 204799});   // just inside; R3 = 4.99998
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 1 4096 62.5 62.5 5", "Rp8a 2 1 23 2 4096 62.5 62.5 5"});
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  tpRp8a.ReportLines(sink);
  // Module 2's estimates are again millivolts over 10 mA: 750 / 10 = 75.000 and 500 / 10 = 50.000.
  // Its R3 of 4.99998 falls under 5 ohm and prints as the placeholder "0 ".
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{
                            "Rp8a     1    12.000   8.000  10.000 0  0    5.000",
                            "Rp8a     2    12.000   8.000  10.000  75.000  50.000 0 ",
                        }));
}

TEST_F(AnalogModels, LinesOfTheOtherModels) {
  Attach("Rp6a", 1, {0xFFFFFF, 0x100000, 0});
  // Rp8j divisors are 62.5, 62.5, 100, 100, 100, 100 and offsets 0, 0, 4, 0, 0, -1. The third
  // channel's 0 count plus offset 4 shows 4.000. 0xFFFFFF over 100 gives 25.000. 0x100000 gives
  // 1.5625, which offset -1 turns into the 0.563 shown.
  Attach("Rp8j", 2, {0x400000, 0x200000, 0, 0xFFFFFF, 0x800000, 0x100000});
  std::vector<uint32_t> codes(16, 0);
  codes[0] = 1024;
  codes[1] = 0xFFFF;  // the top four bits are not part of a code
  codes[7] = 1024;
  codes[8] = 1638;
  // Rp8h codes are 12-bit: 1024 maps to 625 mV, so 10 mA over 62.5 ohm. The masked 0xFFF is 4095 /
  // 1024 * 10 = 39.990. Code 1638 is 999.76 mV, which is 9.998 mA over 100 ohm; its estimate is
  // 999.76 / 10 = 99.976.
  Attach("Rp8h", 3, codes);
  WriteCfg("tpRp6a.cfg", {"Rp6a 1 1 23 1 2500.0"});
  // Divisors and offsets spread over three lines load as one line.
  WriteCfg("tpRp8j.cfg", {"Rp8j 1 1 23 2 62.5 62.5 100", "  100 100 100", "0 0 4 0 0 -1"});
  WriteCfg("tpRp8h.cfg", {"Rp8h 1 1 23 3 62.5 100"});
  for (TDriverUnit* unit : std::initializer_list<TDriverUnit*>{&tpRp6a, &tpRp8j, &tpRp8h}) {
    ASSERT_EQ(unit->LoadCfg(), 0) << unit->Code();
    ASSERT_EQ(unit->GetCount(), 1) << unit->Code();
    EXPECT_TRUE(unit->Module(1).GetOnLine()) << unit->Code();
    unit->ReportLines(sink);
  }
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{
                            // 2^24 - 1 on the 2^28 scale is 156.25 mV.
                            "Rp6a 1 156.250   9.766   0.000",
                            "Rp8j    1    10.000   5.000   4.000  25.000  12.500   0.563  62.500 0  0  0  0  0 ",
                            "Rp8h     1    10.000  39.990   0.000   0.000   0.000   0.000   0.000  10.000   9.998   "
                            "0.000   0.000   0.000   0.000   0.000   0.000   0.000    62.500    99.976",
                        }));
  // The first shunt value of the line serves channels up to 8, the second channels from 9.
  EXPECT_EQ(tpRp8h.Modules[1]->GetShunt(8), 62.5);
  EXPECT_EQ(tpRp8h.Modules[1]->GetShunt(9), 100);
  EXPECT_EQ(tpRp8j.Modules[1]->GetOffset(6), -1);
}

TEST_F(AnalogModels, Rp8jFailsOnEitherReadout) {
  // Measure returns the first channel's current: 0x400000 over 62.5 ohm gives 10 mA.
  auto module = Attach("Rp8j", 1, {0x400000});
  WriteCfg("tpRp8j.cfg", {"Rp8j 1 1 23 1 62.5 100 100 100 100 100 0 0 0 0 0 0"});
  ASSERT_EQ(tpRp8j.LoadCfg(), 0);
  TtpRp8j& m = *tpRp8j.Modules[1];
  EXPECT_EQ(m.Measure(), 10.0);
  // Either readout, 3 or 2, failing makes Measure return 0 and sets stFailed. The new counts
  // 0x200000 would give 5 mA if they were taken, so the kept 10 mA shows they were not.
  for (int cmd : {3, 2}) {
    module->SetCounts({0x200000});
    module->Silence(cmd);
    EXPECT_EQ(m.Measure(), 0) << cmd;
    EXPECT_EQ(m.GetStatus(), stFailed) << cmd;
    EXPECT_EQ(m.GetCurrent(1), 10.0) << cmd << ": the values stay";
    module->Silence(cmd, false);
  }
  module->Silence(3);
  tpRp8j.ReportLines(sink);
  EXPECT_EQ(sink.Lines, std::vector<std::string>{"Rp8j 1 Err 5"});
}

// After a failed readout the values come from the last good counts (here
// with a new reference); a closed link leaves them as they were.
TEST_F(AnalogModels, FailedReadoutAndClosedLink) {
  auto module = Attach("Rp8a", 1, {0x400000});
  Attach("Rp6a", 2, {0x400000});
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 1 2500 62.5 62.5 62.5"});
  WriteCfg("tpRp6a.cfg", {"Rp6a 1 1 23 2 2500"});
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  ASSERT_EQ(tpRp6a.LoadCfg(), 0);
  TtpRp8a& m = *tpRp8a.Modules[1];
  TtpRp6a& u = *tpRp6a.Modules[1];
  EXPECT_EQ(m.Measure(), 10.0);
  EXPECT_EQ(u.Measure(), 39.0625);

  // The readout now fails, yet Measure recomputes from the last good count 0x400000: a quarter of
  // 1250 mV is 312.5 mV, which is 5 mA.
  module->Silence(2);
  m.SetUref(1250);
  EXPECT_EQ(m.Measure(), 5.0);
  EXPECT_EQ(m.GetStatus(), stFailed);

  // On a closed link nothing is recomputed: the Uref changes after this point leave 5.0 and
  // 39.0625 as they were, and both modules report stFailed.
  tp9171::Links[1]->Open(false);
  m.SetUref(2500);
  u.SetUref(1250);
  EXPECT_EQ(m.Measure(), 5.0);
  EXPECT_EQ(m.GetStatus(), stFailed);
  EXPECT_EQ(u.Measure(), 39.0625);
  EXPECT_EQ(u.GetStatus(), stFailed);
  EXPECT_EQ(m.ReadCodes3(1, 23, 1), 1) << "nothing sent on a closed link";
  tpRp6a.ReportLines(sink);
  EXPECT_EQ(sink.Lines, std::vector<std::string>{"Rp6a 1 Err 5"});
}

// A reply shorter than the readout's payload is a failed exchange: the
// counts keep their values rather than take earlier bytes of the buffer.
TEST_F(AnalogModels, ShortReplyIsAFailedExchange) {
  auto module = std::make_shared<ScriptedModule>("Rp8a");
  // Nine bytes hold three three-byte counts, low byte first: 0x400000, 0x200000 and 0.
  module->On(2, Bytes({0x00, 0x00, 0x40, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00}));
  emu.Attach(1, module);
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 1 2500 62.5 62.5 62.5"});
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  TtpRp8a& m = *tpRp8a.Modules[1];
  EXPECT_EQ(m.Measure(), 10.0);
  // Three bytes are fewer than the nine the readout needs. Code0 keeps 0x400000 rather than the
  // 0x200000 these bytes hold.
  module->On(2, Bytes({0x00, 0x00, 0x20}));
  m.Measure();
  EXPECT_EQ(m.GetStatus(), stFailed);
  EXPECT_EQ(m.GetCode0(), 0x400000);
}

// The family's readouts, each against the payload a module sends.
TEST_F(AnalogModels, FamilyReadouts) {
  auto module = std::make_shared<ScriptedModule>("Rp2x");
  emu.Attach(5, module);
  TtpRpxx m;
  std::string nine = Bytes({0x01, 0x02, 0x03, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80});
  // Command 2 answers with the counts 0x030201, 0xFFFFFF and 0x800000. 0x800000 stays positive: a
  // count is not sign-extended.
  module->On(2, nine).On(3, Bytes({0x10, 0, 0, 0x20, 0, 0, 0x30, 0, 0}));

  ASSERT_EQ(m.ReadCodes3(1, 23, 5), 0);
  EXPECT_EQ(m.GetCode0(), 0x030201);
  EXPECT_EQ(m.GetCode1(), 0xFFFFFF);
  EXPECT_EQ(m.GetCode2(), 0) << "ReadCodes3 skips Code[2]";
  EXPECT_EQ(m.GetCode3(), 0x800000);

  // ReadCodesA fills codes 1 to 3 from command 2, and ReadCodesB fills codes 4 to 6 from command
  // 3. Any index outside 1 to 6 reads 0.
  ASSERT_EQ(m.ReadCodesA(1, 23, 5), 0);
  ASSERT_EQ(m.ReadCodesB(1, 23, 5), 0);
  const int32_t codes[] = {0x030201, 0xFFFFFF, 0x800000, 0x10, 0x20, 0x30};
  for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(m.GetCode(k), codes[k - 1]) << k;
  EXPECT_EQ(m.GetCode(0), 0);
  EXPECT_EQ(m.GetCode(7), 0);

  // The group reply is the group number, a two-byte reference 0x1234 low byte first, then eight
  // words. Word w is 0x80+w above w, so the first word 0x8101 is count 8 and the last, 0x8808, is
  // count 1. Indexes outside 1 to 8 give -1.
  std::string group = Bytes({0x05, 0x34, 0x12});
  for (int w = 1; w <= 8; ++w) group += Bytes({w, 0x80 + w});
  module->On(2, group);
  ASSERT_EQ(m.ReadGroup(1, 23, 5), 0);
  EXPECT_EQ(m.GetGroupNo(), 5);
  EXPECT_EQ(m.GetGroupRef(), 0x1234);
  EXPECT_EQ(m.GetGroupCount(8), 0x8101) << "the first word is count 8";
  EXPECT_EQ(m.GetGroupCount(1), 0x8808);
  EXPECT_EQ(m.GetGroupCount(0), -1);
  EXPECT_EQ(m.GetGroupCount(9), -1);

  std::string first, second;
  // Only the low 12 bits of each word are a channel code. The first reply (w, 0xF0) gives channels
  // 1 to 8 the codes 0 to 7, and the second reply gives channels 9 to 16 0xFFF.
  for (int w = 0; w < 8; ++w) {
    first += Bytes({w, 0xF0});
    second += Bytes({0xFF, 0x0F + 16 * w});
  }
  module->On(2, first).On(3, second);
  ASSERT_EQ(m.ReadChannels(1, 23, 5), 0);
  EXPECT_EQ(m.GetChannelCode(1), 0);
  EXPECT_EQ(m.GetChannelCode(8), 7);
  EXPECT_EQ(m.GetChannelCode(9), 0xFFF);
  EXPECT_EQ(m.GetChannelCode(16), 0xFFF);

  module->On(3, [](const std::string&) { return std::nullopt; });
  // The return codes are 0 for a good exchange, -1 for a missing reply and 1 when there is no link
  // to send on.
  EXPECT_EQ(m.ReadChannels(1, 23, 5), -1) << "the second reply is missing";
  m.SetBoard(2);
  EXPECT_EQ(m.ReadCodes3(1, 23, 5), 1) << "no link at board 2";
}

TEST(AnalogModelValues, ConstructorsAndSetters) {
  const TtpRp6a rp6a;
  const TtpRp8a rp8a;
  const TtpRp8j rp8j;
  const TtpRp8h rp8h;
  // The high limits are 110 for the voltage model and 22 for the current models, each a tenth
  // above the range in its description.
  const struct {
    const TtpRxxx& m;
    const char* description;
    double high;
  } models[] = {
      {rp6a, "Модуль измерения напряжения до 100 мВ. (ЛАМ-Rp6a)", 110},
      {rp8a, "Модуль измерения тока 0..20 мА. (ЛАМ-Rp8a)", 22},
      {rp8j, "Модуль измерения тока 0..20 мА. (ЛАМ-Rp8j)", 22},
      {rp8h, "Модуль измерения тока 0..20 мА. по 16-ти каналам", 22},
  };
  for (const auto& e : models) {
    EXPECT_EQ(e.m.GetDescription(), e.description);
    EXPECT_EQ(e.m.GetHighLimit(), e.high);
    EXPECT_EQ(e.m.GetLowLimit(), 0);
    EXPECT_EQ(e.m.GetStatus(), stOk);
  }
  EXPECT_EQ(rp8a.GetShunt1(), 99.849);
  EXPECT_EQ(rp8a.GetShunt2(), 99.859);
  EXPECT_EQ(rp8a.GetShunt3(), 99.855);
  EXPECT_EQ(rp8h.GetShunt(16), 99.849);
  EXPECT_EQ(rp8j.GetDivisor(6), 100.0);
  EXPECT_EQ(rp8j.GetOffset(1), 0);

  TtpRp8a a;
  const struct {
    double x;
    int32_t status;
    double kept;
  } shunts[] = {{4.9, stOutOfRange, 99.849}, {5, stOk, 5}, {5000, stOk, 5000}, {5000.1, stOutOfRange, 5000}};
  for (const auto& s : shunts) {
    a.SetShunt1(s.x);
    EXPECT_EQ(a.GetStatus(), s.status) << s.x;
    EXPECT_EQ(a.GetShunt1(), s.kept) << s.x;
  }
  TtpRp8h h;
  h.SetShunt(16, 4.9);
  EXPECT_EQ(h.GetStatus(), stOutOfRange);
  h.SetShunt(17, 50);
  EXPECT_EQ(h.GetStatus(), stOk);

  TtpRp6a u;
  // 5000, 0 and -1 are each refused without a status change, so the default 2500 stays. 4999.9,
  // just under 5000, is taken.
  for (double x : {5000.0, 0.0, -1.0}) {
    a.SetUref(x);
    u.SetUref(x);
  }
  EXPECT_EQ(a.GetUref(), 2500);
  EXPECT_EQ(u.GetUref(), 2500);
  a.SetStatus(stOffline);
  a.SetUref(4999.9);
  EXPECT_EQ(a.GetUref(), 4999.9);
  EXPECT_EQ(a.GetStatus(), stOffline) << "SetUref sets no status";

  TtpRp8j j;
  j.SetStatus(stOutOfRange);
  // A divisor setter sets stOk even over an earlier stOutOfRange. Rp8j has six offsets, so offset
  // 7 still reads 0.
  j.SetDivisor(3, 0.5);
  EXPECT_EQ(j.GetStatus(), stOk);
  EXPECT_EQ(j.GetDivisor(3), 0.5);
  j.SetOffset(7, 1);
  EXPECT_EQ(j.GetOffset(7), 0);
}

TEST(AnalogModelValues, NothingToMeasureOffline) {
  TtpRp8a m;
  EXPECT_EQ(m.Measure(), 0);
  EXPECT_EQ(m.GetStatus(), stOk) << "no exchange, no status";
}

// Data-file lines of the other two models with a data file.
TEST_F(AnalogModels, DataLinesOfRp6aAndRp8h) {
  Attach("Rp6a", 1, {0x400000, 0x100000, 0});
  // Attached without counts and then silenced on command 2, so its data line reads "Err 5".
  auto failing = Attach("Rp6a", 2);
  std::vector<uint32_t> codes(16, 0);
  codes[0] = codes[7] = 1024;
  codes[8] = 1638;
  Attach("Rp8h", 3, codes);
  WriteCfg("tpRp6a.cfg", {"Rp6a 1 1 21 1 2500", "Rp6a 2 1 21 2 2500"});
  WriteCfg("tpRp8h.cfg", {"Rp8h 1 1 21 3 62.5 100"});
  ASSERT_EQ(tpRp6a.LoadCfg(), 0);
  ASSERT_EQ(tpRp8h.LoadCfg(), 0);
  failing->Silence(2);
  EXPECT_TRUE(tpRp6a.WriteDat());
  EXPECT_TRUE(tpRp8h.WriteDat());
  // The data file writes Rp6a's 39.0625 with three decimals, as 39.063.
  EXPECT_EQ(DataFile("tpRp6a.dat"),
            "\r\n;Модуль номер    U1    U2    U3\r\n"
            " Rp6a     1    39.063    9.766    0.000\r\n"
            " Rp6a     2  Err 5\r\n");
  // The Rp8h line carries all sixteen currents and then the two shunt estimates, although the
  // header names only three of each.
  EXPECT_EQ(DataFile("tpRp8h.dat"),
            "\r\n;Модуль номер    I1       I2       I3      R1 ш.    R2 ш.    R3 ш.\r\n"
            " Rp8h     1    10.000    0.000    0.000    0.000    0.000    0.000    0.000   10.000    9.998    0.000    "
            "0.000    0.000    0.000    0.000    0.000    0.000   62.500   99.976\r\n");
}
