#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/DateTime.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/StationClock.h"
#include "platform/StationFiles.h"

namespace platform {

namespace {

constexpr const char* kSessionLock = StationFile(TFileHome::Session, "*.lock");
constexpr const char* kStationLock = StationFile(TFileHome::Root, "*.lock");

}  // namespace

std::string SingleInstanceLockPath(std::string_view name) {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  std::string lock(name);
  // Without the session's folder, in the folder every user shares: one lock
  // per user, so that one user's copy neither stops another user's nor
  // leaves it unguarded.
  if (run == nullptr || *run != '/') lock += "-" + std::to_string(::getuid());
  return HomeFolder(TFileHome::Session) + "/" + FillName(kSessionLock, lock);
}

std::string StationLockPath(std::string_view name) {
  return HomeFolder(TFileHome::Root) + "/" + FillName(kStationLock, name);
}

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

// A folder, a link or a special file where the lock file belongs would
// leave the copies unguarded: it is renamed aside, as the engine sets aside
// a stored file it cannot use, and said on standard error. Where it cannot
// be moved (another user's link in the shared /tmp), it stays, and the lock
// is unusable.
void SetAsideWhatIsNoFile(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return;
  const char* kind = S_ISDIR(st.st_mode) ? "a folder" : S_ISLNK(st.st_mode) ? "a link" : "no plain file";
  const std::string aside = path + FreeSuffix(path, FormatDateTime(kAsideStamp, StationClock().Now()));
  if (std::rename(path.c_str(), aside.c_str()) != 0) return;
  std::fprintf(stderr, "%s: %s was %s, not a lock file; set aside as %s\n", program_invocation_name, path.c_str(),
               kind, aside.c_str());
}

}  // namespace

LockFile::LockFile(std::string path) : path_(std::move(path)) {
  SetAsideWhatIsNoFile(path_);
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
