#include "platform/FileIo.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// 0 for a regular file, else the error that refuses anything else.
int RegularOrError(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return 0;
  return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

// The file a write lands in: the path itself, or the final target of a chain
// of symbolic links (a relative link counts from its own folder).
std::string FinalTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    if (n < 0) return path;
    const std::string link(buf, static_cast<std::size_t>(n));
    path = link.starts_with('/') ? link : FolderOf(path) + "/" + link;
  }
  return path;
}

// The temporary file beside `path`, made new with `mode` under the umask
// (the process never changes its umask: a change would reach the files
// other threads make meanwhile). The name is unique to this process and
// call; one left behind by a crash only moves the counter on.
int CreateTemporary(const std::string& path, mode_t mode, std::string& tmp) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string prefix = FolderOf(path) + "/." + name + "." + std::to_string(::getpid()) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = prefix + std::to_string(counter++);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A rename is only on disk once its folder is.
void SyncFolder(const std::string& path) {
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int WriteFileWhole(const std::string& path, std::string_view bytes, mode_t newMode) {
  const std::string target = FinalTarget(path);
  struct stat old{};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && RegularOrError(old) != 0) return RegularOrError(old);
  std::string tmp;
  // An existing file's mode is set exactly below; until then only the owner may look.
  const int fd = CreateTemporary(target, exists ? kNewFileOwnerOnly : newMode, tmp);
  if (fd < 0) return errno;
  int err = 0;
  if (exists) {
    // Another owner can only be kept by a process with the right to; the mode
    // is then still the file's own.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      const int kept = ::fchown(fd, old.st_uid, old.st_gid);
      (void)kept;
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) err = errno;
  }
  if (err == 0) err = WriteAll(fd, bytes);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) ::unlink(tmp.c_str());
  else SyncFolder(target);
  return err;
}

int ReadFileWhole(const std::string& path, std::string& bytes) {
  bytes.clear();
  // Without waiting: a FIFO opens at once and is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st{};
  int err = ::fstat(fd, &st) != 0 ? errno : RegularOrError(st);
  char chunk[65536];
  while (err == 0) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (err != 0) bytes.clear();
  return err;
}

int AppendToFile(const std::string& path, std::string_view bytes) {
  // Without waiting: a FIFO without a reader fails at once (ENXIO).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  struct stat st{};
  int err = ::fstat(fd, &st) != 0 ? errno : RegularOrError(st);
  if (err == 0) err = WriteAll(fd, bytes);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

bool PathPresent(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace platform
