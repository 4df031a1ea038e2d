#pragma once
// Drives an autoclient program: one client connection to a program's
// automation server, in a process of its own, so that it can also die
// without letting go of anything.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/AutomationClass.h"
#include "tests/support/ChildProcess.h"

namespace testsupport {

class AutoClient {
 public:
  explicit AutoClient(const platform::AutomationClass& cls);

  // One command of the program and its answer:
  //   "create"            -> "object <path>" (later commands go to that object)
  //   "use <path>"        -> "ok" (later commands go to that object)
  //   "get <cmd>", "set <cmd>" -> "reply <text>" (line ends written and shown as \r, \n)
  //   "set-padded <n> <cmd>" -> as "set", the command followed by n letters "x" (waits up to 3 min)
  //   "send-large <n> create|unknown|bytes" -> the answer to a call of n letters "x" to
  //                          the class object, to a method the object lacks, or as the
  //                          bytes of a text command (waits up to 3 min)
  //   "advise"            -> "cookie <n>"
  //   "unadvise <n>", "release" -> "ok"
  //   "name"              -> "name <the client's unique bus name>"
  //   "wait-gone [<name>]" -> "gone" once nobody owns the server's bus name (or <name>)
  //   "wait-owned"        -> "owned" once a program owns it (never starts one)
  //   "serve-plain"       -> "serving" once it owns the class's bus name as a plain
  //                          service that answers every call with an error
  //   "flood <n> <cmd>"   -> "sent" once n calls "get <cmd>" are on the bus, sent on
  //                          a connection of their own that never reads its replies
  //   "batch <call>|<call>|..." -> the answers, " | " between them, to calls "get <cmd>",
  //                          "set <cmd>" and "release" sent at once
  //   "fence"             -> "fenced" once a call on that connection, sent after them, is answered
  // A failed call answers "error <D-Bus error name> <message>"; no answer in
  // time gives "timeout".
  // A call that may take longer than a test's usual wait (a command of many
  // megabytes on a loaded machine) is given its own.
  std::string Call(const std::string& command, std::chrono::milliseconds wait = kWait);

  // The next RefreshData code that reached this client's sinks.
  std::optional<int> NextEvent();

  // True when no RefreshData code is waiting to be taken. Two round trips to
  // the bus come first, so that every event sent to this client before the
  // call has been read: inside the client the first answer may overtake it.
  // The server's bus name must be owned.
  bool Quiet();
  // Drops every RefreshData code sent to this client's sinks before the call
  // (after the same two round trips), so that later checks see only what
  // comes after.
  void Forget();

  ChildProcess& Process() { return process_; }

  // For a test whose own process serves on the bus (a window and its
  // automation class): Pump runs the test's event loop a little, and is
  // called every few milliseconds while the client is waited for, so that
  // what the client asks of the test process is answered meanwhile.
  void ServeWhileWaiting(std::function<void()> Pump) { pump_ = std::move(Pump); }

 private:
  // The client's next line of output; nothing when none comes in time.
  std::optional<std::string> NextLine(std::chrono::milliseconds wait = kWait);
  // Two round trips to the bus; false when one fails.
  bool Settle();

  ChildProcess process_;
  std::deque<int> events_;
  std::function<void()> pump_;
};

// A copy of a program that serves the class on the bus, started with the
// switches; returned once it owns the class's bus name (or the wait ran out).
std::unique_ptr<ChildProcess> StartServing(const std::string& program, const platform::AutomationClass& cls,
                                           std::vector<std::string> switches = {});

}  // namespace testsupport
