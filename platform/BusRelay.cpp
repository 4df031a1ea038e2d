#include "platform/BusRelay.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <dbus/dbus.h>

#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

namespace platform {
namespace {


bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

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

BusRelay::BusRelay(const std::string& busAddress, Owner owner)
    : owner_(std::move(owner)), block_(std::make_unique<char[]>(kReadBlock)) {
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
  if (passing_.probe != nullptr) dbus_message_unref(passing_.probe);
  Close(listener_);
  Close(toolkit_);
  Close(bus_);
  Close(stop_);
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
  if (begun_) return WriteAll(bus_, block, static_cast<std::size_t>(n));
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
    if (!WriteAll(bus_, line.data(), line.size())) return false;
    begun_ = line == "BEGIN\r\n";
  }
  if (!begun_) return true;
  const bool passed = WriteAll(bus_, setupLine_.data(), setupLine_.size());
  setupLine_.clear();
  return passed;
}

bool BusRelay::FromBus() {
  const ssize_t n = ::read(bus_, block_.get(), kReadBlock);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) return false;
  fromBus_.append(block_.get(), static_cast<std::size_t>(n));
  // Before the toolkit's "BEGIN" the bus sends only its answers to the set-up lines.
  if (!begun_ || unframed_) {
    const bool passed = WriteAll(toolkit_, fromBus_.data(), fromBus_.size());
    fromBus_.clear();
    return passed;
  }
  return PassMessages();
}

bool BusRelay::PassMessages() {
  for (;;) {
    if (streaming_) {
      if (!Stream()) return false;
      if (streaming_) return true;
      continue;
    }
    if (fromBus_.size() < 16) return true;
    const int needed = dbus_message_demarshal_bytes_needed(fromBus_.data(), static_cast<int>(fromBus_.size()));
    if (needed <= 0) {
      // Not a message the relay can frame: from here on it passes bytes as
      // they come, and the bus library judges them.
      unframed_ = true;
      const bool passed = WriteAll(toolkit_, fromBus_.data(), fromBus_.size());
      fromBus_.clear();
      return passed;
    }
    const auto size = static_cast<std::size_t>(needed);
    if (size > kLargeMessage) {
      if (!StartLarge(size)) return true;
      continue;
    }
    if (fromBus_.size() < size) return true;
    if (!WriteAll(toolkit_, fromBus_.data(), size)) return false;
    fromBus_.erase(0, size);
  }
}

namespace {

std::uint32_t Uint32At(const std::string& bytes, std::size_t at, bool little) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[at + (little ? 3 - i : i)]);
    value = (value << 8) | byte;
  }
  return value;
}

void PutUint32(std::string& bytes, std::size_t at, std::uint32_t value, bool little) {
  for (int i = 0; i < 4; ++i) {
    const auto byte = static_cast<char>((value >> (8 * i)) & 0xFF);
    bytes[at + (little ? i : 3 - i)] = byte;
  }
}

// UTF-16 units of valid UTF-8 text (the bus has checked it): one per
// character, two for those beyond the 16-bit plane.
std::size_t Utf16Units(const char* text, std::size_t size) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    units += static_cast<std::size_t>((byte & 0xC0) != 0x80) + static_cast<std::size_t>(byte >= 0xF0);
  }
  return units;
}

}  // namespace

bool BusRelay::StartLarge(std::size_t size) {
  // The fixed header (byte order, body length at 4, header fields' length
  // at 12), the fields, padding to 8, then the body: a string is its length
  // and its bytes.
  const bool little = fromBus_[0] == 'l';
  const std::size_t bodyStart = (16 + Uint32At(fromBus_, 12, little) + 7) / 8 * 8;
  const std::size_t probeEnd = bodyStart + 4 + kProbeBytes;
  if (probeEnd > size) {
    passing_ = Passing{size, 0, nullptr, 0, 0, 0};
  } else {
    if (fromBus_.size() < probeEnd) return false;
    const std::size_t stringBytes = Uint32At(fromBus_, bodyStart, little);
    std::size_t kept = std::min(stringBytes, kProbeBytes);
    // Cut at a character's start.
    while (kept > 0 && kept < stringBytes && (static_cast<unsigned char>(fromBus_[bodyStart + 4 + kept]) & 0xC0) == 0x80)
      --kept;
    std::string probe = fromBus_.substr(0, bodyStart + 4 + kept);
    probe.push_back('\0');
    PutUint32(probe, 4, static_cast<std::uint32_t>(4 + kept + 1), little);
    PutUint32(probe, bodyStart, static_cast<std::uint32_t>(kept), little);
    DBusMessage* message = dbus_message_demarshal(probe.data(), static_cast<int>(probe.size()), nullptr);
    if (message != nullptr && !owner_.declines(message, stringBytes)) {
      dbus_message_unref(message);
      message = nullptr;
    }
    passing_ = Passing{size, 0, message, bodyStart + 4, bodyStart + 4 + stringBytes, 0};
  }
  streaming_ = true;
  return true;
}

bool BusRelay::Stream() {
  Passing& p = passing_;
  const std::size_t take = std::min(p.left, fromBus_.size());
  if (p.probe != nullptr) {
    const std::size_t from = std::max(p.offset, p.stringStart), to = std::min(p.offset + take, p.stringEnd);
    if (from < to) p.units += Utf16Units(fromBus_.data() + (from - p.offset), to - from);
  } else if (!WriteAll(toolkit_, fromBus_.data(), take)) {
    return false;
  }
  fromBus_.erase(0, take);
  p.offset += take;
  p.left -= take;
  if (p.left > 0) return true;
  streaming_ = false;
  if (p.probe != nullptr) {
    owner_.swallowed(p.probe, p.units);
    dbus_message_unref(p.probe);
    p.probe = nullptr;
  }
  return true;
}

}  // namespace platform
