#include "platform/PortIo.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/Ticks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define QEN_HAVE_IOPERM 1
#endif

namespace platform {
namespace {

using Clock = PortIo::Clock;

// The I/O bases of the link boards are $100..$118 and $300..$318; a board's
// channels reach up to 32 ports above its base.
struct TPortRange {
  uint16_t first;
  uint16_t count;
};
constexpr TPortRange kBoardRanges[] = {{0x100, 0x40}, {0x300, 0x40}};

// A byte at the modules' fastest rate (19200 bit/s) takes about 520 us; a
// nap of 50 us (about 100 us with the kernel's timer slack) never lets one
// wait in the board long, and leaves the core to others meanwhile.
constexpr auto kNap = std::chrono::microseconds(50);

// Only the boards' ports are ever touched, whatever port a caller names.
bool OnBoards(uint16_t port) {
  return std::any_of(std::begin(kBoardRanges), std::end(kBoardRanges),
                     [&](const TPortRange& r) { return port >= r.first && port < r.first + r.count; });
}

void Nap(Clock::time_point until) { std::this_thread::sleep_until(std::min(until, Clock::now() + kNap)); }

class TNullPorts final : public PortIo {
 public:
  uint8_t PortIn(uint16_t) override { return 0xFF; }
  void PortOut(uint16_t, uint8_t) override {}
  // Nothing will ever change: the wait lasts to its end, on the module
  // line's clock (a stand-in's too), and always moves that clock on.
  void Pause(Clock::time_point until) override {
    using std::chrono::milliseconds;
    TickSleep(std::max(milliseconds(1), std::chrono::ceil<milliseconds>(until - TickNow())));
  }
};

#ifdef QEN_HAVE_IOPERM
// ioperm grants the ports to the calling thread only: each thread that
// drives a board asks for them once.
bool GrantThisThread() {
  thread_local int granted = -1;
  if (granted < 0) {
    granted = 1;
    for (const TPortRange& r : kBoardRanges)
      if (::ioperm(r.first, r.count, 1) != 0) granted = 0;
  }
  return granted == 1;
}

class TIoPermPorts final : public PortIo {
 public:
  uint8_t PortIn(uint16_t port) override { return OnBoards(port) && GrantThisThread() ? ::inb(port) : 0xFF; }
  void PortOut(uint16_t port, uint8_t value) override {
    if (OnBoards(port) && GrantThisThread()) ::outb(value, port);
  }
  void Pause(Clock::time_point until) override { Nap(until); }
};
#endif

// /dev/port: one byte at the offset of the port.
class TDevPorts final : public PortIo {
 public:
  explicit TDevPorts(int fd) : fd_(fd) {}
  ~TDevPorts() override { ::close(fd_); }
  TDevPorts(const TDevPorts&) = delete;
  TDevPorts& operator=(const TDevPorts&) = delete;

  uint8_t PortIn(uint16_t port) override {
    uint8_t b = 0xFF;
    if (OnBoards(port) && ::pread(fd_, &b, 1, port) != 1) b = 0xFF;
    return b;
  }
  void PortOut(uint16_t port, uint8_t value) override {
    if (OnBoards(port)) (void)!::pwrite(fd_, &value, 1, port);
  }
  void Pause(Clock::time_point until) override { Nap(until); }

 private:
  int fd_;
};

// The boards of an emulated station, over its socket. The link drives the
// boards from one thread at a time; the lock keeps a message whole anyway.
//
// A reply is awaited at most as long as a board's own handshake waits, so
// that a peer that stops answering (stopped, hung) holds the module line no
// longer than a board that does not answer. A peer that let a reply wait
// that long is behind: until it has given every reply it owes, nothing is
// sent to it, reads give $FF and writes are dropped, as where no board
// answers, and a pause waits for the replies it owes; once it has caught
// up, the messages and their replies are in step again.
class TRemotePorts final : public PortIo {
 public:
  static constexpr auto kReplyWait = std::chrono::milliseconds(300);

  explicit TRemotePorts(int fd) : fd_(fd) {}
  ~TRemotePorts() override { ::close(fd_); }
  TRemotePorts(const TRemotePorts&) = delete;
  TRemotePorts& operator=(const TRemotePorts&) = delete;

  uint8_t PortIn(uint16_t port) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const char message[] = {remoteports::kIn, static_cast<char>(port & 0xFF), static_cast<char>(port >> 8)};
    uint8_t value = 0xFF;
    if (!CaughtUp(Clock::now()) || !Send(message, sizeof message) || !Reply(value, Clock::now() + kReplyWait))
      value = 0xFF;
    return value;
  }

  void PortOut(uint16_t port, uint8_t value) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const char message[] = {remoteports::kOut, static_cast<char>(port & 0xFF), static_cast<char>(port >> 8),
                            static_cast<char>(value)};
    if (CaughtUp(Clock::now())) Send(message, sizeof message);
  }

  void Pause(Clock::time_point until) override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (owed_ > 0 && !gone_) {
      // Behind: the replies it owes are what may come.
      CaughtUp(until);
      return;
    }
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now()).count();
    const auto us = static_cast<uint32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));
    const char message[] = {remoteports::kPause, static_cast<char>(us & 0xFF), static_cast<char>((us >> 8) & 0xFF),
                            static_cast<char>((us >> 16) & 0xFF), static_cast<char>(us >> 24)};
    uint8_t done = 0;
    if (Send(message, sizeof message) && Reply(done, std::max(until, Clock::now()) + kReplyWait)) return;
    if (!gone_) return;
    lock.unlock();
    std::this_thread::sleep_until(until);
  }

 private:
  // False once the other side has gone (it does not come back), or when it
  // takes no more bytes for as long as a reply may take: a message half
  // sent would put the stream out of step for good.
  bool Send(const char* bytes, size_t n) {
    const Clock::time_point deadline = Clock::now() + kReplyWait;
    while (!gone_ && n > 0) {
      const ssize_t sent = ::send(fd_, bytes, n, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent > 0) {
        bytes += sent;
        n -= static_cast<size_t>(sent);
      } else if (sent < 0 && (errno == EINTR || (errno == EAGAIN && Ready(POLLOUT, deadline)))) {
        continue;
      } else {
        gone_ = true;
      }
    }
    return !gone_;
  }

  // The reply to the message just sent; when it does not come by
  // `deadline`, it is owed.
  bool Reply(uint8_t& b, Clock::time_point deadline) {
    if (Receive(b, deadline)) return true;
    if (!gone_) ++owed_;
    return false;
  }

  // Takes the replies owed as they come until `deadline`; true when none is
  // owed any more.
  bool CaughtUp(Clock::time_point deadline) {
    uint8_t b = 0;
    while (owed_ > 0 && Receive(b, deadline)) --owed_;
    return owed_ == 0 && !gone_;
  }

  // One byte, waited for until `deadline`; false when none came by then or
  // the other side has gone.
  bool Receive(uint8_t& b, Clock::time_point deadline) {
    while (!gone_) {
      if (!Ready(POLLIN, deadline)) return false;
      const ssize_t got = ::recv(fd_, &b, 1, MSG_DONTWAIT);
      if (got == 1) return true;
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      gone_ = true;
    }
    return false;
  }

  // Whether the socket is ready for `events` (or has gone) by `deadline`.
  bool Ready(short events, Clock::time_point deadline) {
    for (;;) {
      pollfd p{fd_, events, 0};
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      const int n = ::poll(&p, 1, static_cast<int>(std::clamp<int64_t>(left, 0, INT32_MAX)));
      if (n > 0) return true;
      if (n == 0) return false;
      if (errno != EINTR) {
        gone_ = true;
        return false;
      }
    }
  }

  int fd_;
  std::mutex mutex_;
  bool gone_ = false;
  // Replies the other side still owes for messages whose wait ran out.
  int owed_ = 0;
};

}  // namespace

std::shared_ptr<PortIo> RemoteBoardPorts(const std::string& path, std::string& refused) {
  refused.clear();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int error = 0;
  if (fd < 0) {
    error = errno;
  } else if (path.size() >= sizeof address.sun_path) {
    error = ENAMETOOLONG;
  } else {
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
      return std::make_shared<TRemotePorts>(fd);
    error = errno;
  }
  if (fd >= 0) ::close(fd);
  refused = "нет связи с эмулятором плат связи " + path + " (" + std::strerror(error) + ")";
  return NullPorts();
}

std::shared_ptr<PortIo> NullPorts() {
  static const std::shared_ptr<PortIo> none = std::make_shared<TNullPorts>();
  return none;
}

namespace {

// Why the machine's ports were refused and what would help, from the error
// of ioperm (ENOSYS where the machine has none) and of opening /dev/port.
std::string BoardPortsRefusal(int iopermError, int devPortError) {
  const std::string head = "нет доступа к портам плат связи (";
  // Where the machine has ioperm, its error tells; else that of /dev/port.
  if (iopermError != ENOSYS) {
    if (iopermError == EPERM)
      return head + std::strerror(iopermError) + "): программе нужна возможность CAP_SYS_RAWIO";
    return head + "ioperm: " + std::strerror(iopermError) + ")";
  }
  const std::string both = head + "ioperm: " + std::strerror(iopermError) + "; /dev/port: " + std::strerror(devPortError) + ")";
  switch (devPortError) {
    case EPERM: return both + ": программе нужна возможность CAP_SYS_RAWIO";
    case EACCES: return both + ": программе нужны возможность CAP_SYS_RAWIO и право записи в /dev/port";
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return both + ": ядро этой машины не даёт программам прямого доступа к портам, платы связи на ней не работают";
    default: return both;
  }
}

}  // namespace

std::shared_ptr<PortIo> OpenBoardPorts(std::string& refused) {
  const char* emulated = std::getenv("QEN_BOARD_PORTS");
  if (emulated != nullptr && *emulated != 0) return RemoteBoardPorts(emulated, refused);
  refused.clear();
  int iopermError = ENOSYS;
#ifdef QEN_HAVE_IOPERM
  if (GrantThisThread()) return std::make_shared<TIoPermPorts>();
  iopermError = errno;
#endif
  const int fd = ::open("/dev/port", O_RDWR | O_CLOEXEC);
  if (fd >= 0) return std::make_shared<TDevPorts>(fd);
  refused = BoardPortsRefusal(iopermError, errno);
  return NullPorts();
}

}  // namespace platform
