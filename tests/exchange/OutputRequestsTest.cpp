// Requests to the output and discrete modules over their real units: each
// request with the frame it puts on the wire (or none) and the status it
// leaves, and the answer lines of the get requests.
#include "exchange/Requests.h"
#include "exchange/UnitRequests.h"
#include "tests/modules/drivers/OutputFixture.h"

using testsupport::OutputModule;

namespace {

class OutputRequests : public OutputFixture {
 protected:
  void SetUp() override {
    OutputFixture::SetUp();
    const std::pair<const char*, int> places[] = {{"Rs2a", 6},  {"Rz2c", 5}, {"Rw4j", 9},  {"Rw4a", 10},
                                                  {"Rw9a", 8},  {"Rw9h", 11}, {"Rw9m", 12}, {"Rw9n", 13}};
    for (const auto& [model, address] : places)
      modules[model] = Attach<OutputModule>(model, address);
    WriteCfg("tpRs2a.cfg", {"Rs2a 1 1 23 6"});
    WriteCfg("tpRz2c.cfg", {"Rz2c 1 1 23 5 0"});
    WriteCfg("tpRw4j.cfg", {"Rw4j 1 1 23 9 4 1"});
    WriteCfg("tpRw4a.cfg", {"Rw4a 1 1 23 10 0 5"});
    WriteCfg("tpRw9a.cfg", {"Rw9a 1 1 23 8 4000 100 20 2"});
    WriteCfg("tpRw9h.cfg", {"Rw9h 1 1 23 11 4000 100 20 2"});
    WriteCfg("tpRw9m.cfg", {"Rw9m 1 1 12 4000"});
    WriteCfg("tpRw9n.cfg", {"Rw9n 1 1 13 12000 100 1"});
    for (TDriverUnit* unit : units) ASSERT_EQ(unit->LoadCfg(), 0) << unit->Code();
    for (TDriverUnit* unit : units) ASSERT_TRUE(unit->Module(1).GetOnLine()) << unit->Code();
    for (auto& [model, module] : modules) module->ClearFrames();
  }

  const std::vector<TDriverUnit*> units{&tpRs2a, &tpRz2c, &tpRw4j, &tpRw4a, &tpRw9a, &tpRw9h, &tpRw9m, &tpRw9n};
  TUnitRequests ops{units, sink};
  std::map<std::string, std::shared_ptr<OutputModule>> modules;
};

}  // namespace

// Set-points are clamped to their range and what a module cannot hold is
// refused (status 9, no frame), never wrapped into another value.
TEST_F(OutputRequests, FramesOnTheWire) {
  const struct {
    const char* request;
    const char* model;
    TFrames frames;
    int32_t status;
  } cases[] = {
      {"set Rs2a 1 $0F $F0 $00 $1FF", "Rs2a", Frames({{1, "0F F0 00 FF"}}), stOk},
      {"set Rs2a 1 1 2 3", "Rs2a", {}, stOk},
      {"set Rz2c 1 3 12.3 0 0 0 0 0 0 99.9", "Rz2c",
       Frames({{2, "03 01 23 00 00 00 00 00 00 00 00 00 00 00 00 09 99"}}), stOk},
      {"set Rz2c 1 1 1000 -100 12,3 999.9 -99.9 0 0 0", "Rz2c",
       Frames({{2, "01 DD DD DD DD 01 23 99 99 D9 99 00 00 00 00 00 00"}}), stOk},
      {"set Rz2c 1 256 1 1 1 1 1 1 1 1", "Rz2c", {}, stOk},
      {"set Rw4j 1 10 2", "Rw4j", Frames({{1, "16 66"}}), stOk},
      {"set Rw4j 1 -1 1", "Rw4j", Frames({{1, "00 00"}}), stOk},  // not the 24 mA code
      {"set Rw4j 1 30 1", "Rw4j", Frames({{1, "0F 5C"}}), stOk},  // capped at 24 mA
      {"set Rw4j 1 10 300", "Rw4j", {}, stOutOfRange},
      {"set Rw4j 1 10 8", "Rw4j", {}, stFailed},                                   // Rw4j has no mode $43
      {"set Rw4j 1 10 5", "Rw4j", Frames({{0, ""}}), stFailed},                    // a reset leaves the status
      {"set Rw4j 2 10 1", "Rw4j", {}, stFailed},                                   // no module numbered 2
      {"set Rw4a 1 6000 1", "Rw4a", Frames({{1, "00 FF FF 01 00 00 7D"}}), stOk},  // not about 1000 mV
      {"set Rw4a 1 -1 3", "Rw4a", Frames({{1, "02 00 00 01 00 00 7D"}}), stOk},
      {"set Rw4a 1 10 9", "Rw4a", Frames({{1, "03 AD 6A 01 00 00 7D"}}), stOk},
      {"set Rw9a 1 100 20 1", "Rw9a", Frames({{1, "F0 D8 F0 D8 00 00 90 01"}, {2, "88 13 2F 01 00 2D"}}), stOk},
      {"set Rw9a 1 10 20 1", "Rw9a", {}, stOutOfRange},     // 100000 counts a period
      {"set Rw9a 1 100 5000 0", "Rw9a", {}, stOutOfRange},  // more 65536s than a word holds
      {"set Rw9a 1 0 20 1", "Rw9a", {}, stOutOfRange},      // no period: nothing happens
      {"set Rw9a 1 100 20 2", "Rw9a", {}, stOk},
      // Mode 3 runs at 29 Hz at the least: 34483 counts, register $794D.
      {"set Rw9h 1 15 3", "Rw9h", Frames({{1, "01 4D 79"}}), stOk},
      {"set Rw9h 1 100 5 70000 5", "Rw9h", {}, stOutOfRange},
      {"set Rw9h 1 100 5 200 5", "Rw9h", Frames({{1, "04 F0 D8 05 C8 00"}}), stOk},
      {"set Rw9m 1 100 200 300 400 2", "Rw9m", Frames({{1, "01 64 00 00 C8 00 00 2C 01 00 90 01 00"}}), stOk},
      {"set Rw9m 1 100 200 0 400 2", "Rw9m", Frames({{2, "01"}}), stOk},
      {"set Rw9n 1 100 2", "Rw9n", Frames({{1, "01 88 13"}}), stOk},
      {"set Rw9n 1 1 2", "Rw9n", {}, stOutOfRange},  // a count of 500000
      {"set Rw9n 1 0 2", "Rw9n", Frames({{2, "01"}}), stOk},
  };
  for (const auto& c : cases) {
    OutputModule& module = *modules[c.model];
    module.ClearFrames();
    prbr32::ExecRequest(c.request, ops);
    EXPECT_EQ(module.Frames(), c.frames) << c.request;
    EXPECT_EQ(ops.FindOnline(c.model, 1)->GetStatus(), c.status) << c.request;
  }
  EXPECT_TRUE(sink.Lines.empty());
}

TEST_F(OutputRequests, GetRequestsAnswerEveryModule) {
  static_cast<testsupport::DiscreteModule&>(*modules["Rs2a"]).SetPorts({0x0F, 0xF0, 0x00, 0xFF});
  static_cast<testsupport::GeneratorModule&>(*modules["Rw9n"]).SetReadBack(101, 0, 65536 - 30000);
  prbr32::ExecRequest("set Rw4a 1 12.5 3", ops);
  prbr32::ExecRequest("set Rw4j 1 20 4", ops);
  for (const char* request : {"get Rs2a 1", "get Rz2c 7", "get Rw4a 1", "get RW4J 1", "get Rw9a 1", "get Rw9n 1"})
    prbr32::ExecRequest(request, ops);
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{"Rs2a 1 $0F $F0 $00 $FF", "Rz2c 1 ", "Rw4a 1   12.50000  3",
                                                  "Rw4j 1   20.00000  4", "Rw9a 1   2000.000  20.000000  100.00000",
                                                  // Read back with the configured period of 10000 µs.
                                                  "Rw9n 1    101.000  20.000000    5.05000"}));
}
