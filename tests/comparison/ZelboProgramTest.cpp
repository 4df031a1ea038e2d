// The comparison program as the station program meets it: the Zelbo program
// in processes of its own, autoclient programs as automation clients, and a
// dbus-daemon of each test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/AutomationClass.h"
#include "platform/Registration.h"
#include "platform/SingleInstance.h"
#include "tests/support/AutoClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LargeCallsCheck.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestEnv.h"

using namespace testsupport;
using platform::kAutoZelbo;

namespace {

class ZelboProgram : public ::testing::Test {
 protected:
  static std::unique_ptr<ChildProcess> Start(std::vector<std::string> switches = {}) {
    switches.insert(switches.begin(), ZELBO_PROGRAM_PATH);
    return std::make_unique<ChildProcess>(switches);
  }

  // A copy that serves its automation class.
  static std::unique_ptr<ChildProcess> StartReady(std::vector<std::string> switches = {}) {
    return StartServing(ZELBO_PROGRAM_PATH, kAutoZelbo, std::move(switches));
  }

  std::string ServiceFile() const { return env.path("data/dbus-1/services/Zelbo.AutoZelbo.service"); }

  TestEnv env;
  PrivateBus bus{env.dir()};
};

TEST_F(ZelboProgram, AnswersTheStationsCommands) {
  auto zelbo = StartReady();
  AutoClient client(kAutoZelbo);
  EXPECT_EQ(client.Call("create"), "object /AutoZelbo/1");
  const struct {
    const char* call;
    const char* reply;
  } cases[] = {
      {"get GetNumSlichTpr", "reply 2"},       {"get    getNUMslichtpr 9", "reply 2"},
      {"get GetNumSlich", "reply "},           {"get ", "reply "},
      {"get SetCstForSlich x", "reply "},      {"set GetNumSlichTpr", "reply "},
      {"set  setdataforslich x", "reply 1"},   {"set Unknown 1", "reply "},
      // One line at this station: line 1 is the only one to compare.
      {"set SetCstForSlich CstForSlich:\\r\\n7\\r\\n1\\r\\n250\\r\\nEndCstForSlich\\r\\n", "reply 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(client.Call(c.call), c.reply) << c.call;
  // The block is taken in from the program's event loop, after the reply.
  std::string line;
  for (auto until = std::chrono::steady_clock::now() + kWait;
       (line = client.Call("get GetNumSlichTpr")) != "reply 1" && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(line, "reply 1");
  zelbo->Kill(SIGTERM);
  EXPECT_EQ(zelbo->Wait(), 0);
}

TEST_F(ZelboProgram, AnObjectTakesOneSinkAndAnswersEveryClient) {
  auto zelbo = StartReady();
  AutoClient owner(kAutoZelbo), second(kAutoZelbo);
  ASSERT_EQ(owner.Call("create"), "object /AutoZelbo/1");
  const std::string cookie = owner.Call("advise");
  ASSERT_TRUE(cookie.starts_with("cookie "));
  EXPECT_EQ(second.Call("use /AutoZelbo/1"), "ok");
  EXPECT_TRUE(second.Call("advise").starts_with("error org.freedesktop.DBus.Error.LimitsExceeded"));
  EXPECT_EQ(second.Call("get GetNumSlichTpr"), "reply 2");
  EXPECT_EQ(second.Call("set SetDataForSlich x"), "reply 1");
  // Once the first sink is gone, another may connect.
  EXPECT_EQ(owner.Call("unadvise " + cookie.substr(7)), "ok");
  EXPECT_TRUE(second.Call("advise").starts_with("cookie "));
  zelbo->Kill(SIGTERM);
  EXPECT_EQ(zelbo->Wait(), 0);
}

TEST_F(ZelboProgram, SecondCopyEndsAtOnceWhateverItsSwitches) {
  auto first = StartReady();
  env.write("data/dbus-1/services/Zelbo.AutoZelbo.service", "untouched");
  for (const char* start : {"", "/REGSERVER", "-unregserver", "/Automation"}) {
    SCOPED_TRACE(start);
    auto second = Start(*start != 0 ? std::vector<std::string>{start} : std::vector<std::string>{});
    EXPECT_EQ(second->Wait(), 0);
    EXPECT_EQ(env.read("data/dbus-1/services/Zelbo.AutoZelbo.service"), "untouched");
  }
  AutoClient client(kAutoZelbo);
  EXPECT_EQ(client.Call("create"), "object /AutoZelbo/1");
  first->Kill(SIGTERM);
  EXPECT_EQ(first->Wait(), 0);
}

TEST_F(ZelboProgram, RegisteredProgramIsStartedByTheBusAndEndsWithItsLastObject) {
  const std::string expected =
      platform::ActivationFileText("Zelbo.AutoZelbo", std::filesystem::canonical(ZELBO_PROGRAM_PATH).string());
  EXPECT_EQ(Start({"/RegServer"})->Wait(), 0);
  EXPECT_EQ(env.read("data/dbus-1/services/Zelbo.AutoZelbo.service"), expected);

  AutoClient client(kAutoZelbo);
  EXPECT_EQ(client.Call("create"), "object /AutoZelbo/1");
  EXPECT_EQ(client.Call("get GetNumSlichTpr"), "reply 2");
  EXPECT_EQ(client.Call("release"), "ok");
  EXPECT_EQ(client.Call("wait-gone"), "gone");
  // The copy gives up its bus name before it ends; a copy started before its
  // end would find the single-instance lock still held, and end at once.
  ASSERT_TRUE(Await([] { return !platform::SingleInstance(kAutoZelbo.lockName).AnotherRuns(); }));

  EXPECT_EQ(Start({"-UNREGSERVER"})->Wait(), 0);
  EXPECT_FALSE(std::filesystem::exists(ServiceFile()));
}

// The tests that weigh the program against what the machine takes for the
// same work, run with no other test beside them.
class ZelboProgramAlone : public ZelboProgram {};

// A call of 64 MiB of any shape holds up the other clients no longer than
// the bus itself does, and leaves the program's memory as it was.
TEST_F(ZelboProgramAlone, ALargeCallOfAnyShapeHoldsUpOtherClientsNoLongerThanTheBusDoes) {
  auto zelbo = StartServingFreeingAtOnce(ZELBO_PROGRAM_PATH, kAutoZelbo);
  ExpectLargeCallsHoldUpNoLongerThanTheBus(zelbo->Pid(), kAutoZelbo, "get GetNumSlichTpr", "reply 2",
                                           "SetCstForSlich ",
                                           "Команда отклонена: длиннее 65536 знаков (67108879): SetCstForSlich");
  zelbo->Kill(SIGTERM);
  EXPECT_EQ(zelbo->Wait(), 0);
}

}  // namespace
