/*
 * Exercises the loaders that fill the Links table from the configuration files under CfgPath,
 * along with the channel scans and the status routines. The fixture points CfgPath at a fresh cfg
 * folder and installs a server factory that hands out RecordingSrv objects over one shared
 * SrvState. A test can then read back every call the loaders made to the external board's server,
 * in order. COM port numbers reach emulator terminals through QEN_COMn environment variables.
 * TearDown frees every link while the server still exists, then drops the server and the factory
 * and clears LinksLoaded, so each test starts from an empty table.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "modules/link/Srv8363.h"
#include "modules/link/tp9171.h"
#include "modules/link/tpUtils.h"
#include "tests/support/ModuleEmulator.h"
#include "tests/support/TestEnv.h"

using namespace tp9171;
using testsupport::ModuleEmulator;
using testsupport::TestEnv;

namespace {

// The server as the loaders see it, recording what they ask of it. Its busy
// lock goes to the clients that ask, one at a time in the order they asked;
// other clients ask from other threads.
struct SrvState {
  // Counts factory calls, including those that return no server.
  int made = 0;
  // Application id the server reports; the loaders' busy requests use it, so a call log shows
  // "Busy 7" to ask for the lock and "Busy -7" to give it back.
  int32_t appl = 7;
  // When set, SetRecvMessage answers nothing, so a rate change is refused.
  bool refuse = false;
  int32_t cnl = 0;
  bool open[5] = {};
  int32_t baud[5] = {};
  // Last bytes sent; SetRecvMessage reads the rate code from their second byte.
  std::string message;
  std::string recv;
  std::mutex mutex;  // calls and the busy lock
  std::vector<std::string> calls;
  // Id of the client holding the busy lock, 0 when free; waiting holds the other askers, first
  // come first served.
  int32_t busy = 0;
  std::deque<int32_t> waiting;

  void Note(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(call);
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
  // A positive id asks for the lock and a negative id gives it back. If the giver holds it, the
  // lock passes to the first waiter: with 9 holding and 7 waiting, SetBusy(-9) leaves busy at 7,
  // and SetBusy(-7) then leaves 0. A giver that does not hold the lock only leaves the queue.
  void SetBusy(int32_t id) {
    // Recorded before the lock below is taken, since Note takes the same non-recursive mutex.
    Note("Busy " + std::to_string(id));
    std::lock_guard<std::mutex> lock(mutex);
    if (id > 0) {
      if (busy == 0) busy = id;
      else waiting.push_back(id);
    } else if (busy == -id) {
      busy = waiting.empty() ? 0 : waiting.front();
      if (!waiting.empty()) waiting.pop_front();
    } else {
      std::erase(waiting, -id);
    }
  }
  int32_t GetBusy() {
    std::lock_guard<std::mutex> lock(mutex);
    return busy;
  }
};

// Stands in for the server by forwarding every call to SrvState; setters log lines such as "Cnl 1"
// or "Open 1", which the tests compare.
class RecordingSrv final : public TSrv8363 {
 public:
  explicit RecordingSrv(SrvState& s) : s_(s) {}
  int32_t Appl() override { return s_.appl; }
  void SetBusy(int32_t id) override { s_.SetBusy(id); }
  int32_t GetBusy() override { return s_.GetBusy(); }
  // Stores the line first, so the GetOpen, SetOpen and BaudBus calls that follow act on it.
  void SetCnl(int32_t line) override { Note("Cnl", s_.cnl = line); }
  void SetAddr(int32_t sub) override { Note("Addr", sub); }
  bool GetOpen() override { return s_.open[s_.cnl]; }
  void SetOpen(bool open) override { Note("Open", s_.open[s_.cnl] = open); }
  int32_t BaudBus() override { return s_.baud[s_.cnl]; }
  void SetCmd(int32_t cmd) override { Note("CMD", cmd); }
  void SetSendMessage(const std::string& bytes) override {
    s_.message = bytes;
    s_.Note("Send " + testsupport::Hex(bytes));
  }
  void SetRecvMessage(const std::string& text) override {
    // Only the query "?" gets "OK", and only while refuse is clear. An OK also applies the rate:
    // "Send 00 03" followed by "?" sets the selected line to CodeToBaud(3), which is 9600.
    s_.recv = s_.refuse || text != "?" ? "" : "OK";
    if (s_.recv == "OK") s_.baud[s_.cnl] = Ttp9171::CodeToBaud(static_cast<uint8_t>(s_.message[1]));
  }
  std::string GetRecvMessage() override { return s_.recv; }

 private:
  // Bools arrive as 0 or 1, so SetOpen logs "Open 1" or "Open 0".
  void Note(const char* what, int32_t v) { s_.Note(std::string(what) + " " + std::to_string(v)); }
  SrvState& s_;
};

class LinkCfg : public testing::Test {
 protected:
  void SetUp() override {
    // Fault messages show this backslash prefix before the file name, as in cfg\tpCom.cfg.
    CfgPath = "cfg\\";
    std::filesystem::create_directories(env.path("cfg"));
    SetSrv8363Factory([this]() -> std::unique_ptr<TSrv8363> {
      ++srv.made;
      // With srvReachable false the factory gives no server, as when the server is not on the bus;
      // made still counts the attempt.
      if (!srvReachable) return nullptr;
      return std::make_unique<RecordingSrv>(srv);
    });
  }
  // FreeAll comes first because closing server lines calls the server; only after that are the
  // server and the factory dropped.
  void TearDown() override {
    FreeAll();
    Srv8363.reset();
    SetSrv8363Factory(nullptr);
    LinksLoaded = false;
  }

  void Write(const std::string& name, const std::string& bytes) { env.write("cfg/" + name, bytes); }
  // COMn is the terminal of an emulator.
  void Port(int n, const ModuleEmulator& emu) {
    ::setenv(("QEN_COM" + std::to_string(n)).c_str(), emu.Device().c_str(), 1);
  }
  // Runs the three loaders in this order and checks each one's return value.
  void LoadAll(int32_t boards, int32_t com, int32_t lines) {
    EXPECT_EQ(LoadCfg(), boards);
    EXPECT_EQ(LoadComCfg(), com);
    EXPECT_EQ(LoadCfg8363(), lines);
  }

  TestEnv env;
  SrvState srv;
  bool srvReachable = true;
};

}  // namespace

TEST_F(LinkCfg, TheSampleFolderGetsTheDefaultFiles) {
  CfgPath = ".\\smplcfg\\";
  env.write("smplcfg/tpCom.cfg", "; kept as it is");
  LoadAll(0, 0, 0);
  EXPECT_TRUE(LinksLoaded);
  EXPECT_EQ(LinkCount, 0);
  EXPECT_EQ(env.read("smplcfg/tp9171.cfg"),
            ";\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE0 \xEF\xEB\xE0\xF2 \xCB\xC0\xCC-9171\r\n"
            ";4-\xF5 \xEA\xE0\xED\xE0\xEB\xFC\xED\xFB\xE5 \xEF\xEB\xE0\xF2\xFB \xF1\xE2\xFF\xE7\xE8 "
            "\xEA\xEE\xEC\xEF\xFC\xFE\xF2\xE5\xF0\xE0 \xF1 \xEC\xEE\xE4\xF3\xEB\xFF\xEC\xE8 \xCB\xC0\xCC\r\n"
            ";\xC0\xE4\xF0\xE5\xF1 \xCD\xEE\xEC\xE5\xF0 \xD0\xE5\xE7\xEE\xED\xE0\xF2\xEE\xF0 "
            "\xD1\xEA\xEE\xF0\xEE\xF1\xF2\xFC\r\n"
            ";$300    1   10994000   4800");
  EXPECT_EQ(env.read("smplcfg/tpCom.cfg"), "; kept as it is");
  EXPECT_EQ(env.read("smplcfg/tp8363.cfg"),
            ";\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE0 COM-\xEF\xEE\xF0\xF2\xEE\xE2 \xE4\xEB\xFF "
            "\xE2\xED\xE5\xF8\xED\xE5\xE9 \xEF\xEB\xE0\xF2\xFB \xCB\xC0\xCC-8363\r\n"
            ";COM \xD1\xEA\xEE\xF0\xEE\xF1\xF2\xFC\r\n"
            "; 1    9600");
  // The other spelling of the sample folder, without the leading ".\\", also writes a missing
  // tpCom.cfg.
  std::filesystem::remove(env.path("smplcfg/tpCom.cfg"));
  CfgPath = "smplcfg\\";
  EXPECT_EQ(LoadComCfg(), 0);
  EXPECT_EQ(env.read("smplcfg/tpCom.cfg"),
            ";\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE0 COM-\xEF\xEE\xF0\xF2\xEE\xE2\r\n"
            ";\xE4\xEB\xFF \xF1\xE2\xFF\xE7\xE8 \xEA\xEE\xEC\xEF\xFC\xFE\xF2\xE5\xF0\xE0 \xF1 "
            "\xEC\xEE\xE4\xF3\xEB\xFF\xEC\xE8 \xCB\xC0\xCC\r\n"
            ";COM \xD1\xEA\xEE\xF0\xEE\xF1\xF2\xFC\r\n"
            "; 1    4800");
}

TEST_F(LinkCfg, AUserFolderWithoutFilesHasNoLinksAndGetsNoFiles) {
  // In a user folder LoadCfg8363 returns -1 while the other two loaders return 0; nothing is
  // written and no server is asked for.
  LoadAll(0, 0, -1);
  EXPECT_EQ(LinkCount, 0);
  EXPECT_TRUE(std::filesystem::is_empty(env.path("cfg")));
  EXPECT_EQ(srv.made, 0);
}

TEST_F(LinkCfg, ABadBoardNumberEndsTheProgramWithCode1) {
  for (const char* number : {"5", "0", "-1"}) {
    Write("tp9171.cfg", std::string(";Адрес Номер Резонатор Скорость\r\n$300 ") + number + " 10994000 4800\r\n");
    EXPECT_EXIT(LoadCfg(), testing::ExitedWithCode(1), "tp9171.cfg, строка 2") << number;
  }
}

TEST_F(LinkCfg, AFieldThatIsNotANumberEndsTheProgramWithCode1) {
  const struct {
    const char* file;
    const char* bytes;
    const char* message;
  } cases[] = {
      {"tpCom.cfg", ";COM Скорость\r\n1 fast\r\n", "tpCom.cfg, строка 2: не число \"fast\""},
      {"tpCom.cfg", "COM1 4800\r\n", "tpCom.cfg, строка 1: не число \"COM1\""},
      {"tp9171.cfg", "$300 1 1O994000 4800\r\n", "tp9171.cfg, строка 1: не число \"1O994000\""},
      {"tpRk2h.cfg", "Rk2h 1 S\r\n", "tpRk2h.cfg, строка 1: не число \"S\""},
  };
  // Each case's file is removed after it, so the next case sees only its own file; both loaders
  // run, so either file can trigger the exit.
  for (const auto& c : cases) {
    Write(c.file, c.bytes);
    EXPECT_EXIT(
        {
          LoadCfg();
          LoadComCfg();
        },
        testing::ExitedWithCode(1), c.message)
        << c.bytes;
    std::filesystem::remove(env.path(std::string("cfg/") + c.file));
  }
}

TEST_F(LinkCfg, TheOwnersFaultHandlerGetsControlAndLoadingStops) {
  ModuleEmulator com1;
  Port(1, com1);
  Write("tpCom.cfg", "1 4800\r\n2 x\r\n3 4800\r\n");
  std::vector<std::string> faults;
  SetConfigFaultHandler([&](const std::string& m) { faults.push_back(m); });
  EXPECT_EQ(LoadComCfg(), -1);
  // Cleared so that later tests exit again on bad fields.
  SetConfigFaultHandler(nullptr);
  EXPECT_EQ(faults, std::vector<std::string>{"cfg\\tpCom.cfg, строка 2: не число \"x\""});
  EXPECT_FALSE(LinksLoaded);
  EXPECT_EQ(LinkCount, 1);
}

TEST_F(LinkCfg, ALinkThatDoesNotOpenKeepsItsPlace) {
  ModuleEmulator com1, com2, com3;
  Port(1, com1);
  Port(2, com2);
  Port(3, com3);
  Write("tp9171.cfg", "$300 1 10994000 4800\r\n$308 2 10994000 4800\r\n");
  Write("tpCom.cfg", ";COM Скорость\r\n 1    4800\r\n2 9600\r\n3 19200\r\n4 9600\r\n");
  // The board at $300 cannot open here and LoadCfg returns 1, yet its link keeps slot 1; the COM
  // lines then fill slots 2 to 4, each with a board number equal to its slot.
  EXPECT_EQ(LoadCfg(), 1);
  EXPECT_EQ(LoadComCfg(), 0);
  ASSERT_EQ(LinkCount, 4);
  EXPECT_FALSE(Links[1]->IsOpen());
  EXPECT_EQ(Links[1]->GetErrorText(), "Плата с адресом $0300 не подключена");
  for (int i = 2; i <= 4; ++i) {
    ASSERT_TRUE(Links[i]) << i;
    EXPECT_TRUE(Links[i]->IsComOpen()) << i;
    EXPECT_EQ(Links[i]->GetComNumber(), i - 1);
    EXPECT_EQ(Links[i]->GetBoardNumber(), i);
  }
  // 9600 on COM2 gives rate code 3; 19200 on COM3 gives 4.
  EXPECT_EQ(Links[3]->BaudCode, 3);
  EXPECT_EQ(Links[4]->BaudCode, 4);
  EXPECT_TRUE(LineHeld(2));
  EXPECT_FALSE(LineHeld(4));  // the fourth line found no free place
  // COM1 cannot be opened again while its link holds it; FreeAll gives it back.
  EXPECT_FALSE(ComCanOpen(1));

  FreeAll();
  EXPECT_EQ(LinkCount, 0);
  for (const auto& link : Links) EXPECT_FALSE(link);
  EXPECT_TRUE(ComCanOpen(1));
}

TEST_F(LinkCfg, APortThatDoesNotOpenStopsItsFile) {
  ::setenv("QEN_COM1", env.path("no-such-port").c_str(), 1);
  ModuleEmulator com2;
  Port(2, com2);
  Write("tpCom.cfg", "1 4800\r\n2 4800\r\n");
  Write("tp8363.cfg", "2 9600\r\n");
  // COM1 points at a path that does not exist, so its line fails, LoadComCfg returns 1 and the
  // rest of tpCom.cfg is skipped; only the failed link is in the table.
  EXPECT_EQ(LoadComCfg(), 1);
  EXPECT_EQ(Links[1]->GetErrorText(), "COM 1  занят");
  EXPECT_EQ(LinkCount, 1);
  EXPECT_EQ(LoadCfg8363(), 0);  // the next loader goes on after it
  ASSERT_TRUE(Links[2]);
  EXPECT_TRUE(Links[2]->IsComOpen());
}

TEST_F(LinkCfg, AComNumberOutside1To4StopsItsFileWithoutALink) {
  for (const char* file : {"tpCom.cfg", "tp8363.cfg"}) {
    Write(file, "5 4800\r\n");
    // Both loaders reject COM 5 with -1 and leave slot 1 empty.
    EXPECT_EQ(file == std::string("tpCom.cfg") ? LoadComCfg() : LoadCfg8363(), -1) << file;
    EXPECT_EQ(LinkCount, 0);
    EXPECT_FALSE(Links[1]);
  }
}

TEST_F(LinkCfg, ChannelScanOfTheModuleFiles) {
  // Numbers may run on over a line end; a line whose word is not "Rk2h" ends the file.
  Write("tpRk2h.cfg", ";comment\r\nRk2h 1 5 8 1\r\nRk2h 2\r\n20 8 1\r\nRk2h 0 9 8 1\r\nRk2h 3 36 1 1\r\nrk2h 4 6 8 1\r\n");
  Write("tpRs2a.cfg", "rs2a 1 7 8 1\r\n");  // another case than the model code: nothing marked
  Write("tpRp2a.cfg", "Rp2a 1 21 23 1\r\nRp2a 2 24 23 1\r\n");
  // ChannelUsed has 24 entries, index n for COM n+1. Of tpRk2h.cfg only COM 5 and 20 are marked,
  // and the lower-case rk2h line ends the file.
  ScanChannelUse();
  std::array<bool, 24> expected{};
  expected[4] = expected[19] = true;    // COM 5 and 20
  expected[20] = expected[23] = true;   // COM 21, 24 (line 1) and 36 (line 4)
  EXPECT_EQ(ChannelUsed, expected);

  Write("tpRp2a.cfg", "Rp2a 1 25 23 1\r\n");
  // The rescan replaces the marks from tpRp2a.cfg with those of its new contents: index 20 clears
  // and 21 is set, while index 23 keeps its mark.
  ScanLineUse8363();
  expected[20] = false;
  expected[21] = true;
  EXPECT_EQ(ChannelUsed, expected);
}

TEST_F(LinkCfg, ExternalBoardLinesWithoutModulesThereArePlainComPorts) {
  ModuleEmulator com1;
  Port(1, com1);
  Write("tp8363.cfg", "; 1    9600\r\n1 9600\r\n");
  // Without module files no line needs the server, so it is never asked for; the line opens as a
  // plain COM port with SrvAppId 0.
  EXPECT_EQ(LoadCfg8363(), 0);
  EXPECT_EQ(srv.made, 0);
  ASSERT_TRUE(Links[1]);
  EXPECT_EQ(Links[1]->SrvAppId, 0);
  EXPECT_TRUE(Links[1]->IsComOpen());
}

TEST_F(LinkCfg, ExternalBoardLinesThroughTheServer) {
  Write("tpRk2h.cfg", "Rk2h 1 21 8 1\r\nRk2h 2 29 8 1\r\n");  // lines 1 and 3
  Write("tp8363.cfg", "1 9600\r\n3 4800\r\n");
  srv.open[3] = true;
  srv.baud[3] = 4800;
  EXPECT_EQ(LoadCfg8363(), 0);
  EXPECT_TRUE(LinksLoaded);
  EXPECT_EQ(srv.made, 1);
  ASSERT_EQ(LinkCount, 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(Links[i]->SrvAppId, 7);
    EXPECT_TRUE(Links[i]->IsOpen());
    EXPECT_TRUE(Links[i]->LineOpen);
    EXPECT_FALSE(Links[i]->IsComOpen());
  }
  // Line 1 is set to its rate and opened; line 3, open already, only reports
  // its rate; each under the server's busy lock.
  EXPECT_EQ(srv.Calls(), (std::vector<std::string>{"Busy 7", "Cnl 1", "Addr 0", "Cnl 1", "Addr 0", "CMD 6", "Send 00 03",
                                                   "Open 1", "Busy -7", "Busy 7", "Cnl 3", "Addr 0", "Cnl 3", "Open 1",
                                                   "Busy -7"}));
  // "Send 00 03" carried rate code 3, which SetRecvMessage turned into 9600.
  EXPECT_EQ(srv.baud[1], 9600);

  srv.calls.clear();
  // Closing takes the lock again for each line, selects the line and sends Open 0.
  FreeAll();
  EXPECT_EQ(srv.Calls(), (std::vector<std::string>{"Busy 7", "Cnl 1", "Addr 0", "Open 0", "Busy -7", "Busy 7", "Cnl 3",
                                                   "Addr 0", "Open 0", "Busy -7"}));
}

TEST_F(LinkCfg, ExternalBoardLinesThatTheServerRefuses) {
  Write("tpRk2h.cfg", "Rk2h 1 21 8 1\r\n");
  Write("tp8363.cfg", "1 9600\r\n");
  const struct {
    const char* what;
    bool reachable;
    int32_t appl;
    bool refuse;
  } cases[] = {
      {"not on the bus", false, 7, false},
      {"no application id", true, 0, false},
      {"rate refused", true, 7, true},
  };
  for (const auto& c : cases) {
    srvReachable = c.reachable;
    srv.appl = c.appl;
    srv.refuse = c.refuse;
    // Dropping the server makes the next load ask the factory again, so this case's reachability,
    // id and refusal apply.
    Srv8363.reset();
    // In all three cases the line's link keeps slot 1, stays closed and carries the COM error
    // text.
    EXPECT_EQ(LoadCfg8363(), 1) << c.what;
    ASSERT_TRUE(Links[1]);
    EXPECT_FALSE(Links[1]->IsOpen()) << c.what;
    EXPECT_EQ(Links[1]->GetErrorText(), "COM 1  занят") << c.what;
    FreeAll();
  }
}

// Another client of the server (another program) holds its busy lock: the
// line is selected and opened only once that client has given it back.
TEST_F(LinkCfg, TheServerLockKeepsOtherClientsOut) {
  Write("tpRk2h.cfg", "Rk2h 1 21 8 1\r\n");
  Write("tp8363.cfg", "1 9600\r\n");
  // Client 9 holds the lock before loading starts.
  srv.SetBusy(9);
  std::thread other([&] {
    // Gives the lock back once this program has asked for it.
    while (srv.Calls().size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Two logged calls are "Busy 9" and this program's "Busy 7"; giving the lock back hands it to
    // 7.
    srv.SetBusy(-9);
  });
  EXPECT_EQ(LoadCfg8363(), 0);
  other.join();
  EXPECT_TRUE(Links[1]->IsOpen());
  const std::vector<std::string> calls = srv.Calls();
  ASSERT_GE(calls.size(), 4u);
  // The line is selected only after client 9 gave the lock back.
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
            (std::vector<std::string>{"Busy 9", "Busy 7", "Busy -9", "Cnl 1"}));
  EXPECT_EQ(calls.back(), "Busy -7");
  // Loading gave the lock back, leaving it free.
  EXPECT_EQ(srv.GetBusy(), 0);
}

TEST_F(LinkCfg, OpeningAgainAfterCloseAllRebuildsTheSameTable) {
  ModuleEmulator com1, com2;
  Port(1, com1);
  Port(4, com2);
  Write("tpCom.cfg", "1 9600\r\n");
  Write("tp8363.cfg", "4 2400\r\n");
  // A second round after FreeAll must find the same slots, ports and codes; 2400 gives rate code
  // 1.
  for (int round = 0; round < 2; ++round) {
    LoadAll(0, 0, 0);
    ASSERT_EQ(LinkCount, 2) << round;
    EXPECT_EQ(Links[1]->GetComNumber(), 1);
    EXPECT_EQ(Links[2]->GetComNumber(), 4);
    EXPECT_EQ(Links[2]->BaudCode, 1);
    EXPECT_TRUE(Links[1]->IsOpen() && Links[2]->IsOpen());
    FreeAll();
  }
}

TEST_F(LinkCfg, StatusRoutines) {
  std::string shown;
  SetShowMessageHandler([&](const std::string& t) { shown = t; });
  LinksLoaded = true;
  // ShowCfgError returns 121, clears LinksLoaded and shows the text with the file name in
  // parentheses.
  EXPECT_EQ(ShowCfgError("Ошибка", "tpRp2a.cfg"), 121);
  EXPECT_FALSE(LinksLoaded);
  EXPECT_EQ(shown, "Ошибка (tpRp2a.cfg) ");
  SetShowMessageHandler(nullptr);

  // A channel marked as used is still not open while no board link exists.
  ChannelUsed[4] = true;
  EXPECT_FALSE(BoardChannelOpen(0x300, 1));  // no board link is open
  EXPECT_FALSE(BoardChannelOpen(0x300, 17));
  EXPECT_EQ(ReadBoardName(0x300), "");
}
