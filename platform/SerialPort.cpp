#include "platform/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// A device that reports an error or hang-up wakes poll() at once; such
// retries sleep this long so that they never spin a core.
constexpr std::chrono::milliseconds kRetrySlice{5};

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

// Waits until `fd` is ready for `events` or the deadline passes. True when
// it is ready; a device in error sleeps one slice and reports not ready.
bool WaitReady(int fd, short events, Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() < 0) return false;
  pollfd p{fd, events, 0};
  const int n = ::poll(&p, 1, static_cast<int>(left.count()) + 1);
  if (n > 0 && (p.revents & events) != 0) return true;
  if (n > 0 || (n < 0 && errno != EINTR)) std::this_thread::sleep_for(kRetrySlice);
  return false;
}

bool TryLater(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

}  // namespace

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
  const speed_t speed = SpeedOf(rate);
  if (device.empty() || speed == B0) return false;
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    lastError_ = errno;
    return false;
  }
  termios tio{};
  // The flock keeps out every program of ours, root included; the terminal's
  // exclusive mode keeps out other programs of other users.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::tcgetattr(fd, &tio) != 0) {
    lastError_ = errno;
    ::close(fd);
    return false;
  }
  ::ioctl(fd, TIOCEXCL);
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    lastError_ = errno;
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    return false;
  }
  // A freshly opened port starts with empty queues.
  ::tcflush(fd, TCIOFLUSH);
  fd_ = fd;
  lastError_ = 0;
  SetDtr(true);
  SetRts(false);
  return true;
}

void SerialPort::Close() {
  if (fd_ < 0) return;
  // The exclusive mode belongs to the terminal, not to this descriptor: it
  // is cleared so that the port can be opened again while others hold it.
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
  inPos_ = inLen_ = 0;
}

bool SerialPort::WriteByte(uint8_t byte, int timeoutMs) {
  if (fd_ < 0) return false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const ssize_t n = ::write(fd_, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && !TryLater(errno)) lastError_ = errno;
    if (Clock::now() > deadline) return false;
    WaitReady(fd_, POLLOUT, deadline);
  }
}

int SerialPort::ReadByte(int timeoutMs) {
  if (fd_ < 0) return -1;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  lastError_ = 0;
  if (inPos_ < inLen_) return in_[inPos_++];
  for (;;) {
    const ssize_t n = ::read(fd_, in_.data(), in_.size());
    if (n > 0) {
      inLen_ = static_cast<std::size_t>(n);
      inPos_ = 1;
      return in_[0];
    }
    if (n < 0 && !TryLater(errno)) lastError_ = errno;
    if (Clock::now() > deadline) return -1;
    WaitReady(fd_, POLLIN, deadline);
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
