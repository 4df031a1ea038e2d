// The station program's files as a site meets them: a file-size limit on the
// program, a mapping file of the site's own behind a link, a command that
// names a file the station keeps. The Qen program runs in processes of its
// own, with autoclient programs on a dbus-daemon of each test's own.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/AutomationClass.h"
#include "platform/SingleInstance.h"
#include "platform/StationClock.h"
#include "tests/support/AutoClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestEnv.h"

using namespace testsupport;
using platform::kAutoQen;
namespace fs = std::filesystem;

namespace {

class QenStoredFiles : public ::testing::Test {
 protected:
  static std::unique_ptr<ChildProcess> Start() {
    return std::make_unique<ChildProcess>(std::vector<std::string>{QEN_PROGRAM_PATH});
  }
  static std::unique_ptr<ChildProcess> StartReady() { return StartServing(QEN_PROGRAM_PATH, kAutoQen); }

  // A copy gives up its lock as it ends; the next one must not find it held.
  static bool AwaitLastCopyEnded() {
    return Await([] { return !platform::SingleInstance(kAutoQen.lockName).AnotherRuns(); });
  }

  std::string DataFile(const std::string& name) const { return env.root() + "/c/Fel/Qen/" + name; }
  std::string Read(const std::string& path) const { return env.read(path.substr(env.dir().size() + 1)); }

  TestEnv env;
  PrivateBus bus{env.dir()};
};

// The station's clock of a copy started now: 10:59:30, ten times as fast,
// so that its first hour closes within seconds. Gone with the object.
class FastClockNearTheHour {
 public:
  FastClockNearTheHour() {
    const platform::TStationClock clock(platform::EncodeDateTime(2026, 1, 15, 10, 59, 30), 10, platform::UnixNow());
    ::setenv("QEN_CLOCK", clock.Setting().c_str(), 1);
  }
  ~FastClockNearTheHour() { ::unsetenv("QEN_CLOCK"); }
  FastClockNearTheHour(const FastClockNearTheHour&) = delete;
  FastClockNearTheHour& operator=(const FastClockNearTheHour&) = delete;
};

}  // namespace

// Under a file-size limit below the report rings (336 600 bytes), set on the
// running program as a service's LimitFSIZE sets it, the hour close fails to
// write them: the alarm list names the file once, as for a full disk, and
// the program runs on and ends as it should.
TEST_F(QenStoredFiles, AFileSizeLimitFailsTheHourClosesWriteAndTheProgramRunsOn) {
  std::unique_ptr<ChildProcess> qen;
  {
    FastClockNearTheHour clock;
    qen = Start();
  }
  // The limit of the process, whose signals are as the test's: SIGXFSZ ends
  // a process unless it sees to it.
  rlimit limit{};
  ASSERT_EQ(::prlimit(qen->Pid(), RLIMIT_FSIZE, nullptr, &limit), 0);
  limit.rlim_cur = 200000;
  ASSERT_EQ(::prlimit(qen->Pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
  AutoClient client(kAutoQen);
  ASSERT_EQ(client.Call("wait-owned"), "owned");
  ASSERT_TRUE(client.Call("create").starts_with("object "));
  const std::string failed = R"(Ошибка записи в файл: c:\Fel\Qen\QenRepData.bin)";
  std::string alarms;
  EXPECT_TRUE(Await([&] {
    alarms = client.Call("get GetListAlarm");
    return alarms.find(failed) != std::string::npos || !alarms.starts_with("reply ");
  }));
  EXPECT_NE(alarms.find(failed), std::string::npos) << alarms;
  EXPECT_EQ(alarms.find(failed), alarms.rfind(failed)) << "named once";
  EXPECT_EQ(client.Call("get GetCstSum 15"), "reply 5") << "the program serves on";
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
}

// The site's own mapping file, behind a link to a file outside the station's
// folder, with its own line ends, leading blanks and empty lines: a run that
// changes nothing in it leaves it as it was, and the link a link.
TEST_F(QenStoredFiles, AnUnchangedSistemCfgBehindALinkIsLeftAsTheSiteWroteIt) {
  const std::string own = "; the site's mapping\n\n   [\n  Rs2a 3\n\tLC=P0 1\n]\n";
  env.write("site/tpSistem.cfg", own);
  const std::string link = env.root() + "/c/Fel/Lam/CfgQen/tpSistem.cfg";
  fs::create_directories(fs::path(link).parent_path());
  fs::create_symlink(env.path("site/tpSistem.cfg"), link);
  const auto written = fs::last_write_time(env.path("site/tpSistem.cfg"));
  auto qen = StartReady();
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(env.read("site/tpSistem.cfg"), own);
  EXPECT_EQ(fs::last_write_time(env.path("site/tpSistem.cfg")), written);
}

// "SaveConst" naming the report rings is refused: the rings stay in their
// file, so a program killed before it writes them again starts with every
// slot it had, and nothing is kept aside.
TEST_F(QenStoredFiles, SaveConstNamingTheReportRingsIsRefusedAndAKillLosesNothing) {
  {
    FastClockNearTheHour clock;
    auto qen = StartReady();
    AutoClient client(kAutoQen);
    ASSERT_TRUE(client.Call("create").starts_with("object "));
    // The hour closes and its slot is written with the rings.
    ASSERT_TRUE(Await([&] { return fs::exists(DataFile("QenRepData.bin")); }));
    const std::string rings = Read(DataFile("QenRepData.bin"));
    EXPECT_EQ(client.Call(R"(set SaveConst c:\Fel\Qen\QenRepData.bin)"), "reply 0");
    EXPECT_EQ(client.Call(R"(set SaveConst C:\fel\qen\QENREPDATA.BIN)"), "reply 0");
    EXPECT_EQ(Read(DataFile("QenRepData.bin")), rings);
    qen->Kill(SIGKILL);
    EXPECT_EQ(qen->Wait(), 128 + SIGKILL);
    EXPECT_EQ(Read(DataFile("QenRepData.bin")), rings);
  }
  ASSERT_TRUE(AwaitLastCopyEnded());
  auto qen = StartReady();
  AutoClient client(kAutoQen);
  ASSERT_TRUE(client.Call("create").starts_with("object "));
  const std::string alarms = client.Call("get GetListAlarm");
  EXPECT_EQ(alarms.find("QenRepData.bin"), std::string::npos) << alarms;
  for (const auto& entry : fs::directory_iterator(env.root() + "/c/Fel/Qen"))
    EXPECT_FALSE(entry.path().filename().string().starts_with("QenRepData.bin.")) << "kept aside: " << entry.path();
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
}
