#include "platform/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

int WriteAll(int fd, std::string_view bytes) {
  FailWritesBeyondTheFileSizeLimit();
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
// other threads make meanwhile). The name, ".<name>.<pid>.<n>", is unique
// to this process and call; one left behind by a crash only moves the
// counter on, and the next start removes it (RemoveLeftoverTemporaries).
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

// A run of decimal digits, and nothing else.
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id in the name of a temporary file (".<name>.<pid>.<n>"), 0 for any other name.
pid_t TemporaryOwner(std::string_view entry) {
  if (entry.size() < 6 || entry[0] != '.') return 0;
  const std::size_t last = entry.rfind('.');
  if (last == 0 || !AllDigits(entry.substr(last + 1))) return 0;
  const std::size_t pidDot = entry.rfind('.', last - 1);
  if (pidDot == std::string_view::npos || pidDot < 2) return 0;
  const std::string_view pid = entry.substr(pidDot + 1, last - pidDot - 1);
  if (!AllDigits(pid) || pid.size() > 9) return 0;
  return static_cast<pid_t>(std::stol(std::string(pid)));
}

}  // namespace

void FailWritesBeyondTheFileSizeLimit() {
  // Once per process; the disposition then holds for every thread.
  [[maybe_unused]] static const bool ignored = ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
}

mode_t NewFileMode(mode_t newMode) {
  // The umask is read where the kernel shows it: setting it to learn it
  // would change it for the files other threads make meanwhile.
  mode_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned value = 0;
    while (std::fgets(line, sizeof line, status) != nullptr)
      if (std::sscanf(line, "Umask: %o", &value) == 1) mask = static_cast<mode_t>(value);
    std::fclose(status);
  }
  return newMode & ~mask & 07777;
}

bool DanglingLink(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

void RemoveLeftoverTemporaries(const std::string& folder) {
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (d == nullptr) return;
  const std::string prefix = folder.empty() ? std::string() : folder.back() == '/' ? folder : folder + "/";
  while (const dirent* e = ::readdir(d)) {
    const pid_t pid = TemporaryOwner(e->d_name);
    // A process that still runs (this one among them) may be writing it.
    if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    const std::string path = prefix + e->d_name;
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlink(path.c_str());
  }
  ::closedir(d);
}

int WriteFileWhole(const std::string& path, std::string_view bytes, mode_t newMode) {
  // A link that leads nowhere is replaced where it stands.
  const std::string target = DanglingLink(path) ? path : FinalTarget(path);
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
    // A file for its owner alone keeps nothing of what group and others had.
    const mode_t mode = old.st_mode & (newMode == kNewFileOwnerOnly ? 07700 : 07777);
    if (::fchmod(fd, mode) != 0) err = errno;
  }
  if (err == 0) err = WriteAll(fd, bytes);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) ::unlink(tmp.c_str());
  else SyncFolder(target);
  return err;
}

int ReadFileWhole(const std::string& path, std::string& bytes, std::size_t maxBytes) {
  bytes.clear();
  // Without waiting: a FIFO opens at once and is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st{};
  int err = ::fstat(fd, &st) != 0 ? errno : RegularOrError(st);
  if (err == 0 && static_cast<std::size_t>(st.st_size) > maxBytes) err = EFBIG;
  char chunk[65536];
  while (err == 0) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    // A file that grows while it is read.
    if (static_cast<std::size_t>(n) > maxBytes - bytes.size()) {
      err = EFBIG;
      break;
    }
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
  // A line cut short by a full disk or the size limit would run into the
  // next one appended: the file goes back to where it ended.
  if (err != 0 && S_ISREG(st.st_mode)) {
    const int cut = ::ftruncate(fd, st.st_size);
    (void)cut;
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

std::string FreeSuffix(const std::string& path, const std::string& stamp, const std::string& tail) {
  struct stat st{};
  std::string suffix = stamp;
  for (int n = 1; ::lstat((path + suffix + tail).c_str(), &st) == 0; ++n) suffix = stamp + "_" + std::to_string(n);
  return suffix + tail;
}

bool PathPresent(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace platform
