#include "tests/support/BoardPortServer.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace testsupport {
namespace {

bool ReadAll(int fd, uint8_t* bytes, size_t n) {
  while (n > 0) {
    const ssize_t got = ::recv(fd, bytes, n, 0);
    if (got > 0) {
      bytes += got;
      n -= static_cast<size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

bool WriteByte(int fd, uint8_t b) {
  for (;;) {
    const ssize_t sent = ::send(fd, &b, 1, MSG_NOSIGNAL);
    if (sent == 1) return true;
    if (sent < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace

BoardPortServer::BoardPortServer(std::string path, std::shared_ptr<platform::PortIo> ports)
    : path_(std::move(path)), ports_(std::move(ports)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path_.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path_);
  std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
  ::unlink(path_.c_str());
  listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_ < 0 || ::bind(listen_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_, 4) != 0)
    throw std::runtime_error("cannot serve " + path_ + ": " + std::strerror(errno));
  acceptor_ = std::thread([this] { Accept(); });
}

BoardPortServer::~BoardPortServer() {
  stopping_ = true;
  ::shutdown(listen_, SHUT_RDWR);
  acceptor_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
  }
  for (std::thread& t : threads_) t.join();
  for (int fd : connections_) ::close(fd);
  ::close(listen_);
  ::unlink(path_.c_str());
}

void BoardPortServer::Accept() {
  for (;;) {
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    connections_.push_back(fd);
    threads_.emplace_back([this, fd] { Serve(fd); });
  }
}

void BoardPortServer::Serve(int fd) {
  namespace rp = platform::remoteports;
  uint8_t kind = 0;
  while (ReadAll(fd, &kind, 1)) {
    uint8_t f[4] = {};
    if (kind == rp::kIn) {
      if (!ReadAll(fd, f, 2) || !WriteByte(fd, ports_->PortIn(static_cast<uint16_t>(f[0] | f[1] << 8)))) return;
    } else if (kind == rp::kOut) {
      if (!ReadAll(fd, f, 3)) return;
      ports_->PortOut(static_cast<uint16_t>(f[0] | f[1] << 8), f[2]);
    } else if (kind == rp::kPause) {
      if (!ReadAll(fd, f, 4)) return;
      const uint32_t us = f[0] | f[1] << 8 | f[2] << 16 | static_cast<uint32_t>(f[3]) << 24;
      ports_->Pause(platform::PortIo::Clock::now() + std::chrono::microseconds(us));
      if (!WriteByte(fd, 0)) return;
    } else {
      return;
    }
  }
}

}  // namespace testsupport
