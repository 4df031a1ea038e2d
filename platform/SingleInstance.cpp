#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/Paths.h"

namespace platform {

std::string SingleInstanceLockPath(std::string_view name) {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  if (run != nullptr && *run == '/') return std::string(run) + "/" + std::string(name) + ".lock";
  // The folder every user shares: one lock per user, so that one user's copy
  // neither stops another user's nor leaves it unguarded.
  return "/tmp/" + std::string(name) + "-" + std::to_string(::getuid()) + ".lock";
}

std::string StationLockPath(std::string_view name) { return QenRoot() + "/" + std::string(name) + ".lock"; }

namespace {

pid_t ReadHolder(int fd) {
  char text[24];
  const ssize_t n = ::pread(fd, text, sizeof text, 0);
  if (n <= 0) return 0;
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(text, text + n, pid);
  return ec == std::errc() && pid > 0 ? pid : 0;
}

void WriteHolder(int fd) {
  const std::string text = std::to_string(::getpid()) + "\n";
  // Only another copy's message reads it: a failed write costs no guard.
  if (::ftruncate(fd, 0) != 0) return;
  const ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
  (void)written;
}

}  // namespace

LockFile::LockFile(std::string path) : path_(std::move(path)) {
  // Close-on-exec, so a child never keeps the lock; no following of a link
  // planted in a shared folder such as /tmp.
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    fd_ = fd;
    WriteHolder(fd_);
    return;
  }
  if (errno == EWOULDBLOCK) {
    heldByAnother_ = true;
    holder_ = ReadHolder(fd);
  } else {
    error_ = errno;
  }
  ::close(fd);
}

LockFile::~LockFile() {
  // Closing the only descriptor releases the lock; the file stays, so the
  // next copy locks the same inode.
  if (fd_ >= 0) ::close(fd_);
}

SingleInstance::SingleInstance(std::string_view name) {
  locks_.push_back(std::make_unique<LockFile>(SingleInstanceLockPath(name)));
  if (!locks_.back()->HeldByAnother()) {
    // The station folder may not exist before the first start.
    ForceDirectories(QenRoot());
    const std::string station = StationLockPath(name);
    // Where the session's folder is the station folder, the one lock is both
    // (a second lock of the same file would be refused to this very copy).
    std::error_code ec;
    if (!std::filesystem::equivalent(locks_.back()->Path(), station, ec))
      locks_.push_back(std::make_unique<LockFile>(station));
  }
  for (const auto& lock : locks_)
    if (lock->HeldByAnother()) held_ = lock.get();
}

std::vector<const LockFile*> SingleInstance::Unusable() const {
  std::vector<const LockFile*> unusable;
  for (const auto& lock : locks_)
    if (lock->Error() != 0) unusable.push_back(lock.get());
  return unusable;
}

}  // namespace platform
