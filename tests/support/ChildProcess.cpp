/*
 * Starts a test's program with posix_spawnp, with its standard input and output on two pipes, and
 * keeps the test's ends of those pipes plus a pidfd that signals the program's exit. WriteLine
 * sends lines. ReadLine gathers what read returns in pending_ and hands back one newline-ended
 * line at a time, and AwaitLine skips lines until one matches; both use that one buffer and poll
 * with a deadline. Wait polls the pidfd, reaps the child once and caches the result in status_.
 * Kill and the destructor check status_, so a reaped pid is never signalled or waited for again.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

// The spawned program gets the test's own environment, passed to posix_spawnp.
extern char** environ;

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// Waits until fd is readable or the deadline passes.
bool Readable(int fd, Clock::time_point deadline) {
  for (;;) {
    // Recomputed on each pass, so a poll interrupted by a signal waits only for what is left of
    // the timeout; under 1 ms left gives one zero-timeout poll.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int rc = ::poll(&p, 1, static_cast<int>(left));
    // A positive result also covers POLLHUP, so a pipe whose writer has closed counts as readable
    // and the caller's read then sees end of file.
    if (rc > 0) return true;
    if (rc == 0) return false;
    // EINTR retries; any other poll error is reported as not readable, the same as a timeout.
    if (errno != EINTR) return false;
  }
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, bool ownGroup) : ownGroup_(ownGroup) {
  // A test that writes to a program that has died gets an error, not SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2];
  // O_CLOEXEC keeps these ends out of any program spawned later; the dup2 actions still give this
  // child its own copies on 0 and 1, and dup2 clears that flag on the copies.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // The program holds no other descriptor of the test: the far end of a
  // terminal the test closes must be closed for the program too.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (ownGroup) {
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // posix_spawnp searches PATH when argv[0] has no slash, and reports failure through its return
  // value, not errno.
  const int rc = ::posix_spawnp(&pid_, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(in[0]);
  ::close(out[1]);
  // The parent keeps only the input's write end and the output's read end. Closing the other two
  // ends just above lets the program see end of input after CloseInput, and lets ReadLine see end
  // of output once the program exits.
  input_ = in[1];
  output_ = out[0];
  // Checked only after the attribute objects are destroyed, so they are released on failure as
  // well.
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  // The pidfd becomes readable when the process exits, so Wait can poll it with a timeout instead
  // of blocking in waitpid.
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

ChildProcess::~ChildProcess() {
  // If the child is not reaped yet, it is killed (the whole group with ownGroup, through the
  // negative pid) and then reaped so no zombie is left. If it is already reaped, only other
  // members of its group can remain, so only the group is killed.
  if (!status_) {
    ::kill(ownGroup_ ? -pid_ : pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  } else if (ownGroup_) {
    ::kill(-pid_, SIGKILL);
  }
  // CloseInput leaves input_ at -1, which this check skips.
  for (const int fd : {input_, output_, pidfd_})
    if (fd >= 0) ::close(fd);
}

void ChildProcess::WriteLine(std::string_view line) {
  // The line end is added to a copy so that one loop writes both; after a short write the loop
  // goes on from the first unwritten byte.
  std::string bytes(line);
  bytes += '\n';
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const ssize_t n = ::write(input_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    // An error such as EPIPE (SIGPIPE is ignored) ends the write without notice; the test sees the
    // result only through its reads or Wait.
    if (n <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ChildProcess::CloseInput() {
  ::close(input_);
  input_ = -1;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // A line already buffered is returned without reading: pending_ "a\nb" gives "a" and keeps "b"
    // for the next call.
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    if (!Readable(output_, deadline)) return std::nullopt;
    char buf[4096];
    const ssize_t n = ::read(output_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Zero means end of file: a last line with no newline stays in pending_ and is never returned.
    if (n <= 0) return std::nullopt;
    pending_.append(buf, static_cast<std::size_t>(n));
  }
}

bool ChildProcess::AwaitLine(std::string_view line, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Each ReadLine gets what is left of the one shared deadline, never less than zero, so the
    // whole search is bounded by timeout; with nothing left, a line that is already buffered can
    // still match.
    const std::optional<std::string> got = ReadLine(left.count() > 0 ? left : std::chrono::milliseconds(0));
    if (!got) return false;
    if (*got == line) return true;
  }
}

void ChildProcess::Kill(int signo) {
  // Once Wait has reaped the child, its pid may belong to another process, so no signal is sent
  // after that.
  if (!status_) ::kill(pid_, signo);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  // Once the pidfd is readable, the waitpid below returns without blocking.
  if (!Readable(pidfd_, Clock::now() + timeout)) return std::nullopt;
  int raw = 0;
  if (::waitpid(pid_, &raw, 0) != pid_) return std::nullopt;
  // For example, exit(3) gives 3 and death by SIGKILL gives 128 + 9 = 137.
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return status_;
}

}  // namespace testsupport
