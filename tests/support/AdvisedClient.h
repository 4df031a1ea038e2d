#pragma once
// Automation clients whose one sink watches the object they created, as the
// tests of automation servers take them. The checks are GoogleTest's, so only
// test programs include this.
#include <gtest/gtest.h>

#include <memory>

#include "platform/AutomationClass.h"
#include "tests/support/AutoClient.h"

namespace testsupport {

// A new object of the client, watched by its sink.
inline void Advise(AutoClient& client) {
  EXPECT_TRUE(client.Call("create").starts_with("object "));
  EXPECT_TRUE(client.Call("advise").starts_with("cookie "));
}

inline std::unique_ptr<AutoClient> Advised(const platform::AutomationClass& cls = platform::kAutoQen) {
  auto client = std::make_unique<AutoClient>(cls);
  Advise(*client);
  return client;
}

}  // namespace testsupport
