/*
 * Tests the start-up pieces within this one process: the command-line switches, the
 * single-instance locks, the activation file that lets the bus start the program, and the bus
 * names of the automation classes. Each `TestEnv` gives its test folders of its own. The expected
 * paths show that the session's folder is its "run", the data folder its "data" and the home
 * folder its "home". Some tests change `XDG_RUNTIME_DIR` or `XDG_DATA_HOME` to reach the other
 * places a path can fall back to.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/AutomationClass.h"
#include "platform/Registration.h"
#include "platform/SingleInstance.h"
#include "platform/Switches.h"
#include "tests/support/TestEnv.h"

using namespace platform;
using testsupport::TestEnv;

// A switch counts only as one '/' or '-' followed by an exact name, in any case. Anything else
// leaves the mode Standalone. In both two-switch cases, the mode is that of the second switch.
TEST(Switches, StartModeFromTheCommandLine) {
  const struct {
    std::vector<const char*> args;
    StartMode mode;
  } cases[] = {
      {{}, StartMode::Standalone},
      {{"/AUTOMATION"}, StartMode::Automation},
      {{"-embedding"}, StartMode::Automation},
      {{"/RegServer"}, StartMode::Register},
      {{"-unregserver"}, StartMode::Unregister},
      {{"/REGSERVER", "/Automation"}, StartMode::Automation},
      {{"/UNREGSERVER", "/REGSERVER"}, StartMode::Register},
      {{"REGSERVER"}, StartMode::Standalone},
      {{"--regserver"}, StartMode::Standalone},
      {{"/regserverx"}, StartMode::Standalone},
      {{"\\REGSERVER"}, StartMode::Standalone},
      {{"c:\\Fel\\Lam", "/"}, StartMode::Standalone},
  };
  for (const auto& c : cases) {
    // `argv[0]` is the program's name, which the parser passes over.
    std::vector<const char*> argv{"Qen"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(ParseStartMode(static_cast<int>(argv.size()), argv.data()), c.mode)
        << (c.args.empty() ? "" : c.args[0]);
  }
}

TEST(SingleInstance, SecondGuardSeesTheFirstUntilItEnds) {
  TestEnv env;
  // The session's lock lies in its own folder, under the program's name.
  EXPECT_EQ(SingleInstanceLockPath("CltQen"), env.path("run") + "/CltQen.lock");
  {
    SingleInstance first("CltQen");
    EXPECT_FALSE(first.AnotherRuns());
    EXPECT_TRUE(first.Unusable().empty());
    // A second guard in the same process already sees the first, so two guards never share the
    // lock.
    SingleInstance second("CltQen");
    EXPECT_TRUE(second.AnotherRuns());
    SingleInstance other("Zelbo");
    EXPECT_FALSE(other.AnotherRuns());
  }
  // The end of the first guard's scope freed the lock, and a new guard takes it again.
  SingleInstance third("CltQen");
  EXPECT_FALSE(third.AnotherRuns());
  // Another session's copy on the same station folder meets the folder's
  // lock, and learns which process holds it.
  EXPECT_EQ(StationLockPath("CltQen"), env.root() + "/CltQen.lock");
  std::filesystem::create_directories(env.path("other-session"));
  ::setenv("XDG_RUNTIME_DIR", env.path("other-session").c_str(), 1);
  {
    // Under another session's folder the session lock is free. The station folder's lock, still
    // held by `third`, refuses the copy and reports this process as its holder.
    SingleInstance fourth("CltQen");
    ASSERT_TRUE(fourth.AnotherRuns());
    EXPECT_EQ(fourth.HeldLock().Path(), env.root() + "/CltQen.lock");
    EXPECT_EQ(fourth.HeldLock().Holder(), ::getpid());
  }
  // Without the session's folder, one lock per user on the machine.
  ::unsetenv("XDG_RUNTIME_DIR");
  // The fallback adds the user's id to the name, so each user gets a lock of their own in "/tmp".
  EXPECT_EQ(SingleInstanceLockPath("CltQen"), "/tmp/CltQen-" + std::to_string(::getuid()) + ".lock");
}

// The entries of a folder whose names begin with `name`.
std::vector<std::string> EntriesStartingWith(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(name)) found.push_back(entry.path().filename().string());
  // Sorting puts the plain lock name ahead of the longer dated name of what was set aside.
  std::sort(found.begin(), found.end());
  return found;
}

// A folder or a link in a lock file's place is set aside under a dated name,
// as a damaged stored file is, and the lock taken: a second copy is still
// refused. Nothing is made where a link points.
TEST(SingleInstance, WhatStandsInALockFilesPlaceIsSetAsideAndTheLockTaken) {
  const struct {
    const char* what;
    void (*plant)(const TestEnv& env, const std::string& lock);
  } cases[] = {
      {"a folder", [](const TestEnv&, const std::string& lock) { std::filesystem::create_directories(lock + "/x"); }},
      {"a link that leads nowhere",
       [](const TestEnv& env, const std::string& lock) { std::filesystem::create_symlink(env.path("elsewhere"), lock); }},
      {"a link to a file",
       [](const TestEnv& env, const std::string& lock) {
         env.write("victim", "another program's file");
         std::filesystem::create_symlink(env.path("victim"), lock);
       }},
  };
  for (const auto& c : cases) {
    for (const bool station : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (station ? " in the station folder" : " in the session's folder"));
      TestEnv env;
      std::filesystem::create_directories(env.root());
      const std::string folder = station ? env.root() : env.path("run");
      c.plant(env, folder + "/Zelbo.lock");
      {
        SingleInstance guard("Zelbo");
        EXPECT_FALSE(guard.AnotherRuns());
        EXPECT_TRUE(guard.Unusable().empty());
        // `symlink_status` does not follow a link, so this checks that a plain file now stands in
        // the lock's place.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder + "/Zelbo.lock")));
        const std::vector<std::string> entries = EntriesStartingWith(folder, "Zelbo.lock");
        ASSERT_EQ(entries.size(), 2u);
        // Only the dated name's length is checked, not its digits.
        EXPECT_EQ(entries[1].size(), std::string("Zelbo.lock.yyyymmdd_hhnnss").size()) << entries[1];
        SingleInstance second("Zelbo");
        EXPECT_TRUE(second.AnotherRuns());
      }
      // A link that led nowhere does not get its target made, and the file a link led to keeps its
      // text.
      EXPECT_FALSE(std::filesystem::exists(env.path("elsewhere")));
      if (std::filesystem::exists(env.path("victim"))) {
        EXPECT_EQ(env.read("victim"), "another program's file");
      }
    }
  }
}

TEST(SingleInstance, UnusableLockFileLetsTheProgramRun) {
  TestEnv env;
  // A session's folder that is gone: its lock cannot be made.
  ::setenv("XDG_RUNTIME_DIR", env.path("gone").c_str(), 1);
  // With the lock unmakeable, the guard reports no other copy, so the program runs. It keeps the
  // failed lock with its path and `errno`.
  SingleInstance guard("Zelbo");
  EXPECT_FALSE(guard.AnotherRuns());
  ASSERT_EQ(guard.Unusable().size(), 1u);
  EXPECT_EQ(guard.Unusable()[0]->Path(), env.path("gone/Zelbo.lock"));
  EXPECT_EQ(guard.Unusable()[0]->Error(), ENOENT);
}

// The path is single-quoted, and a quote inside becomes `'\''`. Each backslash then doubles in the
// file, so "it's" stands as `it'\\''s`. `$`, `"` and `%` stay as they are.
TEST(Registration, ExecLineCarriesAnyUsablePath) {
  const struct {
    const char* path;
    const char* exec;  // as it stands in the file
  } cases[] = {
      {"/usr/bin/Qen", "Exec='/usr/bin/Qen' /AUTOMATION\n"},
      {"/opt/СИКН 2/Qen", "Exec='/opt/СИКН 2/Qen' /AUTOMATION\n"},
      {"/opt/it's/Qen", "Exec='/opt/it'\\\\''s/Qen' /AUTOMATION\n"},
      {"/opt/a\\b/$HOME\"%/Qen", "Exec='/opt/a\\\\b/$HOME\"%/Qen' /AUTOMATION\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ActivationFileText("Qen.AutoQen", c.path),
              std::string("[D-BUS Service]\nName=Qen.AutoQen\n") + c.exec)
        << c.path;
  // An empty path, a line break or carriage return, or bytes that are not well-formed UTF-8 give
  // empty text.
  for (const char* bad : {"", "/opt/a\nb/Qen", "/opt/a\rb/Qen", "/opt/\xe9/Qen", "/opt/\xc0\xafx/Qen"})
    EXPECT_EQ(ActivationFileText("Qen.AutoQen", bad), "") << bad;
}

TEST(Registration, FileLivesInTheUsersDataFolder) {
  TestEnv env;
  EXPECT_EQ(ActivationFilePath(kAutoZelbo.BusName()), env.path("data") + "/dbus-1/services/Zelbo.AutoZelbo.service");
  EXPECT_EQ(WriteActivationFile(kAutoQen.BusName(), "/usr/bin/Qen"), 0);
  EXPECT_EQ(env.read("data/dbus-1/services/Qen.AutoQen.service"),
            ActivationFileText("Qen.AutoQen", "/usr/bin/Qen"));
  // Removing an absent file still returns 0, and a path that cannot stand on the Exec line gives a
  // nonzero result.
  EXPECT_EQ(RemoveActivationFile(kAutoQen.BusName()), 0);
  EXPECT_FALSE(std::filesystem::exists(env.path("data/dbus-1/services/Qen.AutoQen.service")));
  EXPECT_EQ(RemoveActivationFile(kAutoQen.BusName()), 0);
  EXPECT_NE(WriteActivationFile(kAutoQen.BusName(), "/opt/a\nb"), 0);

  ::unsetenv("XDG_DATA_HOME");
  // Without `XDG_DATA_HOME`, the data folder falls back to ".local/share" under the home folder.
  EXPECT_EQ(ActivationFilePath("Qen.AutoQen"), env.path("home") + "/.local/share/dbus-1/services/Qen.AutoQen.service");
}

// Each start registers: a file that already holds the program's text is
// left in place (the same file, not a copy written anew), another one is
// replaced.
TEST(Registration, AFileThatAlreadySaysSoIsLeftInPlace) {
  TestEnv env;
  const std::string file = env.path("data/dbus-1/services/Qen.AutoQen.service");
  const auto inode = [&] {
    struct stat st {};
    // The inode is 0 when there is no file, which tells a rewrite from a file left in place.
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  ASSERT_EQ(WriteActivationFile(kAutoQen.BusName(), "/usr/bin/Qen"), 0);
  const ino_t first = inode();
  ASSERT_EQ(WriteActivationFile(kAutoQen.BusName(), "/usr/bin/Qen"), 0);
  EXPECT_EQ(inode(), first);
  ASSERT_EQ(WriteActivationFile(kAutoQen.BusName(), "/opt/Qen"), 0);
  // A new inode shows that other text puts a new file in the old one's place, rather than writing
  // over it.
  EXPECT_NE(inode(), first);
  EXPECT_EQ(env.read("data/dbus-1/services/Qen.AutoQen.service"), ActivationFileText("Qen.AutoQen", "/opt/Qen"));
}

// Each name is built from the class's name: "X.AutoX" on the bus, "/AutoX" as the path, and
// "X.IAutoX" for the objects.
TEST(AutomationClass, NamesOnTheBus) {
  EXPECT_EQ(kAutoQen.BusName(), "Qen.AutoQen");
  EXPECT_EQ(kAutoQen.ClassPath(), "/AutoQen");
  EXPECT_EQ(kAutoQen.FactoryInterface(), "Qen.AutoQenFactory");
  EXPECT_EQ(kAutoQen.ObjectInterface(), "Qen.IAutoQen");
  EXPECT_EQ(kAutoZelbo.BusName(), "Zelbo.AutoZelbo");
  EXPECT_EQ(kAutoZelbo.ClassPath(), "/AutoZelbo");
  EXPECT_EQ(kAutoZelbo.ObjectInterface(), "Zelbo.IAutoZelbo");
}
