#include "platform/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/SingleInstance.h"

namespace platform {

LockFile::LockFile(const std::string& name) : path_(SingleInstanceLockPath(name)) {}

LockFile::~LockFile() { Unlock(); }

bool LockFile::Lock(int timeoutMs, int sliceMs) {
  if (fd_ >= 0) return true;
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return true;
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(sliceMs));
  }
  ::close(fd);
  return false;
}

void LockFile::Unlock() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
