// The exchange engine's steps run directly on the test thread (no worker):
// selection and placement on the links, the tests of placement, the request
// sweep. Faults go to a recording handler here; the exit itself is
// ConfigFaultTest's.
#include "modules/drivers/tpRp8a.h"
#include "tests/exchange/LineFixture.h"

namespace {

class PollCycle : public LineFixture {
 protected:
  void SetUp() override {
    LineFixture::SetUp();
    SetConfigFaultHandler([this](const std::string& message) { faults.push_back(message); });
  }

  // Links and models loaded as the opening does, on the test thread.
  void Load() {
    prbr32::OpenAll();
    ASSERT_TRUE(faults.empty()) << faults[0];
  }

  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex);
    return current;
  }

  std::vector<std::string> faults;
};

using prbr32::TModelEntry;
using prbr32::TSelection;

}  // namespace

// Module 1 answers, 2 does not, 3 sits on a COM line that no link serves and
// 4 on board 2, which has no link. An online selection places only module 1
// on COM1's link; an enabled one places module 2 there too, and leaves the
// links alone for the modules without one. Every module still answers.
TEST_F(PollCycle, SelectionPlacesModulesOnTheirLinks) {
  Attach("Rp8a", 2);
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 2 2500 62.5 62.5 62.5", "Rp8a 2 1 23 3 2500 62.5 62.5 62.5",
                          "Rp8a 3 3 23 9 2500 62.5 62.5 62.5", "Rp8a 4 9 23 10 2500 62.5 62.5 62.5"});
  Load();
  ASSERT_EQ(tpRp8a.Count, 4);
  ASSERT_EQ(tp9171::Links[2], nullptr);
  const struct {
    TSelection selection;
    uint32_t address;
  } cases[] = {{TSelection::Online, 2}, {TSelection::Enabled, 3}};
  for (const auto& c : cases) {
    tp9171::Links[1]->SetAddress(14);
    EXPECT_TRUE(prbr32::PollModel(TModelEntry{"Rp8a", &tpRp8a, c.selection, true, ""}));
    EXPECT_EQ(tp9171::Links[1]->Address, c.address);
  }
  EXPECT_TRUE(prbr32::PollModel(TModelEntry{"Rp8a", &tpRp8a, TSelection::Enabled, true, "R"}));
  EXPECT_EQ(Heads(Lines()), (std::vector<std::string>{"Rp8a 1", "Rp8a 2", "Rp8a 3", "Rp8a 4"}));
  EXPECT_EQ(Lines()[3], "Rp8a 4 Err 4");
  EXPECT_TRUE(faults.empty());
}

// The tests of placement: board and channel 1..4 at opening (the first
// online module of a model only) and in the cycle (every selected module,
// with its address 1..14). The first failure stops the walk.
TEST_F(PollCycle, PlacementTests) {
  Attach("Rp8a", 2);
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 3 2500 62.5 62.5 62.5", "Rp8a 2 1 23 2 2500 62.5 62.5 62.5",
                          "Rp8a 3 1 23 2 2500 62.5 62.5 62.5"});
  Load();
  ASSERT_FALSE(tpRp8a.Modules[1]->GetOnLine());
  const struct {
    int32_t module, board, channel, address;
    bool atOpening;        // fails the test at opening
    bool online, enabled;  // fails the cycle under an online / enabled selection
    const char* fault;
  } cases[] = {
      {1, 5, 1, 1, false, false, true, "Rp8a module 1: board 5 outside 1..4"},
      {2, 0, 1, 2, true, true, true, "Rp8a module 2: board 0 outside 1..4"},
      {2, 1, 5, 2, true, true, true, "Rp8a module 2: channel 5 outside 1..4"},
      {2, 1, 0, 2, true, true, true, "Rp8a module 2: channel 0 outside 1..4"},
      {2, 1, 1, 15, false, true, true, "Rp8a module 2: address 15 outside 1..14"},
      {2, 1, 1, 0, false, true, true, "Rp8a module 2: address 0 outside 1..14"},
      {3, 9, 9, 99, false, true, true, "Rp8a module 3: board 9 outside 1..4"},
  };
  for (const auto& c : cases) {
    TtpRxxx& m = *tpRp8a.Modules[c.module];
    const int32_t board = m.GetBoard(), channel = m.GetChannel(), address = m.GetAddress();
    TPlacementProbe::Place(m, c.board, c.channel, c.address);
    const struct {
      std::function<bool()> run;  // false: the test failed
      bool fails;
      const char* what;
    } runs[] = {
        {prbr32::TestAtOpening, c.atOpening, "at opening"},
        {[] { return prbr32::PollModel(TModelEntry{"Rp8a", &tpRp8a, TSelection::Online, true, "R"}); }, c.online,
         "online"},
        {[] { return prbr32::PollModel(TModelEntry{"Rp8a", &tpRp8a, TSelection::Enabled, true, "R"}); }, c.enabled,
         "enabled"},
    };
    for (const auto& r : runs) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        current.clear();
      }
      const bool failed = !r.run();
      EXPECT_EQ(failed, r.fails) << c.fault << " " << r.what;
      if (failed) {
        ASSERT_EQ(faults.size(), 1u) << c.fault << " " << r.what;
        EXPECT_EQ(faults[0], c.fault);
        EXPECT_TRUE(Lines().empty()) << c.fault << ": a failed selection runs no step";
      }
      faults.clear();
    }
    TPlacementProbe::Place(m, board, channel, address);
  }
  EXPECT_TRUE(prbr32::PollCycle());
  EXPECT_EQ(CycleCount(), 1u);
}

// The sweep hands the pending request to the executor at the first module
// whose output goes to the application; the others find it empty. Without
// such a module, or without an executor, it stays pending.
TEST_F(PollCycle, SweepRunsThePendingRequestOnce) {
  Attach("Rp8a", 2);
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 21 2 2500 62.5 62.5 62.5", "Rp8a 2 1 23 2 2500 62.5 62.5 62.5",
                          "Rp8a 3 1 23 2 2500 62.5 62.5 62.5"});
  Load();
  prbr->SetsSet("get rp8a 1");
  prbr32::SweepRequests();
  prbr32::SweepRequests();
  EXPECT_EQ(RequestCount(), 1u);
  EXPECT_EQ(sets, 1);
  EXPECT_EQ(prbr->sSet(), "");

  prbr->SetRequestExecutor(nullptr);
  prbr->SetsSet("get rp8a 2");
  prbr32::SweepRequests();
  EXPECT_EQ(prbr->sSet(), "get rp8a 2");

  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 21 2 2500 62.5 62.5 62.5", "Rp8a 2 1 22 2 2500 62.5 62.5 62.5"});
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  prbr->SetRequestExecutor([&](const std::string&) { ADD_FAILURE() << "no module answers the application"; });
  prbr32::SweepRequests();
  EXPECT_TRUE(prbr32::PollCycle());
  EXPECT_EQ(prbr->sSet(), "get rp8a 2");
  EXPECT_EQ(sets, 1);
}

// Models are found by their code in any case; the closing frees the modules
// of every model and the links.
TEST_F(PollCycle, FindingAndClosing) {
  EXPECT_EQ(prbr32::FindModel(" rP8A "), &prbr32::ModelTable()[14]);
  EXPECT_EQ(prbr32::FindModel("Rp8"), nullptr);

  StandardLine();
  Load();
  EXPECT_EQ(prbr32::FindLinkByBoard(1), 1);
  EXPECT_EQ(prbr32::FindLinkByBoard(2), 0);
  prbr32::CloseAll();
  for (const TModelEntry& model : prbr32::ModelTable())
    if (model.Unit != nullptr) {
      EXPECT_EQ(model.Unit->GetCount(), 0) << model.Code;
    }
  EXPECT_EQ(tp9171::Links[1], nullptr);
  EXPECT_EQ(tp9171::LinkCount, 0);
}
