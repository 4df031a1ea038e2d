// The station program as its users meet it: the Qen program in processes of
// its own, autoclient programs as automation clients, and a dbus-daemon of
// each test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/ListStream.h"
#include "platform/AutomationClass.h"
#include "platform/Registration.h"
#include "platform/SingleInstance.h"
#include "tests/support/AdvisedClient.h"
#include "tests/support/AnalogModule.h"
#include "tests/support/AutoClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/CounterModule.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LargeCallsCheck.h"
#include "tests/support/LoadedMachine.h"
#include "tests/support/ModuleEmulator.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Programs.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ThreadUse.h"

using namespace testsupport;
using platform::kAutoQen;

namespace {

// The engine's ring sizes as a section, line ends shown as autoclient shows them.
const char kCntRepData[] = R"(reply CntRepData:\r\n73\r\n61\r\n37\r\n31\r\n32\r\n13\r\nEndCntRepData\r\n)";

class QenProgram : public ::testing::Test {
 protected:
  // A copy of the program; it has not necessarily got far yet.
  static std::unique_ptr<ChildProcess> Start(std::vector<std::string> switches = {}) {
    switches.insert(switches.begin(), QEN_PROGRAM_PATH);
    return std::make_unique<ChildProcess>(switches);
  }

  // A copy whose standard error comes on its standard output.
  static std::unique_ptr<ChildProcess> StartWithErrors(std::vector<std::string> switches = {}) {
    switches.insert(switches.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", QEN_PROGRAM_PATH});
    return std::make_unique<ChildProcess>(switches);
  }

  // The lines a copy writes before its start line, which it must come to.
  static std::vector<std::string> LinesBeforeTheStart(ChildProcess& qen) {
    std::vector<std::string> lines;
    for (std::optional<std::string> line; (line = qen.ReadLine());) {
      if (line->starts_with("Qen runs: ")) return lines;
      lines.push_back(*line);
    }
    ADD_FAILURE() << "no start line";
    return lines;
  }

  // A copy that serves its automation class.
  static std::unique_ptr<ChildProcess> StartReady(std::vector<std::string> switches = {}) {
    return StartServing(QEN_PROGRAM_PATH, kAutoQen, std::move(switches));
  }

  static std::unique_ptr<ChildProcess> StartReadyFreeingAtOnce() {
    return StartServingFreeingAtOnce(QEN_PROGRAM_PATH, kAutoQen);
  }

  // Waits for the ends of the next `count` poll cycles, which fire 1 at the
  // advised client (their alarm lines may fire 6 before it).
  static bool AwaitCycleEnds(AutoClient& client, int count) {
    for (std::optional<int> code; count > 0; count -= *code == 1)
      if (!(code = client.NextEvent())) return false;
    return true;
  }

  // How long `work` takes.
  template <class Work>
  static std::chrono::steady_clock::duration TimeOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::steady_clock::now() - start;
  }

  static std::vector<std::string> Switch(const char* start) {
    return *start != 0 ? std::vector<std::string>{start} : std::vector<std::string>{};
  }

  // The line polls on while a test works, so a poll cycle's codes may come
  // between: 1 at its end, 6 for an alarm line it adds. The next code of
  // another kind must be 7, that of a logging setter.
  static void ExpectChangeLogCode(AutoClient& client) {
    std::optional<int> code;
    do code = client.NextEvent();
    while (code == 1 || code == 6);
    EXPECT_EQ(code, 7);
  }

  // What a new plain start reads back of the files the last copy saved.
  static std::string ReadBack(const std::string& command) {
    auto qen = StartReady();
    AutoClient client(kAutoQen);
    EXPECT_TRUE(client.Call("create").starts_with("object "));
    const std::string answer = client.Call("get " + command);
    qen->Kill(SIGTERM);
    EXPECT_EQ(qen->Wait(), 0);
    return answer;
  }

  // Without a bus name to watch, a file the window's creation writes tells
  // that the program runs.
  static bool AwaitFile(const std::string& path) {
    return Await([&] { return std::filesystem::exists(path); });
  }

  // A copy gives up its bus name before it ends; a copy started before its
  // end would find the single-instance lock still held, and end at once.
  static bool AwaitLastCopyEnded() {
    return Await([] { return !platform::SingleInstance(kAutoQen.lockName).AnotherRuns(); });
  }

  // How long the program takes to end with no line, on this machine now;
  // it leaves the shortest poll period, two seconds, set for the next start.
  static std::chrono::steady_clock::duration PlainEndWithShortestPeriod() {
    auto qen = StartReady();
    AutoClient client(kAutoQen);
    EXPECT_TRUE(client.Call("create").starts_with("object "));
    EXPECT_EQ(client.Call("set SetCstSum 15 2"), "reply 2");
    const auto start = std::chrono::steady_clock::now();
    qen->Kill(SIGTERM);
    EXPECT_EQ(qen->Wait(), 0);
    return std::chrono::steady_clock::now() - start;
  }

  // The same, in folders of its own: for a test whose station folder must
  // stay as it made it.
  static std::chrono::steady_clock::duration PlainEndElsewhere() {
    const TestEnv elsewhere;
    return PlainEndWithShortestPeriod();
  }

  std::string ServiceFile() const { return env.path("data/dbus-1/services/Qen.AutoQen.service"); }
  std::string DataFile(const char* name) const { return env.root() + "/c/Fel/Qen/" + name; }

  TestEnv env;
  PrivateBus bus{env.dir()};
};

TEST_F(QenProgram, WithoutADisplayTheWindowRunsOffscreen) {
  ::unsetenv("QT_QPA_PLATFORM");
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  auto qen = StartReady({"/AUTOMATION"});
  AutoClient client(kAutoQen);
  EXPECT_EQ(client.Call("create"), "object /AutoQen/1");
  EXPECT_EQ(client.Call("get GetCntRepData 2"), "reply 37");
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
}

// Without "final.ini" the window opens at the size its form is laid out for,
// 1366 x 768, in the middle of a screen that holds it, and keeps that.
TEST_F(QenProgram, AFirstStartOpensAtTheDesignSizeInTheMiddleOfTheScreen) {
  env.write("screen.json", R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080,
                                            "logicalDpi": 96, "dpr": 1}]})");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string before = platform != nullptr ? platform : "offscreen";
  ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + env.path("screen.json")).c_str(), 1);
  auto qen = StartReady();
  ::setenv("QT_QPA_PLATFORM", before.c_str(), 1);
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
  std::ifstream file(env.root() + "/final.ini");
  const std::string ini((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const char* line : {"[Form]\r\n", "\r\nLeft=277\r\n", "\r\nTop=156\r\n", "\r\nWidth=1366\r\n",
                           "\r\nHeight=768\r\n", "\r\nWindowState=0\r\n"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
}

// Once its window and automation server are up, a copy says so in one line:
// where it works, its bus name, its module line's folder and poll period. It
// works in its root folder whatever folder it was started in.
TEST_F(QenProgram, EveryStartWorksInItsRootAndSaysSoInOneLine) {
  ASSERT_NE(std::filesystem::current_path(), env.root());
  auto qen = Start();
  const std::optional<std::string> line = qen->ReadLine();
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "Qen runs: working folder " + env.root() +
                       "; automation on the session bus as Qen.AutoQen; module line folder c:\\Fel\\Lam\\CfgQen\\ (" +
                       env.root() + "/c/Fel/Lam/CfgQen/), poll period 5000 ms");
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(qen->Pid()) + "/cwd"), env.root());
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
}

TEST_F(QenProgram, WithoutASessionBusTheStartLineSaysAutomationIsOffAndHowToGetIt) {
  const std::string busAddress = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + env.path("no-bus")).c_str(), 1);
  auto qen = Start();
  ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
  const std::optional<std::string> line = qen->ReadLine();
  ASSERT_TRUE(line);
  EXPECT_NE(line->find("; automation off: no session bus (start Qen in a desktop session, or under dbus-run-session); "),
            std::string::npos)
      << *line;
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
}

// The bus starts a copy in its own folder; the module line's folder relative
// to the working folder (the sample folder, which gets the default files)
// is still found below the root.
TEST_F(QenProgram, ACopyTheBusStartsWorksInItsRootToo) {
  env.write("root/c/Fel/Qen/QenPathFile.txt", ".\\smplcfg\\\r\n");
  ASSERT_EQ(Start({"/REGSERVER"})->Wait(), 0);
  AutoClient client(kAutoQen);
  EXPECT_EQ(client.Call("create"), "object /AutoQen/1");
  EXPECT_TRUE(std::filesystem::exists(env.root() + "/smplcfg/tpCom.cfg"));
  EXPECT_FALSE(std::filesystem::exists(env.path("smplcfg")));
  EXPECT_EQ(client.Call("release"), "ok");
  EXPECT_EQ(client.Call("wait-gone"), "gone");
  ASSERT_TRUE(AwaitLastCopyEnded());
}

TEST_F(QenProgram, ServesTheEngineAndTheNewestObjectHearsItsEvents) {
  auto qen = StartReady();
  auto older = Advised();
  auto newer = Advised();
  // Whatever reached the older object while it held the hook.
  older->Forget();
  EXPECT_EQ(older->Call("get GetCntRepData"), kCntRepData);
  EXPECT_EQ(older->Call("get GetCntRepData 5"), "reply 13");
  EXPECT_EQ(older->Call("get "), "reply ");

  // A logging setter fires 7, heard only by the newest object's sinks.
  EXPECT_EQ(older->Call("set SetCstSum 15 3"), "reply 3");
  ExpectChangeLogCode(*newer);
  EXPECT_TRUE(older->Quiet());
  // The older client's new object takes the hook over.
  Advise(*older);
  newer->Forget();
  EXPECT_EQ(newer->Call("set SetCstSum 15 4"), "reply 4");
  ExpectChangeLogCode(*older);
  EXPECT_TRUE(newer->Quiet());

  // The release of any object leaves the events unheard until a new object exists.
  EXPECT_EQ(older->Call("release"), "ok");
  older->Forget();
  EXPECT_EQ(newer->Call("set SetCstSum 15 5"), "reply 5");
  EXPECT_TRUE(newer->Quiet());
  EXPECT_TRUE(older->Quiet());
  Advise(*newer);
  EXPECT_EQ(newer->Call("set SetCstSum 15 2"), "reply 2");
  ExpectChangeLogCode(*newer);
  EXPECT_TRUE(older->Quiet());

  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
}

TEST_F(QenProgram, EveryPollCycleReachesTheNewestObject) {
  {
    // The shortest poll period, two seconds; the line has no modules.
    auto qen = StartReady();
    AutoClient client(kAutoQen);
    EXPECT_TRUE(client.Call("create").starts_with("object "));
    EXPECT_EQ(client.Call("set SetCstSum 15 2"), "reply 2");
    qen->Kill(SIGTERM);
    EXPECT_EQ(qen->Wait(), 0);
  }
  auto qen = StartReady();
  auto older = Advised();
  auto newer = Advised();
  // Whatever reached the older object while it held the hook.
  older->Forget();
  EXPECT_TRUE(AwaitCycleEnds(*newer, 2));
  EXPECT_TRUE(older->Quiet());
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
}

TEST_F(QenProgram, ConfigurationFaultOfTheLineSavesAndEndsWithCode1) {
  const struct {
    const char* file;
    const char* text;
    const char* says;
  } cases[] = {
      // Board 5 does not exist: the line cannot open.
      {"tp9171.cfg", "$300 5 10994000 4800\r\n", "Не верный номер платы 5"},
      // A module line, met by the line's worker while the window runs.
      {"tpRp8a.cfg", "Rp8a\t1\t1\t23\t2\t2500\t62.5\t62.5\t62.5\r\n",
       "tpRp8a.cfg, строка 1: поля разделены табуляцией, ожидаются пробелы"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string cfg = std::string("root/c/Fel/Lam/CfgQen/") + c.file;
    env.write(cfg, c.text);
    auto qen = StartWithErrors();
    std::string said;
    for (std::optional<std::string> line; (line = qen->ReadLine());) said += *line + "\n";
    EXPECT_EQ(qen->Wait(), 1);
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    for (const char* file : {"QenConst.bin", "QenAlarm.bin", "QenRepData.bin"})
      EXPECT_TRUE(std::filesystem::exists(DataFile(file))) << file;
    std::filesystem::remove(env.path(cfg));
    ASSERT_TRUE(AwaitLastCopyEnded());
  }
}

TEST_F(QenProgram, ClientThatDiesReleasesWhatItHeld) {
  auto qen = StartReady({"/AUTOMATION"});
  auto survivor = Advised();
  auto dying = Advised();
  survivor->Forget();
  const std::string dyingName = dying->Call("name").substr(5);
  EXPECT_EQ(survivor->Call("set SetCstSum 15 3"), "reply 3");
  ExpectChangeLogCode(*dying);
  dying->Process().Kill(SIGKILL);
  // Once the bus has told its clients that the dead one left, the program
  // hears of it before any later call of the survivor.
  EXPECT_EQ(survivor->Call("wait-gone " + dyingName), "gone");

  // Its object held the hook: the survivor's old object hears nothing, its new one does.
  EXPECT_EQ(survivor->Call("set SetCstSum 15 4"), "reply 4");
  EXPECT_TRUE(survivor->Quiet());
  Advise(*survivor);
  EXPECT_EQ(survivor->Call("set SetCstSum 15 2"), "reply 2");
  ExpectChangeLogCode(*survivor);

  // The dead client's object is gone too: the copy ends with the survivor's
  // end, and saves on its way out.
  survivor->Process().Kill(SIGKILL);
  EXPECT_EQ(qen->Wait(), 0);
  EXPECT_EQ(ReadBack("GetCstSum 15"), "reply 2");
}

TEST_F(QenProgram, BusStartedCopyEndsWithItsLastObjectAndSaves) {
  const struct {
    const char* start;
    bool ends;
    const char* period;
  } cases[] = {{"/AUTOMATION", true, "2"}, {"-Embedding", true, "3"}, {"", false, "4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    auto qen = StartReady(Switch(c.start));
    AutoClient first(kAutoQen), second(kAutoQen);
    EXPECT_TRUE(first.Call("create").starts_with("object "));
    EXPECT_TRUE(second.Call("create").starts_with("object "));
    EXPECT_EQ(first.Call(std::string("set SetCstSum 15 ") + c.period), std::string("reply ") + c.period);
    EXPECT_EQ(first.Call("release"), "ok");
    EXPECT_EQ(second.Call("get GetCntRepData 0"), "reply 73");
    // The last release is answered before the program ends.
    EXPECT_EQ(second.Call("release"), "ok");
    if (c.ends) {
      EXPECT_EQ(qen->Wait(), 0);
      EXPECT_EQ(second.Call("wait-gone"), "gone");
    } else {
      EXPECT_TRUE(second.Call("create").starts_with("object "));
      qen->Kill(SIGTERM);
      EXPECT_EQ(qen->Wait(), 0);
    }
    EXPECT_EQ(ReadBack("GetCstSum 15"), std::string("reply ") + c.period);
  }
}

TEST_F(QenProgram, SignalsAndTheSessionsEndRunTheSavesOfDestruction) {
  int period = 2;
  for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signo);
    std::filesystem::remove(DataFile("QenConst.bin"));
    auto qen = StartReady();
    AutoClient client(kAutoQen);
    EXPECT_TRUE(client.Call("create").starts_with("object "));
    ++period;
    EXPECT_EQ(client.Call("set SetCstSum 15 " + std::to_string(period)), "reply " + std::to_string(period));
    qen->Kill(signo);
    EXPECT_EQ(qen->Wait(), 0);
    EXPECT_TRUE(std::filesystem::exists(DataFile("QenConst.bin")));
  }
  EXPECT_EQ(ReadBack("GetCstSum 15"), "reply 5");
}

TEST_F(QenProgram, SecondCopyEndsAtOnceWhateverItsSwitches) {
  auto first = StartReady();
  // A second copy that looked at its switches would rewrite or remove this.
  env.write("data/dbus-1/services/Qen.AutoQen.service", "untouched");
  for (const char* start : {"", "/REGSERVER", "-unregserver", "/AUTOMATION"}) {
    SCOPED_TRACE(start);
    auto second = StartWithErrors(Switch(start));
    // One line says why it ends, and where the lock it met is.
    EXPECT_EQ(second->ReadLine(), std::string(QEN_PROGRAM_PATH) + ": a copy already runs (process " +
                                      std::to_string(first->Pid()) + " holds " + env.path("run") +
                                      "/CltQen.lock); this one ends");
    EXPECT_EQ(second->ReadLine(), std::nullopt);
    EXPECT_EQ(second->Wait(), 0);
    EXPECT_EQ(env.read("data/dbus-1/services/Qen.AutoQen.service"), "untouched");
  }
  // No second window was made and destroyed: no shutdown save has written
  // the summary archive yet (what changes is saved as it changes, but the
  // archive only by the cycle and at the end).
  EXPECT_FALSE(std::filesystem::exists(env.root() + "/c/Fel/Qen/Otchet"));
  AutoClient client(kAutoQen);
  EXPECT_TRUE(client.Call("create").starts_with("object "));
  EXPECT_EQ(client.Call("get GetCntRepData"), kCntRepData);
  first->Kill(SIGTERM);
  EXPECT_EQ(first->Wait(), 0);
}

// A copy started where the session's folder is another, or none (a console,
// su or service login of the same user), on the same station folder: the
// folder's own lock stops it, and it names the copy that serves the folder.
// What the first copy saves at its end is then all that is saved.
TEST_F(QenProgram, OneStationFolderIsServedByOneCopyWhateverTheSession) {
  auto first = StartReady();
  AutoClient client(kAutoQen);
  ASSERT_TRUE(client.Call("create").starts_with("object "));
  EXPECT_EQ(client.Call("set SetStrAliasPrt 0 from-bus"), "reply from-bus");
  ::setenv("XDG_RUNTIME_DIR", env.path("other-session").c_str(), 1);
  std::filesystem::create_directories(env.path("other-session"));
  auto second = StartWithErrors();
  EXPECT_EQ(second->ReadLine(), std::string(QEN_PROGRAM_PATH) + ": a copy already runs (process " +
                                    std::to_string(first->Pid()) + " holds " + env.root() +
                                    "/CltQen.lock); this one ends");
  EXPECT_EQ(second->Wait(), 0);
  first->Kill(SIGTERM);
  EXPECT_EQ(first->Wait(), 0);
  ::setenv("XDG_RUNTIME_DIR", env.path("run").c_str(), 1);
  EXPECT_EQ(ReadBack("GetListAliasPrt"), R"(reply AliasPrt:\r\nfrom-bus\r\nEndAliasPrt\r\n)");
}

// The board ports are of no concern to a station without boards: only a
// configured board makes the program say why it cannot reach it.
TEST_F(QenProgram, TheBoardPortsAreMentionedOnlyWithABoard) {
  const std::string socket = env.path("no-boards.sock");
  ::setenv("QEN_BOARD_PORTS", socket.c_str(), 1);
  const std::string refusal = "Qen: нет связи с эмулятором плат связи " + socket + " (No such file or directory)";
  auto plain = StartWithErrors();
  for (const std::string& line : LinesBeforeTheStart(*plain)) EXPECT_EQ(line.find("плат связи"), std::string::npos) << line;
  plain->Kill(SIGTERM);
  EXPECT_EQ(plain->Wait(), 0);
  ASSERT_TRUE(AwaitLastCopyEnded());

  env.write("root/c/Fel/Lam/CfgQen/tp9171.cfg", "$300  1  10994000  4800\r\n");
  auto withBoard = StartWithErrors();
  const std::vector<std::string> lines = LinesBeforeTheStart(*withBoard);
  ::unsetenv("QEN_BOARD_PORTS");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), refusal), 1) << ::testing::PrintToString(lines);
  withBoard->Kill(SIGTERM);
  EXPECT_EQ(withBoard->Wait(), 0);
}

TEST_F(QenProgram, RegistrationFollowsTheSwitches) {
  const std::string expected =
      platform::ActivationFileText("Qen.AutoQen", std::filesystem::canonical(QEN_PROGRAM_PATH).string());
  EXPECT_EQ(Start({"/RegServer"})->Wait(), 0);
  EXPECT_EQ(env.read("data/dbus-1/services/Qen.AutoQen.service"), expected);
  EXPECT_EQ(Start({"-UNREGSERVER"})->Wait(), 0);
  EXPECT_FALSE(std::filesystem::exists(ServiceFile()));
  // Neither made a window: the station's data folder was never touched.
  EXPECT_FALSE(std::filesystem::exists(env.root() + "/c"));

  auto plain = StartReady();
  EXPECT_EQ(env.read("data/dbus-1/services/Qen.AutoQen.service"), expected);
  plain->Kill(SIGTERM);
  EXPECT_EQ(plain->Wait(), 0);
}

TEST_F(QenProgram, ActivationStartsTheProgramThroughItsFile) {
  ASSERT_EQ(Start({"/REGSERVER"})->Wait(), 0);
  AutoClient client(kAutoQen);
  EXPECT_EQ(client.Call("create"), "object /AutoQen/1");
  EXPECT_EQ(client.Call("get GetCntRepData 0"), "reply 73");
  EXPECT_EQ(client.Call("set SetCstSum 15 2"), "reply 2");
  EXPECT_EQ(client.Call("release"), "ok");
  EXPECT_EQ(client.Call("wait-gone"), "gone");
  // The bus started the copy: the test cannot wait for its end otherwise.
  ASSERT_TRUE(AwaitLastCopyEnded());
  EXPECT_EQ(ReadBack("GetCstSum 15"), "reply 2");
}

TEST_F(QenProgram, WithoutItsBusNameOnlyAHandStartedCopyRuns) {
  // Another program owns the name without holding this session's lock or
  // this station folder's.
  ::setenv("XDG_RUNTIME_DIR", env.path("elsewhere").c_str(), 1);
  ::setenv("QEN_ROOT", env.path("elsewhere").c_str(), 1);
  std::filesystem::create_directories(env.path("elsewhere"));
  ChildProcess squatter({FakeServerPath()});
  ASSERT_TRUE(squatter.AwaitLine("ready"));
  ::setenv("XDG_RUNTIME_DIR", env.path("run").c_str(), 1);
  ::setenv("QEN_ROOT", env.root().c_str(), 1);

  // No client could reach or release a copy the bus started: it ends
  // before it touches the station's files.
  EXPECT_EQ(Start({"/AUTOMATION"})->Wait(), 1);
  EXPECT_FALSE(std::filesystem::exists(env.root() + "/c"));

  // A copy started by hand runs on without automation, and saves at its end.
  auto qen = Start();
  ASSERT_TRUE(AwaitFile(DataFile("QenTekRepD.bin")));  // its window exists
  AutoClient client(kAutoQen);
  EXPECT_EQ(client.Call("create"), "object /AutoQen/1");
  EXPECT_EQ(client.Call("get GetCntRepData 0"), "reply Get:GetCntRepData 0");
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
  EXPECT_TRUE(std::filesystem::exists(DataFile("QenConst.bin")));
}

}  // namespace

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Item 0 of the system configuration in QenConst.bin, -1 while there is no whole file.
int32_t StationNumberInFile(const std::string& path) {
  const std::string bytes = ReadFile(path);
  if (bytes.size() != 12203) return -1;
  return static_cast<int32_t>(static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8 |
                              static_cast<uint8_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

// CPU time, in seconds, of a process or thread by its "stat" file; 0 when it is gone.
double CpuSeconds(const std::filesystem::path& statFile) {
  std::ifstream stat(statFile);
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  if (text.empty()) return 0;
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// CPU time, in seconds, that the threads of the process other than its main
// (window) thread have used so far: the module line's worker among them.
double WorkerCpuSeconds(pid_t pid) {
  double seconds = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec))
    if (task.path().filename() != std::to_string(pid)) seconds += CpuSeconds(task.path() / "stat");
  return seconds;
}

}  // namespace

// Killed outright right after a change of the constants and an alarm line:
// both are on disk already, and the next start says the last run ended
// without its shutdown save.
TEST_F(QenProgram, AKillRightAfterAChangeLosesNothing) {
  {
    auto qen = StartReady();
    AutoClient client(kAutoQen);
    ASSERT_TRUE(client.Call("create").starts_with("object "));
    EXPECT_EQ(client.Call("set SetCstSum 0 77"), "reply 77");
    // An all-data file in a folder that is a file (a user's: no command
    // makes a folder where a file of the station belongs): its alarm line.
    env.write("root/c/Fel/Qen/Blocker", "a user's file");
    EXPECT_EQ(client.Call(R"(set SetStrPathFile 4 c:\Fel\Qen\Blocker\)"), R"(reply c:\Fel\Qen\Blocker\)");
    EXPECT_EQ(client.Call("set SaveStrAllData"), "reply 1");
    const std::string alarm = "записи в файл среза всех данных";
    EXPECT_NE(client.Call("get GetListAlarm").find(alarm), std::string::npos);
    ASSERT_TRUE(Await([&] {
      const auto list = qen::ReadListStream(ReadFile(DataFile("QenAlarm.bin")));
      return StationNumberInFile(DataFile("QenConst.bin")) == 77 && list && list->find(alarm) != std::string::npos;
    }));
    qen->Kill(SIGKILL);
    EXPECT_EQ(qen->Wait(), 128 + SIGKILL);
  }
  ASSERT_TRUE(AwaitLastCopyEnded());
  EXPECT_EQ(ReadBack("GetCstSum 0"), "reply 77");
  const std::string alarms = ReadBack("GetListAlarm");
  EXPECT_NE(alarms.find("записи в файл среза всех данных"), std::string::npos);
  EXPECT_NE(alarms.find("Предыдущий сеанс завершён без сохранения данных!"), std::string::npos);
}

// FIFOs where the station's files and the line's configuration belong: the
// start neither waits on them nor fails, the stored ones are kept aside and
// named, and a signal ends the program at once.
TEST_F(QenProgram, FifosInPlaceOfItsFilesHoldUpNeitherTheStartNorTheEnd) {
  const auto plainEnd = PlainEndElsewhere();
  for (const std::string relative : {"root/c/Fel/Qen/QenMaster.cfg", "root/c/Fel/Qen/QenConst.bin",
                                      "root/c/Fel/Qen/QenPathFile.txt", "root/c/Fel/Lam/CfgQen/tpCom.cfg",
                                      "root/c/Fel/Lam/CfgQen/tpSistem.cfg"}) {
    std::filesystem::create_directories(std::filesystem::path(env.path(relative)).parent_path());
    ASSERT_EQ(::mkfifo(env.path(relative).c_str(), 0600), 0) << relative;
  }
  auto qen = StartReady();
  AutoClient client(kAutoQen);
  ASSERT_TRUE(client.Call("create").starts_with("object "));
  const std::string alarms = client.Call("get GetListAlarm");
  for (const char* name : {"QenConst.bin", "QenPathFile.txt"})
    EXPECT_NE(alarms.find(std::string(R"(Файл не читается, сохранён как: c:\Fel\Qen\)") + name + "."),
              std::string::npos)
        << name;
  const auto start = std::chrono::steady_clock::now();
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2 * plainEnd + std::chrono::seconds(3));
}

// The far end of the station's serial line goes away while it polls: the
// line waits like a silent one instead of spinning a core, and the program
// still ends at once.
TEST_F(QenProgram, AClosedSerialLineSpinsNoCoreAndHoldsUpNoEnd) {
  const auto plainEnd = PlainEndWithShortestPeriod();
  auto emulator = std::make_unique<ModuleEmulator>();
  auto module = AnalogModule::Make("Rp8a");
  emulator->Attach(2, module);
  ::setenv("QEN_COM1", emulator->Device().c_str(), 1);
  env.write("root/c/Fel/Lam/CfgQen/tpCom.cfg", "1 4800\r\n");
  env.write("root/c/Fel/Lam/CfgQen/tpRp8a.cfg", "Rp8a 1 1 23 2 2500 62.5 62.5 62.5\r\n");
  auto qen = StartReady();
  auto client = Advised();
  // The first poll cycle has read the module (its opening read nothing).
  ASSERT_TRUE(Await([&] { return module->Reads() > 0; }));
  emulator.reset();
  const double cpu = WorkerCpuSeconds(qen->Pid());
  // The cycle under way when the line closed ends, then one that met it.
  client->Forget();
  ASSERT_TRUE(AwaitCycleEnds(*client, 2));
  EXPECT_LT(WorkerCpuSeconds(qen->Pid()) - cpu, 0.2);
  // The closed line adds about 0.6 s to the end the program takes without
  // it on an idle machine, up to twice that on a loaded one, where the
  // program's own work may take twice as long as when it was measured; a
  // poll that retries every byte added seven.
  const auto start = std::chrono::steady_clock::now();
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2 * plainEnd + std::chrono::seconds(2));
}

// An idle station, its line open without modules: no thread of it wakes
// more than 20 times a second; the line's worker sleeps until a tick or a
// request wakes it. The wake-ups are counted from the end of one poll cycle
// to the end of the next, once the start is behind the program, and weighed
// against how long that took on this machine now.
TEST_F(QenProgram, AnIdleStationWakesNoThreadMoreThan20TimesASecond) {
  auto qen = StartReady();
  auto client = Advised();
  // Its start (files, the window's layout) is behind it once a poll cycle
  // has ended.
  ASSERT_TRUE(AwaitCycleEnds(*client, 1));
  const auto before = ProcessUse(qen->Pid());
  const auto from = std::chrono::steady_clock::now();
  ASSERT_TRUE(AwaitCycleEnds(*client, 1));
  const TUseBetween idle = UseBetween(before, ProcessUse(qen->Pid()));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  RecordProperty("most_wake_ups", static_cast<int>(idle.mostWakeUps));
  RecordProperty("cpu_ms", static_cast<int>(idle.cpuSeconds * 1000));
  RecordProperty("window_ms", static_cast<int>(seconds * 1000));
  EXPECT_LE(idle.mostWakeUps, 20 * seconds) << "wake-ups of its busiest thread in " << seconds << " s";
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
}

// A station of two serial lines whose modules all fall silent: each poll
// cycle then waits out their time-outs, for longer than the poll period, and
// the program still ends about as fast as without a line, every save done.
TEST_F(QenProgram, SilentModulesOnEveryLineHoldUpNoEnd) {
  const auto plainEnd = PlainEndWithShortestPeriod();
  std::vector<std::unique_ptr<ModuleEmulator>> lines;
  std::vector<std::shared_ptr<AnalogModule>> analog;
  for (int com = 1; com <= 2; ++com) {
    lines.push_back(std::make_unique<ModuleEmulator>());
    for (int address : {2, 4}) {
      analog.push_back(AnalogModule::Make("Rp8a"));
      lines.back()->Attach(address, analog.back());
    }
    lines.back()->Attach(3, CounterModule::Make("Rk2h"));
    ::setenv(("QEN_COM" + std::to_string(com)).c_str(), lines.back()->Device().c_str(), 1);
  }
  env.write("root/c/Fel/Lam/CfgQen/tpCom.cfg", "1 4800\r\n2 4800\r\n");
  env.write("root/c/Fel/Lam/CfgQen/tpRp8a.cfg",
            "Rp8a 1 1 23 2 2500 62.5 62.5 62.5\r\nRp8a 2 1 23 4 2500 62.5 62.5 62.5\r\n"
            "Rp8a 3 2 23 2 2500 62.5 62.5 62.5\r\nRp8a 4 2 23 4 2500 62.5 62.5 62.5\r\n");
  env.write("root/c/Fel/Lam/CfgQen/tpRk2h.cfg",
            "Rk2h 1 1 23 3 7374.7253 1 1 0 0 2.0 4.0\r\nRk2h 2 2 23 3 7374.7253 1 1 0 0 2.0 4.0\r\n");
  auto qen = StartReady();
  ASSERT_TRUE(Await([&] {
    return std::all_of(analog.begin(), analog.end(), [](const auto& m) { return m->Reads() > 0; });
  }));
  for (auto& line : lines) {
    line->SetReplyFilter([](const std::string&) { return std::string(); });
    line->ClearReceived();
  }
  // A cycle of silent modules, which takes about three seconds, runs once a
  // request goes unanswered.
  ASSERT_TRUE(lines.front()->WaitReceived(1, static_cast<int>(kWait.count())));
  const auto start = std::chrono::steady_clock::now();
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
  const auto took = std::chrono::steady_clock::now() - start;
  RecordProperty("end_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  RecordProperty("plain_end_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(plainEnd).count()));
  // The program's own work may take twice as long on a loaded machine as
  // when it was measured.
  EXPECT_LT(took, 2 * plainEnd + std::chrono::seconds(1))
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms against "
      << std::chrono::duration_cast<std::chrono::milliseconds>(plainEnd).count() << " ms without a line";
  EXPECT_FALSE(std::filesystem::exists(DataFile("QenRun.flg"))) << "the shutdown save ran";
}

// Fourteen modules that never answer their identification: the opening of
// the line at the start waits them out (about four seconds) on the line's
// worker, while the window and automation go on. The first object and small
// calls during the opening answer as fast as they do without the silent
// modules; their states are known once the opening has come to the module
// after them, on the second line.
TEST_F(QenProgram, AnOpeningBehindSilentModulesHoldsUpNoClient) {
  using Clock = std::chrono::steady_clock;
  const auto timed = [](AutoClient& client, const std::string& command, const std::string& reply) {
    const auto start = Clock::now();
    EXPECT_EQ(client.Call(command).substr(0, reply.size()), reply) << command;
    return Clock::now() - start;
  };
  // The floor: a start without a line, on this machine now; the longest of
  // a few calls.
  Clock::duration plainCreate, plainCall{};
  {
    auto qen = StartReady();
    AutoClient client(kAutoQen);
    plainCreate = timed(client, "create", "object ");
    for (int k = 0; k < 5; ++k) plainCall = std::max(plainCall, timed(client, "get GetCntRepData 5", "reply 13"));
    qen->Kill(SIGTERM);
    EXPECT_EQ(qen->Wait(), 0);
    ASSERT_TRUE(AwaitLastCopyEnded());
  }

  ModuleEmulator com1, com2;
  auto after = std::make_shared<ScriptedModule>("Rp8h");
  com2.Attach(1, after);
  const auto opened = [&] {
    const auto received = after->Received();
    return std::any_of(received.begin(), received.end(), [](const auto& f) { return f.first == kCmdIdentify; });
  };
  ::setenv("QEN_COM1", com1.Device().c_str(), 1);
  ::setenv("QEN_COM2", com2.Device().c_str(), 1);
  env.write("root/c/Fel/Lam/CfgQen/tpCom.cfg", "1 4800\r\n2 4800\r\n");
  std::string silent;
  for (int address = 1; address <= 14; ++address)
    silent += "Rp8a " + std::to_string(address) + " 1 23 " + std::to_string(address) + " 2500 62.5 62.5 62.5\r\n";
  env.write("root/c/Fel/Lam/CfgQen/tpRp8a.cfg", silent);
  env.write("root/c/Fel/Lam/CfgQen/tpRp8h.cfg", "Rp8h 1 2 23 1 99.854 99.854\r\n");

  auto qen = StartReady();
  AutoClient client(kAutoQen);
  const auto create = timed(client, "create", "object ");
  Clock::duration longest{};
  int duringOpening = 0;
  for (const auto until = Clock::now() + std::chrono::minutes(1); !opened() && Clock::now() < until;) {
    longest = std::max(longest, timed(client, "get GetCntRepData 5", "reply 13"));
    if (!opened()) ++duringOpening;
  }
  EXPECT_GE(duringOpening, 1) << "calls answered while the opening went on";
  // The window's creation varies with the machine's load: room for twice it.
  EXPECT_LT(create, 2 * plainCreate + std::chrono::milliseconds(500));
  EXPECT_LT(longest, plainCall + std::chrono::milliseconds(500));
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
}

namespace {

// CPU time, in seconds, that the whole process has used so far.
double ProcessCpuSeconds(pid_t pid) { return CpuSeconds("/proc/" + std::to_string(pid) + "/stat"); }

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

}  // namespace

// The disk is full: the constants, written on change, and the files of
// every cycle fail, each named once however often it is tried. Once there
// is room the writes go on by themselves, the alarm list says so once, and
// a change acknowledged after that survives a kill.
TEST_F(QenProgram, AFullDiskIsNamedOnceAndWhatIsAcknowledgedAfterItSurvivesAKill) {
  std::unique_ptr<ChildProcess> qen;
  {
    FileSizeLimit full(4096);
    qen = Start();
  }
  ASSERT_EQ(AutoClient(kAutoQen).Call("wait-owned"), "owned");
  auto client = Advised();
  EXPECT_EQ(client->Call("set SetCstSum 15 2"), "reply 2");  // a cycle every 2 s
  EXPECT_EQ(client->Call("set SetCstSum 0 111"), "reply 111");
  const std::string failed = R"(Ошибка записи в файл: c:\Fel\Qen\)";
  ASSERT_TRUE(Await([&] {
    const std::string alarms = client->Call("get GetListAlarm");
    return alarms.find(failed + "QenConst.bin") != std::string::npos &&
           alarms.find(failed + "QenTekRepD.bin") != std::string::npos;
  }));
  // Two more cycles, each with its writes, and the saves of their seconds.
  client->Forget();
  ASSERT_TRUE(AwaitCycleEnds(*client, 2));
  std::string alarms = client->Call("get GetListAlarm");
  for (const char* name : {"QenConst.bin", "QenOtchet.bin", "QenTekRepD.bin"})
    EXPECT_EQ(Occurrences(alarms, failed + name), 1u) << name << "\n" << alarms;
  EXPECT_NE(StationNumberInFile(DataFile("QenConst.bin")), 111);

  ASSERT_TRUE(FileSizeLimit::GiveRoom(qen->Pid()));
  EXPECT_TRUE(Await([&] { return StationNumberInFile(DataFile("QenConst.bin")) == 111; }));
  const std::string resumed = R"(Запись в файл восстановлена: c:\Fel\Qen\QenConst.bin)";
  EXPECT_TRUE(Await([&] { return client->Call("get GetListAlarm").find(resumed) != std::string::npos; }));
  EXPECT_EQ(client->Call("set SetCstSum 0 333"), "reply 333");
  EXPECT_TRUE(Await([&] { return StationNumberInFile(DataFile("QenConst.bin")) == 333; }));
  qen->Kill(SIGKILL);
  EXPECT_EQ(qen->Wait(), 128 + SIGKILL);
  client.reset();
  ASSERT_TRUE(AwaitLastCopyEnded());
  EXPECT_EQ(ReadBack("GetCstSum 0"), "reply 333");
  alarms = ReadBack("GetListAlarm");
  EXPECT_EQ(Occurrences(alarms, failed + "QenConst.bin"), 1u);
  EXPECT_EQ(Occurrences(alarms, resumed), 1u);
}

// What a start must not take as the station's: a link in place of the
// constants that leads outside and nowhere, an alias file of 200 MB, the
// temporary files of a run that was killed. The first two are kept aside and
// named, the last removed; the start and the end take no time for them, and
// nothing is made where the link pointed.
TEST_F(QenProgram, AStartTakesNoFileThatIsNotTheStations) {
  const auto plainEnd = PlainEndElsewhere();
  std::filesystem::create_directories(env.path("root/c/Fel/Qen"));
  std::filesystem::create_directories(env.path("outside"));
  std::filesystem::create_symlink(env.path("outside/QenConst.bin"), DataFile("QenConst.bin"));
  {
    std::ofstream huge(DataFile("QenAliasPrt.txt"));
  }
  std::filesystem::resize_file(DataFile("QenAliasPrt.txt"), 200u << 20);
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::string leftover = DataFile(".QenOtchet.bin.") + std::to_string(dead) + ".3";
  env.write(leftover.substr(env.dir().size() + 1), "half a file");

  auto qen = StartReady();
  AutoClient client(kAutoQen);
  ASSERT_TRUE(client.Call("create").starts_with("object "));
  const std::string alarms = client.Call("get GetListAlarm");
  EXPECT_NE(alarms.find(R"(Файл не читается, сохранён как: c:\Fel\Qen\QenConst.bin.)"), std::string::npos) << alarms;
  EXPECT_NE(alarms.find(R"(Файл больше допустимого, сохранён как: c:\Fel\Qen\QenAliasPrt.txt.)"), std::string::npos)
      << alarms;
  EXPECT_EQ(client.Call("get GetListAliasPrt"), R"(reply AliasPrt:\r\nEndAliasPrt\r\n)");
  EXPECT_FALSE(std::filesystem::exists(leftover));
  const auto start = std::chrono::steady_clock::now();
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2 * plainEnd + std::chrono::seconds(3));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(DataFile("QenConst.bin"))));
  EXPECT_TRUE(std::filesystem::is_empty(env.path("outside")));
}

// Commands that name paths outside the station's folders are refused with
// "0", and nothing is written there.
TEST_F(QenProgram, CommandsWriteNothingOutsideTheStationsFolders) {
  auto qen = StartReady();
  AutoClient client(kAutoQen);
  ASSERT_TRUE(client.Call("create").starts_with("object "));
  std::filesystem::create_directories(env.path("outside"));
  const std::string outside = env.path("outside/k.bin");
  const std::string commands[] = {"set SaveConst " + outside, R"(set SaveConst ..\outside\k.bin)",
                                  "set SetStrPathFile 4 " + env.path("outside/"), "set LoadPathFile /etc/passwd"};
  for (const std::string& command : commands)
    EXPECT_EQ(client.Call(command), "reply 0") << command;
  EXPECT_EQ(client.Call("set SaveStrAllData"), "reply 1");
  EXPECT_TRUE(std::filesystem::is_empty(env.path("outside")));
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
}

// A command far longer than any station sends is refused unread, with a
// reply that says why and an alarm line; the program answers the next
// client at once and stays idle.
TEST_F(QenProgram, AnOversizedCommandIsRefusedAndHoldsUpNoOtherClient) {
  auto qen = StartReady();
  AutoClient sender(kAutoQen), other(kAutoQen);
  ASSERT_TRUE(sender.Call("create").starts_with("object "));
  ASSERT_TRUE(other.Call("create").starts_with("object "));
  const auto plain = TimeOf([&] { EXPECT_EQ(other.Call("get GetCntRepData 0"), "reply 73"); });
  // Passing 64 MiB through the bus takes some seconds, many on a loaded machine.
  EXPECT_EQ(sender.Call("set-padded " + std::to_string(64u << 20) + " SetStrAliasPrt 0 ", std::chrono::minutes(3)),
            "error org.freedesktop.DBus.Error.LimitsExceeded Команда отклонена: длиннее 65536 знаков (67108881): "
            "SetStrAliasPrt");
  // As fast as before it, with the room a loaded machine needs.
  EXPECT_LT(TimeOf([&] { EXPECT_EQ(other.Call("get GetCntRepData 0"), "reply 73"); }),
            4 * plain + std::chrono::seconds(2));
  EXPECT_NE(other.Call("get GetListAlarm").find("Команда отклонена: длиннее 65536 знаков"), std::string::npos);
  EXPECT_EQ(other.Call("get GetListAliasPrt"), R"(reply AliasPrt:\r\nEndAliasPrt\r\n)");
  // Idle through two checks of the saves.
  const double cpu = ProcessCpuSeconds(qen->Pid());
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  EXPECT_LT(ProcessCpuSeconds(qen->Pid()) - cpu, 0.2);
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
}

// A client that sends refused commands without end takes one line of the
// alarm list: the lines before them stay listed, and saved.
TEST_F(QenProgram, RefusedCommandsPushNoOtherLineOutOfTheAlarmList) {
  auto qen = StartReady();
  AutoClient client(kAutoQen), flood(kAutoQen);
  const std::string object = client.Call("create");
  ASSERT_TRUE(object.starts_with("object "));
  // An all-data file in a folder that is a file: an alarm line of the station's own.
  env.write("root/c/Fel/Qen/Blocker", "a user's file");
  EXPECT_EQ(client.Call(R"(set SetStrPathFile 4 c:\Fel\Qen\Blocker\)"), R"(reply c:\Fel\Qen\Blocker\)");
  EXPECT_EQ(client.Call("set SaveStrAllData"), "reply 1");
  const std::string before = client.Call("get GetListAlarm");
  ASSERT_NE(before.find("записи в файл среза всех данных"), std::string::npos) << before;

  EXPECT_EQ(flood.Call("use " + object.substr(7)), "ok");
  EXPECT_EQ(flood.Call("flood 300 GetAllData " + std::string(70000, 'x')), "sent");
  // A call sent after them on the same connection is answered once all 300 are refused.
  EXPECT_EQ(flood.Call("fence"), "fenced");
  const std::string refusal = "Команда отклонена: длиннее 65536 знаков (70011): GetAllData";
  const std::string after = client.Call("get GetListAlarm");
  // Every line listed before is listed still (line ends shown as "\r\n").
  std::string_view lines(before);
  lines.remove_prefix(std::min(lines.size(), lines.find("\\r\\n") + 4));
  for (std::size_t end; (end = lines.find("\\r\\n")) != std::string_view::npos; lines.remove_prefix(end + 4)) {
    const std::string line(lines.substr(0, end));
    if (!line.starts_with("EndAlarm")) {
      EXPECT_NE(after.find(line), std::string::npos) << line;
    }
  }
  EXPECT_EQ(Occurrences(after, refusal), 1u) << after;
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
  const auto saved = qen::ReadListStream(ReadFile(DataFile("QenAlarm.bin")));
  ASSERT_TRUE(saved.has_value());
  EXPECT_NE(saved->find("записи в файл среза всех данных"), std::string::npos);
}

// A session bus that no longer answers holds up the program's end by a
// second at most: it ends within 2 s of SIGTERM, its files saved.
TEST_F(QenProgram, AHungBusHoldsUpTheEndNoMoreThanASecond) {
  const auto plainEnd = PlainEndElsewhere();
  auto qen = StartReady();
  AutoClient client(kAutoQen);
  ASSERT_TRUE(client.Call("create").starts_with("object "));
  ASSERT_EQ(::kill(bus.DaemonPid(), SIGSTOP), 0);
  const auto start = std::chrono::steady_clock::now();
  qen->Kill(SIGTERM);
  const auto code = qen->Wait(std::chrono::seconds(30));
  const auto took = std::chrono::steady_clock::now() - start;
  ::kill(bus.DaemonPid(), SIGCONT);
  EXPECT_EQ(code, 0);
  // The end's own time (twice it, for a busy machine), the one second it
  // gives the bus, and a late wake-up's room.
  EXPECT_LT(took, 2 * plainEnd + std::chrono::seconds(1) + testsupport::kLateWake)
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms, "
      << std::chrono::duration_cast<std::chrono::milliseconds>(plainEnd).count() << " ms with the bus answering";
  EXPECT_TRUE(std::filesystem::exists(DataFile("QenAlarm.bin")));
}

// The end of the session bus is said once, on standard error and in the
// alarm list, which the end of the program saves.
TEST_F(QenProgram, TheBusGoneIsSaidOnceInTheAlarmListAndOnStandardError) {
  auto qen = StartWithErrors();
  LinesBeforeTheStart(*qen);
  ASSERT_EQ(::kill(bus.DaemonPid(), SIGKILL), 0);
  EXPECT_TRUE(qen->AwaitLine("Qen: automation lost: the session bus closed the connection"));
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
  const auto saved = qen::ReadListStream(ReadFile(DataFile("QenAlarm.bin")));
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(Occurrences(*saved, "Автоматизация недоступна: шина сеанса закрыта"), 1u) << *saved;
}

// The tests that weigh the program against what the machine takes for the
// same work, run with no other test beside them.
class QenProgramAlone : public QenProgram {};

// A call of 64 MiB of any shape holds up the other clients no longer than
// the bus itself does, and leaves the program's memory as it was.
TEST_F(QenProgramAlone, ALargeCallOfAnyShapeHoldsUpOtherClientsNoLongerThanTheBusDoes) {
  auto qen = StartReadyFreeingAtOnce();
  ExpectLargeCallsHoldUpNoLongerThanTheBus(qen->Pid(), kAutoQen, "get GetCntRepData 0", "reply 73", "SetStrAliasPrt 0 ",
                                           "Команда отклонена: длиннее 65536 знаков (67108881): SetStrAliasPrt");
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
}

// Three clients that each send 400 calls at once and never read a reply hold
// up another client by a call each at most: a client's calls beyond a bound
// are refused, the rest served in turn with the other clients'. The
// program's memory stays near its usual size.
TEST_F(QenProgram, ClientsThatQueueCallsAndNeverReadHoldUpNoOther) {
  auto qen = StartReadyFreeingAtOnce();
  AutoClient other(kAutoQen);
  const std::string object = other.Call("create");
  ASSERT_TRUE(object.starts_with("object "));
  EXPECT_EQ(other.Call("get GetCntRepData 0"), "reply 73");
  // What one call of the floods takes on this machine now.
  const auto oneCall = TimeOf([&] { EXPECT_TRUE(other.Call("get GetAllData").starts_with("reply ")); });
  const double usual = ResidentMiB(qen->Pid());
  std::vector<std::unique_ptr<AutoClient>> floods;
  for (int i = 0; i < 3; ++i) {
    floods.push_back(std::make_unique<AutoClient>(kAutoQen));
    EXPECT_EQ(floods.back()->Call("use " + object.substr(7)), "ok");
    EXPECT_EQ(floods.back()->Call("flood 400 GetAllData"), "sent");
  }
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(other.Call("get GetCntRepData 0"), "reply 73");
  const auto waited = std::chrono::steady_clock::now() - asked;
  std::printf("a call behind 3 x 400 queued: %lld ms; memory %.0f MiB, %.0f MiB after\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()), usual,
              ResidentMiB(qen->Pid()));
  // Behind a call of each flood, twice as long on a loaded machine, with
  // room for the plain call itself; not behind the 1200 calls queued.
  EXPECT_LT(waited, 2 * 3 * oneCall + std::chrono::seconds(2));
  EXPECT_LT(ResidentMiB(qen->Pid()), usual + 32);
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
}
