// Whole-file writes keep what the file was (its mode, a link in its place)
// and nothing but regular files is read or written, without ever waiting.
// A read takes no file beyond the size it is given; a write beyond the
// file-size limit fails.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/FileIo.h"
#include "tests/support/TestEnv.h"

using namespace platform;
using testsupport::TestEnv;

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st{};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

}  // namespace

TEST(FileIo, AWriteKeepsTheModeOfTheFileItReplacesButForItsOwnerAlone) {
  TestEnv env;
  const mode_t old = ::umask(022);
  struct Case {
    const char* Name;
    mode_t Before;  // 0: no file yet
    mode_t NewMode;
    mode_t After;
  };
  // A file written for its owner alone keeps nothing of what others had.
  for (const Case& c :
       {Case{"kept600", 0600, kNewFileShared, 0600}, Case{"owner640", 0640, kNewFileOwnerOnly, 0600},
        Case{"owner644", 0644, kNewFileOwnerOnly, 0600}, Case{"owner400", 0400, kNewFileOwnerOnly, 0400},
        Case{"kept755", 0755, kNewFileShared, 0755}, Case{"newShared", 0, kNewFileShared, 0644},
        Case{"newOwner", 0, kNewFileOwnerOnly, 0600}}) {
    const std::string p = env.path(c.Name);
    if (c.Before != 0) {
      env.write(c.Name, "old");
      ASSERT_EQ(::chmod(p.c_str(), c.Before), 0);
    }
    ASSERT_EQ(WriteFileWhole(p, "new", c.NewMode), 0) << c.Name;
    EXPECT_EQ(ModeOf(p), c.After) << c.Name;
    EXPECT_EQ(env.read(c.Name), "new") << c.Name;
  }
  ::umask(old);
}

TEST(FileIo, AWriteGoesThroughSymbolicLinksToTheirTarget) {
  TestEnv env;
  namespace fs = std::filesystem;
  fs::create_directories(env.path("real"));
  env.write("real/target", "old");
  ASSERT_EQ(::chmod(env.path("real/target").c_str(), 0600), 0);
  fs::create_symlink("real/target", env.path("relative"));     // relative to the link's folder
  fs::create_symlink(env.path("relative"), env.path("chain"));  // a link to a link
  fs::create_symlink("real/later", env.path("dangling"));

  ASSERT_EQ(WriteFileWhole(env.path("chain"), "through"), 0);
  EXPECT_TRUE(fs::is_symlink(env.path("chain")));
  EXPECT_TRUE(fs::is_symlink(env.path("relative")));
  EXPECT_EQ(env.read("real/target"), "through");
  EXPECT_EQ(ModeOf(env.path("real/target")), 0600u);

  // A link that leads nowhere gives way to the file, where the link was.
  ASSERT_EQ(WriteFileWhole(env.path("dangling"), "made"), 0);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(env.path("dangling"))));
  EXPECT_EQ(env.read("dangling"), "made");
  EXPECT_FALSE(fs::exists(env.path("real/later")));
}

// A FIFO without a writer or reader, a device or a folder in place of a file
// is refused at once and left as it is.
TEST(FileIo, OnlyRegularFilesAreReadOrWrittenAndNothingWaits) {
  TestEnv env;
  const std::string fifo = env.path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directories(env.path("folder"));
  struct Case {
    std::string Path;
    int Error;
  };
  for (const Case& c : {Case{fifo, EINVAL}, Case{"/dev/null", EINVAL}, Case{env.path("folder"), EISDIR}}) {
    std::string bytes = "stale";
    EXPECT_EQ(ReadFileWhole(c.Path, bytes), c.Error) << c.Path;
    EXPECT_EQ(bytes, "") << c.Path;
    EXPECT_TRUE(PathPresent(c.Path)) << c.Path;
  }
  for (const Case& c : {Case{fifo, EINVAL}, Case{env.path("folder"), EISDIR}})
    EXPECT_EQ(WriteFileWhole(c.Path, "x"), c.Error) << c.Path;
  EXPECT_EQ(AppendToFile(fifo, "x"), ENXIO);
  EXPECT_EQ(AppendToFile(env.path("folder"), "x"), EISDIR);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_FALSE(PathPresent(env.path("nothing")));
}

TEST(FileIo, AReadTakesNoFileLargerThanItsLimit) {
  TestEnv env;
  env.write("ten", "0123456789");
  std::string bytes = "stale";
  EXPECT_EQ(ReadFileWhole(env.path("ten"), bytes, 9), EFBIG);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(ReadFileWhole(env.path("ten"), bytes, 10), 0);
  EXPECT_EQ(bytes, "0123456789");
}

// Under a file-size limit (ulimit -f, a service's LimitFSIZE) a write beyond
// it fails as a full disk's does, in a process that has done nothing about
// SIGXFSZ (a child, so that the signal's default would end only the child):
// the file written whole stays as it was, an append leaves the file as long
// as it was, and the process goes on.
TEST(FileIo, AWriteBeyondTheFileSizeLimitFailsAndTheProcessGoesOn) {
  TestEnv env;
  env.write("whole", "old");
  env.write("appended", "line 1\r\n");
  const auto writeBeyond = [&] {
    ::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 64;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int whole = WriteFileWhole(env.path("whole"), std::string(100, 'x'));
    const int appended = AppendToFile(env.path("appended"), std::string(100, 'y'));
    return whole == EFBIG && appended == EFBIG ? 0 : 1;
  };
  EXPECT_EXIT(std::_Exit(writeBeyond()), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(env.read("whole"), "old");
  EXPECT_EQ(env.read("appended"), "line 1\r\n");
  for (const auto& entry : std::filesystem::directory_iterator(env.dir()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".whole.")) << "left behind: " << entry.path();
}
