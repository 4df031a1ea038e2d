// TFelLam: its command tables and replies, the request queue, the system
// text, and the bridge between the worker and the GUI thread end to end with
// the module emulator on a pseudo-terminal.
#include <QCoreApplication>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <thread>

#include "exchange/FelLam.h"
#include "exchange/Requests.h"
#include "modules/drivers/tpRp8a.h"
#include "tests/exchange/LineFixture.h"
#include "tests/support/BoardSimulator.h"

using namespace std::chrono_literals;

namespace {

struct CommandCase {
  const char* command;
  const char* reply;
};

class FelLam : public ModuleLineTest {
 protected:
  void SetUp() override {
    ModuleLineTest::SetUp();
    lam = std::make_unique<TFelLam>();
    lam->OnAllDataFromLam = [this](QObject*) {
      // Called back under the lock, as the station does.
      EXPECT_EQ(std::this_thread::get_id(), guiThread);
      dataCycles.push_back(lam->ExecGet("GetStrFromLam"));
      wait.Poke();
    };
    lam->OnEventDB = [this](QObject*) { events.push_back("EventDB"); };
    lam->OnRefreshData = [this](QObject*, int32_t v) {
      EXPECT_EQ(std::this_thread::get_id(), guiThread);
      events.push_back("Refresh " + std::to_string(v));
      if (v == 0) priemFromLam = lam->PriemFromLam.Lines();
      wait.Poke();
    };
    lam->OnShowSrvLam = [this](QObject*, int32_t v) { events.push_back("ShowSrvLam " + std::to_string(v)); };
  }

  void TearDown() override {
    lam.reset();
    ModuleLineTest::TearDown();
  }

  void ExpectReplies(const std::vector<CommandCase>& cases, bool set = true) {
    for (const CommandCase& c : cases)
      EXPECT_EQ(set ? lam->ExecSet(c.command) : lam->ExecGet(c.command), c.reply) << c.command;
  }

  // Two Rp8a modules answering the application, numbered 1 and 2.
  void TwoModules() {
    for (int address : {2, 3}) {
      auto module = testsupport::AnalogModule::Make("Rp8a");
      module->SetCounts({0x400000, 0x200000, 0});
      emu.Attach(address, module);
    }
    WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 2 2500 62.5 62.5 62.5", "Rp8a 2 1 23 3 2500 62.5 62.5 62.5"});
  }

  void Open() { ExpectReplies({{"SetPathCfg cfg", "cfg\\"}, {"SetMinTime 171", "171"}, {"CmdOpenPribor 1", "1"}}); }

  size_t Count(const std::string& event) { return std::count(events.begin(), events.end(), event); }

  void ProcessEvents() { QCoreApplication::sendPostedEvents(lam.get()); }

  std::unique_ptr<TFelLam> lam;
  const std::thread::id guiThread = std::this_thread::get_id();
  std::vector<std::string> dataCycles;
  std::vector<std::string> events;
  std::vector<std::string> priemFromLam;
};

}  // namespace

// The set words on a closed line, in order: the case of command words, ";"
// comments, missing and bad arguments, and the MinTime floor.
TEST_F(FelLam, SetCommands) {
  ExpectReplies({
      {"SetMinTime 100", "1000"},
      {"setmintime 171", "171"},
      {"SETMINTIME 170", "171"},
      {"SetMinTime x", "171"},
      {"SetMinTime", "171"},
      {"SetMinTime 2.5e3", "171"},
      {"; SetMinTime 500", ""},
      {";SetMinTime 500", ""},
      {"SetMinTime 500 600", "500"},
      {"", ""},
      {"SetNothing 1", ""},
      {"GetStrFromLam", ""},
      {"SetPriority 7", "3"},
      {"setpriority 6", "6"},
      {"SetPriority 0", "6"},
      {"SetPriority", "6"},
      {"SetPriority 1", "1"},
      {"SetFlagPriem", "0"},
      {"SetFlagPriem 5", "5"},
      {"SetFlagPriem x", "0"},
      {"SetPathCfg", ".\\"},
      {"SetPathCfg cfg", "cfg\\"},
      {"SetPathCfg  c:\\Fel\\Lam\\Cfg Qen ", "c:\\Fel\\Lam\\Cfg Qen\\"},
      {"SetPathCfg a b c d e f g h i j k l", "a b c d e f g h i j\\"},  // words 2 to 11
      {"CmdPauze 0", "0"},
      {"cmdpauze 1", "1"},
      {"CmdPauze", "0"},
      {"CmdPauze 1", "1"},
      {"CmdOpenPribor 2", "0"},
      {"CmdReInit rk2h 1", "1"},
      {"FLASH_Set_Rw4 64", "-1"},
      {"FLASH_Set_Rw4 63", "1"},
      {"flash_set_rw4 0", "1"},
      {"FLASH_Set_Rw4 -1", "-1"},
      {"FLASH_Set_Rw4", "-1"},
      {"CmdShowSrvLam 2", "2"},
      {"CmdShowSrvLam x", "-1"},
      {"CmdDataToLam", "1"},
      {"CmdDataToSistem", "1"},
      {"Adapter_Stop", "1"},
      {"Adapter_Pusk", "1"},
  });
  ProcessEvents();  // the re-initialisation runs at the next turn of the event loop
  EXPECT_EQ(lam->MinTime(), 500);
  EXPECT_EQ(lam->MaxGap, 1.5);
  EXPECT_EQ(lam->PriemMode, 0);
  EXPECT_EQ(lam->Priority(), tpLowest);
  EXPECT_EQ(lam->ReInit(), "Err");
  EXPECT_TRUE(lam->Pauze());
  EXPECT_FALSE(lam->OpenPribor());
  EXPECT_TRUE(lam->CmdQueue.Empty()) << "an empty request is not queued";
}

// The module line writes its files back into its folder: a folder outside
// the station's folders is refused, the line keeps its folder, and the
// exchange log says why.
TEST_F(FelLam, SetPathCfgTakesNoFolderOutsideTheRoot) {
  ExpectReplies({{"SetPathCfg cfg", "cfg\\"},
                 {"SetPathCfg /etc/", "0"},
                 {"SetPathCfg ..\\..\\etc\\", "0"},
                 {"SetPathCfg \\\\server\\cfg", "0"}});
  EXPECT_EQ(lam->PathCfg(), "cfg\\");
  std::vector<std::string> log;
  for (const std::string& line : lam->SendToLam.Lines()) log.push_back(line.substr(0, line.rfind("   ")));
  EXPECT_EQ(log, (std::vector<std::string>{"SetPathCfg: отказ, путь вне папки станции: /etc/",
                                           "SetPathCfg: отказ, путь вне папки станции: ..\\..\\etc\\",
                                           "SetPathCfg: отказ, путь вне папки станции: \\\\server\\cfg"}));
}

TEST_F(FelLam, GetCommands) {
  ExpectReplies(
      {
          {"GetStrFromLam", ""},
          {"getstroutdata", ""},
          {";GetStrFromLam", ""},
          {"GetNothing", ""},
          {"SetMinTime 500", ""},
          {"FLASH_Get_Rw4 5", "-1"},
          {"FLASH_Get_Rw4 63", "-1"},
          {"FLASH_Get_Rw4 64", ""},
          {"FLASH_Get_Rw4 a", ""},
          {"Adapter_GetName9171", "-1"},
          {"Adapter_GetName9171 x", "-1"},
          {"Adapter_GetName9171 $10000", "-1"},
          {"Adapter_GetName9171 $300", ""},  // no board answers
          {"GetRw4a", "1"},
          {"GETRW9H", "1"},
      },
      false);
  // While the line is closed, requests wait.
  ProcessEvents();
  EXPECT_EQ(lam->CmdQueue.Lines(), (std::vector<std::string>{"Get Rw4a 1", "Get Rw9h 1"}));
  EXPECT_FALSE(lam->InFlight());
  EXPECT_TRUE(lam->sSet().empty());
}

// The name a newer-generation board gives at the port of any of its
// channels; an older board has none.
TEST_F(FelLam, BoardNames) {
  auto sim = std::make_shared<testsupport::BoardSimulator>();
  sim->AddBoard(0x300, testsupport::BoardGeneration::Newer).SetName("\xCB\xC0\xCC-9171\xCD v2");
  sim->AddBoard(0x308, testsupport::BoardGeneration::Older);
  tp9171::SetPortAccess(sim);
  ExpectReplies(
      {
          {"Adapter_GetName9171 $300", "ЛАМ-9171Н v2"},
          {"Adapter_GetName9171 774", "ЛАМ-9171Н v2"},  // $306, its fourth channel
          {"Adapter_GetName9171 $308", ""},
      },
      false);
  tp9171::SetPortAccess(nullptr);
}

TEST_F(FelLam, ShowSrvLam) {
  lam->ExecSet("CmdShowSrvLam 1");
  lam->ExecSet("CmdShowSrvLam 5");
  lam->ExecSet("CmdShowSrvLam 0");
  EXPECT_TRUE(events.empty()) << "posted, not fired at once";
  ProcessEvents();
  EXPECT_EQ(events, (std::vector<std::string>{"ShowSrvLam 1", "ShowSrvLam 0"}));
}

// Each batch of system text gets a stamp line; the last 24 lines are kept,
// the newest at the end.
TEST_F(FelLam, SystemTextBatches) {
  for (int i = 1; i <= 30; ++i) {
    EXPECT_EQ(lam->ExecSet("CmdDataToSistem x=" + std::to_string(i)), "1");
    ProcessEvents();
  }
  const std::vector<std::string>& lines = lam->PriemFromClient.Lines();
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[23], "x=30");
  EXPECT_EQ(lines[1], "x=19");
  EXPECT_EQ(lines[22].size(), 19u) << "dd.mm.yyyy hh:nn:ss: " << lines[22];
  // Two texts before their post is handled are one batch.
  lam->ExecSet("CmdDataToSistem a=1\r\nb=2");
  lam->ExecSet("CmdDataToSistem c=3");
  ProcessEvents();
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), (std::vector<std::string>{"a=1", "b=2", "c=3"}));
  EXPECT_EQ(lines[20].size(), 19u) << "one stamp: " << lines[20];
}

// Without a module that carries requests (Link 23) the request in flight is
// never confirmed: the queue keeps the 1000 newest, dropping the oldest
// waiting one with a line in SendToLam, while the cycles go on.
TEST_F(FelLam, QueueBoundWithoutApplicationModule) {
  for (int i = 1; i <= 1005; ++i) lam->QueueCmd("get rp8a " + std::to_string(i));
  EXPECT_EQ(lam->CmdQueue.Count(), TFelLam::kMaxQueued);
  EXPECT_EQ(lam->CmdQueue[0], "get rp8a 6");
  ASSERT_EQ(lam->SendToLam.Count(), 5);
  EXPECT_EQ(lam->SendToLam[0].rfind("Очередь переполнена, запрос отброшен: get rp8a 1   ", 0), 0u) << lam->SendToLam[0];

  auto module = testsupport::AnalogModule::Make("Rp8a");
  emu.Attach(2, module);
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 22 2 2500 62.5 62.5 62.5"});  // the line log
  Open();
  lam->ExecSet("CmdPauze 0");
  ProcessEvents();
  EXPECT_TRUE(lam->InFlight());
  EXPECT_EQ(lam->sSet(), "get rp8a 6");
  lam->QueueCmd("get rp8a 1006");
  EXPECT_EQ(lam->CmdQueue[0], "get rp8a 6") << "the request in flight stays";
  EXPECT_EQ(lam->CmdQueue[1], "get rp8a 8");
  EXPECT_EQ(lam->CmdQueue.Count(), TFelLam::kMaxQueued);
  EXPECT_EQ(lam->SendToLam.Lines().back().rfind("Очередь переполнена, запрос отброшен: get rp8a 7   ", 0), 0u);
  const int reads = module->Reads();
  ASSERT_TRUE(wait.Until([&] { return module->Reads() >= reads + 2; }));
  EXPECT_EQ(Count("Refresh 1"), 0u);
}

// End to end: each cycle's answer lines reach the GUI thread through code
// 101 as "GetStrFromLam" under OnAllDataFromLam, then OnRefreshData(0) with
// the lines and their times; a request handed in with "CmdDataToLam" runs on
// the worker between cycles and comes back as OnRefreshData(1).
TEST_F(FelLam, CyclesAndRequestsEndToEnd) {
  TwoModules();
  Open();
  EXPECT_TRUE(lam->Pauze());
  EXPECT_EQ(lam->ExecSet("CmdPauze 0"), "0");
  ASSERT_TRUE(wait.Until([&] { return Count("Refresh 0") >= 2; }));
  const std::string cycleText =
      "Rp8a     1    10.000   5.000   0.000  62.500 0  0 \r\n"
      "Rp8a     2    10.000   5.000   0.000  62.500 0  0 \r\n";
  EXPECT_EQ(dataCycles[0], cycleText);
  EXPECT_EQ(events[0], "EventDB");
  EXPECT_EQ(events[1], "Refresh 0");
  ASSERT_EQ(priemFromLam.size(), 2u);
  EXPECT_EQ(priemFromLam[0].substr(0, 50) + "|" + priemFromLam[0].substr(50, 3),
            std::string(cycleText, 0, 50) + "|   ");
  EXPECT_EQ(priemFromLam[0].size(), 50u + 3 + 8);
  EXPECT_TRUE(lam->NewData());
  // Without tpSistem.cfg the named values are the time of the mapping alone.
  EXPECT_TRUE(std::regex_match(lam->ExecGet("GetStrOutData"), std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\r\n)")));
  EXPECT_FALSE(lam->NewData());

  // Module 1 moves to address 9, where nothing answers.
  events.clear();
  dataCycles.clear();
  EXPECT_EQ(lam->ExecSet("CmdDataToLam set Rp8a 1 addr 9"), "1");
  ASSERT_TRUE(wait.Until([&] { return Count("Refresh 1") == 1; }));
  EXPECT_FALSE(lam->InFlight());
  EXPECT_TRUE(lam->CmdQueue.Empty());
  ASSERT_EQ(lam->SendToLam.Count(), 1);
  EXPECT_EQ(lam->SendToLam[0].substr(0, 20), "set Rp8a 1 addr 9   ");
  ASSERT_TRUE(wait.Until([&] { return !dataCycles.empty() && dataCycles.back().starts_with("Rp8a 1 Err 5"); }));
  // Every cycle after the request saw it whole.
  for (const std::string& text : dataCycles)
    EXPECT_TRUE(text == cycleText || text.starts_with("Rp8a 1 Err 5\r\nRp8a     2 ")) << text;
}

// A handler of the component's events holds its lock, which the worker waits
// for with its first answer line: re-initialising a module and stopping and
// resuming the worker from there run at the next turn of the event loop,
// rather than wait for a worker that waits for them.
TEST_F(FelLam, ReInitAndAdapterStopFromAHandlerUnderTheLock) {
  TwoModules();
  Open();
  std::atomic<bool> answered{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 3000 && !answered; ++i) std::this_thread::sleep_for(10ms);
    if (!answered) {
      std::fprintf(stderr, "the handler waits for the worker, which waits for the handler\n");
      std::abort();
    }
  });
  int asked = 0;
  lam->OnAllDataFromLam = [&](QObject*) {
    if (asked++ != 0) return;
    // The next cycle's worker blocks on the lock with its first line, an
    // answer or, on a slow machine, the module's failure. The cycle that
    // ended absorbs a tick until the worker has cleared its own, which a
    // loaded machine may let this thread come before.
    while (prbr32::CycleTick != 0) std::this_thread::sleep_for(1ms);
    lam->TimerTick();
    auto firstLine = [&] {
      const std::string line = lam->sGet();
      return line.starts_with("Rp8a     1") || line.starts_with("Rp8a 1 Err");
    };
    while (!firstLine()) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(lam->ExecSet("CmdReInit Rp8a 2"), "1");
    EXPECT_EQ(lam->ExecSet("Adapter_Stop"), "1");
    answered = true;
  };
  lam->ExecSet("CmdPauze 0");
  lam->TimerTick();
  ASSERT_TRUE(wait.Until([&] { return asked > 0; }));
  watchdog.join();
  // Both run once the worker has parked after its model.
  RunEventsUntil([&] { return lam->ReInit() == "Ok" && lam->WorkerParked(); });
  EXPECT_EQ(lam->ReInit(), "Ok");
  EXPECT_TRUE(lam->WorkerParked());
  EXPECT_EQ(lam->ExecSet("Adapter_Pusk"), "1");
  EXPECT_TRUE(lam->WorkerParked()) << "resumed at the next turn of the event loop";
  const int before = asked;
  ASSERT_TRUE(wait.Until([&] { return asked > before; }));
}

// At most one request in flight: the second waits in the queue until the
// worker confirmed the first, then the worker hands it over itself.
TEST_F(FelLam, OneRequestInFlight) {
  TwoModules();
  struct Executed {
    std::string request;
    std::vector<std::string> queue;
    std::thread::id thread;
  };
  // Read once the line is closed and the worker has ended.
  std::vector<Executed> executed;
  lam->SetRequestExecutor([&](const std::string& text) {
    {
      std::lock_guard<std::recursive_mutex> lock(lam->Lock);
      executed.push_back({text, lam->CmdQueue.Lines(), std::this_thread::get_id()});
    }
    prbr32::ExecRequest(text);
  });
  Open();  // paused: requests run all the same
  lam->ExecSet("CmdDataToLam get rp8a 1");
  lam->ExecSet("CmdDataToLam get rp8a 2");
  EXPECT_FALSE(lam->InFlight()) << "handed over from the posted message";
  ASSERT_TRUE(wait.Until([&] { return Count("Refresh 1") == 2; }));
  EXPECT_EQ(Count("Refresh 0"), 0u) << "no data cycle while paused";
  lam->ExecSet("CmdOpenPribor 0");
  ASSERT_EQ(executed.size(), 2u);
  EXPECT_EQ(executed[0].request, "get rp8a 1");
  EXPECT_EQ(executed[0].queue, (std::vector<std::string>{"get rp8a 1", "get rp8a 2"}));
  EXPECT_EQ(executed[1].request, "get rp8a 2");
  EXPECT_EQ(executed[1].queue, (std::vector<std::string>{"get rp8a 2"}));
  EXPECT_NE(executed[0].thread, guiThread) << "requests run on the worker";
  ASSERT_EQ(lam->SendToLam.Count(), 2);
  EXPECT_EQ(lam->SendToLam[0].substr(0, 13), "get rp8a 1   ");
  EXPECT_EQ(lam->SendToLam[1].substr(0, 13), "get rp8a 2   ");
  EXPECT_EQ(lam->SendToLam[1].size(), 13u + 8) << "hh:nn:ss";
  // The answers of both get requests arrived with their times.
  std::lock_guard<std::recursive_mutex> lock(lam->Lock);
  EXPECT_EQ(lam->PriemFromLam.Count(), 4);
}

// A cycle end while the line is paused maps nothing and fires no event; one
// after the component is told to stop is not even posted.
TEST_F(FelLam, CycleEndWhilePausedOrStopping) {
  TwoModules();
  Open();
  cPrbr::EndCycle();
  ProcessEvents();
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(lam->NewData());

  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(lam.get(), &quit);
  EXPECT_TRUE(lam->ShuttingDown);
  lam->ExecSet("CmdPauze 0");
  cPrbr::EndCycle();
  ProcessEvents();
  EXPECT_TRUE(events.empty());
}
