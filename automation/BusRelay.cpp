#include "automation/BusRelay.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <dbus/dbus.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

namespace platform {
namespace {

// A connected socket to the first unix-socket entry of a bus address.
int ConnectTo(const std::string& address) {
  DBusAddressEntry** entries = nullptr;
  int count = 0;
  if (!dbus_parse_address(address.c_str(), &entries, &count, nullptr)) return -1;
  int fd = -1;
  for (int i = 0; i < count && fd < 0; ++i) {
    if (std::strcmp(dbus_address_entry_get_method(entries[i]), "unix") != 0) continue;
    const char* path = dbus_address_entry_get_value(entries[i], "path");
    const char* abstract = dbus_address_entry_get_value(entries[i], "abstract");
    const char* name = path != nullptr ? path : abstract;
    if (name == nullptr || std::strlen(name) + 2 > sizeof(sockaddr_un::sun_path)) continue;
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    const std::size_t offset = path != nullptr ? 0 : 1;  // an abstract name starts with a NUL
    std::memcpy(at.sun_path + offset, name, std::strlen(name));
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + std::strlen(name));
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&at), length) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  dbus_address_entries_free(entries);
  return fd;
}

// A listening socket under a fresh abstract name; its bus address.
int Listen(std::string& address) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  std::random_device random;
  const std::string name = "qen-bus-relay-" + std::to_string(::getpid()) + '-' + std::to_string(random());
  sockaddr_un at{};
  at.sun_family = AF_UNIX;
  std::memcpy(at.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), length) != 0 || ::listen(fd, 1) != 0) {
    ::close(fd);
    return -1;
  }
  address = "unix:abstract=" + name;
  return fd;
}

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

BusRelay::BusRelay(const std::string& busAddress, BusFrames::Owner owner, Lost lost)
    // Left unwritten: a read fills what it uses, and the pages of a block
    // zeroed at once would cost faults and resident memory at every start.
    : block_(std::make_unique_for_overwrite<char[]>(kReadBlock)),
      frames_(std::move(owner), [this](const char* data, std::size_t size) { return WriteAll(toolkit_, data, size); }),
      lost_(std::move(lost)) {
  bus_ = ConnectTo(busAddress);
  listener_ = Listen(address_);
  stop_ = ::eventfd(0, EFD_CLOEXEC);
  if (bus_ < 0 || listener_ < 0 || stop_ < 0) return;
  thread_ = std::thread([this] { Run(); });
}

BusRelay::~BusRelay() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    // An eventfd refuses a write only when its count would overflow.
    [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof one);
    thread_.join();
  }
  Close(listener_);
  Close(toolkit_);
  Close(bus_);
  Close(stop_);
}

bool BusRelay::WriteAll(int fd, const char* data, std::size_t size) const {
  while (size > 0) {
    // A peer that has gone fails the write (no SIGPIPE).
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    pollfd waits[2] = {{fd, POLLOUT, 0}, {stop_, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0 && errno != EINTR) return false;
    if (waits[1].revents != 0) return false;
  }
  return true;
}

void BusRelay::Run() {
  if (!Accept()) return;
  for (;;) {
    pollfd waits[3] = {{toolkit_, POLLIN, 0}, {bus_, POLLIN, 0}, {stop_, POLLIN, 0}};
    if (::poll(waits, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (waits[2].revents != 0) break;
    if (waits[0].revents != 0 && !FromToolkit()) break;
    if (waits[1].revents != 0 && !FromBus()) break;
  }
  // Either side learns that the other has gone.
  ::shutdown(toolkit_, SHUT_RDWR);
  ::shutdown(bus_, SHUT_RDWR);
}

bool BusRelay::Accept() {
  for (;;) {
    pollfd waits[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (waits[1].revents != 0) return false;
    const int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) continue;
    // An abstract name is open to every process: only this one is relayed.
    ucred who{};
    socklen_t size = sizeof who;
    if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &who, &size) == 0 && who.pid == ::getpid()) {
      toolkit_ = peer;
      Close(listener_);
      return true;
    }
    ::close(peer);
  }
}

bool BusRelay::FromToolkit() {
  char block[64 * 1024];
  const ssize_t n = ::read(toolkit_, block, sizeof block);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) return false;
  if (begun_) return ToBus(block, static_cast<std::size_t>(n));
  // The set-up: the toolkit waits for the bus's answer to each line before
  // the next, so the relay may answer one itself in turn.
  setupLine_.append(block, static_cast<std::size_t>(n));
  for (std::size_t end; !begun_ && (end = setupLine_.find("\r\n")) != std::string::npos;) {
    const std::string line = setupLine_.substr(0, end + 2);
    setupLine_.erase(0, end + 2);
    if (line == "NEGOTIATE_UNIX_FD\r\n") {
      if (!WriteAll(toolkit_, "ERROR\r\n", 7)) return false;
      continue;
    }
    if (!ToBus(line.data(), line.size())) return false;
    begun_ = line == "BEGIN\r\n";
  }
  if (!begun_) return true;
  const bool passed = ToBus(setupLine_.data(), setupLine_.size());
  setupLine_.clear();
  return passed;
}

bool BusRelay::ToBus(const char* data, std::size_t size) {
  if (WriteAll(bus_, data, size)) return true;
  if (!Stopping()) Lose(Loss::Closed);
  return false;
}

bool BusRelay::FromBus() {
  const ssize_t n = ::read(bus_, block_.get(), kReadBlock);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) {
    Lose(Loss::Closed);
    return false;
  }
  // Before the toolkit's "BEGIN" the bus sends only its answers to the set-up lines.
  if (!begun_) return WriteAll(toolkit_, block_.get(), static_cast<std::size_t>(n));
  switch (frames_.Take(block_.get(), static_cast<std::size_t>(n))) {
    case BusFrames::Result::Taken: return true;
    case BusFrames::Result::Unframed: Lose(Loss::Unframed); return false;
    case BusFrames::Result::PassFailed: return false;
  }
  return false;
}

bool BusRelay::Stopping() const {
  pollfd wait{stop_, POLLIN, 0};
  return ::poll(&wait, 1, 0) > 0;
}

void BusRelay::Lose(Loss why) {
  if (lost_) lost_(why);
}

}  // namespace platform
