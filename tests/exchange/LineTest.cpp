// The whole module line through TcPrbr: real configuration files, the module
// emulator on a pseudo-terminal, the worker thread and the pacing timer.
#include <condition_variable>
#include <optional>

#include "modules/drivers/tpRp6a.h"
#include "modules/drivers/tpRp8a.h"
#include "tests/exchange/LineFixture.h"

using namespace std::chrono_literals;

namespace {

// A Rp8a module whose readout is held until the test lets it go (at most
// `hold`), so that the test acts while a cycle runs.
class HeldModule : public testsupport::EmulatedModule {
 public:
  explicit HeldModule(TGuiWait& wait, std::chrono::milliseconds hold) : wait_(wait), hold_(hold) {}

  std::optional<std::string> Answer(int cmd, const std::string&) override {
    if (cmd == testsupport::kCmdIdentify) return std::string("Rp8a");
    std::unique_lock<std::mutex> lock(mutex_);
    ++reads_;
    wait_.Poke();
    released_.wait_for(lock, hold_, [&] { return let_go_; });
    let_go_ = false;
    heldUntil_ = std::chrono::steady_clock::now();
    return std::string(9, '\0');
  }
  int Reads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reads_;
  }
  void LetGo() {
    std::lock_guard<std::mutex> lock(mutex_);
    let_go_ = true;
    released_.notify_all();
  }
  std::chrono::steady_clock::time_point HeldUntil() {
    std::lock_guard<std::mutex> lock(mutex_);
    return heldUntil_;
  }

 private:
  TGuiWait& wait_;
  std::chrono::milliseconds hold_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool let_go_ = false;
  int reads_ = 0;
  std::chrono::steady_clock::time_point heldUntil_;
};

class Line : public LineFixture {
 protected:
  // Module 1 of Rp8a held on each readout for up to 150 ms, and an Rp8h
  // module; the line open and running with a period that never ticks, so
  // the test ticks.
  std::shared_ptr<HeldModule> OpenHeldLine() {
    auto held = std::make_shared<HeldModule>(wait, 150ms);
    emu.Attach(2, held);
    Attach("Rp8h", 5);
    WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 2 2500 62.5 62.5 62.5"});
    WriteCfg("tpRp8h.cfg", {"Rp8h 1 1 23 5 99.854 99.854"});
    Open(60000);
    prbr->SetPauze(false);
    return held;
  }
};

}  // namespace

// Opening, the ticks of the pacing timer, one answer line per module of each
// model in the model order on the worker thread, and closing.
TEST_F(Line, CyclesAtMinTimeInModelOrder) {
  StandardLine();
  Open(171);
  EXPECT_TRUE(prbr->Pauze()) << "the line opens paused";
  EXPECT_EQ(prbr->Timer->interval(), 171);
  EXPECT_EQ(prbr32::PriborOpen, 1);
  EXPECT_EQ(tpRp8a.Count, 2);
  prbr->SetPauze(false);
  ASSERT_TRUE(AwaitCycles(5));
  prbr->SetOpenPribor(false);

  std::lock_guard<std::mutex> lock(mutex);
  // The first tick may come late (the opening held the event loop) and the
  // next one on time; from then on the ticks are MinTime apart. A cycle's
  // end moves with the load of the machine, so single gaps only show that no
  // tick made two cycles (a cycle without its own tick would follow the last
  // within its few milliseconds of exchanges; a late tick followed by one on
  // time may still leave well under half a period), and the sum of the gaps
  // shows the period; a first end that a busy machine delays by more than a
  // few milliseconds shortens that sum, so it may fall short by half a period.
  for (size_t i = 0; i < cycles.size(); ++i) {
    EXPECT_EQ(Heads(cycles[i].lines), StandardHeads()) << "cycle " << i;
    if (i > 1) {
      EXPECT_GE(cycles[i].end - cycles[i - 1].end, 20ms) << "cycle " << i << " came without its tick";
    }
  }
  EXPECT_GE(cycles.back().end - cycles[1].end, (cycles.size() - 2) * 171ms - 171ms / 2);
  EXPECT_EQ(cycles[0].lines[2], "Rp8a 2 Err 4");
  EXPECT_NE(workerThread, std::this_thread::get_id()) << "lines and cycle ends come from the worker";

  // Closed: no timer, no worker, modules freed, links closed.
  EXPECT_FALSE(prbr->OpenPribor());
  EXPECT_EQ(prbr->Timer, nullptr);
  EXPECT_EQ(prbr32::PriborOpen, 0);
  EXPECT_EQ(prbr32::CycleBusy, 0);
  EXPECT_EQ(tpRp8a.Count, 0);
  EXPECT_EQ(tp9171::Links[1], nullptr);
}

// While paused no cycle runs however long the tick stays set, but requests
// run; lifting the pause runs the due cycle at once. A request handed over
// between cycles is carried out on the worker through a Link 23 module.
TEST_F(Line, PauseHoldsCyclesNotRequests) {
  StandardLine();
  Open(60000);  // the timer never ticks here: the test ticks
  prbr->TimerTick();
  ASSERT_TRUE(RunRequest("get rp8a 1"));
  ASSERT_TRUE(RunRequest("get rp8h 1"));
  EXPECT_EQ(CycleCount(), 0u);
  EXPECT_EQ(prbr32::CycleTick, 1) << "the tick waits for the pause to end";

  prbr->SetPauze(false);
  ASSERT_TRUE(AwaitCycles(1));
  ASSERT_TRUE(RunRequest("set rp8a 1 addr 3"));
  EXPECT_EQ(CycleCount(), 1u) << "a request needs no tick";
  EXPECT_EQ(prbr32::CycleTick, 0) << "cleared after the cycle";
  EXPECT_EQ(prbr->sSet(), "");

  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].text, "get rp8a 1");
  EXPECT_TRUE(requests[0].paused);
  EXPECT_EQ(requests[1].text, "get rp8h 1");
  EXPECT_EQ(requests[2].text, "set rp8a 1 addr 3");
  EXPECT_FALSE(requests[2].paused);
  for (const Request& r : requests) EXPECT_EQ(r.thread, workerThread);
}

// The component's own request language: a "get" handed over while the line
// is paused reports every module of its model, between cycles.
TEST_F(Line, RequestLanguageCarriesTheRequestOut) {
  MakeComponent(false);
  StandardLine();
  Open(60000);
  prbr->SetsSet("GET RP8A 7");
  ASSERT_TRUE(wait.Until([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return sets == 1;
  }));
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(Heads(current), (std::vector<std::string>{"Rp8a 1", "Rp8a 2"}));
  EXPECT_TRUE(cycles.empty());
  EXPECT_EQ(prbr->sSet(), "");
}

// Without a module that answers the application no sweep takes the request:
// it stays pending while cycles run. Data-file modules still write their file.
TEST_F(Line, RequestWithoutApplicationModuleStaysPending) {
  Attach("Rp8a", 2);
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 21 2 2500 62.5 62.5 62.5", "Rp8a 2 1 22 2 2500 62.5 62.5 62.5"});
  Open(60000);
  prbr->SetsSet("get rp8a 1");
  prbr->SetPauze(false);
  prbr->TimerTick();
  ASSERT_TRUE(AwaitCycles(1));
  // The cycle ends before the worker clears its tick, and a tick set before
  // that is absorbed by the cycle: tick again only once it is cleared.
  ASSERT_TRUE(RunEventsUntil([] { return prbr32::CycleTick == 0; }));
  prbr->TimerTick();
  ASSERT_TRUE(AwaitCycles(2));
  EXPECT_EQ(prbr->sSet(), "get rp8a 1");
  EXPECT_EQ(RequestCount(), 0u);
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(cycles[0].lines.empty()) << "no module answers the application";
  }
  EXPECT_NE(platform::FromCp1251(env.read("tpRp8a.dat")).find(" Rp8a     1"), std::string::npos);
}

// A tick that comes while a cycle runs is absorbed by it: no second cycle
// follows at once. Closing while a cycle runs returns only after it ended.
TEST_F(Line, TickDuringCycleAndClosingWaitForTheCycle) {
  auto held = OpenHeldLine();

  prbr->TimerTick();
  ASSERT_TRUE(wait.Until([&] { return held->Reads() == 1; }));
  prbr->TimerTick();  // during the cycle
  held->LetGo();
  ASSERT_TRUE(AwaitCycles(1));
  ASSERT_TRUE(RunRequest("get rp8a 1"));  // the worker has passed RunCycle since
  ASSERT_TRUE(RunRequest("get rp8a 1"));
  EXPECT_EQ(CycleCount(), 1u);
  EXPECT_EQ(prbr32::CycleTick, 0);

  prbr->TimerTick();
  ASSERT_TRUE(wait.Until([&] { return held->Reads() == 2; }));
  prbr->SetOpenPribor(false);  // the module holds its reply for 150 ms
  const auto closed = std::chrono::steady_clock::now();
  EXPECT_EQ(CycleCount(), 2u) << "the running cycle ended before the line closed";
  EXPECT_GE(closed, held->HeldUntil());
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(Heads(cycles[1].lines), (std::vector<std::string>{"Rp8a 1", "Rp8h 1"}));
}

// A suspended worker parks between models, never inside one; the rest of the
// cycle runs after the last resume. Closing lets a parked worker go.
TEST_F(Line, SuspendParksBetweenModels) {
  auto held = OpenHeldLine();
  prbr->TimerTick();
  ASSERT_TRUE(wait.Until([&] { return held->Reads() == 1; }));

  prbr->SuspendWorker();  // the module holds its reply for 150 ms
  const auto parked = std::chrono::steady_clock::now();
  EXPECT_TRUE(prbr->WorkerParked());
  EXPECT_GE(parked, held->HeldUntil()) << "the worker parked only after the module's exchange";
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(Heads(current), std::vector<std::string>{"Rp8a 1"});
    EXPECT_TRUE(cycles.empty());
  }
  prbr->SuspendWorker();  // nests
  prbr->ResumeWorker();
  EXPECT_TRUE(prbr->WorkerParked()) << "still parked after one of two resumes";
  prbr->ResumeWorker();
  ASSERT_TRUE(AwaitCycles(1));
  EXPECT_FALSE(prbr->WorkerParked());
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(Heads(cycles[0].lines), (std::vector<std::string>{"Rp8a 1", "Rp8h 1"}));
  }

  prbr->SuspendWorker();
  prbr->SetOpenPribor(false);
  EXPECT_FALSE(prbr->OpenPribor());
  prbr->ResumeWorker();  // no worker: nothing
}

// Every opening starts paused; a changed MinTime reaches the timer at its
// next tick, never below 170 ms.
TEST_F(Line, ReopeningAndMinTime) {
  StandardLine();
  Open(171);
  prbr->SetPauze(false);
  prbr->SetOpenPribor(true);
  EXPECT_TRUE(prbr->Pauze());
  EXPECT_EQ(prbr32::PriborPauze, 1);
  prbr->SetPauze(false);
  prbr->SetOpenPribor(false);
  prbr->SetOpenPribor(true);
  EXPECT_TRUE(prbr->Pauze());

  prbr->SetMinTime(400);
  EXPECT_EQ(prbr->MinTime(), 400);
  EXPECT_EQ(prbr->Timer->interval(), 171) << "not before the next tick";
  prbr->TimerTick();
  EXPECT_EQ(prbr->Timer->interval(), 400);
  prbr->SetMinTime(100);
  prbr->TimerTick();
  EXPECT_EQ(prbr->MinTime(), 100);
  EXPECT_EQ(prbr->Timer->interval(), 170);
}

// When no link loader completes, the line stays closed (no worker); the next
// opening starts from no links, so its links take their own positions.
TEST_F(Line, OpeningWithoutLinksLeavesNoneBehind) {
  ::setenv("QEN_COM2", env.path("no-such-terminal").c_str(), 1);
  WriteCfg("tp9171.cfg", {"$300 1 10994000 4800"});  // no board in this machine
  WriteCfg("tpCom.cfg", {"2 4800"});
  StandardLine();
  prbr->SetOpenPribor(true);
  EXPECT_FALSE(prbr->OpenPribor());
  EXPECT_EQ(prbr32::PriborOpen, 0);
  EXPECT_EQ(tp9171::LinkCount, 2);

  std::remove(env.path("cfg/tp9171.cfg").c_str());
  WriteCfg("tpCom.cfg", {"1 4800"});
  Open(60000);
  EXPECT_EQ(tp9171::LinkCount, 1);
  EXPECT_EQ(tp9171::Links[1]->GetComNumber(), 1);
  prbr->SetPauze(false);
  prbr->TimerTick();
  ASSERT_TRUE(AwaitCycles(1));
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(Heads(cycles[0].lines), StandardHeads());
}

// An opening in which no link loader completed starts no worker, but it took
// COM1 and loaded the modules: closing gives them all back.
TEST_F(Line, ClosingFreesWhatAFailedOpeningTook) {
  ::setenv("QEN_COM2", env.path("no-such-terminal").c_str(), 1);
  WriteCfg("tp9171.cfg", {"$300 1 10994000 4800"});  // no board in this machine
  WriteCfg("tpCom.cfg", {"1 4800", "2 4800"});
  StandardLine();
  prbr->SetOpenPribor(true);
  ASSERT_FALSE(prbr->OpenPribor());
  ASSERT_EQ(tp9171::Links[2]->GetComNumber(), 1);
  EXPECT_TRUE(tp9171::Links[2]->IsComOpen());
  EXPECT_FALSE(tp9171::ComCanOpen(1));
  EXPECT_EQ(tpRp8a.Count, 2);

  prbr->SetOpenPribor(false);
  EXPECT_EQ(tp9171::LinkCount, 0);
  EXPECT_TRUE(tp9171::ComCanOpen(1));
  EXPECT_EQ(tpRp8a.Count, 0);
  EXPECT_EQ(tpRp6a.Count, 0);
}

// Re-initialising one module from its configuration line, with the worker
// running: "Ok" only for a module that is online afterwards.
TEST_F(Line, ReInit) {
  StandardLine();
  Open(60000);
  prbr->SetPauze(false);
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"Rp8a 1", "Ok"},        {"rp8a,1", "Ok"},     {"  RP8A   1", "Ok"}, {"Rp8a, 1", "Ok"},
      {"Rp8a 2", "Err"},       {"Rp8a 9", "Err"},    {"Rp8a 1x", "Err"},  {"Rp8a", "Err"},
      {"", "Err"},             {"Rp8a 1 2", "Err"},  {"Rk2m 1", "Err"},   {"Xyz 1", "Err"},
      {"Rp8h 1", "Ok"},
  };
  for (const auto& c : cases) {
    prbr->TimerTick();
    prbr->SetReInit(c.text);
    EXPECT_EQ(prbr->ReInit(), c.result) << '"' << c.text << '"';
  }
  // The changed file is read again: the module moves to address 4, where
  // nothing answers as an Rp8a.
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 4 2500 62.5 62.5 62.5", "Rp8a 2 1 23 3 2500 62.5 62.5 62.5"});
  prbr->SetReInit("Rp8a 1");
  EXPECT_EQ(prbr->ReInit(), "Ok") << "Rp8a keeps its online flag";
  EXPECT_EQ(tpRp8a.Modules[1]->GetAddress(), 4);
}

TEST_F(Line, PathCfg) {
  const struct {
    const char* written;
    const char* read;
  } cases[] = {{"cfg", "cfg\\"}, {"c:\\Fel\\Lam\\CfgQen\\", "c:\\Fel\\Lam\\CfgQen\\"}, {".\\smplcfg", ".\\smplcfg\\"}, {"", ""}};
  for (const auto& c : cases) {
    prbr->SetPathCfg(c.written);
    EXPECT_EQ(prbr->PathCfg(), c.read);
    EXPECT_EQ(CfgPath, c.read);
  }
}

// The word picker over answer lines.
TEST_F(Line, WordPicker) {
  prbr->SetsParam("Rp8a     7    10.000   5.000   0.000  62.500 0  0");
  EXPECT_EQ(prbr->nParam(), 8);
  const struct {
    int32_t n;
    const char* word;
  } words[] = {{1, "rp8a"}, {3, "10.000"}, {8, "0"}, {0, ""}, {9, ""}, {21, ""}};
  for (const auto& w : words) {
    prbr->SetnParam(w.n);
    EXPECT_EQ(prbr->sParam(), w.word) << w.n;
  }
  const struct {
    const char* line;
    TESelParam field;
    const char* word;
  } fields[] = {
      {"Rp8a 7 10.000 5.000 0.000 62.500 0 0", mRp8a_I2, "5.000"},
      {"Rp8a 7 10.000 5.000 0.000 62.500 0 0", mRp8a_Name, "rp8a"},
      {"Rp8a 7 10.000 5.000 0.000 62.500 0 0", mRp8a_Nmb, "7"},
      {"Rp8a 7 10.000 5.000 0.000 62.500 0 0", mRp8a_R3snt10, "0"},
      {"Rp8a 7 10.000 5.000 0.000 62.500 0 0", mRp8j_I2, ""},
      {"Rp8a 7 10.000 5.000 0.000 62.500 0 0", noDefine, ""},
      {"Rk2h 1 1 2 3 4", mRp8a_I2, ""},
      {"Rs2a 3 $01 $02 $03 $04", mRs2a_Name, ""},
      {"Rs2a 3 $01 $02 $03 $04", mRs2a_Nmb, ""},
      {"Rs2a 3 $01 $02 $03 $04", mRs2a_P0, "$01"},
      {"Rw9h 2 100 5 20", mRw9h_F, "20"},
      {"Rk2f 1 q t tz", mRk2f_tz, "tz"},
  };
  for (const auto& f : fields) {
    prbr->SetsParam(f.line);
    prbr->SetSelParam(f.field);
    EXPECT_EQ(prbr->sParam(), f.word) << f.line << " field " << f.field;
    EXPECT_EQ(prbr->SelParam(), f.field);
  }
  const struct {
    std::string text;
    int32_t count;
    const char* last;  // ParamWords afterwards: the word at `count`, or word 1 when kept
  } splits[] = {
      {"a  b   ", 3, ""},
      {"   a b", 2, "b"},
      {std::string(239, 'x'), 1, ""},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22", 20, "20"},
  };
  for (const auto& s : splits) {
    prbr->SetsParam(s.text);
    EXPECT_EQ(prbr->nParam(), s.count) << s.text;
    prbr->SetnParam(s.count);
    if (s.count != 1) {
      EXPECT_EQ(prbr->sParam(), s.last) << s.text;
    }
  }
  // Refused texts keep the words of the last accepted one.
  prbr->SetsParam("Rp8a 7 1");
  for (const std::string& refused : {std::string(), std::string(";Rp8a 1"), std::string(240, 'x')}) {
    prbr->SetsParam(refused);
    EXPECT_EQ(prbr->nParam(), 0) << refused;
    prbr->SetnParam(2);
    EXPECT_EQ(prbr->sParam(), "7") << refused;
  }
}
