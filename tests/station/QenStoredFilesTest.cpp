// The station program's files as a site meets them: a file-size limit on the
// program, a mapping file of the site's own behind a link, a command that
// names a file the station keeps. The Qen program runs in processes of its
// own, with autoclient programs on a dbus-daemon of each test's own.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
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
using platform::kAutoZelbo;
namespace fs = std::filesystem;

namespace {

class QenStoredFiles : public ::testing::Test {
 protected:
  static std::unique_ptr<ChildProcess> StartReady() { return StartServing(QEN_PROGRAM_PATH, kAutoQen); }

  // A copy gives up its lock as it ends; the next one must not find it held.
  static bool AwaitLastCopyEnded() {
    return Await([] { return !platform::SingleInstance(kAutoQen.lockName).AnotherRuns(); });
  }

  // A copy started from another session's folder, with its standard error
  // read as its output: only the station folder's lock can stop it.
  std::unique_ptr<ChildProcess> StartFromAnotherSession(const char* program) const {
    fs::create_directories(env.path("other-session"));
    fs::permissions(env.path("other-session"), fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", env.path("other-session").c_str(), 1);
    auto copy = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" 2>&1", program});
    ::setenv("XDG_RUNTIME_DIR", env.path("run").c_str(), 1);
    return copy;
  }
  // The line a copy that meets the station folder's lock ends with.
  std::string RefusedBy(const char* program, const char* lock, const ChildProcess& holder) const {
    return std::string(program) + ": a copy already runs (process " + std::to_string(holder.Pid()) + " holds " +
           env.root() + "/" + lock + "); this one ends";
  }

  std::string DataFile(const std::string& name) const { return env.root() + "/c/Fel/Qen/" + name; }
  std::string Read(const std::string& path) const { return env.read(path.substr(env.dir().size() + 1)); }

  TestEnv env;
  PrivateBus bus{env.dir()};
};

// A copy on a station clock ten times as fast that reaches 11:00 seconds
// after the copy's window (and its engine) is up, so that its first hour
// closes within the test's wait. `started` sees to the copy the moment it is
// started, before it has read its clock. A loaded machine may take longer
// to bring a copy up than its clock gives it before the hour: that copy is
// killed and the next one is given three times as long as it took.
class CopyBeforeTheHour {
 public:
  explicit CopyBeforeTheHour(const std::function<void(ChildProcess&)>& started = {}) {
    const TDateTime hour = platform::EncodeDateTime(2026, 1, 15, 11, 0, 0);
    double lead = 30;  // whole station seconds from the start to the hour
    for (int attempt = 0; attempt < 4 && !qen_; ++attempt) {
      const double origin = platform::UnixNow();
      const platform::TStationClock clock(hour - lead / 86400, kRate, origin);
      ::setenv("QEN_CLOCK", clock.Setting().c_str(), 1);
      auto qen = std::make_unique<ChildProcess>(std::vector<std::string>{QEN_PROGRAM_PATH});
      ::unsetenv("QEN_CLOCK");
      if (started) started(*qen);
      // The start line comes once the window is up.
      if (!qen->ReadLine()) break;
      if (clock.Now() < hour) {
        qen_ = std::move(qen);
      } else {
        lead = std::ceil(3 * kRate * (platform::UnixNow() - origin));
        qen->Kill(SIGKILL);
        qen->Wait();
        Await([] { return !platform::SingleInstance(kAutoQen.lockName).AnotherRuns(); });
      }
    }
  }

  // Nothing when no copy came up before its hour.
  ChildProcess* operator->() const { return qen_.get(); }
  explicit operator bool() const { return qen_ != nullptr; }

 private:
  static constexpr double kRate = 10;
  std::unique_ptr<ChildProcess> qen_;
};

}  // namespace

// Under a file-size limit below the report rings (336 600 bytes), set on the
// running program as a service's LimitFSIZE sets it, the hour close fails to
// write them: the alarm list names the file once, as for a full disk, and
// the program runs on and ends as it should.
TEST_F(QenStoredFiles, AFileSizeLimitFailsTheHourClosesWriteAndTheProgramRunsOn) {
  // The limit of the process, whose signals are as the test's: SIGXFSZ ends
  // a process unless it sees to it.
  const CopyBeforeTheHour qen([](ChildProcess& started) {
    rlimit limit{};
    ASSERT_EQ(::prlimit(started.Pid(), RLIMIT_FSIZE, nullptr, &limit), 0);
    limit.rlim_cur = 200000;
    ASSERT_EQ(::prlimit(started.Pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
  });
  ASSERT_TRUE(qen) << "no copy came up before its hour";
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
    const CopyBeforeTheHour qen;
    ASSERT_TRUE(qen) << "no copy came up before its hour";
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

// "SaveConst" naming a single-instance lock of the station folder (by the
// working folder, where the programs run) or the sound list the outside
// player reads is refused: the locks stay the files their copies hold, so a
// copy started from another session still meets them, and no player reads
// the constants as its list.
TEST_F(QenStoredFiles, SaveConstOverALockOrTheSoundListIsRefusedAndOneCopyRunsPerFolder) {
  auto qen = StartReady();
  auto zelbo = StartServing(ZELBO_PROGRAM_PATH, kAutoZelbo);
  AutoClient client(kAutoQen);
  ASSERT_TRUE(client.Call("create").starts_with("object "));
  const std::string qenLock = env.root() + "/CltQen.lock", zelboLock = env.root() + "/Zelbo.lock";
  const std::string qenHolder = Read(qenLock), zelboHolder = Read(zelboLock);
  ASSERT_EQ(qenHolder, std::to_string(qen->Pid()) + "\n");
  const char* const refused[] = {
      "CltQen.lock", R"(.\CltQen.lock)", "cltqen.LOCK", "Zelbo.lock", R"(.\Zelbo.lock)",
      R"(c:\Fel\Qen\SndList.txt)", R"(C:\FEL\qen\sndlist.TXT)",
  };
  for (const char* path : refused) EXPECT_EQ(client.Call(std::string("set SaveConst ") + path), "reply 0") << path;
  // Compared whole but not printed: in a lock's place, the constants would fill the log.
  EXPECT_TRUE(Read(qenLock) == qenHolder) << "the lock of Qen was written over";
  EXPECT_TRUE(Read(zelboLock) == zelboHolder) << "the lock of Zelbo was written over";
  EXPECT_FALSE(fs::exists(DataFile("SndList.txt")));

  for (const auto& [program, lock, holder] :
       {std::tuple{QEN_PROGRAM_PATH, "CltQen.lock", qen.get()}, std::tuple{ZELBO_PROGRAM_PATH, "Zelbo.lock", zelbo.get()}}) {
    auto second = StartFromAnotherSession(program);
    EXPECT_EQ(second->ReadLine(), RefusedBy(program, lock, *holder));
    EXPECT_EQ(second->Wait(), 0);
  }
  // A file of the user's beside them is written as before.
  EXPECT_EQ(client.Call(R"(set SaveConst .\CltQen.bin)"), "reply 1");
  zelbo->Kill(SIGTERM);
  EXPECT_EQ(zelbo->Wait(), 0);
  qen->Kill(SIGTERM);
  EXPECT_EQ(qen->Wait(), 0);
}

// A folder or a link that leads nowhere where the station folder's lock
// belongs is set aside under a dated name, as a damaged stored file is, and
// the lock taken: a copy started from another session is refused.
TEST_F(QenStoredFiles, ALockThatIsAFolderOrADanglingLinkIsSetAsideAndTheLockTaken) {
  const std::string lock = env.root() + "/CltQen.lock";
  const struct {
    const char* what;
    void (*plant)(const std::string& lock, const std::string& nowhere);
  } cases[] = {
      {"a folder", [](const std::string& lock, const std::string&) { fs::create_directories(lock + "/x"); }},
      {"a link that leads nowhere",
       [](const std::string& lock, const std::string& nowhere) { fs::create_symlink(nowhere, lock); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(AwaitLastCopyEnded());
    fs::remove_all(env.root());
    fs::create_directories(env.root());
    c.plant(lock, env.path("nowhere"));
    auto qen = StartReady();
    EXPECT_EQ(Read(lock), std::to_string(qen->Pid()) + "\n");
    std::vector<std::string> aside;
    for (const auto& entry : fs::directory_iterator(env.root()))
      if (entry.path().filename().string().starts_with("CltQen.lock.")) aside.push_back(entry.path().string());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].size(), (lock + ".yyyymmdd_hhnnss").size()) << aside[0];
    auto second = StartFromAnotherSession(QEN_PROGRAM_PATH);
    EXPECT_EQ(second->ReadLine(), RefusedBy(QEN_PROGRAM_PATH, "CltQen.lock", *qen));
    EXPECT_EQ(second->Wait(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(env.path("nowhere"))));
    qen->Kill(SIGTERM);
    EXPECT_EQ(qen->Wait(), 0);
  }
}
