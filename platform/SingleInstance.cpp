#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

std::string SingleInstanceLockPath(std::string_view name) {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  if (run != nullptr && *run == '/') return std::string(run) + "/" + std::string(name) + ".lock";
  // The folder every user shares: one lock per user, so that one user's copy
  // neither stops another user's nor leaves it unguarded.
  return "/tmp/" + std::string(name) + "-" + std::to_string(::getuid()) + ".lock";
}

SingleInstance::SingleInstance(std::string_view name) {
  const std::string path = SingleInstanceLockPath(name);
  // Close-on-exec, so a child never keeps the lock; no following of a link
  // planted in a shared folder such as /tmp.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  int rc;
  do rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) return;
  if (errno == EWOULDBLOCK) anotherRuns_ = true;
  else error_ = errno;
  ::close(fd_);
  fd_ = -1;
}

SingleInstance::~SingleInstance() {
  // Closing the only descriptor releases the lock; the file stays, so the
  // next copy locks the same inode.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
