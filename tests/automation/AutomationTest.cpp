// The automation server through real processes: the fake server program
// (the program body around a trivial window), autoclient programs as its
// clients, and a dbus-daemon of each test's own.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include "platform/AutomationClass.h"
#include "platform/Registration.h"
#include "tests/support/AdvisedClient.h"
#include "tests/support/AutoClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Programs.h"
#include "tests/support/TestEnv.h"

using namespace testsupport;
using platform::kAutoQen;
using platform::kAutoZelbo;

namespace {

class Automation : public ::testing::Test {
 protected:
  // A copy of the server program; it has not necessarily got far yet.
  std::unique_ptr<ChildProcess> Start(std::vector<std::string> switches = {}) {
    switches.insert(switches.begin(), FakeServerPath());
    return std::make_unique<ChildProcess>(switches);
  }

  std::unique_ptr<ChildProcess> StartReady(std::vector<std::string> switches = {}) {
    auto server = Start(std::move(switches));
    EXPECT_TRUE(server->AwaitLine("ready"));
    return server;
  }

  std::string ServiceFile() const { return env.path("data/dbus-1/services/Qen.AutoQen.service"); }

  TestEnv env;
  PrivateBus bus{env.dir()};
};

TEST_F(Automation, OnlyTheNewestObjectsSinksReceiveEvents) {
  auto server = StartReady();
  auto older = Advised();
  auto newer = Advised();
  EXPECT_EQ(older->Call("set Fire 7"), "reply 1");
  EXPECT_EQ(newer->NextEvent(), 7);

  // Signals from one sender arrive in order: the older client's first event
  // being 8 shows that 7 never reached it, and likewise for 9.
  Advise(*older);
  EXPECT_EQ(newer->Call("set Fire 8"), "reply 1");
  EXPECT_EQ(older->NextEvent(), 8);
  Advise(*newer);
  EXPECT_EQ(older->Call("set Fire 9"), "reply 1");
  EXPECT_EQ(newer->NextEvent(), 9);
}

TEST_F(Automation, ReleasingAnyObjectClearsTheHookUntilTheNextCreation) {
  for (const bool newerReleases : {false, true}) {
    SCOPED_TRACE(newerReleases ? "newer releases" : "older releases");
    auto server = StartReady();
    auto older = Advised();
    auto newer = Advised();
    AutoClient& releaser = newerReleases ? *newer : *older;
    AutoClient& keeper = newerReleases ? *older : *newer;
    EXPECT_EQ(releaser.Call("release"), "ok");
    EXPECT_EQ(keeper.Call("set Fire 5"), "reply 1");

    Advise(releaser);
    EXPECT_EQ(keeper.Call("set Fire 6"), "reply 1");
    EXPECT_EQ(releaser.NextEvent(), 6);
    Advise(keeper);
    EXPECT_EQ(keeper.Call("set Fire 7"), "reply 1");
    EXPECT_EQ(keeper.NextEvent(), 7);
    server->Kill(SIGTERM);
    EXPECT_EQ(server->Wait(), 0);
  }
}

// A client's calls are served in the order it sent them: a release sent
// right behind its commands lets them all run first, the last one's event
// (which the release would silence) among them.
TEST_F(Automation, AClientsCallsAreServedInTheOrderItSentThem) {
  auto server = StartReady();
  auto client = Advised();
  EXPECT_EQ(client->Call("batch set A1|set A2|get A3|set A4|set Fire 5|release"),
            "reply Set:A1 | reply Set:A2 | reply Get:A3 | reply Set:A4 | reply 1 | reply ");
  EXPECT_EQ(client->NextEvent(), 5);
}

TEST_F(Automation, ClientThatDiesReleasesWhatItHeld) {
  auto server = StartReady({"/AUTOMATION"});
  auto survivor = Advised();
  auto dying = Advised();
  ASSERT_TRUE(server->AwaitLine("objects 2"));
  dying->Process().Kill(SIGKILL);
  ASSERT_TRUE(server->AwaitLine("objects 1"));

  // Its object held the hook; its end cleared it.
  EXPECT_EQ(survivor->Call("set Fire 3"), "reply 1");
  Advise(*survivor);
  EXPECT_EQ(survivor->Call("set Fire 4"), "reply 1");
  EXPECT_EQ(survivor->NextEvent(), 4);

  // The last holder dies: the copy the bus could have started ends, with
  // the window's destruction.
  survivor->Process().Kill(SIGKILL);
  EXPECT_TRUE(server->AwaitLine("objects 0"));
  EXPECT_TRUE(server->AwaitLine("saved"));
  EXPECT_EQ(server->Wait(), 0);

  // The kernel let go of the single-instance lock of a copy killed outright.
  auto killed = StartReady();
  killed->Kill(SIGKILL);
  EXPECT_EQ(killed->Wait(), 128 + SIGKILL);
  auto next = StartReady();
}

TEST_F(Automation, BusStartedCopyEndsWithItsLastObject) {
  const struct {
    const char* start;
    bool ends;
  } cases[] = {{"/AUTOMATION", true}, {"-Embedding", true}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    auto server = StartReady(*c.start != 0 ? std::vector<std::string>{c.start} : std::vector<std::string>{});
    AutoClient first(kAutoQen), second(kAutoQen);
    EXPECT_EQ(first.Call("create"), "object /AutoQen/1");
    EXPECT_EQ(second.Call("create"), "object /AutoQen/2");
    EXPECT_EQ(first.Call("release"), "ok");
    EXPECT_EQ(second.Call("get StartMode"), c.ends ? "reply Automation" : "reply Standalone");
    // The last release is answered before the program ends.
    EXPECT_EQ(second.Call("release"), "ok");
    if (c.ends) {
      EXPECT_TRUE(server->AwaitLine("saved"));
      EXPECT_EQ(server->Wait(), 0);
      EXPECT_EQ(second.Call("wait-gone"), "gone");
    } else {
      EXPECT_EQ(second.Call("create"), "object /AutoQen/3");
      server->Kill(SIGTERM);
      EXPECT_EQ(server->Wait(), 0);
    }
  }
}

TEST_F(Automation, SecondCopyEndsAtOnceWhateverItsSwitches) {
  auto first = StartReady();
  // A second copy that looked at its switches would rewrite or remove this.
  env.write("data/dbus-1/services/Qen.AutoQen.service", "untouched");
  for (const char* start : {"", "/REGSERVER", "-unregserver", "/AUTOMATION"}) {
    SCOPED_TRACE(start);
    auto second = Start(*start != 0 ? std::vector<std::string>{start} : std::vector<std::string>{});
    EXPECT_EQ(second->ReadLine(), std::nullopt);
    EXPECT_EQ(second->Wait(), 0);
    EXPECT_EQ(env.read("data/dbus-1/services/Qen.AutoQen.service"), "untouched");
  }
  AutoClient client(kAutoQen);
  EXPECT_EQ(client.Call("create"), "object /AutoQen/1");
  EXPECT_EQ(client.Call("get StartMode"), "reply Standalone");
}

TEST_F(Automation, RegistrationFollowsTheSwitches) {
  const std::string expected =
      platform::ActivationFileText("Qen.AutoQen", std::filesystem::canonical(FakeServerPath()).string());
  auto reg = Start({"/RegServer"});
  EXPECT_EQ(reg->ReadLine(), std::nullopt);
  EXPECT_EQ(reg->Wait(), 0);
  EXPECT_EQ(env.read("data/dbus-1/services/Qen.AutoQen.service"), expected);

  auto unreg = Start({"-UNREGSERVER"});
  EXPECT_EQ(unreg->ReadLine(), std::nullopt);
  EXPECT_EQ(unreg->Wait(), 0);
  EXPECT_FALSE(std::filesystem::exists(ServiceFile()));
  EXPECT_EQ(Start({"/UNREGSERVER"})->Wait(), 0);

  auto plain = StartReady();
  EXPECT_EQ(env.read("data/dbus-1/services/Qen.AutoQen.service"), expected);
  plain->Kill(SIGTERM);
  EXPECT_EQ(plain->Wait(), 0);

  // Only "REGSERVER" reports that the file cannot be written.
  std::filesystem::remove_all(env.path("data/dbus-1"));
  env.write("data/dbus-1", "a file where the folder should be");
  EXPECT_EQ(Start({"/REGSERVER"})->Wait(), 1);
  auto unregistered = StartReady();
}

TEST_F(Automation, ActivationStartsTheProgramThroughItsFile) {
  // From a folder whose name needs quoting on the Exec line.
  const std::string folder = env.path("it's a \\ folder $HOME");
  std::filesystem::create_directories(folder);
  const std::string program = folder + "/fakeserver";
  std::filesystem::copy_file(FakeServerPath(), program);
  ChildProcess reg({program, "/REGSERVER"});
  ASSERT_EQ(reg.Wait(), 0);

  AutoClient client(kAutoQen);
  EXPECT_EQ(client.Call("create"), "object /AutoQen/1");
  EXPECT_EQ(client.Call("get StartMode"), "reply Automation");
  EXPECT_EQ(client.Call("release"), "ok");
  EXPECT_EQ(client.Call("wait-gone"), "gone");
}

TEST_F(Automation, ShutdownSignalsRunTheWindowsDestruction) {
  for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signo);
    auto server = StartReady();
    AutoClient client(kAutoQen);
    EXPECT_EQ(client.Call("create"), "object /AutoQen/1");
    server->Kill(signo);
    EXPECT_TRUE(server->AwaitLine("saved"));
    EXPECT_EQ(server->Wait(), 0);
  }
}

TEST_F(Automation, CallsCarryWindows1251TextAndErrors) {
  auto server = StartReady();
  AutoClient client(kAutoQen), other(kAutoQen);
  ASSERT_EQ(client.Call("create"), "object /AutoQen/1");
  const struct {
    AutoClient& who;
    const char* command;
    const char* answer;
  } cases[] = {
      {client, "get Привет € 中 😀", "reply Get:Привет € ? ?"},
      {client, "get ", "reply Get:"},
      // A NUL cannot travel on the bus: the reply carries "?" in its place, whole.
      {client, "get WithNul", R"(reply List:\r\na?b\r\nEndList\r\n)"},
      {client, "set Код: 12", "reply Set:Код: 12"},
      {client, "set Throw Нет связи", "error org.freedesktop.DBus.Error.Failed Нет связи"},
      {client, "unadvise 99", "error org.freedesktop.DBus.Error.InvalidArgs The caller has no sink with this cookie"},
      {other, "use /AutoQen/1", "ok"},
      {other, "get x", "reply Get:x"},
      {other, "release", "error org.freedesktop.DBus.Error.AccessDenied The object is held by another client"},
      {client, "get still here", "reply Get:still here"},
      {other, "use /AutoQen/2", "ok"},
      {other, "get x", "error org.freedesktop.DBus.Error.UnknownObject"},
  };
  for (const auto& c : cases) {
    const std::string answer = c.who.Call(c.command);
    EXPECT_TRUE(answer.starts_with(c.answer)) << c.command << " -> " << answer;
  }
}

// No client can fill the program's memory with objects: one connection holds
// at most 64 at a time; releasing one makes room, and others are not held back.
TEST_F(Automation, OneClientHoldsAtMost64Objects) {
  auto server = StartReady();
  AutoClient greedy(kAutoQen), other(kAutoQen);
  for (int n = 1; n <= 64; ++n) ASSERT_EQ(greedy.Call("create"), "object /AutoQen/" + std::to_string(n));
  EXPECT_EQ(greedy.Call("create"),
            "error org.freedesktop.DBus.Error.LimitsExceeded The client holds the most automation objects one client "
            "may: 64");
  EXPECT_EQ(other.Call("create"), "object /AutoQen/65");
  EXPECT_EQ(greedy.Call("use /AutoQen/64"), "ok");
  EXPECT_EQ(greedy.Call("release"), "ok");
  EXPECT_EQ(greedy.Call("create"), "object /AutoQen/66");
}

TEST_F(Automation, EverySinkOfTheObjectHearsEachEvent) {
  auto server = StartReady();
  AutoClient client(kAutoQen);
  ASSERT_EQ(client.Call("create"), "object /AutoQen/1");
  const std::string first = client.Call("advise");
  EXPECT_TRUE(client.Call("advise").starts_with("cookie "));
  EXPECT_EQ(client.Call("set Fire 1"), "reply 1");
  EXPECT_EQ(client.Call("unadvise " + first.substr(7)), "ok");
  EXPECT_EQ(client.Call("set Fire 2"), "reply 1");
  EXPECT_EQ(client.Call("set Fire 3"), "reply 1");
  for (const int code : {1, 1, 2, 3}) EXPECT_EQ(client.NextEvent(), code);
}

TEST_F(Automation, SinkThatCannotReadNeverHoldsUpTheCaller) {
  auto server = StartReady();
  auto stuck = Advised();
  stuck->Process().Kill(SIGSTOP);
  AutoClient caller(kAutoQen);
  ASSERT_EQ(caller.Call("use /AutoQen/1"), "ok");
  for (int i = 0; i < 200; ++i) ASSERT_EQ(caller.Call("set Fire 1"), "reply 1");
  stuck->Process().Kill(SIGCONT);
  EXPECT_EQ(stuck->NextEvent(), 1);
}

TEST_F(Automation, ComparisonObjectTakesOneSink) {
  ::setenv("QEN_FAKE_CLASS", "Zelbo", 1);
  auto server = StartReady();
  AutoClient owner(kAutoZelbo), second(kAutoZelbo);
  ASSERT_EQ(owner.Call("create"), "object /AutoZelbo/1");
  const std::string cookie = owner.Call("advise");
  ASSERT_TRUE(cookie.starts_with("cookie "));
  EXPECT_EQ(second.Call("use /AutoZelbo/1"), "ok");
  EXPECT_TRUE(second.Call("advise").starts_with("error org.freedesktop.DBus.Error.LimitsExceeded"));
  EXPECT_EQ(second.Call("get GetNumSlichTpr"), "reply Get:GetNumSlichTpr");
  EXPECT_EQ(owner.Call("unadvise " + cookie.substr(7)), "ok");
  EXPECT_TRUE(second.Call("advise").starts_with("cookie "));
  EXPECT_EQ(owner.Call("set Fire 100"), "reply 1");
  EXPECT_EQ(second.NextEvent(), 100);
}

}  // namespace
