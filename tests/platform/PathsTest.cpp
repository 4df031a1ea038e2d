#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "tests/support/TestEnv.h"

using namespace platform;
using testsupport::TestEnv;

TEST(Paths, DriveLettersMapBelowTheRoot) {
  TestEnv env;
  const std::string root = env.root();
  const struct { const char* win; std::string linux_; } cases[] = {
      {"c:\\Fel\\Qen\\QenConst.bin", root + "/c/Fel/Qen/QenConst.bin"},
      {"C:\\Fel\\Qen\\Trend\\Arhiv\\", root + "/c/Fel/Qen/Trend/Arhiv/"},
      {"d:/data/x.txt", root + "/d/data/x.txt"},
      {"c:", root + "/c"},
      // As on Windows, ".." stops at the drive's root and "." stays where it is.
      {"c:\\Fel\\..\\..\\..\\etc\\passwd", root + "/c/etc/passwd"},
      {"c:\\Fel\\.\\Qen\\..\\Lam\\", root + "/c/Fel/Lam/"},
      {"d:\\..", root + "/d"},
      {"..\\cfg\\", "../cfg/"},
      {".\\smplcfg\\", "./smplcfg/"},
      {"smplcfg\\tp9171.cfg", "smplcfg/tp9171.cfg"},
      {"/var/tmp/a", "/var/tmp/a"},
  };
  for (const auto& c : cases) EXPECT_EQ(MapPath(c.win), c.linux_) << c.win;
}

// Drive paths as Windows reads them; relative paths that never climb above
// where they start; nothing absolute on this machine or the network.
TEST(Paths, WhatStaysBelowTheRootAsWritten) {
  struct Case {
    const char* Path;
    bool Stays;
  };
  for (const Case& c : {Case{R"(c:\Fel\Qen\Copy.bin)", true}, Case{R"(C:\..\..\..\etc\x)", true},
                        Case{R"(d:Files\x)", true}, Case{R"(.\smplcfg\)", true}, Case{R"(a\..\b\x)", true},
                        Case{"", true}, Case{"/etc/passwd", false}, Case{R"(\etc\passwd)", false},
                        Case{R"(\\server\share\x)", false}, Case{R"(..\x)", false}, Case{R"(a\..\..\x)", false},
                        Case{"./../x", false}, Case{R"(.\a\..\..\x)", false}})
    EXPECT_EQ(StaysBelowRoot(c.Path), c.Stays) << c.Path;
}

TEST(Paths, ExistingComponentsMatchWithoutRegardToCase) {
  TestEnv env;
  std::filesystem::create_directories(env.root() + "/c/FEL/qen");
  env.write("root/c/FEL/qen/QenConst.BIN", "x");
  env.write("SmplCfg/TP9171.cfg", "y");
  env.write("root/c/FEL/qen/Отчёт.txt", "z");
  EXPECT_EQ(MapPath("c:\\Fel\\Qen\\QenConst.bin"), env.root() + "/c/FEL/qen/QenConst.BIN");
  EXPECT_EQ(MapPath("C:\\fel\\QEN\\New.bin"), env.root() + "/c/FEL/qen/New.bin");
  EXPECT_EQ(MapPath(".\\smplcfg\\tp9171.cfg"), "./SmplCfg/TP9171.cfg");
  EXPECT_EQ(MapPath("c:\\fel\\qen\\ОТЧЁТ.TXT"), env.root() + "/c/FEL/qen/Отчёт.txt");
}

TEST(Paths, RootFromEnvironment) {
  TestEnv env;
  EXPECT_EQ(QenRoot(), env.root());
  ::unsetenv("QEN_ROOT");
  EXPECT_EQ(QenRoot(), env.path("data") + "/qen");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(QenRoot(), env.path("home") + "/.local/share/qen");
}

TEST(Paths, ForceDirectoriesMakesEveryLevel) {
  TestEnv env;
  const std::string deep = env.path("a/b/c");
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  env.write("file", "x");
  EXPECT_FALSE(ForceDirectories(env.path("file/sub")));
}

TEST(FileIo, WholeWriteReplacesAtomically) {
  TestEnv env;
  const std::string p = env.path("f.bin");
  ASSERT_EQ(WriteFileWhole(p, std::string("a\0b", 3)), 0);
  std::string back;
  ASSERT_EQ(ReadFileWhole(p, back), 0);
  EXPECT_EQ(back, std::string("a\0b", 3));
  ASSERT_EQ(WriteFileWhole(p, "second"), 0);
  ASSERT_EQ(ReadFileWhole(p, back), 0);
  EXPECT_EQ(back, "second");
  // No temporary file stays beside the target.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(env.dir())) entries += e.path().filename() == "f.bin" ? 0 : 1;
  EXPECT_EQ(entries, 4);  // root, data, run, home
}

TEST(FileIo, WritersOnSeveralThreadsLeaveTheUmaskAlone) {
  TestEnv env;
  const mode_t old = ::umask(022);
  // Files that other threads make while several threads write whole files
  // must all get the process's umask, and so must the written files.
  std::atomic<bool> writing{true};
  std::atomic<int> looseFiles{0};
  auto makeFiles = [&](const std::string& probe) {
    while (writing) {
      const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) continue;
      struct stat st{};
      if (::fstat(fd, &st) == 0 && (st.st_mode & 0777) != 0644) ++looseFiles;
      ::close(fd);
      ::unlink(probe.c_str());
    }
  };
  const std::vector<std::string> written = {"a.bin", "b.bin", "c.bin", "d.bin"};
  std::vector<std::thread> makers, writers;
  for (const char* probe : {"probe1", "probe2"}) makers.emplace_back(makeFiles, env.path(probe));
  for (const std::string& name : written)
    writers.emplace_back([&, name] {
      for (int i = 0; i < 100; ++i) EXPECT_EQ(WriteFileWhole(env.path(name), "x"), 0);
    });
  for (std::thread& t : writers) t.join();
  writing = false;
  for (std::thread& t : makers) t.join();
  EXPECT_EQ(looseFiles, 0);
  EXPECT_EQ(::umask(old), 022);
  for (const std::string& name : written) {
    struct stat st{};
    ASSERT_EQ(::stat(env.path(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << name;
  }
}

TEST(FileIo, FailuresReturnErrno) {
  TestEnv env;
  EXPECT_EQ(WriteFileWhole(env.path("missing/dir/f"), "x"), ENOENT);
  std::string out;
  EXPECT_EQ(ReadFileWhole(env.path("nothing"), out), ENOENT);
  ::chmod(env.dir().c_str(), 0500);
  if (::geteuid() != 0) {
    EXPECT_EQ(WriteFileWhole(env.path("f"), "x"), EACCES);
  }
  ::chmod(env.dir().c_str(), 0700);
}

TEST(FileIo, AppendAddsToTheEnd) {
  TestEnv env;
  const std::string p = env.path("trend.txt");
  ASSERT_EQ(AppendToFile(p, "a\r\n"), 0);
  ASSERT_EQ(AppendToFile(p, "b\r\n"), 0);
  EXPECT_EQ(env.read("trend.txt"), "a\r\nb\r\n");
}
