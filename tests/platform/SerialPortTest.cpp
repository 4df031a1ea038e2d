// A port whose far end goes away behaves like a silent line and never spins
// a core; it comes back by itself, trying at most once a second.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/SerialPort.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ThreadCpu.h"

using platform::SerialPort;
using Clock = std::chrono::steady_clock;

namespace {

// A pseudo-terminal pair: the test holds the far end, the port opens `Name`.
struct Pty {
  Pty() {
    char name[256] = {};
    EXPECT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    Name = name;
  }
  ~Pty() {
    CloseFarEnd();
    if (slave >= 0) ::close(slave);
  }
  void CloseFarEnd() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  int master = -1;
  int slave = -1;
  std::string Name;
};

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

TEST(SerialPort, AFailedDeviceWaitsLikeASilentLineWithoutSpinning) {
  Pty pty;
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.Name, 4800));
  pty.CloseFarEnd();
  ::close(pty.slave);  // only the port holds the terminal now
  pty.slave = -1;

  const auto start = Clock::now();
  const auto cpu = support::ThreadCpu();
  int exchanges = 0;
  for (; SecondsSince(start) < 1.0; ++exchanges) {
    const auto write = Clock::now();
    EXPECT_FALSE(port.WriteByte(0x55, 300));
    EXPECT_LT(SecondsSince(write), 0.1);  // the byte is lost at once
    const auto read = Clock::now();
    EXPECT_EQ(port.ReadByte(300), -1);
    EXPECT_GE(SecondsSince(read), 0.29);  // the time-out of a silent line
  }
  EXPECT_LE(exchanges, 4);
  EXPECT_LT(support::ThreadCpu() - cpu, std::chrono::milliseconds(100));
  EXPECT_TRUE(port.IsOpen());
  EXPECT_NE(port.LastError(), 0);
}

// The device comes back under the same name (a link to a new terminal): the
// port finds it once a second has passed since the failure, not before.
TEST(SerialPort, AFailedDeviceIsOpenedAgainOnceASecondHasPassed) {
  testsupport::TestEnv env;
  auto first = std::make_unique<Pty>();
  const std::string link = env.path("ttyLink");
  std::filesystem::create_symlink(first->Name, link);
  SerialPort port;
  ASSERT_TRUE(port.Open(link, 4800));
  first->CloseFarEnd();
  EXPECT_EQ(port.ReadByte(50), -1);  // the failure is found here
  const auto failed = Clock::now();
  first.reset();

  Pty second;
  std::filesystem::remove(link);
  std::filesystem::create_symlink(second.Name, link);
  // A read of a failed port waits its time-out; the failure's error stays
  // until the device is open again.
  while (port.LastError() != 0 && SecondsSince(failed) < 3) EXPECT_EQ(port.ReadByte(50), -1);
  const double reopened = SecondsSince(failed);
  EXPECT_GE(reopened, 0.95);
  EXPECT_LT(reopened, 2.5);
  ASSERT_EQ(::write(second.master, "B", 1), 1);
  EXPECT_EQ(port.ReadByte(1000), 'B');
  ASSERT_TRUE(port.WriteByte('C', 300));
  char c = 0;
  EXPECT_EQ(::read(second.master, &c, 1), 1);
  EXPECT_EQ(c, 'C');
}
