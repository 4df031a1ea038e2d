// The counter rows of the request language over the real counter units and
// the module emulator: what each request sends to the module, and what the
// "get" requests answer.
#include "exchange/Requests.h"
#include "exchange/UnitRequests.h"
#include "tests/modules/drivers/CounterFixture.h"

using testsupport::Hex;

namespace {

class CounterRequests : public CounterFixture {
 protected:
  void Run(const std::string& request) { prbr32::ExecRequest(request, ops); }
  TUnitRequests ops{{&tpRk2a, &tpRk2f, &tpRk2h, &tpRk2j, &tpRk2m}, sink};
};

}  // namespace

TEST_F(CounterRequests, OutputsRelaysAndRestart) {
  auto a = AttachCounter("Rk2a", 2);
  Load(tpRk2a, "Rk2a 1 1 23 2 7374.2978 1 1 0 0");
  Run("set Rk2a 1 1 0 1 0 1");
  Run("set Rk2a 1 0 0 0 0 2");  // the fifth value is not 0 or 1
  Run("set Rk2a 2 0 0 0 0 0");  // no module numbered 2
  EXPECT_EQ(a->OutputWrites().size(), 2u);
  EXPECT_EQ(Hex(a->OutputWrites().back()), "FF FF 7F BF");
  EXPECT_EQ(a->Restarts(), 2) << "after opening and on request";

  auto h = AttachCounter("Rk2h", 3);
  TtpRk2h& m = Load(tpRk2h, "Rk2h 1 1 23 3 7374.7253 1 1 0 0 2.0 4.0");
  // Relays with M = 0: both dividers 1.0 in the driver object, the outputs
  // written, no divider write.
  Run("set Rk2h 1 1 1 0 0 0");
  EXPECT_EQ(Hex(h->OutputWrites().back()), "FF FF FF FF");
  EXPECT_EQ(m.GetDelit1(), 1.0);
  EXPECT_EQ(h->DividerWrites().size(), 1u) << "the one after opening";
  // Dividers with M = 1: relays off, the dividers written, no output write.
  const size_t outputs = h->OutputWrites().size();
  Run("set Rk2h 1 1 1 3.65 4 1");
  EXPECT_EQ(h->OutputWrites().size(), outputs);
  EXPECT_EQ(Hex(h->DividerWrites().back()), "00 01 82 49 00 02 00 00");
  EXPECT_EQ(m.GetRele1() + m.GetRele2(), 0);
  // A divider the module cannot take changes nothing.
  Run("set Rk2h 1 0 0 131072 4 1");
  EXPECT_EQ(h->DividerWrites().size(), 2u);
  EXPECT_EQ(m.GetDelit1(), 3.65);
  EXPECT_EQ(m.GetStatus(), stOutOfRange);

  auto f = AttachCounter("Rk2f", 4);
  TtpRk2f& rf = Load(tpRk2f, "Rk2f 1 1 23 4 7374.7253");
  Run("set Rk2f 1 0 1");
  EXPECT_EQ(rf.GetRele2(), 1);
  EXPECT_EQ(f->OutputWrites().size(), 1u) << "kept in the driver object only";
}

TEST_F(CounterRequests, MemoryAndFlash) {
  auto h = AttachCounter("Rk2h", 3);
  auto k = AttachCounter("Rk2m", 4);
  Load(tpRk2h, "Rk2h 5 1 23 3 7374.7253 1 1 0 0 2.0 4.0");
  Load(tpRk2m, "Rk2m 6 1 23 4 7374.7253 1 1 0 0 2.0 4.0");
  Run("set rk2h 5 mem1 AbCdEf");
  EXPECT_EQ(h->Memory(1), "AbCdEf          ") << "its case kept, filled to 16";
  Run("SET RK2H 5 MEM2 0123456789ABCDEF0123");
  EXPECT_EQ(h->Memory(2), "0123456789ABCDEF");
  Run("get rk2h 1 mem1");  // position 1: the module numbered 5
  Run("get rk2h 5 mem1");  // no position 5
  EXPECT_EQ(sink.Lines, std::vector<std::string>{"Rk2h 5  AbCdEf??????????"});

  sink.Lines.clear();
  Run("set rk2m 6 flash text");
  Run("get rk2m 1 flash text");
  Run("get rk2m 1 mem2");
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{" Rk2m    6   Err 5", "Rk2m 6  " + std::string(16, '\0')}));
  EXPECT_EQ(k->OutputWrites().size(), 1u);

  // A whole model on "get": the Rk2m lines come only this way.
  sink.Lines.clear();
  Run("get rk2m 99");
  ASSERT_EQ(sink.Lines.size(), 1u);
  EXPECT_EQ(sink.Lines[0].substr(0, 7), "Rk2m 6 ");
}
