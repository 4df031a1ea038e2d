/*
 * Runs LoadCfg8363 against a server reached over a private D-Bus instance, with InstallSrv8363Bus
 * in place of a test factory. Each test writes one module on channel 21 and one external line at
 * 9600, so the line needs the server. TearDown frees the links before dropping the server, since
 * closing a line calls it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <string>
#include <vector>

#include "modules/link/Srv8363.h"
#include "modules/link/Srv8363Bus.h"
#include "modules/link/tp9171.h"
#include "modules/link/tpUtils.h"
#include "tests/support/FakeSrv8363.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestEnv.h"

using namespace tp9171;

namespace {

class Srv8363OnTheBus : public testing::Test {
 protected:
  void SetUp() override {
    CfgPath = "cfg\\";
    env.write("cfg/tpRk2h.cfg", "Rk2h 1 21 8 1\r\n");
    env.write("cfg/tp8363.cfg", "1 9600\r\n");
    InstallSrv8363Bus();
  }
  void TearDown() override {
    FreeAll();
    Srv8363.reset();
  }

  testsupport::TestEnv env;
  testsupport::PrivateBus bus{env.dir()};  // before anything touches D-Bus
  int argc = 0;
  QCoreApplication app{argc, nullptr};
};

}  // namespace

TEST_F(Srv8363OnTheBus, ALineOpensAndClosesThroughTheServer) {
  testsupport::FakeSrv8363 server;
  ASSERT_TRUE(server.Registered());
  EXPECT_EQ(LoadCfg8363(), 0);
  ASSERT_TRUE(Links[1]);
  EXPECT_TRUE(Links[1]->IsOpen());
  EXPECT_TRUE(Links[1]->LineOpen);
  EXPECT_EQ(Links[1]->SrvAppId, 7);
  EXPECT_TRUE(server.Line(1).open);
  EXPECT_EQ(server.Line(1).baud, 9600);
  FreeAll();
  EXPECT_FALSE(server.Line(1).open);
  // Each use of the line under the server's busy lock, asked and given back.
  std::vector<std::string> sets;
  // Only setter calls count: the lock is asked for first, the line is selected next and the lock
  // is given back last, once each for opening and for closing.
  for (const std::string& call : server.Calls())
    if (call.starts_with("Set ")) sets.push_back(call.substr(4));
  ASSERT_GE(sets.size(), 4u);
  EXPECT_EQ(sets.front(), "Busy_8363 7");
  EXPECT_EQ(sets[1], "Cnl_8363 1");
  EXPECT_EQ(sets.back(), "Busy_8363 -7");
  EXPECT_EQ(std::count(sets.begin(), sets.end(), "Busy_8363 7"), 2) << "opening and closing";
  EXPECT_EQ(std::count(sets.begin(), sets.end(), "Busy_8363 -7"), 2);
}

TEST_F(Srv8363OnTheBus, WithoutTheServerItsLinesDoNotOpenAndTheProgramRunsOn) {
  // With no server registered, the line stays closed with the COM error text, LoadCfg8363 returns
  // 1 and no server object remains.
  EXPECT_EQ(LoadCfg8363(), 1);
  ASSERT_TRUE(Links[1]);
  EXPECT_FALSE(Links[1]->IsOpen());
  EXPECT_EQ(Links[1]->GetErrorText(), "COM 1  занят");
  EXPECT_EQ(Srv8363, nullptr);
}
