// The request language: tables of requests against a recording stand-in of
// the driver operations, then the operations over real model units through
// the module emulator.
#include <map>
#include <random>

#include "exchange/Requests.h"
#include "exchange/UnitRequests.h"
#include "modules/drivers/tpRp8a.h"
#include "modules/drivers/tpRp8h.h"
#include "platform/Numbers.h"
#include "tests/modules/drivers/DriverFixture.h"

namespace {

std::string Num(double v) { return platform::FormatG15(v, '.'); }

// Every model has online modules numbered 1 to 3; every operation is written
// down as one line; generator writes return `WriteResult`.
class RecordingOps final : public TRequestOps {
 public:
  TtpRxxx* FindOnline(std::string_view Model, int32_t Number) override {
    if (Number < 1 || Number > 3) return nullptr;
    TtpRxxx& m = Modules[{std::string(Model), Number}];
    m.SetNumber(Number);
    return &m;
  }
  void Report(std::string_view Model) override { Log("Report", Model); }
  void GetMem(std::string_view Model, int32_t Position, int32_t Block) override {
    Log("GetMem", Model, Position, Block);
  }
  void GetFlash(int32_t Position, const std::string& Text) override { Log("GetFlash", Position, Text); }
  void WriteMem(std::string_view Model, TtpRxxx& M, int32_t Block, const std::string& Text) override {
    Log("WriteMem", Model, M, Block, std::string("[").append(Text).append("]"));
  }
  void WriteFlash(TtpRxxx& M, const std::string& Text) override { Log("WriteFlash", M, Text); }
  void SetGost(std::string_view Model, TtpRxxx& M, int32_t Gost) override { Log("SetGost", Model, M, Gost); }
  void SetRk2aOutputs(TtpRxxx& M, const TCounterOutputs& o, bool Restart) override {
    Log("Rk2a", M, o.Out1, o.Out2, o.Rele1, o.Rele2, Restart ? "restart" : "");
  }
  void SetRk2fRele2(TtpRxxx& M, int32_t Rele2) override { Log("Rk2fRele2", M, Rele2); }
  void SetCounterOutputs(std::string_view Model, TtpRxxx& M, const TCounterOutputs& o) override {
    Log("Outputs", Model, M, o.Out1, o.Out2, o.Rele1, o.Rele2);
  }
  void SetCounterDividers(std::string_view Model, TtpRxxx& M, int32_t Out1, int32_t Out2, double D1,
                          double D2) override {
    Log("Dividers", Model, M, Out1, Out2, D1, D2);
  }
  void WritePorts(TtpRxxx& M, const std::array<uint8_t, 4>& p) override {
    Log("Ports", M, ByteToHex(p[0]), ByteToHex(p[1]), ByteToHex(p[2]), ByteToHex(p[3]));
  }
  void WriteDisplay(TtpRxxx& M, int32_t Lead, const std::array<double, 8>& v) override {
    Log("Display", M, Lead, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  }
  void SetOutput(std::string_view Model, int32_t Number, int32_t K, double V) override {
    Log("SetOutput", Model, Number, K, V);
  }
  int32_t WriteRw9a(TtpRxxx& M, const TGeneratorTask& t) override {
    Log("Rw9a", M, t.Period1, t.Period2, t.Interval, t.Mode);
    return WriteResult;
  }
  int32_t WriteRw9h(TtpRxxx& M, const TGeneratorTask& t) override {
    Log("Rw9h", M, t.Period1, t.Period2, t.Interval, t.Mode, t.PulseCount);
    return WriteResult;
  }
  int32_t WriteRw9m(TtpRxxx& M, const std::array<double, 4>& t, int32_t Channel) override {
    Log("Rw9m", M, t[0], t[1], t[2], t[3], Channel);
    return WriteResult;
  }
  int32_t WriteRw9n(TtpRxxx& M, double Freq, int32_t Channel) override {
    Log("Rw9n", M, Freq, Channel);
    return WriteResult;
  }

  std::map<std::pair<std::string, int32_t>, TtpRxxx> Modules;
  std::vector<std::string> Calls;
  int32_t WriteResult = 0;

 private:
  static std::string Text(std::string_view s) { return std::string(s); }
  static std::string Text(const char* s) { return s; }
  static std::string Text(const std::string& s) { return s; }
  static std::string Text(int32_t v) { return std::to_string(v); }
  static std::string Text(double v) { return Num(v); }
  static std::string Text(const TtpRxxx& m) {
    std::string text = "#";
    text += std::to_string(m.GetNumber());
    return text;
  }

  template <class... Args>
  void Log(const char* op, const Args&... args) {
    std::string line = op;
    ((line += ' ', line += Text(args)), ...);
    while (line.back() == ' ') line.pop_back();
    Calls.push_back(line);
  }
};

struct RequestCase {
  std::string request;
  std::vector<std::string> calls;  // empty: the request does nothing
};

void ExpectCalls(const std::vector<RequestCase>& cases) {
  for (const RequestCase& c : cases) {
    RecordingOps ops;
    prbr32::ExecRequest(c.request, ops);
    EXPECT_EQ(ops.Calls, c.calls) << "request [" << c.request << "]";
  }
}

}  // namespace

// Splitting, comments, case and the module number, through the get table.
TEST(Requests, GetTable) {
  ExpectCalls({
      {"get rp2a 7", {"Report Rp2a"}},
      {"GET RP2A 7", {"Report Rp2a"}},
      {" \t get   Rp2a 1 \r\n", {"Report Rp2a"}},
      {"get rp2a $1f", {"Report Rp2a"}},
      {"get rp2a -3", {"Report Rp2a"}},
      {"get rw4a 1", {"Report Rw4a"}},
      {"get rp2a", {}},
      {"get rp2a x", {}},
      {"get rp2a 1.0", {}},
      {"get rp2a 99999999999", {}},
      {"get rx99 1", {}},
      {"put rp2a 1", {}},
      {"get\trp2a 1", {}},  // only blanks separate words
      {";get rp2a 1", {}},
      {"  ; get rp2a 1", {}},
      {"", {}},
      {" \r\n", {}},
      {std::string("get rp2a\0 1", 11), {}},  // a NUL ends the request
      {"get rk2h 2 MEM1", {"GetMem Rk2h 2 1"}},
      {"get rk2j 1 mem2", {"GetMem Rk2j 1 2"}},
      {"get Rk2f 9 mem1", {"GetMem Rk2f 9 1"}},  // a list position, checked by the unit
      {"get rk2a 1 mem1", {"Report Rk2a"}},      // no module memory
      {"get rk2m 3 FLASH AbC", {"GetFlash 3 AbC"}},
      {"get rk2h 3 flash AbC", {"Report Rk2h"}},
      {"get rk2m 1 other", {"Report Rk2m"}},
  });
}

TEST(Requests, SetTableCounters) {
  ExpectCalls({
      {"set rk2h 1 mem1 AbCdEf", {"WriteMem Rk2h #1 1 [AbCdEf          ]"}},
      {"SET RK2F 2 MEM2 0123456789abcdefXYZ", {"WriteMem Rk2f #2 2 [0123456789abcdef]"}},
      {"set rk2m 1 mem2 Привет", {"WriteMem Rk2m #1 2 [Привет          ]"}},
      {"set rk2j 3 mem1", {"WriteMem Rk2j #3 1 [                ]"}},
      {"set rk2h 7 mem1 AbCdEf", {}},  // no online module numbered 7
      {"set rk2a 1 mem1 x", {}},
      {"set rk2m 1 flash AbC", {"WriteFlash #1 AbC"}},
      {"set rk2m 1 addr 2", {}},
      {"set rk2a 1 1 0 1 0 1", {"Rk2a #1 1 0 1 0 restart"}},
      {"set rk2a 1 1 0 1 0 0", {"Rk2a #1 1 0 1 0"}},
      {"set rk2a 1 1 0 1 0 2", {}},
      {"set rk2a 1 1 0 1 0", {}},
      {"set rk2a 1 1 0 x 0 0", {}},
      {"set rk2f 1 0 1", {"Rk2fRele2 #1 1"}},
      {"set rk2f 1 2 1", {}},
      {"set rk2f 1 1", {}},
      {"set rk2h 2 1 1 0 0 0", {"Outputs Rk2h #2 1 1 0 0"}},
      {"set rk2m 1 0 1 1 1 0", {"Outputs Rk2m #1 0 1 1 1"}},
      {"set rk2h 2 1 1 2.5 4 1", {"Dividers Rk2h #2 1 1 2.5 4"}},
      {"set rk2j 2 0 0 0.125 1e3 1", {"Dividers Rk2j #2 0 0 0.125 1000"}},
      {"set rk2h 2 1 1 2.5 0 0", {}},
      {"set rk2h 2 1 1 2,5 4 1", {}},
      {"set rk2h 2 1 1 0 0 2", {}},
      {"set rk2h 2 2 1 0 0 0", {}},
      {"set rk2h 2 1 1 0 0", {}},
  });
}

TEST(Requests, SetTableOtherModels) {
  ExpectCalls({
      {"set rp2c 1 4", {"SetGost Rp2c #1 4"}},
      {"set RP3A 2 6", {"SetGost Rp3a #2 6"}},
      {"set rp2u 1 1", {"SetGost Rp2u #1 1"}},
      {"set rp2a 1 7", {}},
      {"set rp2a 1 0", {}},
      {"set rp2a 1 x", {}},
      {"set rp8a 1 1 2 3", {}},
      {"set rp3h 1 5", {}},
      {"set rp6h 1 5", {}},
      {"set rs2a 1 $01 ff 0 A5", {"Ports #1 01 FF 00 A5"}},
      {"set rs2a 1 1ff 0 0 0", {"Ports #1 FF 00 00 00"}},
      {"set rs2a 1 01 02 03", {}},
      {"set rs2a 1 zz 0 0 0", {}},
      {"set rs2a 1 $ 0 0 0", {}},
      {"set rz2c 1 3 1.5 2,5 0 0 0 0 0 -1", {"Display #1 3 1.5 2.5 0 0 0 0 0 -1"}},
      // A request of 15 words uses the first 12.
      {"set rz2c 1 3 1 2 3 4 5 6 7 8 9 10 11", {"Display #1 3 1 2 3 4 5 6 7 8"}},
      {"set rz2c 1 3 1 2 3 4 5 6 7", {}},
      {"set rz2c 1 x 1 2 3 4 5 6 7 8", {}},
      {"set rz2c 1 255 1 2 3 4 5 6 7 8", {"Display #1 255 1 2 3 4 5 6 7 8"}},
      {"set rz2c 1 256 1 2 3 4 5 6 7 8", {}},  // the leading byte is a byte
      {"set rz2c 1 -1 1 2 3 4 5 6 7 8", {}},
      {"set rz2c 1 3 1 2 3 4 5 6 7 8.8.8", {}},
      {"set rw4a 1 5.5 2", {"SetOutput Rw4a 1 2 5.5"}},
      {"set Rw4j 9 12 0", {"SetOutput Rw4j 9 0 12"}},  // the unit looks for the modules
      {"set rw4a 1 5,5 2", {}},
      {"set rw4a 1 5.5", {}},
      {"set rw9a 1 100 20 1", {"Rw9a #1 10000 10000 20000000 1"}},
      {"set rw9a 1 0 20 1", {}},  // no period for frequency 0
      {"set rw9a 1 100 20", {}},
      {"set rw9a 1 100 20 x", {}},
      {"set rw9m 1 10 20 30.5 40 2", {"Rw9m #1 10 20 30.5 40 2"}},
      {"set rw9m 1 10 20 30 40 5", {}},
      {"set rw9m 1 10 20 30 40", {}},
      {"set rw9n 1 250.5 4", {"Rw9n #1 250.5 4"}},
      {"set rw9n 1 0 1", {"Rw9n #1 0 1"}},
      {"set rw9n 1 250 0", {}},
      {"set rq77 1 1", {}},
  });
}

// The five forms of a Rw9h request, the 29 Hz floor of mode 3 and the
// defaults 100 Hz, 5 s and 200 pulses.
TEST(Requests, Rw9hForms) {
  const std::string at29 = Num(1e6 / 29);
  const std::string mode3 = std::string("Rw9h #3 ").append(at29).append(" ").append(at29).append(" 5000000 3 200");
  ExpectCalls({
      {"set rw9h 1 50 2 300 5", {"Rw9h #1 20000 20000 2000000 5 300"}},
      {"set rw9h 1 50 2 1", {"Rw9h #1 20000 20000 2000000 1 200"}},
      {"set rw9h 1 50 7 0", {"Rw9h #1 20000 20000 7000000 0 200"}},
      {"set rw9h 1 50 2", {"Rw9h #1 20000 20000 5000000 2 200"}},
      {"set rw9h 1 40 3", {"Rw9h #1 25000 25000 5000000 3 200"}},
      {"set rw9h 3 15 3", {mode3}},
      {"set rw9h 3 3", {mode3}},
      {"set rw9h 3 60 4", {"Rw9h #3 10000 10000 60000000 4 200"}},
      {"set rw9h 3 2", {}},
      {"set rw9h 3 50 9 9 9", {}},
      {"set rw9h 1 50 x 300 5", {}},
      {"set rw9h 1 50 2 3.5 5", {}},
      {"set rw9h 1 0 2 1", {}},  // no period for frequency 0
      {"set rw9h 1 1e-320 2 1", {}},
      {"set rw9h 1 50 1e308 1", {}},  // an interval beyond any count
  });
}

// The address request goes to the driver base; the driver keeps 1..14.
TEST(Requests, Address) {
  const struct {
    const char* request;
    const char* model;
    int32_t number, address;
  } cases[] = {
      {"set rp2a 1 addr 5", "Rp2a", 1, 5},   {"SET RP8A 2 ADDR $0A", "Rp8a", 2, 10},
      {"set rp3h 3 addr 14", "Rp3h", 3, 14}, {"set rp2a 1 addr 20", "Rp2a", 1, 1},
      {"set rp2a 1 addr 0", "Rp2a", 1, 1},   {"set rp2a 1 addr x", "Rp2a", 1, 1},
      {"set rp2a 1 addr", "Rp2a", 1, 1},     {"set rk2m 1 addr 2", "Rk2m", 1, 1},
  };
  for (const auto& c : cases) {
    RecordingOps ops;
    TtpRxxx& m = *ops.FindOnline(c.model, c.number);
    prbr32::ExecRequest(c.request, ops);
    EXPECT_EQ(m.GetAddress(), c.address) << c.request;
    EXPECT_TRUE(ops.Calls.empty()) << c.request;
  }
}

// A generator's status follows its write: 5 after a failed one, 9 after a
// refused one, else 0.
TEST(Requests, GeneratorStatus) {
  const struct {
    const char* request;
    const char* model;
    int32_t result, status;
  } cases[] = {
      {"set rw9a 1 100 20 1", "Rw9a", -2, stFailed},  {"set rw9h 1 50 2", "Rw9h", -1, stFailed},
      {"set rw9m 1 1 2 3 4 1", "Rw9m", -2, stFailed}, {"set rw9n 1 100 1", "Rw9n", -2, stFailed},
      {"set rw9a 1 100 20 1", "Rw9a", 0, stOk},       {"set rw9n 1 100 1", "Rw9n", 0, stOk},
      {"set rw9n 1 100 9", "Rw9n", -2, stOffline},  // refused: no write, status kept
      {"set rw9n 1 1 1", "Rw9n", kWriteRefused, stOutOfRange},  // the driver refused the values
  };
  for (const auto& c : cases) {
    RecordingOps ops;
    ops.WriteResult = c.result;
    TtpRxxx& m = *ops.FindOnline(c.model, 1);
    m.SetStatus(stOffline);
    prbr32::ExecRequest(c.request, ops);
    EXPECT_EQ(m.GetStatus(), c.status) << c.request;
  }
}

TEST(Requests, WordToRealTakesEitherMark) {
  for (char separator : {',', '.'}) {
    platform::SetSystemDecimalSeparator(separator);
    EXPECT_EQ(prbr32::WordToReal("2.5"), 2.5);
    EXPECT_EQ(prbr32::WordToReal("2,5"), 2.5);
    EXPECT_EQ(prbr32::WordToReal("-0,125"), -0.125);
    EXPECT_EQ(prbr32::WordToReal("7"), 7.0);
    for (const char* bad : {"", "x", "1,2.3", "2.5.", "1 2", "err"}) EXPECT_FALSE(prbr32::WordToReal(bad)) << bad;
  }
}

// Whatever the text, a request returns; the operations only see modules the
// stand-in gave.
TEST(Requests, AnyTextReturns) {
  const char* const words[] = {"get",  "set",  "GET",   "rk2h", "rw9h",  "rz2c",   "rs2a", "rk2a",
                               "rp2a", "mem1", "flash", "addr", "1",     "3",      "5",    "0",
                               "-1",   "2.5",  "2,5",   "$ff",  "1e308", "1e-320", "x",    ";"};
  std::mt19937 random(13);
  RecordingOps ops;
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int count = static_cast<int>(random() % 16);
    for (int k = 0; k < count; ++k) {
      if (random() % 8 == 0) {
        text += static_cast<char>(random() % 256);
      } else {
        text += words[random() % std::size(words)];
        text += ' ';
      }
    }
    prbr32::ExecRequest(text, ops);
  }
  EXPECT_FALSE(ops.Calls.empty());
}

// The operations over real units: the first online module of a number, and
// every module of the model reported, whatever the number.
class UnitRequests : public DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    OpenCom1();
  }
  void TearDown() override {
    tpRp8a.FreeAll();
    tpRp8h.FreeAll();
    DriverFixture::TearDown();
  }
  TUnitRequests ops{{&tpRp8a, &tpRp8h}, sink};
};

TEST_F(UnitRequests, FirstOnlineModuleAndReports) {
  Attach("Rp8a", 4, {0x400000, 0x200000, 0});
  Attach("Rp8a", 5, {0x400000, 0x200000, 0});
  // Two modules numbered 1: the first one does not answer.
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 3 2500 62.5 62.5 62.5", "Rp8a 1 1 23 4 2500 62.5 62.5 62.5",
                          "Rp8a 2 1 23 5 2500 62.5 62.5 62.5"});
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  ASSERT_FALSE(tpRp8a.Modules[1]->GetOnLine());

  prbr32::ExecRequest("set Rp8a 1 addr 7", ops);
  EXPECT_EQ(tpRp8a.Modules[1]->GetAddress(), 3);
  EXPECT_EQ(tpRp8a.Modules[2]->GetAddress(), 7);
  EXPECT_EQ(tpRp8a.Modules[3]->GetAddress(), 5);
  prbr32::ExecRequest("set rp8a 3 addr 9", ops);  // no module numbered 3
  prbr32::ExecRequest("set rp8h 1 addr 9", ops);  // no Rp8h module at all
  EXPECT_EQ(tpRp8a.Modules[3]->GetAddress(), 5);
  EXPECT_TRUE(sink.Lines.empty());

  // The moved module no longer answers at its new address; the other one does.
  prbr32::ExecRequest("GET RP8A 77", ops);
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{
                            "Rp8a 1 Err 4",
                            "Rp8a 1 Err 5",
                            "Rp8a     2    10.000   5.000   0.000  62.500 0  0 ",
                        }));
  sink.Lines.clear();
  prbr32::ExecRequest("get rp8a", ops);
  prbr32::ExecRequest("get rk2h 1 mem1", ops);  // no unit
  EXPECT_TRUE(sink.Lines.empty());
}
