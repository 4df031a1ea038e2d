#pragma once
// The check of a program against calls of many MiB, shared by the tests of
// both programs: each shape in turn, to a plain service on the same bus and
// then to the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/LargeCalls.h"

namespace testsupport {

// While one client sends a call of 64 MiB of any shape, another client's
// calls `call` (answered `reply`) wait no more than 0.5 s longer than they
// wait while the same call goes to a plain service, which costs the bus
// alone; the program never holds such a call whole, and its memory is back
// near its usual size once it has refused them. A text command is `text` and
// letters, refused with `refusal`.
inline void ExpectLargeCallsHoldUpNoLongerThanTheBus(pid_t program, const platform::AutomationClass& cls,
                                                     const std::string& call, const std::string& reply,
                                                     const std::string& text, const std::string& refusal) {
  AutoClient timer(cls), sender(cls);
  ASSERT_TRUE(timer.Call("create").starts_with("object "));
  ASSERT_TRUE(sender.Call("create").starts_with("object "));
  static constexpr platform::AutomationClass kPlain{"Plain", "Service", "", 0};
  AutoClient plain(kPlain), plainSender(kPlain);
  ASSERT_EQ(plain.Call("serve-plain"), "serving");
  ASSERT_EQ(plainSender.Call("use /Service/1"), "ok");
  EXPECT_EQ(timer.Call(call), reply);
  const double usual = ResidentMiB(program);

  for (const LargeCall& shape : LargeCalls(text, refusal)) {
    SCOPED_TRACE(shape.name);
    // A busy machine only ever adds to a wait, and a program that holds the
    // other clients up does so every time: the shape passes with the first of
    // three tries whose hold-up stays within the bound of its own plain try.
    WhileSending toPlain, toProgram;
    for (int attempt = 0; attempt < 3; ++attempt) {
      toPlain = TimeCallsWhileSending(timer, call, reply, plainSender, shape.command);
      EXPECT_TRUE(toPlain.answer.starts_with("error org.freedesktop.DBus.Error.UnknownMethod")) << toPlain.answer;
      toProgram = TimeCallsWhileSending(timer, call, reply, sender, shape.command);
      EXPECT_TRUE(toProgram.answer.starts_with(shape.answer)) << toProgram.answer;
      EXPECT_EQ(toProgram.wrongReply, "");
      std::printf("a call while 64 MiB pass as %s: %lld ms to a plain service, %lld ms to the program; "
                  "memory %.0f MiB at most\n",
                  shape.name.c_str(), static_cast<long long>(toPlain.longest.count()),
                  static_cast<long long>(toProgram.longest.count()), MemoryMiB(program, "VmHWM:"));
      if (toProgram.longest < toPlain.longest + std::chrono::milliseconds(500)) break;
    }
    EXPECT_LT(toProgram.longest, toPlain.longest + std::chrono::milliseconds(500));
  }
  EXPECT_EQ(timer.Call(call), reply);
  const double after = ResidentMiB(program);
  std::printf("memory %.0f MiB before, %.0f MiB after\n", usual, after);
  EXPECT_LT(after, usual + 8);
  EXPECT_LT(MemoryMiB(program, "VmHWM:"), usual + 32);
}

}  // namespace testsupport
