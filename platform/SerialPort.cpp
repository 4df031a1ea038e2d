#include "platform/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// A failed device is opened again at most this often.
constexpr std::chrono::seconds kReopenEvery{1};

std::atomic<SerialStandIn*> gStandIn{nullptr};

speed_t SpeedOf(int rate) {
  switch (rate) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

enum class TWait { Ready, TimedOut, Broken };

// Waits until `fd` is ready for `events` or the deadline passes. A device
// that reports a hang-up or an error is broken, even when it also says it is
// readable: a terminal whose far end closed reads as empty at once, and
// bytes that it still held were read before the wait.
TWait WaitReady(int fd, short events, Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() < 0) return TWait::TimedOut;
  pollfd p{fd, events, 0};
  const int n = ::poll(&p, 1, static_cast<int>(left.count()) + 1);
  if (n > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return TWait::Broken;
  if (n > 0 && (p.revents & events) != 0) return TWait::Ready;
  return TWait::TimedOut;
}

bool TryLater(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

}  // namespace

void SetSerialStandIn(SerialStandIn* standIn) { gStandIn.store(standIn); }

std::string ComDevice(int comNo) {
  if (comNo < 1 || comNo > 4) return "";
  const std::string var = "QEN_COM" + std::to_string(comNo);
  const char* v = std::getenv(var.c_str());
  if (v != nullptr && *v != 0) return v;
  return "/dev/ttyS" + std::to_string(comNo - 1);
}

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(const std::string& device, int rate) {
  Close();
  if (device.empty() || SpeedOf(rate) == B0) return false;
  if (SerialStandIn* standIn = gStandIn.load()) {
    if (!standIn->Open(device, rate)) return false;
    standIn_ = standIn;
    lastError_ = 0;
    return true;
  }
  const int fd = OpenDevice(device, rate);
  if (fd < 0) return false;
  fd_ = fd;
  device_ = device;
  rate_ = rate;
  lastError_ = 0;
  SetDtr(true);
  SetRts(false);
  return true;
}

int SerialPort::OpenDevice(const std::string& device, int rate) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    lastError_ = errno;
    return -1;
  }
  termios tio{};
  // The flock keeps out every program of ours, root included; the terminal's
  // exclusive mode keeps out other programs of other users.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::tcgetattr(fd, &tio) != 0) {
    lastError_ = errno;
    ::close(fd);
    return -1;
  }
  ::ioctl(fd, TIOCEXCL);
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, SpeedOf(rate));
  ::cfsetospeed(&tio, SpeedOf(rate));
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    lastError_ = errno;
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    return -1;
  }
  // A freshly opened port starts with empty queues.
  ::tcflush(fd, TCIOFLUSH);
  return fd;
}

void SerialPort::Close() {
  standIn_ = nullptr;
  failed_ = false;
  if (fd_ < 0) return;
  // The exclusive mode belongs to the terminal, not to this descriptor: it
  // is cleared so that the port can be opened again while others hold it.
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
  inPos_ = inLen_ = 0;
}

void SerialPort::Fail(int err) {
  const std::string device = device_;
  const int rate = rate_;
  Close();
  device_ = device;
  rate_ = rate;
  failed_ = true;
  lastError_ = err;
  nextReopen_ = Clock::now() + kReopenEvery;
}

bool SerialPort::Usable() {
  if (!failed_) return fd_ >= 0;
  if (Clock::now() < nextReopen_) return false;
  nextReopen_ = Clock::now() + kReopenEvery;
  const int fd = OpenDevice(device_, rate_);
  if (fd < 0) return false;
  fd_ = fd;
  failed_ = false;
  lastError_ = 0;
  SetDtr(true);
  SetRts(false);
  return true;
}

bool SerialPort::WriteByte(uint8_t byte, int timeoutMs) { return Write(&byte, 1, timeoutMs) == 1; }

std::size_t SerialPort::Write(const uint8_t* bytes, std::size_t count, int timeoutMs) {
  std::size_t done = 0;
  if (standIn_ != nullptr) {
    while (done < count && standIn_->Write(bytes[done])) ++done;
    return done;
  }
  // On a failed device the bytes are lost at once, as on a line nobody hears.
  if (!Usable()) return 0;
  const auto limit = std::chrono::milliseconds(timeoutMs);
  auto deadline = Clock::now() + limit;
  while (done < count) {
    const ssize_t n = ::write(fd_, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      deadline = Clock::now() + limit;
      continue;
    }
    if (n < 0 && !TryLater(errno)) {
      Fail(errno);
      break;
    }
    if (Clock::now() > deadline) break;
    if (WaitReady(fd_, POLLOUT, deadline) == TWait::Broken) {
      Fail(EIO);
      break;
    }
  }
  return done;
}

int SerialPort::ReadByte(int timeoutMs) {
  if (standIn_ != nullptr) return standIn_->Read(timeoutMs);
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // A failed device waits the time-out like a silent line, and never spins.
  const auto silent = [&] {
    std::this_thread::sleep_until(deadline);
    return -1;
  };
  // A port that never opened fails at once, as an invalid handle does.
  if (!Usable()) return failed_ ? silent() : -1;
  lastError_ = 0;
  if (inPos_ < inLen_) return in_[inPos_++];
  for (;;) {
    const ssize_t n = ::read(fd_, in_.data(), in_.size());
    if (n > 0) {
      inLen_ = static_cast<std::size_t>(n);
      inPos_ = 1;
      return in_[0];
    }
    if (n < 0 && !TryLater(errno)) {
      Fail(errno);
      return silent();
    }
    if (Clock::now() > deadline) return -1;
    if (WaitReady(fd_, POLLIN, deadline) == TWait::Broken) {
      Fail(EIO);
      return silent();
    }
  }
}

void SerialPort::SetModemLine(int line, bool on) {
  if (fd_ < 0) return;
  ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line);
}

void SerialPort::SetDtr(bool on) { SetModemLine(TIOCM_DTR, on); }
void SerialPort::SetRts(bool on) { SetModemLine(TIOCM_RTS, on); }

ComQueues SerialPort::Queues() const {
  ComQueues q;
  int in = 0, out = 0;
  if (fd_ >= 0 && ::ioctl(fd_, FIONREAD, &in) == 0) q.inQueue = static_cast<uint32_t>(in);
  q.inQueue += static_cast<uint32_t>(inLen_ - inPos_);
  if (fd_ >= 0 && ::ioctl(fd_, TIOCOUTQ, &out) == 0) q.outQueue = static_cast<uint32_t>(out);
  return q;
}

bool SerialPort::Probe(const std::string& device) {
  if (device.empty()) return false;
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

}  // namespace platform
