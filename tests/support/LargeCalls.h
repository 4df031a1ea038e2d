#pragma once
// What a call of many MiB to a program costs its other clients, weighed
// against the same call to a plain service on the same bus (what the bus
// alone costs), and the program's memory meanwhile.
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AutomationClass.h"
#include "tests/support/AutoClient.h"
#include "tests/support/ChildProcess.h"

namespace testsupport {

// The shapes of a large call: the autoclient command that sends it (of
// kLargeCallBytes), and how the program's answer starts.
struct LargeCall {
  std::string name;
  std::string command;
  std::string answer;
};
inline constexpr long long kLargeCallBytes = 64ll << 20;
// A text command made of `text` and letters, then the other shapes, each
// refused by its size with the line the program records.
std::vector<LargeCall> LargeCalls(const std::string& text, const std::string& refusal);

struct WhileSending {
  std::chrono::milliseconds longest{};  // the longest call of the timing client
  std::string answer;                   // the sender's answer
  std::string wrongReply;               // a reply of the timing client that differed, if any
};
// Times `timer`'s calls `call`, each answered `reply`, while `sender` sends
// the command (up to 3 minutes, many on a loaded machine).
WhileSending TimeCallsWhileSending(AutoClient& timer, const std::string& call, const std::string& reply,
                                   AutoClient& sender, const std::string& command);

// A copy of a program serving its class, whose resident size counts what it
// keeps: a sanitized program otherwise keeps every freed block aside for a while.
std::unique_ptr<ChildProcess> StartServingFreeingAtOnce(const std::string& program, const platform::AutomationClass& cls);

// A memory size of a process in MiB, by its key in /proc: "VmRSS:" what it
// holds now, "VmHWM:" the most it held. 0 when it is gone.
double MemoryMiB(pid_t pid, std::string_view key);
inline double ResidentMiB(pid_t pid) { return MemoryMiB(pid, "VmRSS:"); }

}  // namespace testsupport
