// The call queue: one client's many waiting calls hold up another client's
// one call by one call at most.
#include "automation/FairCallQueue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <string>
#include <vector>

namespace {

using platform::FairCallQueue;

TEST(FairCallQueue, ManyWaitingCallsOfOneClientDelayAnothersCallByOneCallAtMost) {
  FairCallQueue queue(16);
  std::vector<std::string> served;
  QEventLoop loop;
  const auto call = [&](std::string name) {
    return [&, name] {
      served.push_back(name);
      if (served.size() == 17) loop.quit();
    };
  };
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(queue.Queue(QStringLiteral(":1.5"), call("many " + std::to_string(i))));
  // The bound: one call more is refused.
  EXPECT_FALSE(queue.Queue(QStringLiteral(":1.5"), call("refused")));
  ASSERT_TRUE(queue.Queue(QStringLiteral(":1.6"), call("one")));
  loop.exec();
  ASSERT_EQ(served.size(), 17u);
  EXPECT_EQ(served[1], "one");
  // The client's own calls keep their order.
  served.erase(served.begin() + 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(served[i], "many " + std::to_string(i));
}

}  // namespace
