#pragma once
// A program started by a test, with its standard input and output on pipes
// to the test (standard error is shared). The destructor kills what is left.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/LoadedMachine.h"

namespace testsupport {

// Asks again every 20 ms until `holds` or the limit of a wait; for what
// another process does, which sends the test no event.
template <typename Condition>
bool Await(Condition holds) {
  for (auto until = std::chrono::steady_clock::now() + kWait; std::chrono::steady_clock::now() < until;) {
    if (holds()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class ChildProcess {
 public:
  // argv[0] is a path or a name looked up in PATH. With ownGroup the program
  // leads a process group of its own, and the destructor kills the group.
  explicit ChildProcess(const std::vector<std::string>& argv, bool ownGroup = false);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }

  void WriteLine(std::string_view line);
  void CloseInput();
  // The next line of output, without its line end; nothing when the output
  // ends or no line comes in time.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = kWait);
  // Reads lines until one equals `line`; false when it does not come.
  bool AwaitLine(std::string_view line, std::chrono::milliseconds timeout = kWait);

  void Kill(int signo);
  // The exit code, or 128 + the signal that ended it; nothing when it still
  // runs after the timeout.
  std::optional<int> Wait(std::chrono::milliseconds timeout = kWait);

 private:
  pid_t pid_ = -1;
  int pidfd_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool ownGroup_ = false;
  std::string pending_;
  std::optional<int> status_;
};

}  // namespace testsupport
